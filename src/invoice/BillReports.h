#pragma once
// The invoice reports for the bill printer: short page documents laid out for
// the narrow roll (the queue's own paper) and printed through its CUPS driver.
// BillFrame holds what every such report shares and where each departs from it;
// the report bodies draw on a PrintDoc from the head-office database and need
// no window.

#include "InvoiceKit.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv {

class Database;
class FlexGrid;
class PrintDoc;

namespace inv {

// The window's inputs a report run reads.
struct BillInputs {
    QString opDate;           // txtOpDate as typed
    QString dateB, dateE;     // txtDateB, txtDateE as typed
    QString invNoB, invNoE;   // txtInvNoB, txtInvNoE
};

// What the checks of a run decided.
struct BillStart {
    enum class Stop { None, StatusPanel, MessageBox };
    Stop stop = Stop::None;
    QString message;
    int icon = 0;             // message box style
    QString day;              // business date "YYYY/MM/DD"
    QDate start, end;         // the period
    QString printer;          // CPrinter as read for this run
    bool installed = false;   // that queue exists (exact name)
    bool goOn() const { return stop == Stop::None; }
};

class BillFrame {
public:
    enum class Input { BusinessDate, Period, NumberRange };
    enum class Printer {
        Bill,      // the bill printer; without it the run ends
        BillOrOwn, // the bill printer, else the preview's own printer after the message
        Operator,  // the operator picks one of the installed printers
    };

    Input input = Input::BusinessDate;
    int leftMargin = 350;
    // The engine's default right margin would leave too little of an 80 mm
    // roll, so a report that names none still gets this one.
    int rightMargin = 350;
    int headingAlign = 0;     // alignment code of the lines below the title
    QString separators = QStringLiteral("|;");
    Printer printer = Printer::Bill;
    bool hourglass = false;
    int topMargin = 700;
    bool printerFirst = false;  // the printer is looked up before the inputs are read
    bool noticeOnPanel = false; // a report that goes on names the missing printer on the status panel

    // The reports' frames.
    static const BillFrame &daySummary();      // full day summary
    static const BillFrame &daySummaryShort(); // short day summary with the print time
    static const BillFrame &dayList();         // one day's invoices
    static const BillFrame &dupCheck();        // repeated numbers of a period
    static const BillFrame &rollList();        // one roll's invoices
    static const BillFrame &oldTriplicate();   // the roll's old triplicate form
    static const BillFrame &billCheck();       // bills against their invoices
    static const BillFrame &tableTypes();      // day summary by table type
    static const BillFrame &eInvoiceCheck();   // e-invoice log lines per invoice
    static const BillFrame &posSummary();      // one roll summed per station
    static const BillFrame &triplicate();      // one roll's triplicate lines in blocks of 50
    static const BillFrame &monthDetail();     // two-part invoices of a period per station and day
    static const BillFrame &voidList();        // voided invoices of a period

    // The bill printer's queue name: [QV3/KP] CPrinter, read afresh each time.
    static QString billPrinterName();
    // A queue of exactly that name exists (case counts; "" never does).
    static bool IsPrinterInstalled(const QString &name);
    // "帳單印表機未安裝:" + name.
    static QString notInstalledText(const QString &name);

    // The input check and the printer lookup of one run. A period that is not
    // a date throws AppError (the run's error path).
    BillStart check(const BillInputs &in) const;

    // The narrow page: margins, start of the document, table separators.
    void startPage(PrintDoc &vsp) const;
    // Bold 12-point title centred, 100 twips, the heading alignment,
    // "店名: " + store, 50 twips.
    void heading(PrintDoc &vsp, const QString &title, const QString &storeName) const;
};

void moveDown(PrintDoc &vsp, int twips);

// The seller's three one-row tables ("<1200|<2400;") under the given alignment.
void sellerBlock(PrintDoc &vsp, const SellerHead &s, const QString &nameLabel = QStringLiteral("營業人"),
                 int align = 7);

// --- The day summary -------------------------------------------------------------------

struct DaySummaryLayout {
    QString title;
    bool countLine = true;     // "開立張數: " … "張(不含作廢)"
    bool voidList = true;      // "作廢: " lines and "作廢張數: "
    bool printTime = false;    // "<列印時間:" … ">"
    static const DaySummaryLayout &full();
    static const DaySummaryLayout &brief();
};

namespace DaySummary {
// Count, lowest and highest number and total of the day's valid invoices.
QString summarySql(const QString &day);
// The day's voided invoices.
QString voidSql(const QString &day);
// "MinNo-MaxNo" without the track letters of the highest number.
QString rangeText(const QString &minNo, const QString &maxNo);
void draw(PrintDoc &vsp, Database &db, const BillFrame &frame, const DaySummaryLayout &layout,
          const QString &storeName, const QString &day);
} // namespace DaySummary

// --- The invoice lines list (one day by invoice date, or one roll) -----------------

namespace InvoiceLines {
// The list of one invoice date, every invoice in number order.
QString daySql(const QString &day);
// One invoice's row; the counters and the total take it in.
struct Totals {
    qint64 listed = 0;
    qint64 voids = 0;
    std::optional<double> total; // empty until a valid invoice is added
};
// ntSum: what the bill's 'NT' sum leaves for the invoice (taxFreeSum); its tax-free
// part is left out of the tax split.
QString row(const QString &invNo, const QString &bno, double amount, const QString &delMark, Totals &t,
            double ntSum = 0);
QString totalRow(const Totals &t);
// The one-day list under the title "發票明細表".
void drawDay(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller, const QString &day);
// The roll list under the title "三聯式發票明細表".
void drawRoll(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller,
              const QString &first, const QString &last);
} // namespace InvoiceLines

// --- Repeated invoice numbers ------------------------------------------------------------

namespace DupCheck {
QString sql(const QDate &start, const QDate &end);
void draw(PrintDoc &vsp, Database &db, const QString &storeName, const QDate &start, const QDate &end);
} // namespace DupCheck

// --- The next roll ---------------------------------------------------------------------

struct RollRange {
    QString first, last;
};
// The roll after first..last: the prefix of the first box, the tail of the
// last box + 1, 250 numbers. A tail past 999999 carries into the two digits
// before it; nothing when the number would pass 99999999.
std::optional<RollRange> nextRoll(const QString &first, const QString &last);
// The 250 numbers from a given first number (same carry rule).
std::optional<RollRange> rollFrom(const QString &first);
// The lowest number issued on or after the date.
QString lowestNoSql(const QString &dateB);

// --- The old triplicate form ------------------------------------------------------------

void drawOldTriplicate(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller,
                       const QString &first, const QString &last);

// --- Bills against their invoices --------------------------------------------------------

namespace BillCheck {
struct Bill {
    QString checkNo;
    double amount = 0;
    QString opDate; // the field text, for the progress line
};
// The bills of the period: by calendar date when both texts are the start
// date, else by business date.
QString billSql(const QString &textB, const QString &textE, const QDate &start, const QDate &end);
QString invoiceSql(const QString &checkNo);
QString iaSql(const QString &checkNo);
QString orderSql(const QString &checkNo);
std::vector<Bill> readBills(Database &db, const QString &sql);
// Draws the list; progress gets "日期:…,單號:…" before each bill.
void draw(PrintDoc &vsp, Database &db, const std::vector<Bill> &bills, const QString &storeName,
          const QString &textB, const QString &textE, const std::function<void(const QString &)> &progress);
} // namespace BillCheck

// --- The day summary by table type -------------------------------------------------------

namespace TableTypes {
QString typesSql();
QString voidCountSql(const QString &day);
QString daySql(const QString &day);
QString validSql(const QString &day);
QString tableSql(const QString &day, const QString &checkNo);
// fgCount: one row per type (column 0 type, column 1 amount), no heading row.
// afterLoad runs once the types are loaded (the window repaints there).
void draw(PrintDoc &vsp, Database &db, FlexGrid &fgCount, const QString &storeName, const QString &day,
          const std::function<void()> &afterLoad = {});
} // namespace TableTypes

} // namespace inv
} // namespace qv
