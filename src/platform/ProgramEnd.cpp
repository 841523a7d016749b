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

// The signal handler only writes a byte here; the event loop reads it.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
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
    if (g_signalPipe[0] >= 0)
        return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        request();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void ProgramEnd::resetForTests()
{
    g_ending = false;
    g_requested = false;
    g_holds.clear();
}

} // namespace qv
