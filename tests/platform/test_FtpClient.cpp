/*
 * Tests FtpClient::put by uploading a local file to an FtpTestServer on loopback, then checking
 * the bytes the server stored and the commands it received. The fixture starts the server and
 * writes a 5000-byte payload file into a temporary folder. It also builds a request with the
 * server's port, its login and 5-second limits. Each test copies that request and changes only the
 * field it examines. A failure is judged by the FtpStep in out.failed, which names the step that
 * failed first.
 */
#include "platform/FtpClient.h"
#include "support/FtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ASSERT stops the test here, so no test body runs against a server that did not
        // start.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        QFile f(local.filePath("data.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes cycle through 0..255, so the 5000-byte payload holds every byte value and any
        // byte altered in transfer shows as a mismatch.
        for (int i = 0; i < 5000; ++i)
            payload.append(char(i % 256));
        f.write(payload);
    }
    FtpRequest request() const
    {
        FtpRequest rq;
        rq.host = "127.0.0.1";
        rq.port = server.port();
        rq.user = "qvuser";
        rq.password = "qv-pass";
        rq.connectTimeoutMs = 5000;
        rq.responseTimeoutMs = 5000;
        rq.stallSeconds = 5;
        return rq;
    }
    QByteArray stored(const QString &path) const
    {
        QFile f(server.home() + '/' + path);
        // A file the server never stored reads as an empty array, which never equals the 5000-byte
        // payload.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    qvtest::FtpTestServer server;
    QTemporaryDir local;
    QByteArray payload;
};

} // namespace

TEST_F(FtpClientTest, ActiveModeConnectsBackToTheGivenLoopbackAddress)
{
    FtpRequest rq = request();
    rq.activeAddress = "127.0.0.1";
    const FtpOutcome out = FtpClient::put(rq, local.filePath("data.bin"), "a.bin");
    ASSERT_TRUE(out.ok()) << out.detail.toStdString();
    EXPECT_EQ(stored("a.bin"), payload);
    const QStringList cmds = server.commands();
    // Either form of the active-mode command passes; only the data connection's direction is
    // checked, not which form was sent.
    EXPECT_TRUE(cmds.contains("EPRT") || cmds.contains("PORT")) << cmds.join(' ').toStdString();
    EXPECT_FALSE(cmds.contains("PASV") || cmds.contains("EPSV"));
}

TEST_F(FtpClientTest, FolderFormsAreChangedToInOneStep)
{
    QDir(server.home()).mkpath("in/box");
    // A relative path, one with a trailing slash and an absolute one must all land in the same
    // folder.
    const QString dirs[] = {"in/box", "in/box/", "/in/box"};
    int n = 0;
    for (const QString &d : dirs) {
        FtpRequest rq = request();
        rq.passive = true;
        rq.remoteDir = d;
        // Each form gets its own name (f0.bin, f1.bin, f2.bin), so one upload cannot satisfy
        // another's check.
        const QString name = QStringLiteral("f%1.bin").arg(n++);
        const FtpOutcome out = FtpClient::put(rq, local.filePath("data.bin"), name);
        ASSERT_TRUE(out.ok()) << d.toStdString() << ": " << out.detail.toStdString();
        EXPECT_EQ(stored("in/box/" + name), payload);
    }
}

TEST_F(FtpClientTest, EachStepReportsItsOwnFailure)
{
    struct Case {
        const char *what;
        FtpRequest rq;
        QString local, remote;
        FtpStep expected;
    };
    FtpRequest wrongPassword = request();
    wrongPassword.password = "wrong";
    FtpRequest badHost = request();
    badHost.host = "127.0.0.1/evil";
    FtpRequest noHost = request();
    noHost.host = "";
    FtpRequest badPort = request();
    // One past the largest TCP port.
    badPort.port = 65536;
    FtpRequest injected = request();
    // Sent as is, the CR LF would end the USER line and start a second command, so the request
    // must fail at Login.
    injected.user = "qvuser\r\nDELE x";
    FtpRequest missingDir = request();
    missingDir.remoteDir = "missing";
    FtpRequest crDir = request();
    crDir.remoteDir = "in\r\nRMD x";
    const QString data = local.filePath("data.bin");
    const Case cases[] = {
        {"wrong password", wrongPassword, data, "x.bin", FtpStep::Login},
        {"host with a path", badHost, data, "x.bin", FtpStep::Login},
        {"empty host", noHost, data, "x.bin", FtpStep::Login},
        {"port out of range", badPort, data, "x.bin", FtpStep::Login},
        {"line break in the user", injected, data, "x.bin", FtpStep::Login},
        {"missing folder", missingDir, data, "x.bin", FtpStep::ChangeDir},
        {"line break in the folder", crDir, data, "x.bin", FtpStep::ChangeDir},
        {"missing local file", request(), local.filePath("none.bin"), "x.bin", FtpStep::Store},
        {"line break in the name", request(), data, "x.bin\r\nDELE y", FtpStep::Store},
        // The earlier step wins: a missing local file on a wrong login is a login failure.
        {"missing file, wrong login", wrongPassword, local.filePath("none.bin"), "x.bin", FtpStep::Login},
        {"missing file, missing folder", missingDir, local.filePath("none.bin"), "x.bin", FtpStep::ChangeDir},
    };
    for (const Case &c : cases) {
        FtpRequest rq = c.rq;
        rq.passive = true;
        const FtpOutcome out = FtpClient::put(rq, c.local, c.remote);
        // Casting to int lets gtest print both steps as numbers when they differ.
        EXPECT_EQ(int(out.failed), int(c.expected)) << c.what << ": " << out.detail.toStdString();
        // No failure message may carry the password from request().
        EXPECT_FALSE(out.detail.contains("qv-pass")) << c.what;
    }
    // No case may leave any file in the server's home.
    EXPECT_EQ(QDir(server.home()).entryList(QDir::Files), QStringList());
}

TEST_F(FtpClientTest, AServerThatIsNotThereIsALoginFailure)
{
    QTcpServer probe;
    // Listening on port 0 gets a free port, and closing it leaves nothing listening there, so the
    // refused connection must count as Login.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int freePort = probe.serverPort();
    probe.close();
    FtpRequest rq = request();
    rq.port = freePort;
    EXPECT_EQ(int(FtpClient::put(rq, local.filePath("data.bin"), "x.bin").failed), int(FtpStep::Login));
}
