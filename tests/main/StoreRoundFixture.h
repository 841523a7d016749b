#pragma once
// The main window with a store list of store services (qv71-storesim) on
// four-digit loopback ports, a port that refuses connections and a listener
// that accepts and never answers.

#include "MainWindowFixture.h"

#include "core/basBase.h"
#include "platform/Big5.h"
#include "support/StoreSimProcess.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace qvtest {

// The request as it travels: application id, command, code, Big5 data, ETX.
inline QByteArray wire(const char *appId, const char *cmd, const char *code, const QString &data)
{
    return QByteArray(appId) + cmd + code + qv::Big5::encode(data) + '\x03';
}

// Accepts connections and never sends a byte.
class SilentListener : public QTcpServer {
public:
    SilentListener()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                m_kept << s;
        });
    }
    int accepted() const { return int(m_kept.size()); }

private:
    QList<QTcpSocket *> m_kept;
};

class StoreRoundTest : public MainWindowTest {
protected:
    // A free four-digit port (nothing listens on it afterwards).
    static quint16 freeFourDigitPort()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const quint16 port = quint16(QRandomGenerator::global()->bounded(2000, 10000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, port))
                return port;
        }
        return 0;
    }
    // Starts a store service on a four-digit port; the port, 0 when it failed.
    static quint16 startStore(StoreSimProcess &sim, const QString &initSql, QStringList args)
    {
        sim.setInitSql(initSql);
        for (int attempt = 0; attempt < 30; ++attempt) {
            const quint16 port = freeFourDigitPort();
            if (sim.start(args + QStringList{"--port", QString::number(port)}) && sim.port() == port)
                return port;
            sim.stop();
        }
        return 0;
    }
    void listenSilently()
    {
        for (int attempt = 0; attempt < 30 && !silent.isListening(); ++attempt)
            silent.listen(QHostAddress::LocalHost, freeFourDigitPort());
        ASSERT_TRUE(silent.isListening());
    }
    // Requests a store received, each with its ETX.
    static QList<QByteArray> requestsOf(const StoreSimProcess &sim)
    {
        QList<QByteArray> out;
        for (const QByteArray &r : sim.requestLog().split('\x03'))
            if (!r.isEmpty())
                out << r + '\x03';
        return out;
    }
    // The same without the logins.
    static QList<QByteArray> statementsOf(const StoreSimProcess &sim)
    {
        QList<QByteArray> out;
        for (const QByteArray &r : requestsOf(sim))
            if (r.mid(4, 6) != "TCPCNT")
                out << r;
        return out;
    }
    void setTrySec(const QString &text) { find<QLineEdit>("txtTrySec")->setText(text); }

    SilentListener silent;
};

} // namespace qvtest
