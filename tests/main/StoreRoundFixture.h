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
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A loopback port held bound but not listening: a connection is refused, and no
// other test's store service can take the port while it is held.
class HeldClosedPort {
public:
    HeldClosedPort()
    {
        for (int attempt = 0; attempt < 100 && m_port == 0; ++attempt) {
            const quint16 port = quint16(QRandomGenerator::global()->bounded(2000, 10000));
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0)
                return;
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                m_fd = fd;
                m_port = port;
            } else {
                ::close(fd);
            }
        }
    }
    ~HeldClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldClosedPort(const HeldClosedPort &) = delete;
    HeldClosedPort &operator=(const HeldClosedPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

class StoreRoundTest : public MainWindowTest {
protected:
    // A four-digit port that refuses connections for the whole test.
    quint16 closedFourDigitPort()
    {
        m_closedPorts.push_back(std::make_unique<HeldClosedPort>());
        return m_closedPorts.back()->port();
    }
    // A four-digit port free at the time of asking.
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

private:
    std::vector<std::unique_ptr<HeldClosedPort>> m_closedPorts;
};

} // namespace qvtest
