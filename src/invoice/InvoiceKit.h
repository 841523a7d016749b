#pragma once
// What every invoice report of the invoice window shares: date literals for
// the head-office database, the seller heading values, the business tax T(x),
// blank-invoice counting, takings classification and the A4 page head.
// Reports draw on a PrintDoc and hand each exported row to a mirror sink.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qv {

class Database;
class FlexGrid;
class PrintDoc;

namespace inv {

// Receives one report row ("a#b#c;") for the preview's export grid.
using MirrorSink = std::function<void(const QString &line)>;

// The shared database the invoice window reads (gADO.gcnHQ).
Database &hq();

// A date literal in gcnHQ's own quoting ("'" or whatever its kind needs),
// never the quote of the store that answered last; "NULL" when no date.
QString QuotDateHQ(const QVariant &pvDate);

// Tax formulas of the invoice reports. Each works on the amount taken to whole
// hundredths, so divisors such as 1.05 carry no binary rounding error: Int is
// the floor of the exact quotient, Round(x, 0) its nearest whole number with
// halves to the even neighbour.

// Business tax of a 5 % tax-inclusive amount: Int(x / 1.05 × 0.05 + 0.5).
qint64 T(double amount);
// Net of one invoice in the bill-printer split: Round(x / 1.05, 0); its tax is x − net.
qint64 splitNet(double amount);
// Net of a tax-inclusive amount rounded half up: Int(x / 1.05 + 0.5).
qint64 netHalfUp(double amount);
// Entertainment-tax base of a day's net sales: Int(x / 1.1 + 0.5).
qint64 entTaxBase(double netSales);
// Entertainment tax collected on a base total: Int(x × 0.05 + 0.5).
qint64 entTaxCollected(double baseTotal);
// Reward on the tax collected: Int(x × 0.01 + 0.5).
qint64 entTaxReward(double collected);
// Daily entertainment-tax base: Round(x / 1.075, 0).
qint64 entDayBase(double amount);
// Daily entertainment tax: Int(base × 0.025).
qint64 entDayTax(double base);

// The tax-free part of an invoice. Its check's 'NT' order lines (on the same
// business day, the open day's empty date matching an empty date) are spread
// over the check's live invoices in invoice-number order, each taking at most
// its own amount, so the parts of one check never add up to more than its 'NT'
// sum; a void invoice takes none. taxFreeSum() is what of the sum is left when
// the invoice's turn comes (NULL when none): a column of a statement on the
// unaliased INVOICE table (name it with " as ..."); taxFreePart(amount, left)
// is then the invoice's part. Every list, report and file takes it this way.
QString taxFreeSum();
// What of an invoice of `amount` is tax-free, given what taxFreeSum() left for
// it: none when the amount is not above 0 or the sum below 0, never more than the amount.
double taxFreePart(double amount, double ntLeft);
// The column beside taxFreeSum() that tells what the check's later live
// invoices can still take (their positive amounts, NULL without 'NT' lines).
QString taxFreeLater();
// What of a check's 'NT' sum none of its invoices takes: told once, on the last
// invoice that takes a part (0 on the others).
double taxFreeExcess(double amount, double ntLeft, double later);
// Whether any invoice that `invoiceWhere` (" WHERE ..." on INVOICE) selects has
// 'NT' lines on its check: one statement, so a file need not look up each
// invoice of a store that sells nothing tax-free. The menu plays no part.
bool taxFreeLinesIn(Database &db, const QString &invoiceWhere);
// One station's live invoices of one business day with what their checks' 'NT'
// lines leave for each (columns InvAmt and TaxFree): the statement behind dayTaxFree.
QString dayTaxFreeSql(const QString &day, const QString &pos);
// The tax-free part of a station's day: the parts of its live invoices, summed.
// Each part is capped at its invoice, so a check whose 'NT' sum is larger than
// its invoices never leaves the day's taxable figure below zero, and 'NT' lines
// of a check without a live invoice that day take none.
double dayTaxFree(Database &db, const QString &day, const QString &pos);
// The condition "column is the business day `day`": an invoice of the open day
// has no business date yet, and its look-ups then match the empty date.
QString businessDayIs(const QVariant &day, const QString &column = QStringLiteral("OPDate"));

// An amount (tax included) split into food fee and room charge, both net of
// the 5 % tax: the room charge never exceeds the amount, the food fee is never
// below 0, and food + room + tax give the amount back. The tax-free part
// (taxFreePart of each invoice, summed) is sales without tax: it comes out of
// the food fee first, the rest out of the room charge, and is added back whole
// to the net of the part it came from.
struct RoomSplit {
    double foodNet = 0;
    double roomNet = 0;
    double tax = 0;
};
RoomSplit roomSplit(double amount, double roomCharge, double taxFree = 0);

// How a report cuts the seller values from xxPARAM.
enum class SellerCut {
    // Trim, cut a leading ".", trim again; a "NO:" in the business number moves
    // the text before it to the name.
    TrimCutSplit,
    // Cut a first character "." of the name and the business number, then trim
    // all three: " .X" keeps its dot.
    CutThenTrim,
};

// Seller heading values: business name, unified business number, tax registration number.
struct SellerHead {
    QString name;
    QString unifiedNo;
    QString taxNo;
    // From the raw xxPARAM values InvHead0, InvHead1 and InvTaxNo.
    static SellerHead from(const QString &head0, const QString &head1, const QString &taxNo,
                           SellerCut cut = SellerCut::TrimCutSplit);
    // Reads the three values from xxPARAM (missing ones are empty). A read
    // that fails throws: the report ends on it, never printed without them.
    static SellerHead read(SellerCut cut = SellerCut::TrimCutSplit);
    // The three heading rows "label<sep>value;" (business number, name, tax number). Each
    // value goes through ReportCell, so a ";", "#" or "|" in it cannot cut or split its row.
    QStringList rows(QChar sep, const QString &unifiedLabel, const QString &nameLabel, const QString &taxLabel) const;
    // The rows of the A4 statements: "  統一編號#", "營業人名稱#", "  稅籍編號#".
    QStringList rows() const;
};

// ROC period lines: "中華民國113年3-5月" (year of the start, both months) and
// "中華民國113年5月份" (one month); "" when the start is no date.
QString rocMonthsText(const QVariant &dateB, const QVariant &dateE);
QString rocMonthText(const QVariant &date);

// A date box's text as the stored "YYYY/MM/DD", or "" when it gives no date
// (under "CC/MM/DD" the ROC form is read first).
QString storedDay(const QString &typed);

// Blank invoices of the grid: rows from 1 whose two cells are both filled count
// serial(last) - serial(first) + 1, the serial being the number after the track.
qint64 blankInvoiceCount(const FlexGrid &fgBlankInv);

// A remark that marks a card payment: "C/..." or beginning with 卡 or 信.
bool isCardRemark(const QString &remark);
// The payment-kind cell: "信用卡" for "C/..", "複式" for "複式付款", else at most 3
// whole characters of the remark as printed (each card in it masked).
QString payKind(const QString &remark);
// The card number: the remark from character `from` (1-based, in whole
// characters) when it begins with "C/" and is longer than 4 characters, else "".
// Each card number in it is masked, every other figure kept (MaskCardText); a
// card that begins before character `from` shows whole, masked.
QString cardNumber(const QString &remark, int from);
// An invoice remark as printed: each card number in it masked (MaskCardText),
// whatever words it begins with; a remark with no card as it is.
QString printedRemark(const QString &remark);
// The remark cell of the lists that show only a card: a "C/N:" remark with a
// number, masked; any other remark "".
QString cardRemarkCell(const QString &remark);
// The card cell of a card payment: the invoice's own "C/N:" remark when it has
// a number, else "卡號:" with the check's card number; masked either way.
QString cardCell(const QString &remark, const QString &custNo);

struct Takings {
    double card = 0;
    double cash = 0;
};
// How one non-void invoice of amount A splits into card and cash takings: n
// invoices on its check, a split payment (first payment P1 of check amount CA)
// and the check's 'IA' amount (already made positive).
Takings splitTakings(int n, bool splitPaid, bool cardRemark, double A, double IA, double P1, double CA);

// The A4 detail lists' page head: title, ROC year and month, the seller values,
// the period with the print time and the page number. Mirrors every line but
// the period. Leaves font size 8, left alignment. A start date that is none
// throws before anything is drawn: the report ends on it.
void PrintINVdetail_Head(PrintDoc &vsp, const MirrorSink &mirror, const QString &title, const SellerHead &seller,
                         int page, const QVariant &dateB, const QVariant &dateE = QVariant());

// A report's page head is registered with the print engine's page frame, so a
// page the engine begins for a row that goes on carries it as the report's own
// pages do. The mirror its head writes to: the report's on the pages the report
// begins, none on the pages the engine begins (the mirror keeps the report's
// lines, not the printed pages).
MirrorSink headMirror(const PrintDoc &vsp, const MirrorSink &mirror);

// The invoice-number check of a roll's two numbers: the message of the first
// test a number fails, "" when it passes (10 characters, two capitals A-Z first).
QString invNoFault(const QString &no);
// The first number, then the last: a failure goes to gvMsg and to a message box
// with the exclamation icon, and the range is refused. Order and tracks are free.
bool checkInvNoRange(const QString &first, const QString &last);

// The selection of one business day d ("YYYY/MM/DD"): when d is the start date
// gsToday, rows whose business date is still empty belong to it too.
enum class OpenDayForm {
    Bare,    // " Where OPDate is NULL OR OPDate = d": nothing is appended after it
    Grouped, // " Where ( OPDate is NULL OR OPDate = d ) ", further conditions may follow
    Orders,  // the grouped form on the order head alias h.
};
QString openDayWhere(const QString &day, OpenDayForm form);

// Text columns in invoice statements: NULL counts as '' everywhere, so a NULL
// DelMark is a live invoice and a NULL POSID is the station ''.
// The column's value for select lists, GROUP BY and ORDER BY: COALESCE(column, '').
QString textValue(const QString &column);
// The condition "column op 'value'" (op "=" or "<>") that a NULL meets exactly
// when '' would. The bare column stays in it, so an index on it still serves.
QString textIs(const QString &column, const QString &op, const QString &value);
// The live invoices (or bills): column <> 'X', a NULL mark included.
QString notVoid(const QString &column = QStringLiteral("DelMark"));
// The rows of one station: column = pos, NULL included when pos is ''.
QString stationIs(const QString &pos, const QString &column = QStringLiteral("POSID"));

// The prefix lookup of invoice numbers.
QString invoiceLookupSql(const QString &typed);

} // namespace inv
} // namespace qv
