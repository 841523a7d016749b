#include "ProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qv {

namespace {
bool g_ending = false;
bool g_requested = false;
QStringList g_holds; // reasons, innermost last
std::function<void()> g_wayOut;
QList<int> g_caught; // the signals this program catches
// Set by the watching thread when a signal came.
std::atomic<bool> g_signalled{false};

// The signal handler only writes a byte here; a thread of its own reads it,
// so that a signal is heard while the main thread waits outside the event loop.
int g_signalPipe[2] = {-1, -1};

// Readable from the moment waits are cut, for waits on descriptors.
int cutEventFd()
{
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); // never closed: the watcher may run at exit
    return fd;
}

std::mutex &cuttersMutex()
{
    static auto *m = new std::mutex; // never destroyed: the watcher may run at exit
    return *m;
}
std::vector<std::function<void()>> &cutters()
{
    static auto *v = new std::vector<std::function<void()>>;
    return *v;
}

// Hands each signal to the event loop and, while the main thread does not
// come back to it, cuts the waits that keep it away.
void watchSignals()
{
    for (;;) {
        pollfd pfd{g_signalPipe[0], POLLIN, 0};
        const int n = ::poll(&pfd, 1, g_signalled.load() ? 100 : -1);
        if (n < 0 && errno != EINTR)
            return;
        if (n > 0 && (pfd.revents & POLLIN)) {
            char bytes[16];
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            g_signalled = true;
            if (const int fd = cutEventFd(); fd >= 0) {
                const eventfd_t one = 1;
                [[maybe_unused]] const ssize_t w = ::write(fd, &one, sizeof one);
            }
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { ProgramEnd::request(); }, Qt::QueuedConnection);
        }
        if (ProgramEnd::cutWaits()) {
            const std::lock_guard<std::mutex> lock(cuttersMutex());
            for (const auto &cut : cutters())
                cut();
        }
    }
}

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void installHandlers()
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the program was started with ignored (nohup, a background
        // job of a script) stays ignored.
        struct sigaction was {};
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(sig, &sa, nullptr) == 0)
            g_caught.append(sig);
    }
}

// Closes a modal window as its close box does, so that it gives the answer
// of a closed window (Cancel, No); queued, so that a window that is only now
// being shown is closed from inside its own loop.
void closeLater(QWidget *window)
{
    QMetaObject::invokeMethod(
        window, [w = QPointer<QWidget>(window)] {
            if (!w || !w->isVisible())
                return;
            w->close();
            // A box without a cancelling button ignores its close box.
            if (auto *dialog = qobject_cast<QDialog *>(w.data()); dialog && dialog->isVisible())
                dialog->reject();
        },
        Qt::QueuedConnection);
}

// Once the end was asked for no box waits for an answer: a window that opens
// modally from then on is closed as it opens.
class BoxCloser : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && ProgramEnd::asksNothing())
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && w->isModal())
                closeLater(w);
        return false;
    }
};

// Every box open now is closed: work that holds the program (whose way out
// waits for it) would otherwise stand behind one until someone answers it.
void closeOpenBoxes()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    static QPointer<BoxCloser> closer;
    if (!closer) {
        closer = new BoxCloser(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(closer);
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            closeLater(w);
}

// Queued, so that the way out runs from the event loop and not inside the
// code that gave up the last hold.
void takeWayOutLater()
{
    if (!g_wayOut || g_ending)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {
            if (g_wayOut && !g_ending)
                g_wayOut();
        },
        Qt::QueuedConnection);
}
} // namespace

ProgramEnd &ProgramEnd::instance()
{
    static ProgramEnd *p = new ProgramEnd; // never destroyed: waits may still listen at exit
    return *p;
}

bool ProgramEnd::ending() { return g_ending; }

void ProgramEnd::begin()
{
    if (g_ending)
        return;
    g_ending = true;
    emit instance().started();
}

void ProgramEnd::wakeOnEnd(QEventLoop &loop)
{
    QObject::connect(&instance(), &ProgramEnd::started, &loop, &QEventLoop::quit);
}

ProgramEnd::Hold::Hold(const QString &reason)
{
    g_holds.append(reason);
}

ProgramEnd::Hold::~Hold()
{
    if (!g_holds.isEmpty()) {
        g_holds.removeLast();
    }
    if (g_holds.isEmpty() && g_requested)
        takeWayOutLater();
}

QString ProgramEnd::refusal() { return g_holds.isEmpty() ? QString() : g_holds.last(); }

void ProgramEnd::request()
{
    g_requested = true;
    closeOpenBoxes();
    if (g_holds.isEmpty())
        takeWayOutLater();
}

bool ProgramEnd::requested() { return g_requested; }

bool ProgramEnd::asksNothing() { return g_ending || g_requested || g_signalled; }

// Holds are not asked: they keep the way out shut, and the work they guard
// does not wait on the database.
bool ProgramEnd::cutWaits() { return g_signalled; }

int ProgramEnd::cutFd() { return cutEventFd(); }

bool ProgramEnd::askToEnd(const std::function<bool()> &ask)
{
    // The answer's click can be followed, in the same turn of the dialog's
    // loop, by a click on 結束 that the closed dialog no longer blocks.
    static bool asking = false;
    if (asking || asksNothing())
        return false;
    struct Open {
        Open() { asking = true; }
        ~Open() { asking = false; }
    } open;
    return ask();
}

void ProgramEnd::addWaitCutter(std::function<void()> cutter)
{
    const std::lock_guard<std::mutex> lock(cuttersMutex());
    cutters().push_back(std::move(cutter));
}

void ProgramEnd::endOnSignals(std::function<void()> wayOut)
{
    g_wayOut = std::move(wayOut);
    if (!g_wayOut) { // back to the system's handling (tests)
        for (int sig : g_caught)
            ::signal(sig, SIG_DFL);
        g_caught.clear();
        return;
    }
    static bool watching = false;
    if (!watching) {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        std::thread(watchSignals).detach();
        watching = true;
    }
    if (g_caught.isEmpty())
        installHandlers();
}

void ProgramEnd::resetForTests()
{
    g_ending = false;
    g_requested = false;
    g_signalled = false;
    if (const int fd = cutEventFd(); fd >= 0) {
        eventfd_t drained;
        [[maybe_unused]] const ssize_t r = ::read(fd, &drained, sizeof drained);
    }
    g_holds.clear();
}

} // namespace qv
