#include "platform/Launcher.h"
#include "platform/ProgramEnd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

// A descriptor this program was started with (a lock of whoever started it)
// is not handed on to the programs it starts.
TEST(Launcher, AStartedProgramGetsNoDescriptorThisOneWasGiven)
{
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.filePath("lock")).constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 3);
    const QStringList check = {"-c", QStringLiteral("[ ! -e /proc/$$/fd/%1 ]").arg(fd)};
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", check), 1) << "handed on before the call";
    Launcher::keepInheritedDescriptors();
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", check), 0);
    ::close(fd);
}

// The program ends while it waits for another one: the wait ends at once as
// cancelled (no exit code is made up) and the program waited for is stopped;
// once ending, nothing more is started.
TEST(Launcher, TheProgramsEndCancelsTheWaitAndStopsTheProgram)
{
    struct Reset {
        ~Reset() { qv::ProgramEnd::resetForTests(); }
    } reset;
    QTemporaryDir dir;
    const QString marker = dir.filePath("still-ran");
    QTimer::singleShot(200, [] { qv::ProgramEnd::begin(); });
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", {"-c", "sleep 30; touch \"$0\"", marker}), Launcher::Cancelled);
    EXPECT_EQ(Launcher::startAndWait("/bin/sh", {"-c", "touch \"$0\"", marker}), Launcher::Cancelled);
    EXPECT_FALSE(QFile::exists(marker));
}
