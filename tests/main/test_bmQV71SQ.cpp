#include "core/basBase.h"
#include "main/bmQV71SQ.h"
#include "platform/Big5.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QProcess>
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
