#pragma once
// The two byte sinks of the receipt printers. Port tickets, slips and bills
// build their ESC/POS pieces in a PortSink and hand them to an open
// PrinterPort once the whole ticket is known, so a failure never leaves half a
// ticket on the printer. Driver output goes block by block (one EscText call
// each) into the RawPrinter job of a started document. Text becomes Big5 here;
// a character without a Big5 form prints "?" and is written to the activity log.

#include "platform/PrinterPort.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

namespace qv {

// The columns of the ticket and slip printers at normal size; a line printed in
// double width holds half of them.
inline constexpr int kTicketColumns = 42;
inline constexpr int kTicketWideColumns = kTicketColumns / 2;

class PortSink {
public:
    // A command: its bytes as one piece.
    void cmd(std::initializer_list<int> bytes);
    // A text line: its Big5 bytes and CR LF as one piece.
    void line(const QString &text);
    // A text without line end, as one piece.
    void text(const QString &text);
    // What a user typed (a remark, a name, an address) as lines of at most
    // width Big5 bytes, each a piece of its own (see Big5::wrap).
    void typedLine(const QString &text, int width, int indent, qsizetype keep = 0);
    void crlf() { raw(QByteArrayLiteral("\r\n")); }
    void raw(const QByteArray &bytes) { m_pieces.append(bytes); }

    const QList<QByteArray> &pieces() const { return m_pieces; }
    QByteArray bytes() const;
    bool isEmpty() const { return m_pieces.isEmpty(); }
    void clear() { m_pieces.clear(); }
    // Characters that had no Big5 form (printed as "?").
    const QString &unmappable() const { return m_unmappable; }

    // Writes each piece as a write of its own, then empties the sink; false
    // (with the port's error) at the first failing write. The unmappable
    // characters are logged under the procedure's name.
    bool sendTo(PrinterPort &port, const QString &procName);

private:
    QList<QByteArray> m_pieces;
    QString m_unmappable;
};

// One pass-through block: the count (low byte, high byte) and the Big5 bytes.
struct EscBlock {
    QByteArray payload;
    QString unmappable;
    bool tooLong = false;          // more than 32,767 bytes: not sent
    QByteArray frame() const;      // count bytes + payload
};
EscBlock escBlock(const QString &text, bool lineFeed);
inline constexpr int kEscBlockMax = 32767;

class DriverSink {
public:
    // Frames the text and adds its payload to the job of hDC. An over-long
    // text, an unknown hDC (no started document) is reported through
    // ShowError under procName and sends nothing; false then.
    static bool send(int hDC, const QString &text, bool lineFeed, const QString &procName);
    // Each piece (a command, a text, a line) as one block into the job of hDC,
    // in order. A piece over the block limit is reported and left out; false
    // when one was, or when hDC has no started document (nothing sent then).
    static bool sendPieces(int hDC, const QList<QByteArray> &pieces, const QString &procName);
};

// Writes a line to the activity log about characters without a Big5 form.
void logUnmappable(const QString &procName, const QString &chars);

} // namespace qv
