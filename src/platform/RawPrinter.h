#pragma once
// One raw job on a CUPS queue: bytes pass to the printer unchanged (the
// driver pass-through of receipt printers). The job is collected while it is
// open and sent when it ends, so an aborted job prints nothing. Each started
// job has a small handle the callers pass around like a device context. A
// capture backend keeps every start, write, end and abort.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

struct RawJobEvent {
    enum Kind { Start, Write, End, Abort } kind = Write;
    QString queue;    // Start
    QByteArray bytes; // Write
    int job = 0;      // the job's handle
};

class RawCapture {
public:
    QList<RawJobEvent> events;
    bool refuse = false; // the queue refuses the next job when it is sent
    // Every byte of the jobs that ended (sent), in order.
    QByteArray sentBytes() const;
    // Each write as the pass-through buffer that carried it: its count (low
    // byte, high byte), then its bytes. The printer got the bytes alone.
    QList<QByteArray> buffers() const;
    void clear() { events.clear(); }
};

class RawPrinter {
public:
    RawPrinter() = default;
    ~RawPrinter(); // an open job is aborted
    RawPrinter(const RawPrinter &) = delete;
    RawPrinter &operator=(const RawPrinter &) = delete;

    bool start(const QString &queue, const QString &title);
    bool isStarted() const { return m_handle != 0; }
    int handle() const { return m_handle; }
    void write(const QByteArray &bytes);
    // Sends the job; false with error() when the queue refuses it.
    bool end();
    void abort();
    QString error() const { return m_error; }

    // The started job of a handle; nullptr when there is none.
    static RawPrinter *byHandle(int handle);

    static void setCapture(RawCapture *capture);
    static RawCapture *capture();

private:
    void release();
    int m_handle = 0;
    QString m_queue;
    QString m_title;
    QByteArray m_data;
    bool m_captured = false;
    QString m_error;
};

} // namespace qv
