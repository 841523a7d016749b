#pragma once
// The byte emitter of the bills (38-byte port lines ending CR LF, or one
// pass-through block per piece with lines ending LF), their fields, and the
// customer bill's sections (32-byte lines) built as ESC/POS pieces from the
// bill core's records. The port bills' sections are in PortBill.h. The layouts
// are data; the frame (port check, document, error path) belongs to the
// receipt window.

#include "BillLoader.h"
#include "ItemWalker.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace qv {

struct TM88Settings;

inline constexpr int kEscBillWidth = 39;      // the port and driver bills
inline constexpr int kCustomerBillWidth = 32; // the customer bill

// Where a bill's pieces go. Port: each piece is its bytes, a line its text
// and CR LF. Driver: each piece one pass-through block, a line its text and LF
// (an empty text piece is the block 0 0, an empty line 1 0 10).
// width: the form's columns in Big5 bytes (39 on the port and driver bills, 32
// on the customer bill), which every line holding what a user typed keeps to.
class EscOut {
public:
    enum class Channel { Port, Driver };
    explicit EscOut(Channel c, int width = kEscBillWidth) : m_channel(c), m_width(width) {}
    Channel channel() const { return m_channel; }
    int width() const { return m_width; }
    void cmd(std::initializer_list<int> bytes);
    void raw(const QByteArray &bytes);
    void line(const QString &text);
    void text(const QString &text);
    // A line holding what a user typed (a remark, cards, invoice numbers, a
    // name), as lines of the form's width (see Big5::wrap); columns: fewer
    // when the text prints wider than normal. lfOnly: each ends with LF alone.
    void typedLine(const QString &text, int indent, qsizetype keep = 0, int columns = 0, bool lfOnly = false);
    const QList<QByteArray> &pieces() const { return m_pieces; }
    QByteArray bytes() const;
    const QString &unmappable() const { return m_unmappable; }

private:
    Channel m_channel;
    int m_width;
    QList<QByteArray> m_pieces;
    QString m_unmappable;
};

// The item section's layout of one bill form.
struct EscItemLayout {
    QString rule, heading;
    int textField = 30;      // item text, then a blank and the amount
    int amtField = 7;
    bool splitLong = false;  // a longer text split at a character (else whole, amount below)
    int freeLoopField = 32;  // complimentary line in the loop
    int freeAfterField = 32; // complimentary line after the loop
    bool markerFeed = false; // ESC d 1 behind a merged-order line
    bool markerFramed = false; // the merged-order text without line end, then ESC d 1 as a command
    bool spacingAfter = true;  // driver: ESC 3 35 behind the closing rule (else the totals send count and spacing)
    bool taxFreeSum = false; // "NT" rows summed apart (the mall barcodes split on them)
    bool keepWidth = false;  // an amount wider than its field takes the text's room: lines keep to the rule's width
};
extern const EscItemLayout kPortBillItems;
extern const EscItemLayout kCustomerBillItems;
extern const EscItemLayout kDriverBillItems;

// An item line (or more) in the layout's fields, each inside the form's width
// (the rule's); an amount wider than its field prints whole (with keepWidth its
// room comes from the text's field, the line keeps to the width).
QStringList escItemLines(const EscItemLayout &l, const QString &text, double amt);
// A complimentary line (or more): the text in field bytes, "招待" in 5; a longer
// text continues on further lines of the form's width after two blanks, never
// inside a character.
QStringList escFreeLines(const QString &text, int field, int width = kEscBillWidth);
// The complimentary list after a summed listing: "name-caption xqty(value)"
// (noValue: without the value) in field bytes, the cell in 5.
void summedFreeLines(EscOut &o, const QString &checkNo, bool noValue, int field, const QString &cell);
// An amount in the amount format right-aligned in 8 characters (a longer one whole).
QString escAmount8(double v, const QString &fmt);
// The bill number's "C" form (character 8 "C", or "-C" before the last two).
QString checkNoCForm(const QString &checkNo);

// One ESC/POS bill being built: its inputs and what a stage hands the next.
struct EscBillRun {
    const TM88Settings &s;
    BillWork &work;
    const BillData &d;
    QString checkNo;
    QString rePrintFlag;
    std::optional<QString> changeMsg;
    QDateTime now;
    DbRow firstOrder;
    // handed on
    double bonusAmt = 0;
    WalkSums sums {};
    double orderAmt = 0; // less the advance collection once it is printed
};

// The walk policy of the customer and driver bills.
WalkPolicy escBillPolicy(const TM88Settings &s, const QString &tblName);

// The end of an item walk: the last order (when the bill has items) and the
// sums handed on, the complimentary list after a summed listing (see
// summedFreeLines), the print sizes back to normal.
void escItemsEnd(EscOut &o, EscBillRun &r, const WalkResult &walk, bool noFreeValue, int freeField,
                 const QString &freeCell);

// The item section of the customer and driver bills, through the closing rule.
void escBillItems(EscOut &o, EscBillRun &r, const EscItemLayout &l);

void customerBillHead(EscOut &o, EscBillRun &r);
void customerBillTotals(EscOut &o, EscBillRun &r);
void customerBillPayments(EscOut &o, EscBillRun &r);

// The count-and-total line and the bar codes of the customer bill's kind
// (the customer bill's barcode table). qtyLookup gives the priced order
// lines' quantity; a failing one throws.
void customerBillBarcodes(EscOut &o, EscBillRun &r, const QString &kind, const QString &code,
                          const std::function<double()> &qtyLookup);

// The QR slip: the caption centred, the data stored in the printer and printed.
void qrSlip(EscOut &o, const QString &caption, const QString &data);

} // namespace qv
