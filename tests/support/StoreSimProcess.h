#pragma once
// Runs qv71-storesim on a loopback port for one test and talks to its standard
// input and output.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace qvtest {

class StoreSimProcess {
public:
    StoreSimProcess();
    ~StoreSimProcess();

    // Tables and rows the store database starts with (SQLite SQL).
    void setInitSql(const QString &sql) { m_initSql = sql; }
    // Starts with the given options (plus --port 0, --log and --init-sql); true
    // once the service prints its port.
    bool start(const QStringList &args = {});
    void stop();

    quint16 port() const { return m_port; }
    quint16 udpPort() const { return m_udpPort; }
    // Every listening port when started with --ports n (else the one port).
    QList<quint16> ports() const { return m_ports.isEmpty() ? QList<quint16>{m_port} : m_ports; }
    QString logFile() const { return m_dir.filePath(QStringLiteral("requests.log")); }
    QByteArray requestLog() const;

    // One command line on the service's standard input ("tcpcls", "raw <hex>").
    void command(const QByteArray &line);
    void sendRaw(const QByteArray &bytes) { command("raw " + bytes.toHex()); }
    // Lines the service printed so far (waits up to waitMs for one that starts with prefix).
    QStringList output(const QString &prefix = {}, int waitMs = 0);

    static QString program();

private:
    QProcess m_proc;
    QTemporaryDir m_dir;
    QString m_initSql;
    QStringList m_lines;
    QByteArray m_partial;
    quint16 m_port = 0;
    quint16 m_udpPort = 0;
    QList<quint16> m_ports;
    void readLines();
};

} // namespace qvtest
