#pragma once
// A store's command service for tests and the demo: answers the store command
// protocol over TCP on a loopback port, runs the SQL it is sent on a SQLite
// database, and can misbehave on request (faults).

#include "core/StoreProtocol.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QSqlDatabase>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QTimer;

namespace storesim {

struct Options {
    QString address = QStringLiteral("127.0.0.1"); // a loopback address only
    quint16 port = 0;
    int udpPort = -1;           // -1: no broadcast listener
    QString db = QStringLiteral(":memory:");
    QStringList initSql;        // SQL files run in order at start
    QString password;
    QString passwordFile;       // read at start (UTF-8, first line), rewritten on UPDPWD
    QString dbKind = QStringLiteral("SQL");
    QString tag;
    int delayMs = 0;
    QString fault;              // one or more, comma-separated: refuse-login|never-answer|skip-one|skip-two|ignore-qstore|close-mid-reply|split-random|garbage|refuse-updpwd|updpwd-no-reply
    int chunk = 0;              // >0: every reply goes out in pieces of this many bytes
    QString log;
    bool logSecrets = false;    // passwords of TCPCNT and UPDPWD kept in the log
    QString qstoreText;
    bool announceDBType = false;
    quint32 seed = 1;
    int ports = 1;              // listening ports served by this one process
};

// The store's SQL made ready for SQLite: "#2024/01/31#" date literals of the Jet
// dialect become quoted text, and left( / right( calls go to the registered
// qv_left / qv_right (both are join words to SQLite), and a "+" next to a string
// literal (text joined the server's way) becomes "||". Quoted strings are left alone.
QString translateStoreSql(const QString &sql);

// Registers getDate, now, qv_left, qv_right, year, month (and qv_sleep for tests) on a
// SQLite connection.
bool registerStoreFunctions(QSqlDatabase &db);

class StoreSim : public QObject {
    Q_OBJECT
public:
    explicit StoreSim(const Options &o, QObject *parent = nullptr);
    bool start(QString *error);
    quint16 port() const;
    // Every listening port, the first being port().
    QList<quint16> ports() const;
    quint16 udpPort() const;

    // Answer to one request text (without its terminator); public for tests.
    QByteArray answer(const QString &request, bool &loggedIn);
    // True when the fault list names kind.
    bool hasFault(const char *kind) const;

    void sendToAll(const QByteArray &bytes);
    void sendTcpcls();

private:
    struct Client {
        qv::ReplyFramer framer;
        bool loggedIn = false;
        QByteArray outgoing;    // paced output still to send
        QTimer *pacer = nullptr;
    };

    void onNewConnection(QTcpServer *server);
    void onReadyRead(QTcpSocket *s);
    void onDatagram();
    void send(QTcpSocket *s, QByteArray bytes, bool isLogin);
    void writeNow(QTcpSocket *s, const QByteArray &bytes);
    void logBytes(const QByteArray &bytes);
    void savePassword();
    QString selectReplyData(const QString &sql, QString *error, qint64 *count);

    Options m_o;
    QTcpServer *m_server = nullptr;
    QList<QTcpServer *> m_servers;
    QUdpSocket *m_udp = nullptr;
    QSqlDatabase m_db;
    QFile m_log;
    QHash<QTcpSocket *, Client *> m_clients;
    QRandomGenerator m_rand;
    int m_skipped = 0;          // skip-one/skip-two: requests left unanswered so far
};

} // namespace storesim
