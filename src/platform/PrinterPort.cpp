/*
 * Writes raw bytes to a printer device named by an LPTn or COMn port, or records the same steps
 * into a process-wide PortCapture. The capture and write timeout are shared by every port; whether
 * a port records is decided when it opens. Calls go open, then write or pause, then close; the
 * destructor closes. A device is opened non-blocking, and write loops with poll until all bytes
 * are out or the time is up.
 */
#include "PrinterPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qv {

namespace {
// Not owned. A port opened while it was set stays captured; if it is cleared later, writes are
// accepted and dropped.
PortCapture *g_capture = nullptr;
// Limits each write call as a whole, not each chunk.
int g_timeoutMs = 5000;

// Must run before anything else changes errno.
QString sysError() { return QString::fromLocal8Bit(std::strerror(errno)); }
} // namespace

QByteArray PortCapture::bytes() const
{
    QByteArray all;
    // Opens, pauses and closes add nothing.
    for (const PortEvent &e : events)
        if (e.kind == PortEvent::Write)
            all += e.bytes;
    return all;
}

int PortCapture::writes() const
{
    int n = 0;
    // The count is also the 0-based index of the next write, which failWriteAt is compared with.
    for (const PortEvent &e : events)
        n += e.kind == PortEvent::Write;
    return n;
}

void PrinterPort::setCapture(PortCapture *capture) { g_capture = capture; }
PortCapture *PrinterPort::capture() { return g_capture; }
// Zero or negative restores 5000.
void PrinterPort::setWriteTimeoutMs(int ms) { g_timeoutMs = ms > 0 ? ms : 5000; }

PrinterPort::~PrinterPort() { close(); }

QString PrinterPort::portName(const QString &name)
{
    // "lpt1:" gives "LPT1"; "COM0" and "COM100" are refused, since the number must start 1-9 and
    // have at most two digits.
    static const QRegularExpression re(QStringLiteral("^(LPT|COM)([1-9][0-9]?):?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    if (!m.hasMatch())
        return {};
    return m.captured(1).toUpper() + m.captured(2);
}

bool PrinterPort::open(const QString &name, const QString &device)
{
    // Reopening releases the previous descriptor first.
    close();
    m_error.clear();
    if (portName(name).isEmpty()) {
        m_error = QStringLiteral("not a printer port: ") + name;
        return false;
    }
    if (device.isEmpty()) {
        m_error = QStringLiteral("no device for ") + name;
        return false;
    }
    if (g_capture) {
        // One-shot: the flag is cleared so the next open succeeds.
        if (g_capture->failOpen) {
            g_capture->failOpen = false;
            m_error = QStringLiteral("cannot open ") + device;
            return false;
        }
        g_capture->events.append({PortEvent::Open, portName(name), device, {}, 0});
        m_captured = true;
        m_open = true;
        return true;
    }
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    // Only a regular file is emptied; O_NONBLOCK keeps open and write from hanging on a printer
    // that does not answer.
    const bool regular = ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (regular)
        flags |= O_TRUNC;
    m_fd = ::open(path.constData(), flags);
    if (m_fd < 0) {
        m_error = device + QStringLiteral(": ") + sysError();
        return false;
    }
    // Raw mode is applied only when the attributes could be read.
    if (::isatty(m_fd)) {
        termios tio {};
        if (::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio); // no output processing: LF is not turned into CR LF
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    m_open = true;
    return true;
}

bool PrinterPort::write(const QByteArray &bytes)
{
    if (!m_open) {
        m_error = QStringLiteral("port not open");
        return false;
    }
    if (m_captured) {
        // failWriteAt 2 fails the third write; it is then reset, and the failed write is not
        // recorded.
        if (g_capture && g_capture->failWriteAt >= 0 && g_capture->writes() == g_capture->failWriteAt) {
            g_capture->failWriteAt = -1;
            m_error = QStringLiteral("write failed");
            return false;
        }
        if (g_capture)
            g_capture->events.append({PortEvent::Write, {}, {}, bytes, 0});
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    qsizetype done = 0;
    // Partial writes advance done until every byte is out.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN, EINTR and a zero return wait and retry; any other error fails at once.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_error = sysError();
            return false;
        }
        // The timer starts once per call: with 5000 ms and 4800 elapsed, poll waits at most 200
        // ms.
        const qint64 left = g_timeoutMs - timer.elapsed();
        if (left <= 0) {
            m_error = QStringLiteral("the printer does not answer");
            return false;
        }
        // The poll result is not checked; the loop writes again and re-checks the time.
        pollfd p {m_fd, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    return true;
}

void PrinterPort::pause(int ms)
{
    // Recorded for a captured port, or for a closed one while a capture is set; otherwise the
    // calling thread sleeps.
    if (g_capture && (m_captured || !m_open)) {
        g_capture->events.append({PortEvent::Pause, {}, {}, {}, ms});
        return;
    }
    QThread::msleep(ulong(ms));
}

void PrinterPort::close()
{
    // A second close does nothing.
    if (!m_open)
        return;
    if (m_captured) {
        // Recorded only if the capture is still set.
        if (g_capture)
            g_capture->events.append({PortEvent::Close, {}, {}, {}, 0});
    } else if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_open = false;
    m_captured = false;
}

} // namespace qv
