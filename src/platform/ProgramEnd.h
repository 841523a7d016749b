#pragma once
// The program's end as every wait sees it. The one way out marks the end
// before it leaves the event loop; from then on every wait ends at once and
// tells its caller it was cancelled, every round over the stores stops
// before its next store, and no question is put to the operator any more.
// The flag, not the event loop, has to say so: once the loop was told to
// end, a new wait or modal window returns at once without taking a single
// event, so a wait that only looked at its loop would spin or read a stale
// answer.

#include <QObject>
#include <QString>

#include <functional>

class QEventLoop;

namespace qv {

class ProgramEnd : public QObject {
    Q_OBJECT
public:
    static ProgramEnd &instance();

    // True once the program has begun to end.
    static bool ending();
    // Marks the end and wakes every wait that listens (wakeOnEnd). A second
    // call does nothing.
    static void begin();
    // The loop quits when the end begins.
    static void wakeOnEnd(QEventLoop &loop);

    // Work that must never be cut between two steps (the connection password
    // of every store): while one runs, the ways out are refused with its
    // reason. Nested holds count. A hold keeps the way out shut, not the
    // waits: a database wait (of any action, also one started while the
    // work waits on a store) is still cut when a signal asks for the end, so
    // work under a hold waits on stores only.
    class Hold {
    public:
        explicit Hold(const QString &reason);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };
    // The reason of the work that holds the program, or "" when a way out may
    // be taken.
    static QString refusal();

    // The end asked for from outside the windows (a signal): the way out is
    // taken at once, or, while work holds the program, as soon as the last
    // hold is given up. From the request on no question is put: a modal
    // window open then, or opened later, is closed as its close box would
    // close it, so that no work waits behind it for an answer.
    static void request();
    // True once an end was asked for (it may still wait for a hold).
    static bool requested();
    // True when no question may be put any more: the end has begun or was asked for.
    static bool asksNothing();
    // SIGTERM, SIGINT and SIGHUP ask for the end (request) through wayOut,
    // the program's one way out, called from the event loop; never from the
    // signal handler itself. A signal ignored at start stays ignored; nullptr
    // gives the signals back to the system (tests).
    static void endOnSignals(std::function<void()> wayOut);

    // A thread blocked outside the event loop (a statement waiting on the
    // database) cannot hear the end: once a signal asked for it, cutWaits()
    // is true (from any thread), also while work holds the program, and
    // every cutter added here is called from a thread of its own, again and
    // again until the program is gone, to cut such a wait short. A cutter
    // must be safe to call from any thread and must not block.
    static bool cutWaits();
    static void addWaitCutter(std::function<void()> cutter);
    // A descriptor that turns readable when cutWaits() turns true, for a
    // wait on descriptors (poll) that the end must cut; -1 when none could be made.
    static int cutFd();

    // The question whether to end the program, put through ask (true: end).
    // While one such question is open, or once the end is under way or was
    // asked for, nothing is asked and the answer is false: a second 結束
    // pressed as the first is answered neither asks again nor holds the end.
    static bool askToEnd(const std::function<bool()> &ask);

    // Back to the start (tests).
    static void resetForTests();

signals:
    void started();

private:
    ProgramEnd() = default;
};

} // namespace qv
