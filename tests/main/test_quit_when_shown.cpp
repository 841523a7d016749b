// QV71SQ_QUIT_WHEN_SHOWN: the program ends on its own once its main window has
// been drawn, so that a whole start (run.sh included) can be timed from outside.

#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Starts a copy of the built program in a fresh program folder with a store list.
void startProgram(QProcess &p, const qvtest::TestFolder &dir, bool quitWhenShown)
{
    const QString exe = dir.file(QStringLiteral("QV71SQ"));
    ASSERT_TRUE(QFile::exists(exe) || QFile::copy(QStringLiteral(QV_BINARY_DIR "/src/app/QV71SQ"), exe));
    dir.writeIni({QStringLiteral("CustName=Test"), QStringLiteral("APID=QV71"), QStringLiteral("BroadcastAddr=127.0.0.1")});
    dir.writeBig5(QStringLiteral("ip.txt"), QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"
                                                          "台北信義店,127.0.0.1,8527,02-2722-8801,,3601\r\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    env.remove(QStringLiteral("QV71SQ_QUIT_WHEN_SHOWN"));
    if (quitWhenShown)
        env.insert(QStringLiteral("QV71SQ_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted(30000));
}

} // namespace

TEST(QuitWhenShown, TheProgramEndsOnItsOwnOnceItsWindowIsShown)
{
    qvtest::TestFolder dir;
    QProcess p;
    startProgram(p, dir, true);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        FAIL() << "still running";
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(QuitWhenShown, WithoutTheSettingTheProgramKeepsRunning)
{
    qvtest::TestFolder dir;
    QProcess p;
    startProgram(p, dir, false);
    EXPECT_FALSE(p.waitForFinished(3000)) << p.readAll().toStdString();
    p.kill();
    p.waitForFinished();
}
