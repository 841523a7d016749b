/*
 * Builds the invoice and bill reports printed through PrintDoc. BillFrame keeps each report's page
 * settings (input kind, margins, heading alignment, printer rule) as function-local statics. Its
 * check method validates the run's inputs and looks up the bill printer before anything is drawn.
 * Each report namespace builds its SQL text and reads the recordsets into plain vectors or
 * figures. It then lays out the page with startPage, heading, table rows and paragraphs, and
 * finishes with endDoc. Amounts arrive as text and go through Val, and sums are compared in
 * hundredths.
 */
#include "BillReports.h"
#include "InvRollList.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"
#include "platform/PrinterCatalog.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <cmath>

namespace qv::inv {

namespace {

// Whole-number amount with thousands separators; the invoice lines use it for amounts and net
// values.
QString F(double v) { return Format(v, QStringLiteral("#,##0")); }

// Hundredths: amounts read from text compare without binary noise.
qint64 cents(double v) { return std::llround(v * 100); }

// Fills the three fields every frame sets. The other fields keep BillFrame's defaults unless a
// frame's lambda changes them.
BillFrame make(BillFrame::Input input, int left, bool hourglass)
{
    BillFrame f;
    f.input = input;
    f.leftMargin = left;
    f.hourglass = hourglass;
    return f;
}

} // namespace

// Moves the print position down by the given twips without printing anything; the reports use it
// for fixed gaps.
void moveDown(PrintDoc &vsp, int twips) { vsp.setCurrentY(vsp.currentY() + twips); }

// --- Frame ---------------------------------------------------------------------------------

const BillFrame &BillFrame::daySummary()
{
    // Function-local static: it is built once on the first call, then shared by every report that
    // asks for it.
    static const BillFrame f = make(Input::BusinessDate, 350, true);
    return f;
}

const BillFrame &BillFrame::daySummaryShort()
{
    static const BillFrame f = make(Input::BusinessDate, 500, true);
    return f;
}

const BillFrame &BillFrame::dayList()
{
    // The immediately invoked lambda lets a frame change a few fields after make and still be a
    // const static.
    static const BillFrame f = [] {
        BillFrame b = make(Input::BusinessDate, 350, true);
        b.rightMargin = 350;
        b.headingAlign = 6;
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::dupCheck()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::Period, 350, false);
        b.rightMargin = 350;
        // BillOrOwn: check looks up the bill printer, but a missing one only sets the notice and
        // never stops the run.
        b.printer = Printer::BillOrOwn;
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::rollList()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::NumberRange, 350, false);
        b.headingAlign = 7;
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::oldTriplicate()
{
    static const BillFrame f = make(Input::NumberRange, 350, false);
    return f;
}

const BillFrame &BillFrame::billCheck()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::Period, 300, false);
        b.headingAlign = 6;
        // Operator: check skips the bill printer lookup entirely.
        b.printer = Printer::Operator;
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::tableTypes()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::BusinessDate, 500, true);
        // '#' and ';' become this report's table separators, which TableTypes::draw's
        // '<1200#>2000' format and '#'-joined rows depend on.
        b.separators = QStringLiteral("#;");
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::eInvoiceCheck()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::BusinessDate, 500, true);
        b.separators = QStringLiteral("#;");
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::posSummary()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::NumberRange, 350, false);
        b.headingAlign = 7;
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::triplicate()
{
    static const BillFrame f = make(Input::NumberRange, 350, false);
    return f;
}

const BillFrame &BillFrame::monthDetail()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::Period, 300, true);
        b.rightMargin = 300;
        b.topMargin = 500;
        // printerFirst makes check look up the printer before it reads the period.
        b.printerFirst = true;
        return b;
    }();
    return f;
}

const BillFrame &BillFrame::voidList()
{
    static const BillFrame f = [] {
        BillFrame b = make(Input::Period, 350, false);
        b.printer = Printer::BillOrOwn;
        b.noticeOnPanel = true;
        return b;
    }();
    return f;
}

QString BillFrame::billPrinterName()
{
    // The bill printer's name comes from the saved user settings.
    return GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), QStringLiteral("CPrinter"));
}

bool BillFrame::IsPrinterInstalled(const QString &name) { return PrinterCatalog::contains(name); }

QString BillFrame::notInstalledText(const QString &name) { return QStringLiteral("帳單印表機未安裝:") + name; }

BillStart BillFrame::check(const BillInputs &in) const
{
    // s carries the first stop found, with its message and icon, or no stop at all. The order of
    // the two checks depends on printerFirst.
    BillStart s;
    // False when the inputs stop the run.
    auto inputs = [&]() -> bool {
        switch (input) {
        case Input::BusinessDate:
            // An empty day from storedDay stops the run, and the message goes to the status panel.
            s.day = storedDay(in.opDate);
            if (s.day.isEmpty()) {
                s.stop = BillStart::Stop::StatusPanel;
                s.message = QStringLiteral("請選擇營業日期");
                return false;
            }
            break;
        case Input::Period: {
            // Unreadable dates throw a type-mismatch AppError instead of returning a stop. An end
            // before the start is a stop, and equal dates pass as a one-day period.
            const QDateTime b = InputDate(in.dateB), e = InputDate(in.dateE);
            if (!b.isValid() || !e.isValid())
                throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
            s.start = b.date();
            s.end = e.date();
            if (s.end < s.start) {
                s.stop = BillStart::Stop::StatusPanel;
                s.message = QStringLiteral("結束日期比開始日期大, 請檢查");
                return false;
            }
            break;
        }
        case Input::NumberRange:
            // The first faulty number wins: a bad first number is reported even when the last one
            // is bad too.
            for (const QString &no : {in.invNoB, in.invNoE}) {
                const QString fault = invNoFault(no);
                if (!fault.isEmpty()) {
                    s.stop = BillStart::Stop::MessageBox;
                    s.message = fault;
                    s.icon = vbExclamation;
                    return false;
                }
            }
            break;
        }
        return true;
    };
    // False when the printer stops the run.
    auto lookup = [&]() -> bool {
        // Operator frames print to the current printer, so there is nothing to check.
        if (printer == Printer::Operator)
            return true;
        s.printer = billPrinterName();
        s.installed = IsPrinterInstalled(s.printer);
        if (!s.installed) {
            s.message = notInstalledText(s.printer);
            s.icon = vbInformation;
            // A report that goes on shows the message and keeps its own printer.
            if (printer == Printer::Bill) {
                s.stop = BillStart::Stop::MessageBox;
                return false;
            }
        }
        return true;
    };
    // With printerFirst, the printer notice is saved before inputs runs and restored after it
    // passes, so a missing printer's message survives a successful input check. An input stop
    // returns its own message instead.
    if (printerFirst) {
        if (!lookup())
            return s;
        const QString notice = s.message;
        const int icon = s.icon;
        if (!inputs())
            return s;
        s.message = notice;
        s.icon = icon;
        return s;
    }
    // Otherwise the printer is looked up only after the inputs pass, so an input stop carries no
    // printer name.
    if (inputs())
        lookup();
    return s;
}

// The margins are set before startDoc so the document begins with them; the table separators
// follow.
void BillFrame::startPage(PrintDoc &vsp) const
{
    vsp.setMarginLeft(leftMargin);
    vsp.setMarginRight(rightMargin);
    vsp.setMarginTop(topMargin);
    vsp.startDoc();
    vsp.setTableSeparators(separators);
}

// Prints the bold 12-point title with align 7, then the shop line with the frame's headingAlign.
// Bold 12-point type is left on for the caller to change.
void BillFrame::heading(PrintDoc &vsp, const QString &title, const QString &storeName) const
{
    vsp.setFontBold(true);
    vsp.setFontSize(12);
    vsp.setTextAlign(7);
    vsp.paragraph(title);
    moveDown(vsp, 100);
    vsp.setTextAlign(headingAlign);
    vsp.paragraph(QStringLiteral("店名: ") + storeName);
    moveDown(vsp, 50);
}

// Each '|'-split row from SellerHead::rows goes in as one two-column table row: a label 1200 wide
// and a value 2400 wide.
void sellerBlock(PrintDoc &vsp, const SellerHead &s, const QString &nameLabel, int align)
{
    const QString fmt = QStringLiteral("<1200|<2400;");
    vsp.setTextAlign(align);
    for (const QString &row : s.rows(u'|', QStringLiteral("統一編號"), nameLabel, QStringLiteral("稅籍編號")))
        vsp.addTable(fmt, QString(), row);
}

namespace {

struct DayFigures {
    QString count, minNo, maxNo;
    double sum = 0;
};

// With no row, the texts stay empty and the sum stays 0.
DayFigures dayFigures(Database &db, const QString &sql)
{
    DayFigures f;
    Recordset rs = db.query(sql);
    if (!rs.eof()) {
        f.count = rs.text(QStringLiteral("CountInv"));
        f.minNo = rs.text(QStringLiteral("MinNO"));
        f.maxNo = rs.text(QStringLiteral("MaxNo"));
        f.sum = Val(rs.text(QStringLiteral("SumInvAmt")));
    }
    return f;
}

// "作廢: " for each voided invoice of the day, then their count.
void voidLines(PrintDoc &vsp, Database &db, const QString &day)
{
    // The numbers are collected first and printed after, so the count line follows the whole list.
    // With no voids, only '作廢張數: 0' prints.
    QStringList nos;
    for (Recordset rs = db.query(DaySummary::voidSql(day)); !rs.eof(); rs.moveNext())
        nos << rs.text(QStringLiteral("InvNo"));
    for (const QString &no : nos)
        vsp.paragraph(QStringLiteral("作廢: ") + no);
    vsp.paragraph(QStringLiteral("作廢張數: ") + QString::number(nos.size()));
}

} // namespace

// --- Day summary ------------------------------------------------------------------------------

const DaySummaryLayout &DaySummaryLayout::full()
{
    // brief sets each of full's three flags the other way; both use the same title.
    static const DaySummaryLayout l{QStringLiteral("發 票 彙 總 表"), true, true, false};
    return l;
}

const DaySummaryLayout &DaySummaryLayout::brief()
{
    static const DaySummaryLayout l{QStringLiteral("發 票 彙 總 表"), false, false, true};
    return l;
}

namespace DaySummary {

namespace {
QString figuresSql(const QString &day)
{
    return QStringLiteral("SELECT Count(InvNo) as CountInv ") + QStringLiteral(" , Min(InvNo) as MinNO")
           + QStringLiteral(" , Max(InvNo) as MaxNo") + QStringLiteral(" , Sum(InvAmt) as SumInvAmt")
           + QStringLiteral(" From INVOICE ") + openDayWhere(day, OpenDayForm::Grouped);
}
} // namespace

QString summarySql(const QString &day)
{
    // Adds a DelMark-equals-empty condition to figuresSql, so the count, range and sum cover only
    // invoices that are not voided.
    return figuresSql(day) + QStringLiteral("   AND ")
           + textIs(QStringLiteral("DelMark"), QStringLiteral("="), QString()) + u' ';
}

QString voidSql(const QString &day)
{
    return QStringLiteral("SELECT * ") + QStringLiteral(" From INVOICE ") + openDayWhere(day, OpenDayForm::Grouped)
           + QStringLiteral("   AND  DelMark = 'X' ");
}

// The last number loses its first two characters: 'AB12345678' and 'AB12345999' give
// 'AB12345678-12345999'. Two empty numbers give '-'.
QString rangeText(const QString &minNo, const QString &maxNo) { return minNo + u'-' + maxNo.mid(2); }

void draw(PrintDoc &vsp, Database &db, const BillFrame &frame, const DaySummaryLayout &layout,
          const QString &storeName, const QString &day)
{
    // The figures are read before the page starts, so a failing query throws before any document
    // is begun.
    const DayFigures f = dayFigures(db, summarySql(day));
    frame.startPage(vsp);
    frame.heading(vsp, layout.title, storeName);
    vsp.paragraph(QStringLiteral("營業日期: ") + day);
    moveDown(vsp, 100);
    vsp.paragraph(QStringLiteral("起迄號碼: "));
    vsp.paragraph(rangeText(f.minNo, f.maxNo));
    moveDown(vsp, 50);
    if (layout.countLine)
        vsp.paragraph(QStringLiteral("開立張數: ") + QString::number(qint64(Val(f.count))) + QStringLiteral("張(不含作廢)"));
    vsp.paragraph(QStringLiteral("總計金額: ") + Format(f.sum, gBase.gsAmtFmt));
    moveDown(vsp, 50);
    if (layout.voidList) {
        voidLines(vsp, db, day);
        moveDown(vsp, 100);
    }
    if (layout.printTime) {
        // The print time goes 200 twips lower, in 9-point regular type, just before endDoc.
        moveDown(vsp, 200);
        vsp.setFontBold(false);
        vsp.setFontSize(9);
        vsp.paragraph(QStringLiteral("<列印時間:") + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                      + u'>');
    }
    vsp.endDoc();
}

} // namespace DaySummary

// --- Invoice lines --------------------------------------------------------------------------

namespace InvoiceLines {

namespace {
// Four columns of widths 600, 1000, 1100 and 750, for the number, the tax id, the net amount and
// the tax; ';' ends the row.
const QString kFormat = QStringLiteral("^600|^1000|>1100|>750;");

struct Line {
    QString invNo, bno, delMark;
    double amount = 0;
    double ntSum = 0;
};

std::vector<Line> readLines(Database &db, const QString &sql)
{
    std::vector<Line> out;
    for (Recordset rs = db.query(sql); !rs.eof(); rs.moveNext())
        out.push_back({rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")),
                       rs.text(QStringLiteral("DelMark")), Val(rs.text(QStringLiteral("InvAmt"))),
                       Val(rs.value(QStringLiteral("TaxFree")))});
    return out;
}

// row updates Totals for every line as it is built. The total row, the line count and the void
// count follow the table, and endDoc closes the document.
void body(PrintDoc &vsp, const std::vector<Line> &lines)
{
    vsp.addTable(kFormat, QString(), QStringLiteral("號碼|統編|發票淨額|稅額;"));
    Totals t;
    for (const Line &l : lines)
        vsp.addTable(kFormat, QString(), row(l.invNo, l.bno, l.amount, l.delMark, t, l.ntSum));
    vsp.addTable(kFormat, QString(), totalRow(t));
    moveDown(vsp, 100);
    vsp.paragraph(QStringLiteral("總張數: ") + QString::number(t.listed));
    moveDown(vsp, 100);
    vsp.paragraph(QStringLiteral("作廢張數: ") + QString::number(t.voids));
    vsp.endDoc();
}
} // namespace

QString daySql(const QString &day)
{
    return QStringLiteral(" SELECT  INVOICE.*, ") + taxFreeSum() + QStringLiteral(" as TaxFree")
           + QStringLiteral("  From INVOICE ") + QStringLiteral(" Where InvDate = ")
           + QuotDateHQ(day) + QStringLiteral("  Order By InvNo ");
}

QString row(const QString &invNo, const QString &bno, double amount, const QString &delMark, Totals &t,
            double ntSum)
{
    // Every line counts toward listed, voided ones too. A voided line also counts in voids and
    // shows its amount with 作廢 in the tax column, and it adds nothing to the total.
    ++t.listed;
    const QString head = invNo.right(3) + u'|' + bno + u'|';
    if (delMark == QLatin1String("X")) {
        ++t.voids;
        return head + F(amount) + QStringLiteral("|作廢;");
    }
    // Only the taxable part is split; the tax-free part is net without tax.
    const double free = taxFreePart(amount, ntSum);
    // With no buyer tax id, the whole amount is net and the tax is 0. Otherwise splitNet works on
    // the taxable part only, and the tax-free part is added back to the net.
    const double net = bno.isEmpty() ? amount : double(splitNet(amount - free)) + free;
    const double tax = amount - net;
    t.total = t.total.value_or(0) + amount;
    return head + F(net) + u'|' + ToText(tax) + u';';
}

QString totalRow(const Totals &t)
{
    // An unset total prints an empty cell rather than 0.
    return QStringLiteral("|總計|") + (t.total ? ToText(*t.total) : QString()) + QStringLiteral("|;");
}

void drawDay(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller, const QString &day)
{
    // The lines are read before the page starts.
    const std::vector<Line> lines = readLines(db, daySql(day));
    const BillFrame &frame = BillFrame::dayList();
    frame.startPage(vsp);
    vsp.setFontBold(true);
    vsp.setFontSize(12);
    vsp.setTextAlign(7);
    vsp.paragraph(QStringLiteral("發票明細表"));
    vsp.setTextAlign(frame.headingAlign);
    moveDown(vsp, 100);
    // This list names the day before the shop.
    vsp.paragraph(QStringLiteral("日期: ") + day);
    moveDown(vsp, 50);
    vsp.paragraph(QStringLiteral("店名: ") + storeName);
    moveDown(vsp, 100);
    vsp.setFontSize(11);
    vsp.setFontBold(false);
    sellerBlock(vsp, seller);
    vsp.setFontSize(10);
    // The empty paragraph puts one blank line between the seller block and the table.
    vsp.paragraph(QString());
    body(vsp, lines);
}

void drawRoll(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller,
              const QString &first, const QString &last)
{
    // Uses RollList's query but the same line reader and body as the day list.
    const std::vector<Line> lines = readLines(db, RollList::listSql(first, last));
    const BillFrame &frame = BillFrame::rollList();
    frame.startPage(vsp);
    frame.heading(vsp, QStringLiteral("三聯式發票明細表"), storeName);
    vsp.setFontSize(11);
    vsp.setFontBold(false);
    sellerBlock(vsp, seller);
    moveDown(vsp, 100);
    vsp.paragraph(QStringLiteral("號碼起: ") + first);
    vsp.paragraph(QStringLiteral("號碼迄: ") + last);
    moveDown(vsp, 100);
    vsp.setFontSize(10);
    body(vsp, lines);
}

} // namespace InvoiceLines

// --- Repeated numbers ----------------------------------------------------------------------------

namespace DupCheck {

QString sql(const QDate &start, const QDate &end)
{
    // Sorting by number, then by date, puts equal numbers next to each other for the run detection
    // in draw.
    return QStringLiteral("SELECT InvNo , OPDate  , InvAmt  ") + QStringLiteral(" From INVOICE ")
           + QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(start) + QStringLiteral("   AND OPDate <= ")
           + QuotDateHQ(end) + QStringLiteral(" Order BY  InvNo ,OPDate ");
}

void draw(PrintDoc &vsp, Database &db, const QString &storeName, const QDate &start, const QDate &end)
{
    struct Row {
        QString date, no, amount;
    };
    std::vector<Row> rows;
    for (Recordset rs = db.query(sql(start, end)); !rs.eof(); rs.moveNext()) {
        const QDateTime d = ToDate(rs.value(QStringLiteral("OPDate")));
        // A date that ToDate cannot read is shown as its raw text.
        rows.push_back({d.isValid() ? d.date().toString(QStringLiteral("yyyy/MM/dd")) : rs.text(QStringLiteral("OPDate")),
                        rs.text(QStringLiteral("InvNo")), ToText(Val(rs.text(QStringLiteral("InvAmt"))))});
    }

    const BillFrame &frame = BillFrame::dupCheck();
    frame.startPage(vsp);
    // A page printer's sheet takes the list in two columns.
    const bool wide = vsp.pageWidth() > 5000;
    // Only wide pages get the 500 margins and two columns; setColumns(1) before endDoc sets the
    // column count back.
    if (wide) {
        vsp.setMarginLeft(500);
        vsp.setMarginRight(500);
        vsp.setColumns(2);
    }
    frame.heading(vsp, QStringLiteral("發票重號檢查表"), storeName);
    vsp.setFontSize(11);
    vsp.setFontBold(false);
    vsp.setTextAlign(0);
    vsp.paragraph(QStringLiteral("日期: ") + start.toString(QStringLiteral("yyyy/MM/dd")) + u'-'
                  + end.toString(QStringLiteral("yyyy/MM/dd")));
    moveDown(vsp, 100);
    // Narrow pages print the table with align 7; wide ones keep align 0.
    if (!wide)
        vsp.setTextAlign(7);
    const QString fmt = QStringLiteral("^1350|^1550|>900;");
    vsp.addTable(fmt, QString(), QStringLiteral("日期|發票號碼|金額;"));
    // Walks the sorted rows while keeping the previous one. When a number repeats, the first row
    // of the run is printed once and then every following row. Numbers A, B, B, B, C print B three
    // times, while A and C print nothing. An empty number never starts a run.
    Row prev;
    bool inRun = false;
    auto add = [&](const Row &r) { vsp.addTable(fmt, QString(), JoinReportCells({r.date, r.no, r.amount})); };
    for (const Row &r : rows) {
        if (!prev.no.isEmpty() && r.no == prev.no) {
            if (!inRun)
                add(prev);
            add(r);
            inRun = true;
        } else if (!prev.no.isEmpty()) {
            inRun = false;
        }
        prev = r;
    }
    moveDown(vsp, 100);
    vsp.setColumns(1);
    vsp.endDoc();
}

} // namespace DupCheck

// --- Next roll -------------------------------------------------------------------------------------

namespace {
// The number from a prefix of two letters and two digits and a 6-digit tail.
std::optional<RollRange> rollAt(const QString &prefix, qint64 tail)
{
    // A roll is 250 numbers: the starting tail and the next 249.
    const qint64 lastTail = tail + 249;
    // Within six digits the prefix is kept: 'AB12' with tail 1000 gives AB12001000 to AB12001249.
    if (lastTail <= 999999) {
        auto six = [](qint64 v) { return QStringLiteral("%1").arg(v, 6, 10, QLatin1Char('0')); };
        return RollRange{prefix + six(tail), prefix + six(lastTail)};
    }
    // Past the tail: carry into the two digits of the prefix.
    bool ok = false;
    const qint64 high = prefix.mid(2, 2).toLongLong(&ok);
    if (prefix.size() != 4 || !ok || !prefix.at(2).isDigit() || !prefix.at(3).isDigit())
        return std::nullopt;
    const qint64 n = high * 1000000 + tail, end = n + 249;
    if (end > 99999999)
        return std::nullopt;
    auto eight = [](qint64 v) { return QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0')); };
    const QString track = prefix.left(2);
    return RollRange{track + eight(n), track + eight(end)};
}
} // namespace

std::optional<RollRange> nextRoll(const QString &first, const QString &last)
{
    // The next roll starts one past the last number's six-digit tail and keeps the first number's
    // four-character prefix. First 'AB12000000' with last 'AB12000249' gives AB12000250 to
    // AB12000499.
    return rollAt(first.left(4), qint64(Val(last.right(6))) + 1);
}

// Starts the roll at first itself: everything after the four-character prefix is read by Val as
// the tail.
std::optional<RollRange> rollFrom(const QString &first) { return rollAt(first.left(4), qint64(Val(first.mid(4)))); }

QString lowestNoSql(const QString &dateB)
{
    // Lowest invoice number dated from dateB on; in SQL, Min over no rows gives NULL.
    return QStringLiteral("Select Min(InvNo) as MinInvNo From INVOICE") + QStringLiteral(" WHERE InvDate >= ")
           + QuotDateHQ(dateB);
}

// --- Old triplicate form -------------------------------------------------------------------------

void drawOldTriplicate(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller,
                       const QString &first, const QString &last)
{
    const BillFrame &frame = BillFrame::oldTriplicate();
    frame.startPage(vsp);
    // rollHead prints the seller block, a blank line and RollList::statRow's figures for the
    // range.
    auto rollHead = [&] {
        sellerBlock(vsp, seller);
        vsp.paragraph(QString());
        vsp.addTable(QStringLiteral("<1200|<2400;"), QString(), RollList::statRow(first, last));
    };
    RollList list(db, vsp, {}, RollProfile::oldFormat());
    // build calls back with firstPage. The first-page branch adds the shop line and sets 11-point
    // regular type before rollHead; the other branch only sets 10 points.
    list.build(first, last, [&](bool firstPage) {
        if (firstPage) {
            moveDown(vsp, 100);
            vsp.paragraph(QStringLiteral("店名: ") + storeName);
            moveDown(vsp, 50);
            vsp.setFontSize(11);
            vsp.setFontBold(false);
            rollHead();
            moveDown(vsp, 100);
            return;
        }
        vsp.setFontSize(10);
        rollHead();
    });
}

// --- Bills against their invoices ---------------------------------------------------------------

namespace BillCheck {

QString billSql(const QString &textB, const QString &textE, const QDate &start, const QDate &end)
{
    QString sql = QStringLiteral("Select CheckNo, CheckAmt , OPDate") + QStringLiteral(" From OCHECK");
    // When both ends of the period are today's text, bills are picked by CheckDate; otherwise they
    // are picked by OPDate.
    if (textB == gBase.gsToday && textE == gBase.gsToday)
        sql += QStringLiteral(" Where CheckDate >= ") + QuotDateHQ(start) + QStringLiteral(" and CheckDate <= ")
               + QuotDateHQ(end);
    else
        sql += QStringLiteral(" Where OPDate >= ") + QuotDateHQ(start) + QStringLiteral(" and OPDate <= ")
               + QuotDateHQ(end);
    return sql + QStringLiteral(" order by CheckNo");
}

QString invoiceSql(const QString &checkNo)
{
    return QStringLiteral("SELECT InvNo, InvAmt ") + QStringLiteral("From INVOICE ") + QStringLiteral("where CheckNo = ")
           + QuotStr(checkNo) + QStringLiteral("and ")
           + notVoid(QStringLiteral("Delmark")) + u' ';
}

// IA amounts come from the order items of type 'IA' that point to the bill through refcheckno.
QString iaSql(const QString &checkNo)
{
    return QStringLiteral("select amt from orderi ") + QStringLiteral(" where refcheckno = ") + QuotStr(checkNo)
           + QStringLiteral(" and itemtype = 'IA' ");
}

QString orderSql(const QString &checkNo)
{
    return QStringLiteral("Select OrderPID, TblName From OrderH ") + QStringLiteral(" where CheckNo = ")
           + QuotStr(checkNo);
}

std::vector<Bill> readBills(Database &db, const QString &sql)
{
    std::vector<Bill> out;
    for (Recordset rs = db.query(sql); !rs.eof(); rs.moveNext())
        out.push_back({rs.text(QStringLiteral("CheckNo")), Val(rs.text(QStringLiteral("CheckAmt"))),
                       rs.text(QStringLiteral("OPDate"))});
    return out;
}

void draw(PrintDoc &vsp, Database &db, const std::vector<Bill> &bills, const QString &storeName,
          const QString &textB, const QString &textE, const std::function<void(const QString &)> &progress)
{
    // This report applies the billCheck frame's margins and separators itself and prints its own
    // heading lines instead of calling heading.
    vsp.setMarginLeft(BillFrame::billCheck().leftMargin);
    vsp.setMarginRight(BillFrame::billCheck().rightMargin);
    vsp.startDoc();
    vsp.setTableSeparators(BillFrame::billCheck().separators);
    vsp.setTextAlign(6);
    vsp.paragraph(QStringLiteral("帳單發票差異檢查表"));
    vsp.paragraph(QStringLiteral("QV0214(2D)"));
    vsp.paragraph(QStringLiteral("期間: ") + textB + u'-' + textE);
    vsp.paragraph(QStringLiteral("店別: ") + storeName);
    moveDown(vsp, 200);
    // Wide pages get two columns and 10 points for the heading row, narrow ones one column and 9
    // points. The rows after it are all 9 points.
    if (vsp.pageWidth() > 5000) {
        vsp.setColumns(2);
        vsp.setFontSize(10);
    } else {
        vsp.setColumns(1);
        vsp.setFontSize(9);
    }
    vsp.setExtraSpacing(30);
    vsp.addTable(QStringLiteral("^1200|^650|^1200|^650"), QStringLiteral("帳單號碼|金額|發票號碼|金額;"), QString());
    vsp.setFontSize(9);

    const QString crlf = QStringLiteral("\r\n");
    // Three lookups a bill: one read lock over the run instead of one each.
    Database::ReadSnapshot snapshot(db);
    for (const Bill &b : bills) {
        if (progress)
            progress(QStringLiteral("日期:") + b.opDate + QStringLiteral(",單號:") + b.checkNo);
        QStringList nos, amts;
        double invTotal = 0;
        for (Recordset rs = db.query(invoiceSql(b.checkNo)); !rs.eof(); rs.moveNext()) {
            const double a = Val(rs.text(QStringLiteral("InvAmt")));
            invTotal += a;
            nos << rs.text(QStringLiteral("InvNo"));
            amts << ToText(a);
        }
        double ia = 0;
        for (Recordset rs = db.query(iaSql(b.checkNo)); !rs.eof(); rs.moveNext())
            ia += Val(rs.text(QStringLiteral("amt")));
        // The IA sum is negated, so IA rows summing -50 add 50 to what the invoices must match.
        ia = -ia;
        // A bill whose invoice total matches its amount plus ia to the cent prints nothing. A 1000
        // bill with IA rows summing -50 expects 1050, and an invoice total of 1049.999 or 1050
        // both give 105000 hundredths.
        if (cents(invTotal) == cents(b.amount + ia))
            continue;
        // Multi-line cells use CR LF inside one cell. With IA, the first cell holds the bill
        // number over 'IA項', and the amount cell holds the bill amount over ia.
        QString cells = ia == 0 ? b.checkNo + u'|' + ToText(b.amount)
                                : b.checkNo + crlf + QStringLiteral("IA項") + u'|' + ToText(b.amount) + crlf + ToText(ia);
        cells += u'|' + nos.join(crlf) + u'|' + amts.join(crlf) + u';';
        vsp.addTable(QStringLiteral("<1200|>650|<1200|>650"), QString(), cells);
        QStringList pids;
        // Only orders whose table name starts with 收支 or 支出 are listed under a mismatched bill, as
        // 點單序號 lines.
        for (Recordset rs = db.query(orderSql(b.checkNo)); !rs.eof(); rs.moveNext()) {
            const QString tbl = rs.text(QStringLiteral("TblName")).left(2);
            if (tbl == QStringLiteral("收支") || tbl == QStringLiteral("支出"))
                pids << rs.text(QStringLiteral("OrderPID"));
        }
        for (const QString &pid : pids)
            vsp.paragraph(QStringLiteral("    點單序號: ") + pid);
    }
    vsp.endDoc();
}

} // namespace BillCheck

// --- Day summary by table type -------------------------------------------------------------------

namespace TableTypes {

QString typesSql()
{
    // Each distinct table type comes with a 0 column, which draw uses as the running amount in
    // grid column 1.
    return QStringLiteral("Select Distinct TblType , 0 as count From TblInfo") + QStringLiteral(" Order by TblType ");
}

QString voidCountSql(const QString &day)
{
    // DelMark <> '' counts any mark as voided, not only 'X'.
    return QStringLiteral("SELECT Count(InvNo) as CountInv ") + QStringLiteral(" , Sum(InvAmt) as SumInvAmt")
           + QStringLiteral(" From INVOICE ") + openDayWhere(day, OpenDayForm::Grouped)
           + QStringLiteral("   AND DelMark <> '' ");
}

QString daySql(const QString &day)
{
    return QStringLiteral("SELECT Count(InvNo) as CountInv ") + QStringLiteral(" , Min(InvNo) as MinNO")
           + QStringLiteral(" , Max(InvNo) as MaxNo") + QStringLiteral(" , Sum(InvAmt) as SumInvAmt")
           + QStringLiteral(" From INVOICE ") + openDayWhere(day, OpenDayForm::Grouped);
}

QString validSql(const QString &day)
{
    return QStringLiteral("SELECT * ") + QStringLiteral(" From INVOICE ") + openDayWhere(day, OpenDayForm::Grouped)
           + QStringLiteral("   AND  ") + notVoid()
           + QStringLiteral("  Order by CheckNo ");
}

QString tableSql(const QString &day, const QString &checkNo)
{
    return QStringLiteral(" Select h.TblName , t.TblType") + QStringLiteral("  From OrderH h left join Tblinfo t")
           + QStringLiteral("    on h.TblName  = t.TblName") + openDayWhere(day, OpenDayForm::Orders)
           + QStringLiteral(" And h.CheckNo = ") + QuotStr(checkNo);
}

void draw(PrintDoc &vsp, Database &db, FlexGrid &g, const QString &storeName, const QString &day,
          const std::function<void()> &afterLoad)
{
    // The grid is emptied and then sized to the type query's fields, one row per type: column 0
    // holds the type and column 1 starts at 0.
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(0);
    g.setCols(0);
    {
        Recordset rs = db.query(typesSql());
        g.setCols(rs.fieldCount());
        for (; !rs.eof(); rs.moveNext()) {
            const int r = g.rows();
            g.setRows(r + 1);
            for (int c = 0; c < rs.fieldCount(); ++c)
                g.setTextMatrix(r, c, rs.text(c));
        }
    }
    // afterLoad runs once, after the grid is filled and before any invoice query.
    if (afterLoad)
        afterLoad();

    DayFigures voided;
    {
        Recordset rs = db.query(voidCountSql(day));
        if (!rs.eof()) {
            voided.count = rs.text(QStringLiteral("CountInv"));
            voided.sum = Val(rs.text(QStringLiteral("SumInvAmt")));
        }
    }
    // Unlike DaySummary::summarySql, daySql keeps voided invoices, so the range includes them and
    // the count and sum below subtract the voided figures.
    const DayFigures all = dayFigures(db, daySql(day));

    const BillFrame &frame = BillFrame::tableTypes();
    frame.startPage(vsp);
    frame.heading(vsp, QStringLiteral("日彙總表依桌號類別統計"), storeName);
    vsp.paragraph(QStringLiteral("營業日期: ") + day);
    moveDown(vsp, 100);
    vsp.paragraph(QStringLiteral("起迄號碼: "));
    vsp.paragraph(DaySummary::rangeText(all.minNo, all.maxNo));
    moveDown(vsp, 50);
    // The count less the voided count: 30 invoices with 2 voided print 28.
    vsp.paragraph(QStringLiteral("開立張數: ") + ToText(Val(all.count) - Val(voided.count))
                  + QStringLiteral("張(不含作廢)"));
    // The total leaves the voided invoices out, as the count beside it does.
    vsp.paragraph(QStringLiteral("總計金額: ") + Format(all.sum - voided.sum, gBase.gsAmtFmt));
    moveDown(vsp, 50);
    voidLines(vsp, db, day);
    moveDown(vsp, 100);

    struct Valid {
        double amount;
        QString checkNo;
    };
    std::vector<Valid> valid;
    // One read snapshot covers the read of valid invoices and every table lookup made for each of
    // them.
    Database::ReadSnapshot snapshot(db);
    for (Recordset rs = db.query(validSql(day)); !rs.eof(); rs.moveNext())
        valid.push_back({Val(rs.text(QStringLiteral("InvAmt"))), rs.text(QStringLiteral("CheckNo"))});
    for (const Valid &v : valid) {
        QString type;
        {
            Recordset rs = db.query(tableSql(day, v.checkNo));
            // An invoice whose bill has no order row for the day adds to no type.
            if (rs.eof())
                continue;
            type = rs.text(QStringLiteral("TblType"));
        }
        // Amounts build up as text in column 1. Each invoice adds its amount to every row whose
        // type equals its table's type, and a type missing from the grid adds to nothing.
        for (int r = 0; r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == type)
                g.setTextMatrix(r, 1, ToText(Val(g.textMatrix(r, 1)) + v.amount));
    }

    moveDown(vsp, 200);
    const QString fmt = QStringLiteral("<1200#>2000");
    vsp.addTable(fmt, QString(), QStringLiteral("類別#金額"));
    for (int r = 0; r < g.rows(); ++r) {
        const QString type = g.textMatrix(r, 0), amount = g.textMatrix(r, 1);
        // Rows with an empty type and no amount are skipped; a named type with 0 still prints.
        if (type.isEmpty() && Val(amount) == 0)
            continue;
        vsp.addTable(fmt, QString(), JoinReportCells({type, amount}, u'#') + u';');
    }
    vsp.endDoc();
}

} // namespace TableTypes

} // namespace qv::inv
