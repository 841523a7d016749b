/*
 * Builds the customer and driver bills as lists of ESC/POS byte pieces in EscOut, encoding every
 * text through Big5 and collecting the characters that have no Big5 form. The sections run head,
 * items, totals, payments, then bar codes, all over one EscBillRun. escBillItems walks the bill's
 * item rows under escBillPolicy and, through escItemsEnd, puts the walk's sums on the run.
 * customerBillTotals reads the member balance into the run before middleLines prints it. The line
 * builders keep each line within the form's byte width: a caption or text moves to a line of its
 * own, and a number is never cut.
 */
#include "BillEsc.h"

#include "receipt/ReceiptKit.h"

#include "BillSql.h"
#include "PortBill.h"

#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/UserSettings.h"
#include "receipt/BarcodeComposer.h"
#include "receipt/EscBarcodes.h"
#include "receipt/TM88Settings.h"

namespace qv {

namespace {

// Pads by QChar count, not by Big5 bytes, so "1,234" becomes three blanks and "1,234". A text of 8
// or more characters comes back unchanged.
QString right8(const QString &t) { return t.size() >= 8 ? t : QString(8 - t.size(), u' ') + t; }

// The block a 58 mm roll right-aligns its head and remarks in.
constexpr int kR58Columns = 30;

// A text in the block a 58 mm roll right-aligns: each line padded to the block.
void r58Lines(EscOut &o, const QString &text, int indent = 0, qsizetype keep = 0)
{
    // Each wrapped line is padded to the full 30 bytes. Under right alignment the lines then share
    // one left edge, instead of each short line hugging the right margin.
    for (const QString &l : Big5::wrap(text, kR58Columns, indent, keep))
        o.line(padRightWhole(l, kR58Columns));
}

// A caption and its amount (right-aligned in its field) then tail, inside width
// bytes. A number is never cut: the blanks that align it give way first, then
// the caption takes a line of its own and the amount goes under it, right-aligned.
QStringList amountLines(const QString &cap, const QString &amount, const QString &tail, int width)
{
    QString a = amount;
    // over is how far, in Big5 bytes, the whole line runs past width. With width 32 and a 35-byte
    // line, over is 3, so up to three leading blanks of the amount are dropped.
    int over = Big5::byteLength(cap + a + tail) - width;
    for (; over > 0 && a.startsWith(u' '); --over)
        a.remove(0, 1);
    // The line fits once the amount's own padding has given up enough bytes, so it stays one line.
    if (over <= 0)
        return {cap + a + tail};
    // Still too long once every blank is gone: the caption wraps to the width, and the amount with
    // its tail is right-aligned on a final line.
    return Big5::wrap(cap, width) << padLeftWhole(a + tail, width);
}

// Makes one QChar per byte value so command bytes can be sent through line(). Unlike cmd(), they
// then go through Big5 encoding and get the channel's line ending.
QString bytesText(std::initializer_list<int> bytes)
{
    QString t;
    for (int b : bytes)
        t += QChar(b);
    return t;
}

} // namespace

// ---- the channel ----

void EscOut::cmd(std::initializer_list<int> bytes)
{
    // Each command becomes its own piece. Each value is kept to its low byte by the char
    // conversion, so callers pass values 0..255.
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    m_pieces.append(b);
}

void EscOut::raw(const QByteArray &bytes) { m_pieces.append(bytes); }

void EscOut::text(const QString &t)
{
    // Unmappable characters from every piece add up in m_unmappable, which unmappable() returns
    // once the bill is built.
    const Big5Result r = Big5::encodeChecked(t);
    m_unmappable += r.unmappable;
    // Driver: an empty text is still a block of its own (the count 0 0); no byte reaches the printer.
    m_pieces.append(r.bytes);
}

void EscOut::line(const QString &t)
{
    const Big5Result r = Big5::encodeChecked(t);
    m_unmappable += r.unmappable;
    // The ending goes in the same piece as the text: CR LF on the port channel, LF alone on the
    // driver channel.
    m_pieces.append(r.bytes + (m_channel == Channel::Port ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")));
}

void EscOut::typedLine(const QString &t, int indent, qsizetype keep, int columns, bool lfOnly)
{
    // columns 0 means the form's width. With lfOnly the LF is sent through text(), so no CR is
    // added even on the port channel.
    for (const QString &l : Big5::wrap(t, columns > 0 ? columns : m_width, indent, keep)) {
        if (lfOnly)
            text(l + u'\n');
        else
            line(l);
    }
}

QByteArray EscOut::bytes() const
{
    // Joins the pieces in order; the boundaries between pieces are not kept in the result.
    QByteArray all;
    for (const QByteArray &p : m_pieces)
        all += p;
    return all;
}

// ---- layouts and fields ----

const EscItemLayout kPortBillItems {QString(39, u'-'), QStringLiteral("     品名 x 數量                 金 額"), 30, 7,
                                    false, 32, 32, false};
// The values after the heading follow EscItemLayout's member order. The customer form splits long
// text at 24 bytes, feeds a line after a merged-order line, and with keepWidth keeps to its
// 32-byte rule.
const EscItemLayout kCustomerBillItems {QString(32, u'-'), QStringLiteral(" 品名 x 數量               金 額"), 24, 7,
                                        true, 26, 26, true, false, true, false, true};
// The driver form sends the merged-order text with no line end and then ESC d 1 as a command.
// spacingAfter is false, so the totals set the line spacing.
const EscItemLayout kDriverBillItems {QString(39, u'-'), QStringLiteral(" 品名 x 數量                     金 額"), 30, 7,
                                      false, 32, 32, false, true, false, false};

QStringList escItemLines(const EscItemLayout &l, const QString &text, double amt)
{
    // A cut amount would read as another sum: a wider one prints whole.
    const QString amount = padLeftWhole(plainNumber(amt), l.amtField);
    const int width = int(l.rule.size());
    // With keepWidth the text field shrinks until text, a blank and the amount fit the rule. On
    // the 32-byte customer rule a 9-byte amount gives min(24, 32 - 1 - 9) = 22.
    const int field = l.keepWidth ? qMin(l.textField, width - 1 - Big5::byteLength(amount)) : l.textField;
    if (field < 1) // an amount as wide as the line: the text above it
        return Big5::wrap(text, width) << padLeftWhole(amount, width);
    // Short text is padded to the field and followed by a blank and the amount, all on one line.
    if (Big5::byteLength(text) <= field)
        return {PadRightB(text, field) + u' ' + amount};
    // Without splitLong the text wraps whole. The amount then goes alone on the next line,
    // starting at column field + 1, where it would have stood.
    if (!l.splitLong)
        return Big5::wrap(text, width, 2) << QString(field + 1, u' ') + amount;
    // splitLong: the first field bytes carry the amount, and the rest of the text wraps to the
    // full width on the lines below.
    const Big5::Split cut = Big5::splitBytes(text, field);
    return QStringList {PadRightB(cut.head, field) + u' ' + amount} + Big5::wrap(cut.rest, width);
}

QStringList escFreeLines(const QString &text, int field, int width)
{
    // Same shape as a port item line, with "招待" in a 5-byte cell where the amount would be.
    return portItemLines(text, field, QStringLiteral("招待"), 5, width);
}

QString escAmount8(double v, const QString &fmt) { return right8(Format(v, fmt)); }

void summedFreeLines(EscOut &o, const QString &checkNo, bool noValue, int field, const QString &cell)
{
    // The rows come from the summed complimentary query; a row with quantity 0 prints nothing.
    for (const DbRow &row : readRows(billsql::freeItemsSummed(checkNo))) {
        const double qty = billNumber(row, "Qty");
        if (qty == 0)
            continue;
        const QString cap = billText(row, "PriceCap");
        // The caption is added only when present. Item Tea, caption L, quantity 2 and price 30
        // read "Tea-L x2(60)", or "Tea-L x2" when noValue is set.
        QString t = billText(row, "ItemName") + (cap.isEmpty() ? QString() : u'-' + cap) + QStringLiteral(" x")
                    + plainNumber(qty);
        if (!noValue)
            t += u'(' + plainNumber(qty * billNumber(row, "Price")) + u')';
        for (const QString &x : portItemLines(t, field, cell, 5, o.width()))
            o.line(x);
    }
}

QString checkNoCForm(const QString &checkNo)
{
    if (checkNo.mid(6, 1) == QLatin1String("-"))
        return checkNo.left(7) + u'C' + checkNo.mid(8);
    return checkNo.left(8) + QStringLiteral("-C") + checkNo.right(2);
}

WalkPolicy escBillPolicy(const TM88Settings &s, const QString &tblName)
{
    // The port bill family's walk with the "S3" parts, the page bills' skip
    // modes and the deduction-detail and complimentary-value switches.
    PortBillProfile p;
    p.parenCaptions = {QStringLiteral("例"), QStringLiteral("小")};
    p.setPartS3 = true;
    p.skip = WalkPolicy::Skip::PageModes;
    p.deductDetailSwitch = true;
    p.freeAmtSwitch = true;
    return portBillPolicy(p, s, tblName);
}

// ---- the items of the customer and driver bills ----

void escItemsEnd(EscOut &o, EscBillRun &r, const WalkResult &walk, bool noFreeValue, int freeField,
                 const QString &freeCell)
{
    // The walk's last order becomes the table name only when the bill has items. A bill with no
    // items keeps the name the loader set.
    if (!r.d.items.isEmpty())
        r.work.fvTblName = walk.lastOrder;
    r.sums = walk.sums;
    // When the shop sums order items, the complimentary items are listed summed after the walk,
    // with the cell text in a 5-byte column.
    if (isY(gShop.gvSumOrderItems))
        summedFreeLines(o, r.checkNo, noFreeValue, freeField, freeCell);
    // ESC ! 0 and FS ! 0 reset the character and Kanji print modes, so the later sections print at
    // normal size.
    o.cmd({27, 33, 0});
    o.cmd({28, 33, 0});
}

void escBillItems(EscOut &o, EscBillRun &r, const EscItemLayout &l)
{
    const TM88Settings &s = r.s;
    o.line(l.rule);
    o.line(l.heading);
    o.line(l.rule);
    const QString tbl = billText(r.firstOrder, "TblName");
    // The policy depends on the first order's table name. The "NT" tax-free class is set only for
    // layouts with taxFreeSum, and none of the three layouts here sets it.
    WalkPolicy policy = escBillPolicy(s, tbl);
    if (l.taxFreeSum)
        policy.classes.taxFree = {QStringLiteral("NT")};
    const WalkResult walk = walkItems(r.d.items, policy, dbWalkLookups(r.checkNo, LookupForm::Page), r.work.fvTblName);
    for (const BillLine &line : walk.lines) {
        // A walk line that is neither a Marker nor an Item prints nothing in this loop.
        if (line.kind == BillLine::Marker && l.markerFramed) {
            o.text(QStringLiteral(" .併單桌:") + line.orderPID + u'.');
            o.cmd({27, 100, 1});
        } else if (line.kind == BillLine::Marker) {
            // Unframed markers wrap as typed lines with indent 2. markerFeed sends ESC d 1 as the
            // text of a further line, so it also gets the channel's line ending.
            o.typedLine(QStringLiteral(" .併單桌:") + line.orderPID + u'.', 2);
            if (l.markerFeed)
                o.line(bytesText({27, 100, 1}));
        } else if (line.kind == BillLine::Item) {
            // Complimentary items use the loop's field and the rule's width. Other items print
            // "text xqty" with the line amount.
            const QStringList lines = line.free ? escFreeLines(line.freeText, l.freeLoopField, int(l.rule.size()))
                                                : escItemLines(l, line.text + QStringLiteral(" x") + plainNumber(line.qty), line.amt);
            for (const QString &t : lines)
                o.line(t);
        }
    }
    // The complimentary list after the walk shows values unless PrintCheckNoFreeAmt is "Y".
    escItemsEnd(o, r, walk, isY(s.fvPrintCheckNoFreeAmt), l.freeAfterField, QStringLiteral("招待"));
    o.line(l.rule);
    // ESC 3 35 sets the line spacing for everything after the closing rule.
    if (l.spacingAfter)
        o.cmd({27, 51, 35});
}

namespace {

void lines(EscOut &o, const QStringList &ls)
{
    for (const QString &l : ls)
        o.line(l);
}

// Discount, tax, stored-value deduction and top-up lines of the customer bill.
void middleLines(EscOut &o, EscBillRun &r)
{
    const BillRecord &b = r.d.bill;
    const int w = o.width();
    // A discount prints only when positive, shown with a leading minus before the formatted
    // amount.
    if (b.discount > 0) {
        // The remark goes on beside the amount's line.
        QStringList shown = amountLines(QStringLiteral("折扣額: "), right8(u'-' + Format(b.discount, amtFmt())),
                                        QStringLiteral("元 "), w);
        // The last wrapped line holds the amount. It is taken off so that the remark can be
        // appended to it, unless chkNoDiscountNote is "Y" or the bill has no remark.
        const QString t = shown.takeLast();
        lines(o, shown);
        const bool note = regKP("chkNoDiscountNote") != QLatin1String("Y") && !b.remark.isEmpty();
        o.typedLine(note ? t + QStringLiteral(" <") + b.remark + u'>' : t, 2, t.size());
    }
    if (b.tax > 0)
        lines(o, amountLines(r.s.fvTaxCap + u':', escAmount8(b.tax, amtFmt()), QStringLiteral("元 "), w));
    // Balances print only with card type "4". The balance is r.bonusAmt, which customerBillTotals
    // sets before it calls this function.
    const bool balances = gShop.gvVCardType == QLatin1String("4");
    const QString balance = Format(r.bonusAmt, QStringLiteral("#,##0"));
    if (b.deductAmt != 0) {
        const QString cap = gShop.gvDeductCap + QStringLiteral(": ");
        const QString amount = right8(Format(b.deductAmt, QStringLiteral("#,##0")));
        const QString yuan = QStringLiteral("元 ");
        // The balance beside the amount while both fit, else on a line of its own.
        const QStringList one = amountLines(cap, amount, balances ? yuan + QStringLiteral(", 餘額: ") + balance : yuan, w);
        // A single line means caption, amount and balance all fit. Otherwise, when balances apply,
        // the amount line is rebuilt without the balance and the balance gets a line of its own.
        if (one.size() == 1 || !balances) {
            lines(o, one);
        } else {
            lines(o, amountLines(cap, amount, yuan, w));
            lines(o, amountLines(QStringLiteral("  餘額: "), balance, QString(), w));
        }
    }
    // A bill whose first order's table is "會員加值" also prints the balance after the top-up.
    if (billText(r.firstOrder, "TblName") == QStringLiteral("會員加值") && balances)
        lines(o, amountLines(QStringLiteral("加值後餘額: "), balance, QString(), w));
}

} // namespace

// ---- the customer bill ----

void customerBillHead(EscOut &o, EscBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillRecord &b = r.d.bill;
    const bool r58 = isY(s.fvChkPrintCheck58R);
    // Unless chkLPTNoAdjustHS is "Y", FS S 1 1 and ESC SP 1 set the character spacing for the
    // head.
    if (!isY(s.fvChkLPTNoAdjustHS)) {
        o.cmd({28, 83, 1, 1});
        o.cmd({27, 32, 1});
    }
    // FS p 1 0 prints stored image 1 before the name.
    o.cmd({28, 112, 1, 0});
    // A longer name goes on below, never cut.
    if (r58) {
        // 58R: ESC a 2 right-aligns the head. The name wraps to the 30-byte block and each line is
        // padded to it.
        o.cmd({27, 97, 2});
        for (const QString &l : Big5::wrap(gBase.gsCorpName, kR58Columns))
            o.text(padRightWhole(l, kR58Columns) + QStringLiteral("\r\n"));
    } else {
        // Otherwise the name starts after four blanks, and its further lines keep that indent.
        for (const QString &l : Big5::wrap(QStringLiteral("    ") + gBase.gsCorpName, o.width(), 4, 4))
            o.text(l + QStringLiteral("\r\n"));
    }
    // The card line prints only when the bill has a card number; on a 58R roll it keeps to the
    // 30-byte block.
    if (!b.custNo.isEmpty())
        o.typedLine(cardLine(b), 1, 0, r58 ? kR58Columns : 0);
    // The station line is the POS id, the bill number from character 7 with its dashes removed,
    // and the file date. POS "01" with bill "AB1234-5678" starts "01-5678-".
    const QString station = gShop.gsPOSID + u'-' + r.checkNo.mid(6).remove(u'-') + u'-'
                            + Format(b.fileDate, QStringLiteral("YYYYMMDD-HHMM"));
    if (r58)
        r58Lines(o, station);
    else
        o.typedLine(station, 0);
    // Invoice numbers print only when chkCheckInvNo is "Y" and the bill has a bill time. Their
    // further lines indent 10.
    if (isY(s.fvChkCheckInvNo) && !b.billTime.isEmpty()) {
        const QString cap = QStringLiteral("發票號碼: ");
        if (r58)
            r58Lines(o, cap + r.d.inv.invNos, 10, cap.size()); // right-aligned as one block
        else
            o.typedLine(cap + r.d.inv.invNos, 10, cap.size());
    }
    o.cmd({27, 33, 0});
}

void customerBillTotals(EscOut &o, EscBillRun &r)
{
    const BillRecord &b = r.d.bill;
    const QString fmt = amtFmt();
    const double deduct = r.sums.deduct;
    // With an order amount of 500 and a walk deduction of 50, the lines read 消費額 450 and 抵扣金額 50.
    r.orderAmt = b.orderAmt;
    // The subtotal always and the deduction once: the lines add up to the total.
    const int w = o.width();
    lines(o, amountLines(QStringLiteral("消費額: "), escAmount8(b.orderAmt - deduct, fmt), QStringLiteral("元"), w));
    if (deduct != 0)
        lines(o, amountLines(QStringLiteral("抵扣金額: "), escAmount8(deduct, fmt), QStringLiteral("元"), w));
    // The service charge prints only when positive.
    if (b.service > 0)
        lines(o, amountLines(QStringLiteral("服務費: "), escAmount8(b.service, fmt), QStringLiteral("元 "), w));
    // The balance is the member's as the port bill reads it (0 without one).
    if (gShop.gvVCardType == QLatin1String("4") && !b.vipNo.isEmpty()) {
        const QList<DbRow> rows = readRows(billsql::memberEsc(b.vipNo));
        if (!rows.isEmpty())
            r.bonusAmt = billNumber(rows.first(), "TBonusAmt");
    }
    middleLines(o, r);
}

void customerBillPayments(EscOut &o, EscBillRun &r)
{
    paymentLine(o, r.d.bill, true, true, false);
    signatureLine(o, r);
    o.typedLine(gShop.gsTailText, 0);
    o.line({});
    const bool r58 = isY(r.s.fvChkPrintCheck58R);
    // The four slip remarks print in order, empty ones skipped, each behind two blanks with
    // wrapped lines indented 2.
    for (const QString *rem : {&r.s.fvSlipRemark1, &r.s.fvSlipRemark2, &r.s.fvSlipRemark3, &r.s.fvSlipRemark4}) {
        if (rem->isEmpty())
            continue;
        if (r58)
            r58Lines(o, QStringLiteral("  ") + *rem, 2);
        else
            o.typedLine(QStringLiteral("  ") + *rem, 2);
    }
}

// ---- bar codes ----

void customerBillBarcodes(EscOut &o, EscBillRun &r, const QString &kind, const QString &code,
                          const std::function<double()> &qtyLookup)
{
    // The total and the bar-code values use the bill's check amount, not the printed subtotal.
    const double amount = r.d.bill.checkAmt;
    // Right-aligned; when the figures are too wide for one line, the total goes on a line of its own.
    const QString count = QStringLiteral("總共:") + plainNumber(r.sums.itemCount) + QStringLiteral("個,");
    const QString total = QStringLiteral("合計:") + Format(amount, amtFmt()) + QStringLiteral("元");
    // When count and total fit, they print as one line right-aligned in 32 bytes. Otherwise each
    // is right-aligned on its own line and kept whole.
    if (Big5::byteLength(count + total) <= kCustomerBillWidth) {
        o.line(PadLeftB(count + total, kCustomerBillWidth));
    } else {
        o.line(padLeftWhole(count, kCustomerBillWidth));
        o.line(padLeftWhole(total, kCustomerBillWidth));
    }
    // Bar codes print only for the KORU customer variant; every other variant stops after the
    // count line.
    if (gShop.gvCustVariant != QLatin1String("KORU"))
        return;
    const BarcodeValues values {code, amount, r.checkNo, gBase.gsToday, gShop.gsPOSID, {}};
    // Without a lookup, the quantity the composer asks for is 1.
    const BarcodeSent sent = sendBarcode(
        o, BarcodeComposer::koruCustomerBill(), kind, values,
        [&qtyLookup]() -> QVariant { return qtyLookup ? qtyLookup() : 1.0; }, QStringLiteral("frmTM88II_PrintCheckKoruS"));
    // A failed bar-code query throws AppError with the failure's number and description; any other
    // outcome returns normally.
    if (sent.outcome == BarcodeSent::QueryFailed)
        throw AppError(sent.failure.number, sent.failure.description);
}

// ---- the QR slip ----

void qrSlip(EscOut &o, const QString &caption, const QString &value)
{
    // ESC @ initialises the printer, then ESC a 1 centres the caption.
    o.cmd({27, 64});
    o.cmd({27, 97, 1});
    o.text(caption + QStringLiteral("\r\n"));
    const QByteArray data = Big5::encode(PadRightB(value, 200));
    // The GS ( k length counts the data plus the three bytes 49 80 48. 200 data bytes give n =
    // 203, sent as 203 then 0.
    const int n = int(data.size()) + 3;
    o.cmd({29, 40, 107, n % 256, n / 256, 49, 80, 48});
    // The bytes, already encoded, go out one raw piece each, so no further encoding or line ending
    // is added.
    for (char c : data)
        o.raw(QByteArray(1, c));
    // Stored data prints only when asked to.
    o.cmd({29, 40, 107, 3, 0, 49, 81, 48});
}

} // namespace qv
