#pragma once
// A receipt printer reached through a port: only the names LPTn and COMn
// (n 1-99, any case, one trailing ":") are accepted; the caller maps the name
// to a device node (or, for demos, a file). A tty is put in raw mode so LF
// stays LF; every piece is written whole within a time limit, so a printer
// that is off fails instead of hanging. A capture backend keeps every open,
// write, pause and close for tests and demos.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

struct PortEvent {
    enum Kind { Open, Write, Pause, Close } kind = Write;
    QString name;     // Open: the port name; Write: empty
    QString device;   // Open: the device or file
    QByteArray bytes; // Write
    int ms = 0;       // Pause
};

// Keeps what the ports did instead of doing it. Failures can be scripted.
class PortCapture {
public:
    QList<PortEvent> events;
    bool failOpen = false;     // the next open fails
    int failWriteAt = -1;      // the write with this 0-based index fails
    // Every written byte, in order.
    QByteArray bytes() const;
    int writes() const;
    void clear() { events.clear(); }
};

class PrinterPort {
public:
    PrinterPort() = default;
    ~PrinterPort();
    PrinterPort(const PrinterPort &) = delete;
    PrinterPort &operator=(const PrinterPort &) = delete;

    // "LPT1" / "COM12" for an accepted name (upper case, ":" dropped); "" otherwise.
    static QString portName(const QString &name);

    // Opens the device behind an accepted port name. A regular file is emptied.
    // False with error() for a refused name, an empty device or an open failure.
    bool open(const QString &name, const QString &device);
    bool isOpen() const { return m_open; }
    // Writes the bytes whole; false with error() on a failure or a timeout.
    bool write(const QByteArray &bytes);
    // The pause a ticket takes after initialising the printer.
    void pause(int ms);
    void close();
    QString error() const { return m_error; }

    // Tests and demos: every port records into the capture while one is set.
    static void setCapture(PortCapture *capture);
    static PortCapture *capture();
    // How long one write may wait for the device (default 5000 ms).
    static void setWriteTimeoutMs(int ms);

private:
    int m_fd = -1;
    bool m_open = false;
    bool m_captured = false;
    QString m_error;
};

} // namespace qv
