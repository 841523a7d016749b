#pragma once
// The roll list: every invoice of one roll of numbers on its own line, 50 lines
// a page, each page closed by a summary of triplicate (buyer number given) and
// duplicate invoices and the voided count, and a grand total after the last
// page. The A4 form and the bill-printer's old form differ only by the data of
// a RollProfile and by the page head their caller draws.

#include "InvoiceKit.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

class Database;
class PrintDoc;

namespace inv {

// One invoice of the roll, as the list reads it.
struct RollInvoice {
    QString invNo;
    QString bno;
    double amount = 0;
    QString delMark;
    double ntSum = 0; // what its bill's 'NT' sum leaves for it, of which the tax-free part is taken
};

// Counters kept once for the page and once for the run.
struct RollCounters {
    qint64 triCount = 0;
    double triSales = 0; // the nets of triplicate invoices
    double triTax = 0;
    qint64 dupCount = 0;
    double dupSales = 0; // the whole amounts of duplicate invoices
    double dupFree = 0;  // the tax-free part of those amounts
    qint64 voids = 0;
    void add(const RollCounters &o);
};

struct RollProfile {
    enum class Closing {
        Declarant, // the declarant block in the second text column
        Fillers,   // seven borderless "." rows
    };
    QString detailFormat;  // invoice lines and their column titles
    QString summaryFormat; // page summaries and the grand total
    QString voidFormat = QStringLiteral("^3450;");
    int linesPerPage = 50;
    Closing closing = Closing::Declarant;
    // The grand total splits the duplicate sales into net and tax and adds a
    // combined row; otherwise it shows the whole sales with tax 0.
    bool splitGrandTotal = true;
    // Whether the last page's summary is closed too before the grand total.
    bool closeLastPage = false;

    static const RollProfile &a4();        // the A4 form in two text columns
    static const RollProfile &oldFormat(); // the bill printer's old form
};

class RollList {
public:
    // head(first): draws a page head down to the column titles (not included).
    using Head = std::function<void(bool first)>;
    RollList(Database &db, PrintDoc &vsp, MirrorSink mirror, const RollProfile &profile);
    // The document must be started; the list ends it.
    void build(const QString &first, const QString &last, const Head &head);

    static QString listSql(const QString &first, const QString &last);
    static const QString &captionRow();
    // One invoice's line; the page counters take it in.
    static QString line(const RollInvoice &inv, RollCounters &page);
    static QStringList pageSummary(const RollCounters &c);
    static QStringList grandTotal(const RollCounters &run, bool split);
    static QString voidLine(qint64 voids);
    // The statistics-number row: "統計號碼|起:AB12345\r\n迄:AB12345;".
    static QString statRow(const QString &first, const QString &last);
    // The declarant block's paragraphs, in order.
    static const QStringList &declarantLines();

private:
    void table(const QString &format, const QString &body);
    void closePage(const RollCounters &page);
    void closing();
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
    const RollProfile &m_p;
};

} // namespace inv
} // namespace qv
