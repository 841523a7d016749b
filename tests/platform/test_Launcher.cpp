#include "platform/Launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using qv::Launcher;

TEST(Launcher, StartAndWaitGivesTheExitCode)
{
    EXPECT_EQ(Launcher::startAndWait("/bin/true", {}), 0);
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", {"-c", "exit 7"}), 7);
}

TEST(Launcher, ArgumentsAreNeverReadByAShell)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("marker");
    // Each argument arrives as one argument; the "; touch" in it runs nothing.
    const QStringList args{"-c", "exit \"$#\"", "sh", "a b", "x; touch " + marker, "$(touch " + marker + ")"};
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", args), 3);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(Launcher, AProgramThatCannotStartGivesANegativeResult)
{
    EXPECT_EQ(Launcher::startAndWait("/nonexistent/program", {}), Launcher::StartFailed);
    EXPECT_EQ(Launcher::startAndWait("", {}), Launcher::StartFailed);
    EXPECT_FALSE(Launcher::start("/nonexistent/program", {}));
}

TEST(Launcher, EventsRunWhileWaiting)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", {"-c", "sleep 0.3"}), 0);
    EXPECT_TRUE(ran);
}

TEST(Launcher, ADeadlineKillsTheProgram)
{
    EXPECT_EQ(Launcher::startAndWait("/bin/sleep", {"30"}, Launcher::vbMinimizedNoFocus, 100), Launcher::TimedOut);
}

TEST(Launcher, ACrashIsNotAnExitCode)
{
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", {"-c", "kill -KILL $$"}), Launcher::Crashed);
}

TEST(Launcher, StartDetachedGivesTheProcessId)
{
    QTemporaryDir dir;
    qint64 pid = 0;
    ASSERT_TRUE(Launcher::start("/bin/sh", {"-c", "touch \"$0\"", dir.filePath("done")}, &pid));
    EXPECT_GT(pid, 0);
}
