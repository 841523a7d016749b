#include "core/basBase.h"
#include "main/bmQV71SQ.h"
#include "platform/Big5.h"
#include "platform/UserSettings.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qv;

TEST(Main, LoadsTheSettingsFixesTodayAndShowsTheMainWindow)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    dir.fixClock(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
    dir.writeIni({QStringLiteral("CustName=測試餐廳"), "DefUserID=op01"});
    // The main window reads its store list and per-user options from the folder.
    dir.writeBig5("ip.txt", QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"));
    UserSettings::setFilePath(dir.file("registry.ini"));
    QDir::setCurrent(QDir::tempPath());

    ASSERT_TRUE(Main());
    EXPECT_EQ(gBase.gsToday, "2024/05/01");
    EXPECT_EQ(gBase.gsIniFile, dir.path() + "/QV71SQ.INI");
    EXPECT_EQ(gBase.gsCustName, QStringLiteral("測試餐廳"));
    EXPECT_EQ(gBase.gsUserID, "op01");
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    ASSERT_NE(gfmMain, nullptr);
    EXPECT_EQ(gfmMain->objectName(), "fmQV71SQ");
    EXPECT_TRUE(gfmMain->isVisible());
    EXPECT_TRUE(prompt.messages().isEmpty());
    delete gfmMain;
    gfmMain = nullptr;
    UserSettings::setFilePath({});
}

namespace {

// Runs the real executable against a temporary program folder.
class AppStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile ini(m_home.filePath("QV71SQ.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(Big5::encode(QStringLiteral("[PARAM]\r\nCustName=測試餐廳\r\nAPID=QV71\r\nPORTNO=3501\r\n")));
    }
    void TearDown() override
    {
        for (QProcess *p : {&m_first, &m_second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    static QString program() { return QStringLiteral(QV_BINARY_DIR) + "/src/app/QV71SQ"; }
    void prepare(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV71SQ_HOME", m_home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("XDG_CONFIG_HOME", m_config.path());
        p.setProcessEnvironment(env);
        p.setProgram(program());
    }
    // Waits (events running) until the running instance holds its lock file.
    bool waitForLock(int deadlineMs)
    {
        QDir runtime(m_runtime.path());
        auto locked = [&] { return !runtime.entryList({"qv71-*.lock"}, QDir::Files).isEmpty(); };
        if (locked())
            return true;
        QEventLoop loop;
        QFileSystemWatcher watcher({m_runtime.path()});
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
            if (locked())
                loop.quit();
        });
        QObject::connect(&m_first, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        if (!locked())
            loop.exec();
        return locked();
    }

    QTemporaryDir m_home, m_runtime, m_config;
    QProcess m_first, m_second;
};

} // namespace

TEST_F(AppStart, ASecondStartEndsAtOnceSilentlyAndTheFirstStaysUp)
{
    prepare(m_first);
    m_first.start();
    ASSERT_TRUE(m_first.waitForStarted(10000));
    ASSERT_TRUE(waitForLock(30000)) << m_first.readAllStandardError().toStdString();
    ASSERT_EQ(m_first.state(), QProcess::Running);

    prepare(m_second);
    m_second.start();
    ASSERT_TRUE(m_second.waitForFinished(30000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_EQ(m_second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(m_second.readAllStandardError(), QByteArray());

    // The first is untouched.
    EXPECT_EQ(m_first.state(), QProcess::Running);
    m_first.kill();
    EXPECT_TRUE(m_first.waitForFinished(10000));
}

namespace {

// Every way out of the real executable, driven through its own windows by a
// library loaded into it: each must end normally with status 0.
class AppExit : public AppStart {
protected:
    // Starts the program with the way out and the extra settings; true when it
    // ended by itself within the deadline.
    bool runTo(const QByteArray &way, const QStringList &extraIni = {})
    {
        if (!extraIni.isEmpty()) {
            QFile ini(m_home.filePath("QV71SQ.INI"));
            if (!ini.open(QIODevice::Append))
                return false;
            for (const QString &line : extraIni)
                ini.write(Big5::encode(line) + "\r\n");
        }
        prepare(m_first);
        QProcessEnvironment env = m_first.processEnvironment();
        env.insert("LD_PRELOAD", QStringLiteral(QV_EXIT_DRIVER));
        env.insert("QV71SQ_EXIT_WAY", QString::fromLatin1(way));
        m_first.setProcessEnvironment(env);
        m_first.start();
        return m_first.waitForStarted(10000) && m_first.waitForFinished(60000);
    }
    QString errors() { return QString::fromLocal8Bit(m_first.readAllStandardError()); }
};

} // namespace

TEST_F(AppExit, EveryWayOutEndsNormallyWithStatusZero)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    const struct {
        const char *way;
        QStringList ini;
    } cases[] = {
        {"exit-button", {}},
        {"close-box", {}},
        {"invoice-exit", {"TAB_INV=Y"}},
        {"wrong-password", {}},
        // The store list's database cannot be reached: the program ends at start-up.
        {"none", {"DBProvider=PGSQL", "DBSource=127.0.0.1", QStringLiteral("DBPort=%1").arg(closedPort)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        SetUp();
        ASSERT_TRUE(runTo(c.way, c.ini)) << errors().toStdString();
        EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit) << errors().toStdString();
        EXPECT_EQ(m_first.exitCode(), 0) << errors().toStdString();
        // The lock is gone with the program.
        EXPECT_TRUE(QDir(m_runtime.path()).entryList({"qv71-*.lock"}, QDir::Files).isEmpty());
        m_first.close();
    }
}
