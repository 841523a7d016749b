/*
 * Starts other programs, either detached or with a wait that keeps this program's events running,
 * and marks inherited descriptors close-on-exec. startAndWait runs a local QEventLoop that ends
 * when the process finishes, when it fails to start, when an optional single-shot deadline fires,
 * or when ProgramEnd wakes it. It then sorts out why the wait ended in a fixed order: start
 * failure, this program ending, timeout, crash, and finally the exit code.
 */
#include "Launcher.h"

#include "ProgramEnd.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>

namespace qv {

bool Launcher::start(const QString &program, const QStringList &args, qint64 *pid)
{
    if (program.isEmpty())
        return false;
    // An empty working directory means the detached program starts in this program's current
    // directory.
    return QProcess::startDetached(program, args, QString(), pid);
}

int Launcher::startAndWait(const QString &program, const QStringList &args, int /*windowStyle*/, int timeoutMs)
{
    if (program.isEmpty())
        return StartFailed;
    // This is checked before anything starts, so nothing is launched once this program is ending.
    if (ProgramEnd::ending())
        return Cancelled;
    QProcess proc;
    // The started program talks to its own console, not to our pipes.
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.setInputChannelMode(QProcess::ForwardedInputChannel);

    QEventLoop loop;
    ProgramEnd::wakeOnEnd(loop);
    bool startFailed = false;
    bool timedOut = false;
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart ends the wait here. A crash also emits finished, which already quits the
    // loop.
    QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            startFailed = true;
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    // With no deadline the timer is neither connected nor started, so timedOut stays false.
    if (timeoutMs >= 0) {
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
    }

    proc.start(program, args);
    // A failed start returns here, before any loop runs.
    if (!proc.waitForStarted(-1) && proc.error() == QProcess::FailedToStart)
        return StartFailed;
    // The loop runs only while the program runs.
    if (proc.state() != QProcess::NotRunning) {
        if (timeoutMs >= 0)
            deadline.start(timeoutMs);
        loop.exec(QEventLoop::AllEvents);
    }
    if (startFailed)
        return StartFailed;
    // Ending is checked before the deadline, so an end during a timed wait gives Cancelled, not
    // TimedOut.
    if (ProgramEnd::ending() && proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(1000);
        return Cancelled;
    }
    // A deadline that fired as the program ended on its own is no timeout: its exit code passes
    // through.
    if (timedOut && proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
        return TimedOut;
    }
    if (proc.exitStatus() == QProcess::CrashExit)
        return Crashed;
    return proc.exitCode();
}

void Launcher::keepInheritedDescriptors()
{
    // A lock that started us (a demo folder's, say) must not outlive us in a
    // viewer we started.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        // Standard input, output and error stay inheritable, and names that are not numbers are
        // skipped.
        if (!ok || fd <= 2)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        // A negative F_GETFD result (a descriptor already closed) is skipped.
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace qv
