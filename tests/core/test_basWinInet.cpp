/*
 * Checks the FTP upload of a local file to a loopback FtpTestServer. The upload tool's settings
 * are written with SaveSetting into a UserSettings file in the test folder. FTP_put returns true
 * on success and leaves the message alone. On failure it returns false, sets a reason that also
 * goes to the event log, and shows nothing. The passive flag picks EPSV or PASV over EPRT or PORT,
 * SendDir leads to CWD, and ProgramEnd cancels an upload that waits on a silent server;
 * FtpPortFromSetting's parsing is checked by table.
 */
#include "core/basBase.h"
#include "core/basWinInet.h"
#include "platform/Big5.h"
#include "platform/ProgramEnd.h"
#include "platform/UserSettings.h"
#include "support/FtpTestServer.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Shared by the server and the settings, so a login with it succeeds; expectNoPasswordWritten
// searches the logs for it.
const QString kPassword = QStringLiteral("Secret-Pw1");

// A loopback server, the upload tool's settings pointing at it, a program
// folder for the logs and a local file to send.
class FtpPutTest : public ::testing::Test {
protected:
    // The server accepts only this user name and password.
    FtpPutTest() : server("invuser", kPassword) {}
    void SetUp() override
    {
        // Settings go to a file inside the test folder, which each test creates anew.
        UserSettings::setFilePath(dir.file("registry.ini"));
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        setGoodSettings();
        // Big5 text followed by every byte value from 0 to 255, so any change to CR, LF or high
        // bytes in transfer would show in the stored copy.
        payload = Big5::encode(QStringLiteral("發票記錄 E-invoice log\r\n"));
        for (int i = 0; i < 256; ++i)
            payload.append(char(i));
        dir.writeBytes("ELOG.TXT", payload);
    }
    void setGoodSettings()
    {
        // Ports from the ephemeral range lie above 32767: every upload here also
        // shows that such ports are taken as they are.
        setFtp("FtpHostIP", "127.0.0.1");
        setFtp("FtpPort", QString::number(server.port()));
        setFtp("FtpUserName", "invuser");
        setFtp("FtpPassword", kPassword);
        setFtp("SendDir", "");
        // The passive flag lives in another section than the FTP keys.
        SaveSetting("QV3", "QVSendVHQ", "chkPassiveMode", "Y");
    }
    // An empty path undoes the redirect made in SetUp.
    void TearDown() override { UserSettings::setFilePath({}); }
    static void setFtp(const QString &key, const QString &value) { SaveSetting("QVSendVHQ", "FTP", key, value); }
    // Reads a file under the server's home folder; a missing file gives empty bytes.
    QByteArray stored(const QString &path) const
    {
        QFile f(server.home() + '/' + path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Calls FTP_put with a message preset, as callers do.
    bool put(const QString &local, QString &msg) { return FTP_put(local, "ELOG0501.TXT", msg); }
    // Latin-1 bytes are enough, since the password is plain ASCII and Big5 writes ASCII unchanged.
    void expectNoPasswordWritten()
    {
        EXPECT_FALSE(dir.readBytes("QV71SQ.LOG").contains(kPassword.toLatin1()));
        EXPECT_FALSE(dir.readBytes("QV71SQ.ERR").contains(kPassword.toLatin1()));
    }

    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    qvtest::FtpTestServer server;
    QByteArray payload;
};

} // namespace

TEST_F(FtpPutTest, PassiveUploadStoresTheSameBytes)
{
    QString msg = "untouched";
    ASSERT_TRUE(put(dir.file("ELOG.TXT"), msg));
    // Success leaves the message as the caller set it.
    EXPECT_EQ(msg, "untouched");
    EXPECT_EQ(stored("ELOG0501.TXT"), payload);
    const QStringList cmds = server.commands();
    // Either passive command counts, plain or extended.
    EXPECT_TRUE(cmds.contains("EPSV") || cmds.contains("PASV")) << cmds.join(' ').toStdString();
    EXPECT_TRUE(cmds.contains("STOR"));
    EXPECT_FALSE(cmds.contains("CWD")); // no folder set: the login folder
    // A successful upload writes no log line.
    EXPECT_TRUE(dir.readBytes("QV71SQ.LOG").isEmpty());
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(FtpPutTest, OnlyACapitalYMeansPassive)
{
    for (const char *flag : {"N", "y", ""}) {
        SaveSetting("QV3", "QVSendVHQ", "chkPassiveMode", flag);
        server.commands();
        QString msg;
        ASSERT_TRUE(put(dir.file("ELOG.TXT"), msg)) << flag << msg.toStdString();
        const QStringList cmds = server.commands().mid(0);
        // Only the commands since the last USER belong to this upload.
        const QString last = cmds.mid(cmds.lastIndexOf("USER")).join(' ');
        // "N", lowercase "y" and an empty flag all give active mode.
        EXPECT_TRUE(last.contains("EPRT") || last.contains("PORT")) << flag << ": " << last.toStdString();
        EXPECT_FALSE(last.contains("EPSV") || last.contains("PASV")) << flag;
        EXPECT_EQ(stored("ELOG0501.TXT"), payload);
    }
}

TEST_F(FtpPutTest, TheRemoteFolderIsChangedTo)
{
    // The folder must exist on the server, or CWD fails.
    QDir(server.home()).mkpath("einv/upload");
    setFtp("SendDir", "einv/upload");
    QString msg;
    ASSERT_TRUE(put(dir.file("ELOG.TXT"), msg)) << msg.toStdString();
    EXPECT_EQ(stored("einv/upload/ELOG0501.TXT"), payload);
}

TEST_F(FtpPutTest, EachFailureHasItsOwnReasonInTheMessageAndTheEventLog)
{
    // The fixed clock makes each expected log line exact.
    dir.fixClock(QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)));
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString local;
        QString reason;
    };
    const QString good = dir.file("ELOG.TXT");
    // An empty host cannot log in and gives the same reason as a wrong password.
    const Case cases[] = {
        {"wrong login", [] { setFtp("FtpPassword", "wrong"); }, good, QStringLiteral("無法登入FTP")},
        {"missing remote folder", [] { setFtp("SendDir", "nofolder"); }, good, QStringLiteral("無法CD到上傳目錄:nofolder")},
        {"missing local file", [] {}, dir.file("NOFILE.TXT"), QStringLiteral("無法存取檔案")},
        {"no server set", [] { setFtp("FtpHostIP", ""); }, good, QStringLiteral("無法登入FTP")},
    };
    for (const Case &c : cases) {
        // Settings are restored each time, so only one thing is wrong per case.
        setGoodSettings();
        c.arrange();
        // The log is removed, so it holds only this case's line.
        QFile::remove(dir.file("QV71SQ.LOG"));
        QString msg = "untouched";
        EXPECT_FALSE(put(c.local, msg)) << c.what;
        EXPECT_EQ(msg, c.reason) << c.what;
        // The reason is logged as WriteLog writes any line: time, " => ", text, CR LF.
        EXPECT_EQ(dir.readBytes("QV71SQ.LOG"), Big5::encode("2024-05-01 13:05:09 => " + c.reason + "\r\n")) << c.what;
        EXPECT_TRUE(prompt.asked.isEmpty()) << c.what;
        expectNoPasswordWritten();
    }
    // No case leaves anything on the server, not even a folder.
    EXPECT_EQ(QDir(server.home()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(FtpPutTest, AServerThatIsNotThereIsALoginFailure)
{
    // A port that was free and is closed again has nothing listening, so the connection is
    // refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    setFtp("FtpPort", QString::number(probe.serverPort()));
    probe.close();
    QString msg;
    EXPECT_FALSE(put(dir.file("ELOG.TXT"), msg));
    EXPECT_EQ(msg, QStringLiteral("無法登入FTP"));
    expectNoPasswordWritten();
}

namespace {

// A loopback server that takes the connection and then falls silent: at once,
// or after it let the client log in (the upload then waits for the reply to
// its first data-connection command).
class MuteFtpServer : public QObject {
public:
    // With answerLogin false a connection gets nothing at all; otherwise only the greeting, USER,
    // PASS and PWD are answered.
    explicit MuteFtpServer(bool answerLogin) : m_answerLogin(answerLogin)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Counted so a test can show that no second connection is made.
                ++m_connections;
                if (!m_answerLogin)
                    continue; // kept open, never a byte
                s->write("220 ready\r\n");
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    while (s->canReadLine()) {
                        const QByteArray line = s->readLine().trimmed();
                        // The command is the line up to its first space, in capitals.
                        const QByteArray cmd = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
                        if (cmd == "USER")
                            s->write("331 password\r\n");
                        else if (cmd == "PASS")
                            s->write("230 logged in\r\n");
                        else if (cmd == "PWD")
                            s->write("257 \"/\"\r\n");
                        // Anything else is never answered.
                    }
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    bool m_answerLogin;
    int m_connections = 0;
};

} // namespace

// The program ends while an upload waits for a server that does not answer:
// the transfer stops at once and is reported as cancelled, neither sent nor
// failed, with no message, no log line and nothing shown. Once the program
// ends, no upload starts.
TEST_F(FtpPutTest, TheProgramsEndCancelsAnUploadThatWaits)
{
    // Restores ProgramEnd even when an ASSERT leaves the test early.
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    const struct {
        const char *name;
        bool answerLogin;
    } cases[] = {{"no greeting", false}, {"no reply after the login", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramEnd::resetForTests();
        MuteFtpServer mute(c.answerLogin);
        ASSERT_TRUE(mute.listen());
        setFtp("FtpPort", QString::number(mute.port()));
        QElapsedTimer sinceEnd;
        // The end begins half a second into the upload; the timer can fire only while the upload
        // runs the event loop, which the later validity check proves.
        QTimer::singleShot(500, &mute, [&] {
            sinceEnd.start();
            ProgramEnd::begin();
        });
        QString msg = "untouched";
        // ftpUpload reports Cancelled, apart from sent or failed.
        EXPECT_EQ(ftpUpload(ftpTargetFromSettings(), dir.file("ELOG.TXT"), "ELOG0501.TXT", msg), FtpSent::Cancelled);
        ASSERT_TRUE(sinceEnd.isValid()) << "the upload ended before the program did";
        // The upload must stop within a second of the end.
        EXPECT_LT(sinceEnd.elapsed(), 1000);
        // One connection: the upload did not try again.
        EXPECT_EQ(mute.connections(), 1);
        EXPECT_EQ(msg, "untouched");
        EXPECT_TRUE(dir.readBytes("QV71SQ.LOG").isEmpty());
        EXPECT_TRUE(dir.readBytes("QV71SQ.ERR").isEmpty());
        EXPECT_TRUE(prompt.asked.isEmpty());
        EXPECT_EQ(dir.readBytes("ELOG.TXT"), payload); // nothing local changes

        // Ending: nothing more is tried.
        EXPECT_FALSE(put(dir.file("ELOG.TXT"), msg));
        EXPECT_EQ(msg, "untouched");
        // Pending events are run, so any new connection attempt would reach the server before the
        // count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(mute.connections(), 1);
    }
}

TEST(FtpPortFromSetting, ReadsTheNumberRoundedAndFallsBackTo21)
{
    // Blank, zero or non-numbers fall back to 21. Spaces are dropped, even between digits, and
    // trailing non-digits are ignored. Halves round to even, so 2121.5 gives 2122 and 2120.5 gives
    // 2120. Values above 65535 or below zero give -1, while 0.4 rounds to 0 and falls back to 21.
    const std::pair<const char *, int> table[] = {
        {"", 21}, {"0", 21}, {"abc", 21}, {"2121", 2121}, {" 21 21 ", 2121}, {"2121abc", 2121},
        {"2121.4", 2121}, {"2121.5", 2122}, {"2120.5", 2120}, {"1e3", 1000},
        {"40000", 40000}, {"65535", 65535}, // above the old 16-bit limit
        {"65536", -1}, {"-21", -1}, {"0.4", 21},
    };
    for (auto [text, port] : table)
        EXPECT_EQ(FtpPortFromSetting(text), port) << text;
}
