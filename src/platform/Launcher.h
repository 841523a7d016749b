#pragma once
// Starting other programs (the remote-control viewer, ping, helper tools).
// A program is always started from its path and an argument list, never
// through a shell, so no text from outside is ever read as a command line.

#include <QString>
#include <QStringList>

namespace qv {

class Launcher {
public:
    // Results of startAndWait that are not an exit code.
    enum Failure {
        StartFailed = -1, // the program could not be started (missing, not executable)
        Crashed = -2,     // it ended by a signal
        TimedOut = -3,    // it ran past the deadline and was killed
        Cancelled = -4,   // this program is ending: the wait ended, the program was stopped
    };

    // Classic window styles. On this platform they are a hint for the
    // started program only; nothing is done with them here.
    enum WindowStyle { vbHide = 0, vbNormalFocus = 1, vbMinimizedFocus = 2, vbMaximizedFocus = 3,
                       vbNormalNoFocus = 4, vbMinimizedNoFocus = 6 };

    // Starts the program detached from this one; true when it started.
    // pid receives its process id when given.
    static bool start(const QString &program, const QStringList &args, qint64 *pid = nullptr);

    // Starts the program and waits for its end while this program's events
    // keep running (an event loop on the process's finished signal, never a
    // sleep loop). Returns the exit code (0..255), or a negative Failure.
    // timeoutMs < 0 waits without a deadline. When this program ends meanwhile
    // the wait ends at once and the started program is stopped.
    static int startAndWait(const QString &program, const QStringList &args, int windowStyle = vbMinimizedNoFocus,
                            int timeoutMs = -1);

    // Descriptors this program was given by whoever started it (beyond standard
    // input, output and error) stay with this program: the programs it starts
    // do not inherit them. Called once at start-up.
    static void keepInheritedDescriptors();
};

} // namespace qv
