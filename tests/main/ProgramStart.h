#pragma once
// The real QV71SQ of the build, started as a user starts it and ended once its
// main window is drawn: a message box at start-up keeps it from ending.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>

namespace qvtest {

// A file of the build, by its path below the build folder.
inline QString built(const char *relative) { return QStringLiteral(QV_BINARY_DIR) + u'/' + QLatin1String(relative); }

// Starts the program in folder home without waiting, with runtimeDir and
// configDir as the user's runtime and settings folders (the runtime folder
// made the user's alone, as the system makes it) and the demo month compiled in.
inline void launchProgram(QProcess &p, const QString &home, const QString &runtimeDir, const QString &configDir)
{
    QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV71SQ_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("QV71SQ_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.remove(QStringLiteral("QV71SQ_DEMO_DATA"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    // The signals as a terminal's program has them, whatever this test was
    // started with (a background job ignores SIGINT, and the program keeps a
    // signal it was started with ignored).
    p.setChildProcessModifier([] {
        for (int sig : {SIGINT, SIGHUP, SIGTERM})
            ::signal(sig, SIG_DFL);
    });
    p.start(built("src/app/QV71SQ"), {});
}

// Waits for a started program's end; false when it did not end normally
// within the deadline (it is then killed).
inline bool runToEnd(QProcess &p, int deadlineMs)
{
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(deadlineMs)) {
        p.kill();
        p.waitForFinished(10000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit;
}

} // namespace qvtest
