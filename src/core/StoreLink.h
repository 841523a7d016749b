#pragma once
// The one TCP connection to a store: login, requests with their waits, and the
// reply handler that fills the shared reply values (basSOCKET.h). Lamps, labels
// and message panels belong to the window, which wires up the signals.

#include "StoreProtocol.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QEventLoop;
class QTcpSocket;

namespace qv {

class StoreLink : public QObject {
    Q_OBJECT
public:
    explicit StoreLink(QObject *parent = nullptr);
    ~StoreLink() override;

    // Port of a store row: its Remark (trimmed) when that is exactly four digits,
    // else the default port.
    static quint16 portFor(const QString &remark, const QString &defaultPort);

    // Starts connecting; the login (TCPCNT with the password) goes out as soon as
    // the connection opens. An open connection is dropped first.
    void connectToStore(const QString &host, quint16 port, const QString &appId, const QString &password);
    // Waits up to tenths × 0.1 s for the login reply; ends early when the
    // connection fails, and at once when the program ends (false, and
    // cancelled() tells). True when the store accepted the login. The wait is
    // kept for the link's own login after a time-out.
    bool waitForLogin(int tenths);
    // True when the last wait ended because the program is ending: no answer,
    // nothing to report.
    bool cancelled() const { return m_cancelled; }
    // Drops the connection, any partial reply and any outstanding request.
    void close();

    // True while the socket is connected, and while a connection dropped after
    // a time-out waits to be opened again by the next request.
    bool isConnected() const;
    bool isLoggedIn() const { return m_loggedIn; }
    bool isWaiting() const { return m_waiting; }
    QString storeDBType() const { return m_storeDBType; }  // fvStoreDBType
    QString storeTag() const { return m_storeTag; }        // fvStoreTag
    QString mode() const { return m_mode; }                // lblMode text
    QString hostIP() const { return m_hostIP; }            // fvHostIP

    // fbQryRunning: while an all-store loop runs, error replies show no message
    // box (nor do they, or a store's closing notice, while work holds the program).
    void setQueryRunning(bool on) { m_queryRunning = on; }
    bool queryRunning() const { return m_queryRunning; }

    // Cancelled: the program is ending; nothing was read, and nothing is sent
    // any more.
    enum class Outcome { Reply, TimedOut, Disconnected, Cancelled };
    // Sends one request and waits up to tenths × 0.1 s for its reply, which is
    // copied to *reply. Throws AppError when another request still waits, when
    // there is no connection, or when the text cannot travel unchanged.
    // Replies carry no request number: after a wait ends unanswered the
    // connection is dropped at once, and the next request first logs in again
    // (Disconnected when that login fails), so no late answer is ever read.
    Outcome request(const QString &appId, const QString &command, const QString &code, const QString &data,
                    int tenths, StoreReply *reply = nullptr);

    // The reply handler on received bytes (the socket calls it; tests may too).
    void receiveBytes(const QByteArray &bytes);

    // Text of the message box for an error reply.
    static QString errorReplyText(const QString &data);

signals:
    void loginStarted(const QString &host);
    void loginAccepted(const QString &dbType, const QString &tag);
    void loginRefused(const QString &text);
    void closed();
    void modeChanged(const QString &mode);
    void statusCleared();
    void storeClosing();                       // the store sent TCPCLS
    void replyReceived(const qv::StoreReply &reply);
    void lateReplyDiscarded(const QString &command);
    void socketError(int number, const QString &description);

private:
    enum class EntryState { Unwaited, Waiting, Abandoned };
    struct Entry {
        quint64 id;
        QString command;
        EntryState state;
    };

    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void handleFrame(const QByteArray &frame);
    void apply(const StoreReply &reply, bool answersLogin);
    bool waitFor(const std::function<bool()> &done, int tenths);
    void wake();
    void setMode(const QString &mode);
    void dropOutstanding();
    Entry *findEntry(quint64 id);
    void dropAfterTimeOut();
    void dropConnection(); // the socket, unread bytes and every request still out
    void resetLogin();
    bool loginAgain();

    QTcpSocket *m_socket;
    ReplyFramer m_framer;
    QList<Entry> m_queue;        // requests sent and not yet answered, oldest first
    quint64 m_nextId = 1;
    quint64 m_waitId = 0;        // the request whose wait runs now
    quint64 m_loginId = 0;
    std::optional<StoreReply> m_answer;
    QEventLoop *m_loop = nullptr;
    bool m_waiting = false;
    bool m_loggedIn = false;
    bool m_loginAnswered = false;
    bool m_queryRunning = false;
    bool m_cancelled = false;    // the last wait ended because the program is ending
    bool m_reloginDue = false;   // dropped after a time-out; the next request logs in again
    bool m_ownLogin = false;     // that login runs: its answer is not a reply to show
    int m_loginWaitTenths = 0;
    quint16 m_port = 0;
    QString m_appId;
    QString m_password;
    QString m_hostIP;
    QString m_storeDBType;
    QString m_storeTag;
    QString m_mode;
};

} // namespace qv
