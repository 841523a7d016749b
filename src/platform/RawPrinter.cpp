/*
 * Collects each raw print job in memory until it ends. At the end it either sends the bytes to a
 * CUPS queue as one raw document or records the job's events in the installed RawCapture. Every
 * started RawPrinter sits in a shared table under its handle, so byHandle finds it until end,
 * abort or destruction releases it.
 */
#include "RawPrinter.h"

#include <QHash>

#include <cups/cups.h>

namespace qv {

namespace {
// Shared by all printers; a job records into it only if it was set when that job started.
RawCapture *g_capture = nullptr;
QHash<int, RawPrinter *> &jobs()
{
    static QHash<int, RawPrinter *> h;
    return h;
}
int g_next = 0;
} // namespace

// Replays the events per job handle. Writes pile up, an End appends that job's bytes, and an Abort
// drops them, so interleaved jobs come out in the order they ended.
QByteArray RawCapture::sentBytes() const
{
    QByteArray all;
    QHash<int, QByteArray> pending;
    for (const RawJobEvent &e : events) {
        if (e.kind == RawJobEvent::Write)
            pending[e.job] += e.bytes;
        else if (e.kind == RawJobEvent::End)
            all += pending.take(e.job);
        else
            pending.remove(e.job);
    }
    return all;
}

QList<QByteArray> RawCapture::buffers() const
{
    QList<QByteArray> out;
    for (const RawJobEvent &e : events) {
        if (e.kind != RawJobEvent::Write)
            continue;
        QByteArray b;
        // A two-byte little-endian count: a 300-byte write gets the prefix 0x2C 0x01.
        b.append(char(e.bytes.size() & 0xff)).append(char((e.bytes.size() >> 8) & 0xff));
        out << b + e.bytes;
    }
    return out;
}

void RawPrinter::setCapture(RawCapture *capture) { g_capture = capture; }
RawCapture *RawPrinter::capture() { return g_capture; }

RawPrinter::~RawPrinter() { abort(); }

RawPrinter *RawPrinter::byHandle(int handle) { return handle ? jobs().value(handle) : nullptr; }

bool RawPrinter::start(const QString &queue, const QString &title)
{
    // Starting again drops any job still open on this printer without sending it.
    abort();
    m_error.clear();
    if (queue.isEmpty()) {
        m_error = QStringLiteral("no printer");
        return false;
    }
    m_queue = queue;
    m_title = title;
    m_data.clear();
    m_captured = g_capture != nullptr;
    // Handles stay small positive numbers, never 0 (0 means "no document").
    do {
        // After 0x7fffffff the counter wraps to 1, and the loop skips handles still held by open
        // jobs.
        g_next = g_next >= 0x7fffffff ? 1 : g_next + 1;
    } while (jobs().contains(g_next));
    m_handle = g_next;
    jobs().insert(m_handle, this);
    if (m_captured)
        g_capture->events.append({RawJobEvent::Start, queue, {}, m_handle});
    return true;
}

void RawPrinter::write(const QByteArray &bytes)
{
    if (!isStarted())
        return;
    m_data += bytes;
    if (m_captured && g_capture)
        g_capture->events.append({RawJobEvent::Write, {}, bytes, m_handle});
}

bool RawPrinter::end()
{
    if (!isStarted()) {
        m_error = QStringLiteral("no job");
        return false;
    }
    bool ok = true;
    // A captured job never reaches CUPS, even if the capture is removed before it ends. A set
    // refuse flag fails only this one end and is then reset.
    if (m_captured) {
        if (g_capture && g_capture->refuse) {
            g_capture->refuse = false;
            m_error = m_queue + QStringLiteral(": job refused");
            g_capture->events.append({RawJobEvent::Abort, {}, {}, m_handle});
            ok = false;
        } else if (g_capture) {
            g_capture->events.append({RawJobEvent::End, {}, {}, m_handle});
        }
    } else {
        const QByteArray queue = m_queue.toUtf8(), title = m_title.toUtf8();
        // Creates the job, opens one raw document, sends the collected bytes and then finishes.
        // Any failed step cancels a created job and keeps CUPS's last error text.
        const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), 0, nullptr);
        ok = id > 0;
        if (ok)
            ok = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), id, title.constData(), CUPS_FORMAT_RAW, 1)
                 == HTTP_STATUS_CONTINUE;
        if (ok && !m_data.isEmpty())
            ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, m_data.constData(), size_t(m_data.size()))
                 == HTTP_STATUS_CONTINUE;
        if (ok)
            ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) == IPP_STATUS_OK;
        else if (id > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), id, 0);
        if (!ok)
            m_error = m_queue + QStringLiteral(": ") + QString::fromUtf8(cupsLastErrorString());
    }
    // Success and failure both release the handle, so a job cannot be ended twice.
    release();
    return ok;
}

void RawPrinter::abort()
{
    if (!isStarted())
        return;
    if (m_captured && g_capture)
        g_capture->events.append({RawJobEvent::Abort, {}, {}, m_handle});
    release();
}

void RawPrinter::release()
{
    jobs().remove(m_handle);
    m_handle = 0;
    m_data.clear();
    m_captured = false;
}

} // namespace qv
