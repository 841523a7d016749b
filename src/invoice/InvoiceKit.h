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

// Business tax of a 5 % tax-inclusive amount: floor(x / 1.05 × 0.05 + 0.5),
// worked on whole hundredths so 1.05 carries no binary rounding error.
qint64 T(double amount);

// Seller heading values: business name, unified business number, tax registration number.
struct SellerHead {
    QString name;
    QString unifiedNo;
    QString taxNo;
    // From the raw xxPARAM values InvHead0, InvHead1 and InvTaxNo.
    static SellerHead from(const QString &head0, const QString &head1, const QString &taxNo);
    // Reads the three values from xxPARAM (missing ones are empty).
    static SellerHead read();
};

// Blank invoices of the grid: rows from 1 whose two cells are both filled count
// serial(last) - serial(first) + 1, the serial being the number after the track.
qint64 blankInvoiceCount(const FlexGrid &fgBlankInv);

// A remark that marks a card payment: "C/..." or beginning with 卡 or 信.
bool isCardRemark(const QString &remark);
// The payment-kind cell: "信用卡" for "C/..", "複式" for "複式付款", else at most 3 characters.
QString payKind(const QString &remark);
// The card number: the remark from character `from` (1-based) when it begins with
// "C/" and is longer than 4 characters, else "".
QString cardNumber(const QString &remark, int from);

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
// the period. Leaves font size 8, left alignment. A failure is reported under
// "fmQV0214_PrintINVdetail_Head" and ends the head early.
void PrintINVdetail_Head(PrintDoc &vsp, const MirrorSink &mirror, const QString &title, const SellerHead &seller,
                         int page, const QVariant &dateB, const QVariant &dateE = QVariant());

// The prefix lookup of invoice numbers.
QString invoiceLookupSql(const QString &typed);

} // namespace inv
} // namespace qv
