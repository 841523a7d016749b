#include "ProgramEnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {
bool g_ending = false;
bool g_requested = false;
QStringList g_holds; // reasons, innermost last
std::function<void()> g_wayOut;
QList<int> g_caught; // the signals this program catches

// The signal handler only writes a byte here; the event loop reads it.
int g_signalPipe[2] = {-1, -1};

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

ProgramEnd::Hold::Hold(const QString &reason) { g_holds.append(reason); }

ProgramEnd::Hold::~Hold()
{
    if (!g_holds.isEmpty())
        g_holds.removeLast();
    if (g_holds.isEmpty() && g_requested)
        takeWayOutLater();
}

QString ProgramEnd::refusal() { return g_holds.isEmpty() ? QString() : g_holds.last(); }

void ProgramEnd::request()
{
    g_requested = true;
    if (g_holds.isEmpty())
        takeWayOutLater();
}

bool ProgramEnd::requested() { return g_requested; }

bool ProgramEnd::asksNothing() { return g_ending || g_requested; }

void ProgramEnd::endOnSignals(std::function<void()> wayOut)
{
    g_wayOut = std::move(wayOut);
    if (!g_wayOut) { // back to the system's handling (tests)
        for (int sig : g_caught)
            ::signal(sig, SIG_DFL);
        g_caught.clear();
        return;
    }
    static QSocketNotifier *notifier = nullptr;
    if (!notifier) {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char bytes[16];
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            request();
        });
    }
    if (g_caught.isEmpty())
        installHandlers();
}

void ProgramEnd::resetForTests()
{
    g_ending = false;
    g_requested = false;
    g_holds.clear();
}

} // namespace qv
