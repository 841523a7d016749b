// The period statements of the invoice window and the report kit under them:
// tax formulas, seller cuts, ROC period lines, number runs and station-day
// statements as tables; the monthly list, the tax check, the triplicate detail
// list and summary on SQLite and PostgreSQL with golden page dumps; and the
// statement buttons' input checks.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "invoice/InvPeriodStatements.h"
#include "invoice/InvStationStatements.h"
#include "invoice/InvStatements.h"
#include "invoice/InvDetailReport.h"
#include "invoice/BillRollReports.h"
#include "invoice/SalesDeclaration.h"
#include "invoice/BillReports.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/StatusPanel.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"
#include "support/FileText.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace qv;
using qvtest::Inv;

// --- Kit ---------------------------------------------------------------------------------

TEST(InvoiceReportKit, TaxFormulasByName)
{
    // Each row names the formula only for the failure message, then holds the function under test,
    // its input and the whole-number result it must give.
    struct Case {
        const char *formula;
        qint64 (*f)(double);
        double x;
        qint64 want;
    };
    // The rows for T fit rounding x / 21 half up: 1050 / 21 = 50, 52 / 21 ≈ 2.48 gives 2, and 35 /
    // 21 ≈ 1.67 gives 2. Taxing each business invoice alone can differ from taxing a private sum:
    // three invoices of 10 each pay 0, while their sum 30 pays 1. The splitNet rows are x − T(x),
    // e.g. 1010 − 48 = 962. The netHalfUp rows are x / 1.05 rounded half up, e.g. 52 gives 49.52,
    // so 50.
    const Case cases[] = {
        // Per invoice and on a sum: three business invoices of 10 pay 0 each, a private sum of 30 pays 1.
        {"T", inv::T, 10, 0},
        {"T", inv::T, 30, 1},
        {"T", inv::T, 1050, 50},
        {"T", inv::T, 105, 5},
        {"T", inv::T, 100, 5},
        {"T", inv::T, 52, 2},
        {"T", inv::T, 35, 2},
        {"T", inv::T, 10.5, 1}, // exactly 0.5 before the addend: halves go up
        {"T", inv::T, -105, -5}, // floor(-4.5): towards minus infinity
        {"splitNet", inv::splitNet, 105, 100},
        {"splitNet", inv::splitNet, 100, 95},
        {"splitNet", inv::splitNet, 1010, 962},
        {"splitNet", inv::splitNet, -100, -95},
        {"netHalfUp", inv::netHalfUp, 105, 100},
        {"netHalfUp", inv::netHalfUp, 52, 50},
        {"netHalfUp", inv::netHalfUp, 10, 10},
        {"netHalfUp", inv::netHalfUp, 1.575, 2}, // 1.5 exactly: up
        {"netHalfUp", inv::netHalfUp, -105, -100},
        {"entTaxBase", inv::entTaxBase, 11000, 10000},
        {"entTaxBase", inv::entTaxBase, 0.55, 1}, // 0.5 exactly: up
        {"entTaxCollected", inv::entTaxCollected, 10000, 500},
        {"entTaxCollected", inv::entTaxCollected, 10, 1},
        {"entTaxReward", inv::entTaxReward, 500, 5},
        {"entTaxReward", inv::entTaxReward, 450, 5},
        {"entTaxReward", inv::entTaxReward, 449, 4},
        {"entDayBase", inv::entDayBase, 1075, 1000},
        {"entDayBase", inv::entDayBase, 53.75, 50},
        {"entDayBase", inv::entDayBase, 1.07, 1},
        {"entDayBase", inv::entDayBase, -1075, -1000},
        {"entDayTax", inv::entDayTax, 1000, 25},
        {"entDayTax", inv::entDayTax, 39, 0},
        {"entDayTax", inv::entDayTax, 40, 1},
    };
    // The streamed formula name and input tell which row failed, since one loop runs every row.
    for (const Case &c : cases)
        EXPECT_EQ(c.f(c.x), c.want) << c.formula << "(" << c.x << ")";
}

// The rows fit min(amount, max(ntSum, 0)) when the amount is above 0, and 0 otherwise. The 105.5 /
// 0.5 row shows that the part is not rounded to a whole number.
TEST(InvoiceReportKit, TaxFreePartIsCappedAtItsInvoice)
{
    // The amount is the invoice total, ntSum is the tax-free sum left for it, and want is the part
    // expected back.
    struct Case {
        double amount, ntSum, want;
    };
    const Case cases[] = {
        {2046, 240, 240}, {2046, 0, 0}, {100, 300, 100}, // never more than the invoice
        {100, -20, 0},                                     // a negative sum frees nothing
        {0, 50, 0},     {-105, 50, 0},                     // nor on an invoice not above 0
        {105.5, 0.5, 0.5},
    };
    // The amount and the sum in the failure message name the row.
    for (const Case &c : cases)
        EXPECT_EQ(inv::taxFreePart(c.amount, c.ntSum), c.want) << c.amount << " / " << c.ntSum;
    // The correlated subquery takes the sum of the 'NT' order lines whose RefCheckNo is the
    // invoice's check and whose business day is the invoice's own, with a NULL day matching a NULL
    // day. It subtracts the positive amounts of the live invoices on the same check and day that
    // come earlier by InvNo, then by RNo. It yields NULL when the check has no such lines, and
    // nothing at all for a voided invoice.
    EXPECT_EQ(inv::taxFreeSum(),
              QStringLiteral("(SELECT CASE WHEN Sum(i.Amt) IS NULL THEN NULL ELSE Sum(i.Amt) - COALESCE((SELECT "
                             "Sum(CASE WHEN p.InvAmt > 0 THEN p.InvAmt ELSE 0 END) FROM INVOICE p WHERE p.CheckNo = "
                             "INVOICE.CheckNo AND (p.OPDate = INVOICE.OPDate OR (p.OPDate IS NULL AND INVOICE.OPDate IS "
                             "NULL)) AND (COALESCE(p.InvNo, '') < COALESCE(INVOICE.InvNo, '') OR (COALESCE(p.InvNo, '') = "
                             "COALESCE(INVOICE.InvNo, '') AND p.RNo < INVOICE.RNo)) AND (p.DelMark <> 'X' OR p.DelMark "
                             "IS NULL)), 0) END FROM ORDERI i WHERE (i.OPDate = INVOICE.OPDate OR (i.OPDate IS NULL AND "
                             "INVOICE.OPDate IS NULL)) AND i.RefCheckNo = INVOICE.CheckNo AND i.ItemType = 'NT' AND "
                             "(INVOICE.DelMark <> 'X' OR INVOICE.DelMark IS NULL))"));
}

// Both cuts turn the two seller heading lines and the tax number into the name, unified number and
// tax number that reports print.
TEST(InvoiceReportKit, SellerValuesUnderEachCut)
{
    struct Case {
        // The cut picks how the leading '.' is removed and whether the second line is split.
        inv::SellerCut cut;
        const char *head0, *head1, *taxNo;
        const char *name, *unifiedNo, *tax;
    };
    // Under CutThenTrim, a leading '.' is cut only when it is the very first character, so " .鼎味"
    // keeps its dot after the trim. The tax number is trimmed but never cut, as the ".99" row
    // shows. Under TrimCutSplit, the text is trimmed first and the dot cut after. The second line
    // is then split before "No": "信義分公司" goes onto the name and "No: 123" becomes the unified
    // number. Empty inputs stay empty.
    const Case cases[] = {
        {inv::SellerCut::CutThenTrim, ".鼎味", ".12345678", " 99 ", "鼎味", "12345678", "99"},
        {inv::SellerCut::CutThenTrim, " .鼎味", " .12345678", ".99", ".鼎味", ".12345678", ".99"},
        {inv::SellerCut::CutThenTrim, ". 鼎味 ", "分公司 NO:1", "", "鼎味", "分公司 NO:1", ""},
        {inv::SellerCut::TrimCutSplit, " .鼎味 ", ". 信義分公司 No: 123", " 99 ", "鼎味信義分公司", "No: 123", "99"},
        {inv::SellerCut::TrimCutSplit, "", "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        // The strings are UTF-8 literals, so each one is converted before the call.
        const auto s = inv::SellerHead::from(QString::fromUtf8(c.head0), QString::fromUtf8(c.head1),
                                             QString::fromUtf8(c.taxNo), c.cut);
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << c.head0;
        EXPECT_EQ(s.unifiedNo, QString::fromUtf8(c.unifiedNo)) << c.head1;
        EXPECT_EQ(s.taxNo, QString::fromUtf8(c.tax)) << c.taxNo;
    }
}

// The ROC year is the year less 1911, so 2024 gives 113 and 1915 gives 4.
TEST(InvoiceReportKit, RocPeriodLines)
{
    // A range gives the begin year with both months, as "3-5月". A range that crosses a year end
    // keeps the begin year, as "12-1月".
    EXPECT_EQ(inv::rocMonthsText(QDate(2024, 3, 1), QDate(2024, 5, 31)), QStringLiteral("中華民國113年3-5月"));
    // The range also takes slash-formatted text, and a range inside one month repeats the month.
    EXPECT_EQ(inv::rocMonthsText(QStringLiteral("2024/03/01"), QStringLiteral("2024/03/09")),
              QStringLiteral("中華民國113年3-3月"));
    // rocMonthsText pads a one-digit year to two digits ("04"), while rocMonthText below leaves it
    // as "4".
    EXPECT_EQ(inv::rocMonthsText(QDate(1915, 12, 1), QDate(1916, 1, 1)), QStringLiteral("中華民國04年12-1月"));
    // An empty begin date yields an empty line rather than a partial one.
    EXPECT_EQ(inv::rocMonthsText(QString(), QDate(2024, 1, 1)), QString());
    EXPECT_EQ(inv::rocMonthText(QDate(2024, 5, 10)), QStringLiteral("中華民國113年5月份"));
    EXPECT_EQ(inv::rocMonthText(QDate(1915, 1, 10)), QStringLiteral("中華民國4年1月份"));
}

// storedDay reads text typed under the global calendar setting and returns it as a YYYY/MM/DD day,
// or an empty string when the text does not fit that calendar.
TEST(InvoiceReportKit, StoredDayUnderEachCalendar)
{
    // Under YYYY/MM/DD, a one-digit day ("2026/11/5") is rejected. Under CC/MM/DD, the year is
    // ROC-based: 115 + 1911 = 2026 and 99 + 1911 = 2010, while a four-digit year is rejected.
    // Under YY/MM/DD, 26 reads as 2026.
    struct Case {
        const char *calendar, *typed, *stored;
    } cases[] = {{"YYYY/MM/DD", "2026/11/05", "2026/11/05"}, {"YYYY/MM/DD", "2026/11/5", ""},
                 {"YYYY/MM/DD", "", ""},                     {"CC/MM/DD", "115/11/05", "2026/11/05"},
                 {"CC/MM/DD", "99/12/31", "2010/12/31"},      {"CC/MM/DD", "2026/11/05", ""},
                 {"YY/MM/DD", "26/11/05", "2026/11/05"}};
    for (const Case &c : cases) {
        // gsCalendar is global state read by storedDay, so each row sets it just before the call.
        gBase.gsCalendar = QString::fromLatin1(c.calendar);
        EXPECT_EQ(inv::storedDay(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.calendar << " " << c.typed;
    }
    // The calendar is restored because later tests rely on the default format.
    gBase.gsCalendar = QStringLiteral("YYYY/MM/DD");
}

// runText turns a day's lowest and highest number and its invoice count into the printed number
// runs. Only the first run line carries the two-letter track; later lines drop it from the end
// number.
TEST(InvoiceReportKit, RunTextHasNoRepeatNotes)
{
    struct Case {
        // count is the number of invoices of the day, and nos is what the number lister hands
        // back.
        const char *minNo, *maxNo;
        qint64 count;
        QStringList nos;
        const char *text;
    };
    // In the first row the count, 5, equals the span from 00000001 to 00000005, and the lister
    // returns nothing, yet one run is printed. With a count of 4 over a span of 5, the list shows
    // a gap at 00000003, which splits the output into two runs joined by CR LF.
    const Case cases[] = {
        {"AB00000001", "AB00000005", 5, {}, "AB00000001-00000005"},
        // A gap: one line per run.
        {"AB00000001", "AB00000005", 4,
         {QStringLiteral("AB00000001"), QStringLiteral("AB00000002"), QStringLiteral("AB00000004"),
          QStringLiteral("AB00000005")},
         "AB00000001-00000002\r\nAB00000004-00000005"},
        // A repeat closes the run before it; no note follows.
        {"AB00000001", "AB00000003", 4,
         {QStringLiteral("AB00000001"), QStringLiteral("AB00000002"), QStringLiteral("AB00000002"),
          QStringLiteral("AB00000003")},
         "AB00000001-00000002\r\nAB00000002-00000003"},
        // Two tracks on one day.
        {"AB00000009", "AC00000002", 3,
         {QStringLiteral("AB00000009"), QStringLiteral("AC00000001"), QStringLiteral("AC00000002")},
         "AB00000009-00000009\r\nAC00000001-00000002"},
    };
    for (const Case &c : cases) {
        // The lambda stands in for the query that lists the day's numbers. It copies the row's
        // list each time it is called.
        const QString t = inv::runText(QString::fromUtf8(c.minNo), QString::fromUtf8(c.maxNo), c.count,
                                       [&] { return c.nos; });
        EXPECT_EQ(t, QString::fromUtf8(c.text)) << c.minNo << " " << c.count;
        // The repeat note text must never appear in the output, even in the row that holds a
        // repeated number.
        EXPECT_FALSE(t.contains(QStringLiteral("重號")));
    }
}

// Each station-day profile builds one grouped statement for the period and one void list per day
// and station. The cases pin the exact SQL text, down to its spacing.
TEST(InvoiceReportKit, StationDayStatementsOfEachProfile)
{
    const QDate b(2026, 11, 1), e(2026, 11, 30);
    // Both dates are written as literals with a " 00:00:00" time part.
    const QString period = QStringLiteral(" WHERE OPDate >= '2026/11/01 00:00:00'   AND OPDate <= '2026/11/30 00:00:00'");
    // The head is shared by every profile. The station is grouped through COALESCE, so a NULL
    // station and '' fall into one group.
    const QString head = QStringLiteral("SELECT COALESCE(POSID, '') as POSID, OPDate  , Min(InvNo) as MinNO , "
                                        "Max(InvNo) as MaxNo , Sum(InvAmt) as "
                                        "SumInvAmt");
    const QString tail = QStringLiteral(" GROUP BY COALESCE(POSID, ''), OPDate  Order BY COALESCE(POSID, ''), OPDate ");
    struct Case {
        // The profile is held by reference, so the profile accessors must return objects that
        // outlive the loop.
        const inv::StationDayProfile &p;
        QString grouped, voids;
    };
    const QString day = QStringLiteral(" WHERE InvDate = '2026/11/05 00:00:00'   AND POSID = 'WS01'");
    // The entertainment profile's grouped statement filters on station WS01, even though grouped
    // is given no station. The room-charge profile adds a sum of SCharge and keeps only live
    // invoices (DelMark '' or NULL). Its void list selects InvNo alone, with no amounts.
    const Case cases[] = {
        {inv::StationDayProfile::monthList(),
         head + QStringLiteral(" From INVOICE ") + period + QStringLiteral("   AND OPDate IS NOT NULL ") + tail,
         QStringLiteral("Select InvNo, InvAmt From INVOICE") + day + QStringLiteral("   AND DelMark <> '' ")},
        {inv::StationDayProfile::entertainment(),
         head + QStringLiteral(" From INVOICE ") + period + QStringLiteral("   AND OPDate IS NOT NULL ")
             + QStringLiteral("   AND POSID = 'WS01'") + tail,
         QStringLiteral("Select InvNo, InvAmt From INVOICE") + day + QStringLiteral("   AND DelMark <> '' ")},
        {inv::StationDayProfile::roomCharge(),
         head + QStringLiteral(" , Sum(SCharge) as SumSCharge From INVOICE ") + period
             + QStringLiteral("   AND (DelMark = '' OR DelMark IS NULL)    AND OPDate IS NOT NULL ") + tail,
         QStringLiteral("Select InvNo From INVOICE") + day + QStringLiteral("   AND DelMark <> '' ")},
    };
    for (const Case &c : cases) {
        // The period bounds come from QDate values here, whereas the void list below takes a
        // slash-formatted day text.
        EXPECT_EQ(inv::StationDaySql::grouped(c.p, b, e), c.grouped);
        EXPECT_EQ(inv::StationDaySql::voids(c.p, QStringLiteral("2026/11/05"), QStringLiteral("WS01")), c.voids);
    }
    // A station id is a quoted literal, whatever it holds.
    EXPECT_EQ(inv::StationDaySql::count(QStringLiteral("2026/11/05"), QStringLiteral("W'1")),
              QStringLiteral("Select Count(*) as CountInv From INVOICE WHERE InvDate = '2026/11/05 00:00:00'   AND POSID = "
                             "'W''1'"));
}

// figures splits valid invoices into business ones (any buyer number) and private ones (none). It
// taxes each business invoice on its own and taxes the private invoices once, on their sum.
TEST(InvoiceReportKit, SummaryFiguresTaxBusinessInvoicesOneByOne)
{
    // Each entry is an invoice amount with its buyer number. Three private invoices of 35 sum to
    // 105, so T(105) = 5 and the net is 100. Each of the three business invoices of 35 pays T(35)
    // = 2, giving 6 tax on 99 net. The business invoice of 105 pays 5 on 100 net.
    const QList<inv::InvSumList3::Valid> mixed = {{35, QString()}, {35, QString()}, {35, QString()},
                                                   {35, QStringLiteral("1")}, {35, QStringLiteral("1")},
                                                   {35, QStringLiteral("1")}, {105, QStringLiteral("2")}};
    // The second argument is the void count, which only reaches the block's last line (作廢 : 2).
    const auto b = inv::InvSumList3::figures(mixed, 2);
    EXPECT_EQ(b.nbSum, 105);
    EXPECT_EQ(b.nbTax, 5);
    EXPECT_EQ(b.nbNet, 100);
    EXPECT_EQ(b.bizTax, 6 + 5);
    EXPECT_EQ(b.bizNet, 99 + 100);
    // Buyer numbers "1" and "2" both count as business, giving 4 business invoices and 3 private
    // ones.
    EXPECT_EQ(b.bizCount, 4);
    EXPECT_EQ(b.nbCount, 3);
    const QStringList lines = inv::InvSumList3::blockLines(b);
    EXPECT_EQ(lines.value(10), QStringLiteral("總稅額: 16"));
    EXPECT_EQ(lines.value(13), QStringLiteral("  營業人: 4, 非營業人: 3"));
    EXPECT_EQ(lines.value(14), QStringLiteral("  作廢 : 2"));

    // Tax-free parts are sales without tax, apart from the taxable ones: a business
    // invoice of 2,046 with 240 of them pays T(1,806) = 86 on taxable sales of 1,720;
    // the private sum 2,196 with 240 + 100 (capped) + 0 of them pays T(1,856).
    const QList<inv::InvSumList3::Valid> free = {{2046, QStringLiteral("1"), 240}, {2046, QString(), 240},
                                                 {100, QString(), 300}, {50, QString(), -10}};
    // Private amounts 2046 + 100 + 50 sum to 2196. Their tax-free parts are 240, then 100 (300
    // capped at its invoice), then 0 (a negative −10 frees nothing), so 340 in all. On the
    // business side, 2046 − 240 = 1806, T(1806) = 86, and the net is 1806 − 86 = 1720.
    const auto f = inv::InvSumList3::figures(free, 0);
    EXPECT_EQ(f.bizTax, 86);
    EXPECT_EQ(f.bizNet, 1720);
    EXPECT_EQ(f.bizFree, 240);
    EXPECT_EQ(f.nbSum, 2196);
    EXPECT_EQ(f.nbTax, 88); // T(2,196 - 340)
    EXPECT_EQ(f.nbNet, 2196 - 340 - 88);
    EXPECT_EQ(f.nbFree, 340);
    // The totals are 1720 + 240 + 1768 + 340 = 4068 in sales, 86 + 88 = 174 in tax, and 2046 +
    // 2196 = 4242 in invoices. Amounts take thousands separators; counts do not.
    EXPECT_EQ(inv::InvSumList3::blockLines(f),
              (QStringList{QStringLiteral("營業人"), QStringLiteral("  應稅銷售額: 1,720"), QStringLiteral("  應稅稅額: 86"),
                           QStringLiteral("  免稅銷售額: 240"), QStringLiteral("非營業人"),
                           QStringLiteral("  應稅銷售額: 1,768"), QStringLiteral("  應稅稅額: 88"),
                           QStringLiteral("  免稅銷售額: 340"), QStringLiteral(" "), QStringLiteral("銷售總金額: 4,068"),
                           QStringLiteral("總稅額: 174"), QStringLiteral("發票總金額: 4,242"), QStringLiteral("使用份數 "),
                           QStringLiteral("  營業人: 1, 非營業人: 3"), QStringLiteral("  作廢 : 0")}));
}

// --- Reports on the databases ----------------------------------------------------------------

class PeriodStatements : public qvtest::InvoiceTest {
protected:
    // The fixture runs every report test on a fresh invoice database for each backend, and sets
    // the seller and customer globals that report heads read.
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // The base setup may skip the backend or fail. In either case nothing else is prepared,
        // since there is no database to write to.
        if (IsSkipped() || HasFatalFailure())
            return;
        sellerParams();
        gBase.gsCustName = QStringLiteral("總公司");
    }
    // Everything the tests change in globals is put back here, because the form and the globals
    // are shared by later tests. The preview windows are closed before the base teardown.
    void TearDown() override
    {
        gBase.gsCustName.clear();
        gBase.gsToday = m_today;
        gBase.gsCalendar = QStringLiteral("YYYY/MM/DD");
        // This drops an override cursor a failed test might have left behind.
        QApplication::restoreOverrideCursor();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<PreviewWindow *>(w))
                w->close();
        InvoiceTest::TearDown();
    }
    // One call inserts one invoice. The invoice number doubles as its check number, so order lines
    // keyed by the invoice number act as that invoice's own bill. The invoice day and the business
    // day are the same day, and the file date is that day at a fixed time.
    void inv(const QString &no, double amt, const QString &bno = {}, const QString &del = {},
             const QString &pos = QStringLiteral("WS01"), const QString &day = QStringLiteral("2026/11/05"),
             const QString &remark = {})
    {
        Inv i;
        i.invNo = no, i.amt = amt, i.bno = bno, i.checkNo = no, i.remark = remark, i.delMark = del, i.posId = pos;
        i.invDate = day, i.opDate = day;
        i.fileDate = day + QStringLiteral(" 18:05:09");
        addInvoice(i);
    }
    // The ORDERH and ORDERI rows share the OrderPID but carry no RefCheckNo. These lines therefore
    // sit on no invoice's check.
    void nt(const QString &day, const QString &orderPid, const QString &pos, double amt, const QString &type = QStringLiteral("NT"))
    {
        gADO.gcnHQ.execute("INSERT INTO ORDERH (OPDate, OrderPID, POSID) VALUES (?,?,?)", {day, orderPid, pos});
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OPDate, OrderPID, ItemType, Amt) VALUES (?,?,?,?)",
                           {day, orderPid, type, amt});
    }
    // The check number is generated as K1, K2, … from m_checks. CustTotal is fixed at 2 for every
    // bill. A null QVariant for billTime or del stores NULL.
    void check(const QString &day, double cash, double p1, double p2, double p3, double p4, double total,
               const QVariant &billTime, const QVariant &del)
    {
        gADO.gcnHQ.execute("INSERT INTO OCHECK (OPDate, CheckNo, CashAmt, PayAmt1, PayAmt2, PayAmt3, PayAmt4, CheckAmt, "
                           "BillTime, DelMark, CustTotal) VALUES (?,?,?,?,?,?,?,?,?,?,2)",
                           {day, QStringLiteral("K") + QString::number(++m_checks), cash, p1, p2, p3, p4, total, billTime,
                            del});
    }
    // Two stations, a gap, a void, 'NT' items, NULL buyer numbers and void marks,
    // and an empty station id before the filled ones.
    void fixture()
    {
        // AB00000001 is the only business invoice of 11/05. AB00000003 is never issued, which
        // leaves a gap in the WS01 run.
        inv(QStringLiteral("AB00000001"), 1050, QStringLiteral("12345678"));
        inv(QStringLiteral("AB00000002"), 105, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/05"),
            QStringLiteral("C/4567"));
        inv(QStringLiteral("AB00000004"), 105, {}, QStringLiteral("X"));
        inv(QStringLiteral("AB00000005"), 10);
        inv(QStringLiteral("AB00000006"), 100);
        // The NULLs are set by UPDATE after insertion. The helper writes an empty string for
        // missing values, so this is the only way to get NULL into those columns.
        gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET BNo = NULL WHERE InvNo = 'AB00000005'"));
        gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET DelMark = NULL WHERE InvNo = 'AB00000006'"));
        // AB00000007 is a business invoice on a second day, so WS01 prints two day rows.
        inv(QStringLiteral("AB00000007"), 52, QStringLiteral("87654321"), {}, QStringLiteral("WS01"),
            QStringLiteral("2026/11/06"), QStringLiteral("C/12"));
        inv(QStringLiteral("AC00000001"), 35, {}, {}, QStringLiteral("WS02"));
        inv(QStringLiteral("AC00000002"), 35, {}, {}, QStringLiteral("WS02"));
        // AD00000001 has an empty station. Its block sorts before WS01 because the station ''
        // sorts first.
        inv(QStringLiteral("AD00000001"), 1234, {}, {}, QString());
        // Order lines that no invoice's check holds: never invoiced, they free nothing.
        nt(QStringLiteral("2026/11/05"), QStringLiteral("P1"), QStringLiteral("WS01"), 30);
        nt(QStringLiteral("2026/11/05"), QStringLiteral("P2"), QStringLiteral("WS01"), 1200);
        nt(QStringLiteral("2026/11/05"), QStringLiteral("P3"), QStringLiteral("WS01"), 500, QStringLiteral("FD"));
        nt(QStringLiteral("2026/11/05"), QStringLiteral("P4"), QStringLiteral("WS02"), 5);
        // Tax-free lines of the invoices' own bills (bill number = invoice number): one over
        // its invoice; another item type and another day's line free nothing.
        addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000001"), QStringLiteral("NT"), 210);
        // Each of these three is capped or taken whole by its invoice. AB00000006 takes 60.
        // AB00000005's 30 is capped at its invoice of 10. AD00000001 takes 134.
        addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000006"), QStringLiteral("NT"), 60);
        addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000005"), QStringLiteral("NT"), 30);
        addItem(QStringLiteral("2026/11/05"), QStringLiteral("AD00000001"), QStringLiteral("NT"), 134);
        // The FD line and the 11/06 line both use AB00000002's bill number, but neither counts:
        // one has another item type and the other another day.
        addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000002"), QStringLiteral("FD"), 50);
        addItem(QStringLiteral("2026/11/06"), QStringLiteral("AB00000002"), QStringLiteral("NT"), 50);
        // A null QVariant gives NULL. The empty string stands for a bill with no void mark.
        const QVariant settled = QStringLiteral("18:00"), none;
        const QVariant valid = QStringLiteral("");
        // K1 is a settled live bill of 1000: 500 cash, the four pay amounts, and 25 left as other.
        // K2 is void, K3 has no bill time, and K4 has a NULL void mark but is settled, so the tax
        // check counts K1 and K4 alone on 11/05.
        check(QStringLiteral("2026/11/05"), 500, 300, 100, 50, 25, 1000, settled, valid);
        check(QStringLiteral("2026/11/05"), 100, 0, 0, 0, 0, 100, settled, QStringLiteral("X"));
        check(QStringLiteral("2026/11/05"), 70, 0, 0, 0, 0, 70, none, valid);
        check(QStringLiteral("2026/11/05"), 80, 0, 0, 0, 0, 80, settled, none);
        check(QStringLiteral("2026/11/06"), 0, 52, 0, 0, 0, 52, settled, valid);
    }
    QString dumpOf(PreviewWindow *w, bool csv = true) { return previewDump(w, csv); }
    // fmQV0214 is a single shared instance. Each test sets both date boxes here before pressing a
    // button on it.
    fmQV0214 &window(const QString &b = QStringLiteral("2026/11/01"), const QString &e = QStringLiteral("2026/11/30"))
    {
        fmQV0214 &f = fmQV0214::instance();
        f.txtDateB->setText(b);
        f.txtDateE->setText(e);
        return f;
    }
    // The function returns the last visible print window other than the shared instance, or null
    // when there is none.
    static frmPrint *lastPrint()
    {
        frmPrint *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmPrint *>(w); p && p->isVisible() && p != &frmPrint::instance())
                found = p;
        return found;
    }
    // This fills the database for the two tests that print every taxed report. The business date
    // is passed in so the same bills can be stored for an open day or a closed one.
    void splitChecks(const QVariant &opDate);
    // A report's drawn rows as their cell texts, "a | b | c", then the rows it mirrored.
    static QString figuresOf(const std::function<void(PrintDoc &, const inv::MirrorSink &)> &draw, const char *device)
    {
        // The sink collects every mirrored line as the report draws.
        QStringList mirrored;
        QString text = drawn([&](PrintDoc &d) { draw(d, [&](const QString &l) { mirrored << l; }); },
                             QString::fromUtf8(device));
        // The pattern drops an alignment and width mark, with any "hidden" flag, before a cell's
        // opening quote. For example, `"免稅額合計" | >1300 "480"` becomes `"免稅額合計" | "480"`, and once
        // the quotes are removed it reads `免稅額合計 | 480`.
        text.replace(QRegularExpression(QStringLiteral("[<>^]\\d+ (?:hidden )?\"")), QStringLiteral("\""));
        text.remove(u'"');
        return text + u'\n' + mirrored.join(u'\n');
    }
    // The counter only numbers the checks inserted through check().
    int m_checks = 0;
    // gsToday as it was before the test.
    const QString m_today = gBase.gsToday;
};

// The month list prints one block per station and track.
TEST_P(PeriodStatements, MonthListTwoStationsWithRunsVoidsAndTaxFreeTotals)
{
    fixture();
    // With the tax-free switch set to Y, the list shows the tax-free column and its total.
    gShop.gvTaxFreeSum = QStringLiteral("Y");
    frmPrint *w = window().PrintMonthList(QDate(2026, 11, 1), QDate(2026, 11, 30));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->fvHeader, QStringLiteral("月發票明細表"));
    EXPECT_EQ(w->fvProgID, QStringLiteral("QV0214A"));
    // The mirror grid row by row: two empty cells before each block total.
    const FlexGrid &g = w->fgList();
    QStringList rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << g.textMatrix(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(u'|');
    }
    // Station '' first: 1234 − 134 gives 1100 taxable. On WS01 on 11/05, the live invoices are
    // 1050 + 105 + 10 + 100 = 1265. AB00000004 is void, and AB00000006 with its NULL mark stays
    // live. Their tax-free parts are 210 + 10 + 60 = 280, leaving 985. Adding 52 from 11/06 makes
    // the WS01 total 1037. The grand totals are 134 + 280 = 414 tax-free and 1100 + 985 + 52 + 70
    // = 2207 taxable.
    const QStringList want = {
        QStringLiteral("日期: 2026/11/01 - 2026/11/30"),
        QStringLiteral("收銀機編號:    發票字軌: AD"),
        QStringLiteral("日|開立發票起迄號碼|免稅|應稅金額|     誤開發票作廢號碼"),
        QStringLiteral("05|AD00000001-00000001|134|1,100"),
        QStringLiteral("||作廢張數|0"),
        QStringLiteral("||總金額|1,100"),
        QStringLiteral("日期: 2026/11/01 - 2026/11/30"),
        QStringLiteral("收銀機編號: WS01   發票字軌: AB"),
        QStringLiteral("日|開立發票起迄號碼|免稅|應稅金額|     誤開發票作廢號碼"),
        QStringLiteral("05|AB00000001-00000002\r\nAB00000004-00000006|280|985|AB00000004."),
        QStringLiteral("06|AB00000007-00000007|0|52"),
        QStringLiteral("||作廢張數|1"),
        QStringLiteral("||WS01總金額|1,037"),
        QStringLiteral("日期: 2026/11/01 - 2026/11/30"),
        QStringLiteral("收銀機編號: WS02   發票字軌: AC"),
        QStringLiteral("日|開立發票起迄號碼|免稅|應稅金額|     誤開發票作廢號碼"),
        QStringLiteral("05|AC00000001-00000002|0|70"),
        QStringLiteral("||作廢張數|0"),
        QStringLiteral("||WS02總金額|70"),
        QStringLiteral("免稅合計|414|應稅合計|2,207"),
        QStringLiteral("作廢總張數|1|合計總金額|2,621"),
    };
    EXPECT_EQ(rows, want);
    // There are three pages, one for each station block.
    EXPECT_EQ(w->vsp().pageCount(), 3);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("monthlist_two_stations"), dumpOf(w));
}

// For each report, the test checks the statements it runs first, in order, against recorded SQL.
TEST_P(PeriodStatements, EveryStatementText)
{
    fixture();
    fmQV0214 &f = window();
    // The grouped and per-day statements write their date literals with a time part. The tax
    // check's invoice statements below compare opdate with a bare day.
    const QString b = QStringLiteral("'2026/11/01 00:00:00'"), e = QStringLiteral("'2026/11/30 00:00:00'");
    const QString d5 = QStringLiteral("'2026/11/05 00:00:00'");
    struct Case {
        const char *report;
        std::function<void()> run;
        QStringList first; // the statements the run starts with, in order
    };
    // The month list opens with the grouped statement, then the void list for its first group:
    // station '' on 11/05, matched as '' or NULL. The invoice amounts with their tax-free parts
    // follow, then the count. The tax check reads bill sums first, then business invoices, the
    // day's sum and private invoices. Here a NULL buyer number counts as private.
    const Case cases[] = {
        {"month list", [&] { f.PrintMonthList(QDate(2026, 11, 1), QDate(2026, 11, 30)); },
         {inv::StationDaySql::grouped(inv::StationDayProfile::monthList(), QDate(2026, 11, 1), QDate(2026, 11, 30)),
          QStringLiteral("Select InvNo, InvAmt From INVOICE WHERE InvDate = ") + d5
              + QStringLiteral("   AND (POSID = '' OR POSID IS NULL)   AND DelMark <> '' "),
          QStringLiteral("SELECT InvAmt, ") + inv::taxFreeSum() + QStringLiteral(" as TaxFree From INVOICE  WHERE OPDate = ")
              + d5 + QStringLiteral("   AND (POSID = '' OR POSID IS NULL)   AND (DelMark = '' OR DelMark IS NULL)"),
          QStringLiteral("Select Count(*) as CountInv From INVOICE WHERE InvDate = ") + d5
              + QStringLiteral("   AND (POSID = '' OR POSID IS NULL)")}},
        {"tax check", [&] { f.txtDateE->setText(QStringLiteral("2026/11/01")); f.cmdPrintMonthCheck_Click(); },
         {QStringLiteral(" Select Count(CheckNo) as CountCheck, Sum(CustTotal) as CustTotal  , Sum(CashAmt) as CashAmt  , "
                         "Sum(PayAmt1) as PayAmt1  , Sum(PayAmt2) as PayAmt2  , Sum(PayAmt3) as PayAmt3  , Sum(PayAmt4) as "
                         "PayAmt4  , Sum(CheckAmt - CashAmt - PayAmt1 - PayAmt2 - PayAmt3 - PayAmt4 ) as OtherAmt  , "
                         "Sum(CheckAmt) as CheckAmt From OCHECK Where OPDate = ")
              + b + QStringLiteral("   AND (DelMark <> 'X' OR DelMark IS NULL)    AND BillTime <> '' "),
          QStringLiteral("select invamt, ") + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree from invoice  where opdate = '2026/11/01'   and bno <> ''    AND "
                               "(DelMark <> 'X' OR DelMark IS NULL) "),
          QStringLiteral("select sum(invamt) as sumamt from invoice  where opdate = '2026/11/01'   AND "
                         "(DelMark <> 'X' OR DelMark IS NULL) "),
          QStringLiteral("select invamt, ") + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree from invoice  where opdate = '2026/11/01'   and (bno = '' OR bno IS "
                               "NULL)    AND (DelMark <> 'X' OR DelMark IS NULL) ")}},
        {"detail list", [&] { f.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30")); },
         {QStringLiteral("SELECT Invno, Filedate, Invamt, Bno, Remark, Userid, Delmark , POSID, ") + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree From INVOICE where opdate >= ")
              + b + QStringLiteral(" and opdate <= ") + e
              + QStringLiteral(" ORDER BY COALESCE(POSID, '') , InvDate, InvNo"),
          QStringLiteral("select distinct(left(invno, 2)) as binvno  From INVOICE where opdate >= ") + b
              + QStringLiteral(" and opdate <= ") + e}},
        {"summary", [&] { f.txtDateE->setText(QStringLiteral("2026/11/30")); f.cmdSumList3_Click(); },
         {QStringLiteral("SELECT COALESCE(POSID, '') as POSID  , Min(InvNo) as MinNO , Max(InvNo) as MaxNo , "
                         "Sum(InvAmt) as SumInvAmt From INVOICE "
                         " WHERE OPDate >= ")
              + b + QStringLiteral("   AND OPDate <= ") + e
              + QStringLiteral("   AND OPDate IS NOT NULL  GROUP BY COALESCE(POSID, '') ")
              + QStringLiteral(" Order BY COALESCE(POSID, '') "),
          QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,   DelMark,  Remark  , POSID, ")
              + inv::taxFreeSum() + QStringLiteral(" as TaxFree  From INVOICE  Where OPDate >= ")
              + b + QStringLiteral("   AND OPDate <= ") + e
              + QStringLiteral("   AND (POSID = '' OR POSID IS NULL)   AND (DelMark <> 'X' OR DelMark IS NULL) "),
          QStringLiteral("Select InvNo, InvAmt From INVOICE Where OPDate >= ") + b + QStringLiteral("   AND OPDate <= ") + e
              + QStringLiteral("   AND (POSID = '' OR POSID IS NULL)   AND DelMark = 'X' ")}},
    };
    // The cases run in array order on one form, and each case's date boxes are left as the one
    // before it set them.
    for (const Case &c : cases) {
        QStringList sql = recorded(c.run);
        // Seller values and payment captions are read through their own services.
        sql.erase(std::remove_if(sql.begin(), sql.end(),
                                 [](const QString &s) {
                                     return s.contains(QLatin1String("xxPARAM"), Qt::CaseInsensitive)
                                            || s.contains(QLatin1String("xxCODE"), Qt::CaseInsensitive);
                                 }),
                  sql.end());
        // Only a prefix is compared, because the number of statements that follow depends on the
        // data.
        EXPECT_EQ(sql.mid(0, c.first.size()), c.first) << c.report;
    }
}

// The pay-type caption for kind 3 is deleted, and the store name feeds the document name.
TEST_P(PeriodStatements, TaxCheckCountsNullBuyersAsPrivateAndHidesAKindWithoutCaption)
{
    fixture();
    gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxCODE WHERE CodeType = 'PayType' AND Code = '3'"));
    gShop.gsStoreName = QStringLiteral("信義店");
    // The range 11/04 to 11/06 takes in the two fixture days.
    fmQV0214 &f = window(QStringLiteral("2026/11/04"), QStringLiteral("2026/11/06"));
    f.cmdPrintMonthCheck_Click();
    frmPrint &w = frmPrint::instance();
    EXPECT_TRUE(w.isVisible());
    // The PDF name joins the store name, the report title and the begin month as yyyyMM.
    EXPECT_EQ(w.vsp().docName(), QStringLiteral("信義店_月稅額檢查表_202611.pdf"));
    EXPECT_EQ(w.fvHeader, QStringLiteral("月稅額檢查表"));
    // 11/05: the business invoice taxed alone on 1050 less 210 tax-free (40), the private sum
    // 1519 with the NULL buyer number's 10 and the NULL void mark's 100 taxed once on what is
    // not tax-free: 1519 - (60 + 10 + 134) = 1315 gives 63; the tax-free parts stay in 銷售未稅.
    // The bill with a NULL void mark (80) is a live bill.
    const FlexGrid &g = w.fgList();
    // The test collects the eleven cells of the row whose day label starts with "05(".
    QString day5;
    for (int r = 0; r < g.rows(); ++r)
        if (g.textMatrix(r, 0).startsWith(QLatin1String("05(")))
            for (int c = 0; c < 11; ++c)
                day5 += g.textMatrix(r, c) + u'|';
    // In this row, 580 is K1's 500 plus K4's 80, then K1's four pay amounts, then 25 other, which
    // is 1000 − 500 − 475, and 1,080 in bills. Invoices total 1050 + 105 + 10 + 100 + 1234 + 35 +
    // 35 = 2569. Business tax is T(840) = 40 and private tax is T(1315) = 63. Their sum, 103,
    // leaves 2,466 net.
    EXPECT_EQ(day5, QStringLiteral("05(四)|580|300|100|50|25|25|1,080|2,569|2,466|103|"));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("taxcheck_no_kind3"), dumpOf(&w));
    // A second run redraws the same window.
    f.txtDateE->setText(QStringLiteral("2026/11/04"));
    // The second run uses the shared window again, and the shorter range fits on one page.
    f.cmdPrintMonthCheck_Click();
    EXPECT_EQ(&frmPrint::instance(), &w);
    EXPECT_EQ(w.vsp().pageCount(), 1);
    // The shared window is hidden rather than closed, so the next test sees it not visible.
    w.hide();
}

TEST_P(PeriodStatements, TaxCheckWithoutADateIsAnError)
{
    // The scripted prompt answers the error box, so the failed date check does not block the test.
    qvtest::ScriptedPrompt prompts;
    window(QStringLiteral("abc"), QStringLiteral("2026/11/30")).cmdPrintMonthCheck_Click();
    EXPECT_FALSE(frmPrint::instance().isVisible());
    // The logged error names the handler, which shows the bad date was reported and not printed.
    EXPECT_TRUE(errText().contains(QStringLiteral("fmQV0214_cmdPrintMonthCheck_Click")));
}

TEST_P(PeriodStatements, DetailListPagesOf50)
{
    // The test stores 51 invoices. Invoice 7 is a void of 105, even numbers carry a buyer number,
    // and invoice 3 carries a card remark. At 50 rows a page, this fills two pages.
    for (int k = 1; k <= 51; ++k)
        inv(QStringLiteral("AB%1").arg(k, 8, 10, QLatin1Char('0')), k == 7 ? 105 : 1050,
            k % 2 ? QString() : QStringLiteral("12345678"), k == 7 ? QStringLiteral("X") : QString(),
            QStringLiteral("WS01"), QStringLiteral("2026/11/05"), k == 3 ? QStringLiteral("C/1234") : QString());
    fmQV0214 &f = window();
    frmVSPBlank *w = f.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->vsp().pageCount(), 2);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail3_51"), dumpOf(w));
}

TEST_P(PeriodStatements, DetailListTwoStationsAndAnEmptyStationFirst)
{
    // Two invoices with an empty station are numbered after WS01's. They still print first because
    // rows are ordered by the station through COALESCE.
    for (int k = 1; k <= 2; ++k)
        inv(QStringLiteral("AB%1").arg(90 + k, 8, 10, QLatin1Char('0')), 100, {}, {}, QString());
    for (int k = 1; k <= 3; ++k)
        inv(QStringLiteral("AB%1").arg(k, 8, 10, QLatin1Char('0')), 52 * k, k == 2 ? QStringLiteral("12345678") : QString());
    for (int k = 1; k <= 4; ++k)
        inv(QStringLiteral("AB%1").arg(200 + k, 8, 10, QLatin1Char('0')), 10, {}, {}, QStringLiteral("WS02"));
    // Tax-free lines: 2,046 with 240 of them is taxed on 1,806 (86, sales 1,960); 156 with 56 on 100.
    inv(QStringLiteral("AB00000004"), 2046, QStringLiteral("12345678"));
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000004"), QStringLiteral("NT"), 240);
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000003"), QStringLiteral("NT"), 56);
    fmQV0214 &f = window();
    frmVSPBlank *w = f.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
    ASSERT_NE(w, nullptr);
    // The empty station runs on into WS01's page; WS02 starts page 2.
    EXPECT_EQ(w->vsp().pageCount(), 2);
    QStringList figures;
    for (int r = 0; r < w->fgList().rows(); ++r)
        if (w->fgList().textMatrix(r, 0) == QLatin1String("AB00000004"))
            figures << w->fgList().textMatrix(r, 2) + u'|' + w->fgList().textMatrix(r, 3) + u'|'
                           + w->fgList().textMatrix(r, 4);
    // Columns 2 to 4 are sales, tax and amount, printed here without separators.
    EXPECT_EQ(figures, QStringList{QStringLiteral("1960|86|2046")});
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail3_two_pos"), dumpOf(w));
}

// Drawing the page head alone must read the tracks once and print the cut seller values.
TEST_P(PeriodStatements, PageHeadOnItsOwnReadsTheTracksAndSellerValues)
{
    // The unified number is stored with a leading dot, which the head must cut.
    SetParamValue(QStringLiteral("InvHead1"), QStringLiteral(".12345678"));
    inv(QStringLiteral("AB00000001"), 100);
    frmVSPBlank w;
    // The head draws into a blank preview set up for a page, with the document started by hand.
    w.ResetPage(12);
    w.vsp().startDoc();
    QStringList sql = recorded([&] {
        // The last argument is the page number printed in the head, 7 here.
        fmQV0214::instance().INVDetailList3_RH(QStringLiteral("2024/03/01"), QStringLiteral("2026/11/30"), w, 7);
    });
    w.vsp().endDoc();
    // The track query is the statement containing "binvno", and it must run exactly once.
    EXPECT_EQ(sql.filter(QStringLiteral("binvno")).size(), 1);
    QStringList rows;
    for (int r = w.fgList().fixedRows(); r < w.fgList().rows(); ++r)
        rows << w.fgList().textMatrix(r, 0) + u'|' + w.fgList().textMatrix(r, 1) + u'|' + w.fgList().textMatrix(r, 2);
    // The range from 2024/03 to 2026/11 prints as the begin year with both months, 113年3-11月. Each
    // track is followed by "/".
    EXPECT_EQ(rows, (QStringList{QStringLiteral("營業人使用三聯式收銀機統一發票明細表||"), QStringLiteral("中華民國113年3-11月||"),
                                 QStringLiteral("|  統一編號|12345678"), QStringLiteral("|營業人名稱|鼎味餐飲股份有限公司"),
                                 QStringLiteral("|  稅籍編號|987654321"), QStringLiteral("|  發票字軌|AB/"),
                                 QStringLiteral("資料期間: 2024/03/01 ~ 2026/11/30    列印時間: 2026/11/30 12:34:56           頁次: 7||")}));
}

TEST_P(PeriodStatements, DetailListWithoutInvoicesSaysSo)
{
    // Empty dates and no invoices must end in the no-data message, not in a preview.
    fmQV0214 &f = window(QString(), QString());
    f.cmdINVDetailRptList3_Click();
    EXPECT_EQ(f.elaMsg->caption(), QStringLiteral("沒有資料"));
    // The busy cursor must be restored on this early return as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(PeriodStatements, SummaryWithAnAllVoidRegister)
{
    fixture();
    // The heading starts with a space before the dot, so the cut that applies to the summary shows
    // in the golden dump.
    SetParamValue(QStringLiteral("InvHead0"), QStringLiteral(" .鼎味餐飲"));
    // WS09 holds only voids, so its block has no live sales.
    inv(QStringLiteral("AE00000001"), 500, {}, QStringLiteral("X"), QStringLiteral("WS09"));
    inv(QStringLiteral("AE00000002"), 700, {}, QStringLiteral("X"), QStringLiteral("WS09"));
    // No business date yet: in no block.
    Inv open;
    open.invNo = QStringLiteral("AF00000001");
    // An invoice with no business date is left out of every OPDate range.
    open.opDate = QVariant();
    open.posId = QStringLiteral("WS01");
    addInvoice(open);
    fmQV0214 &f = window(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
    f.cmdSumList3_Click();
    frmPrint *w = lastPrint();
    ASSERT_NE(w, nullptr);
    // The dump is compared without its CSV form.
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("sum3_void_register"), dumpOf(w, false));
}

// Each statement button: its input check, or the method it starts with the dates it was given.
TEST_P(PeriodStatements, StatementButtonsCheckTheirInputs)
{
    fixture();
    // A card-type code gives the card-type sum something to read.
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('CardType', 'A', '0.02')"));
    struct Case {
        const char *button, *calendar, *dateB, *dateE, *opDate;
        // message is the text on elaMsg when the input check stops the button. statement is a
        // piece of SQL that must appear when the check passes.
        const char *message;   // on elaMsg, nothing run
        const char *statement; // a piece of the first statement of the method it started
    };
    const Case cases[] = {
        {"cmdCardTypeSum", "YYYY/MM/DD", "2026/11/05", "2026/11/05", "", nullptr,
         "InvDate >= '2026/11/05 00:00:00'   AND InvDate <= '2026/11/05 00:00:00'"},
        {"cmdCardTypeSum", "YYYY/MM/DD", "2026/11/06", "2026/11/05", "", "結束日期比開始日期大, 請檢查", nullptr},
        {"cmdMonthRpt", "CC/MM/DD", "115/11/01", "115/11/30", "", nullptr,
         "OPDate >= '2026/11/01 00:00:00'   AND OPDate <= '2026/11/30 00:00:00'"},
        {"cmdMonthRpt", "YYYY/MM/DD", "2026/11/30", "2026/11/01", "", "結束日期比開始日期大, 請檢查", nullptr},
        {"cmdPrint", "YYYY/MM/DD", "", "", "2026/11/05", nullptr, "InvDate = '2026/11/05 00:00:00'"},
        {"cmdPrint", "YYYY/MM/DD", "", "", "", "請選擇營業日期", nullptr},
        {"cmdPrint", "YYYY/MM/DD", "", "", "2026/13/05", "請選擇營業日期", nullptr},
        {"cmdPrintDetail", "CC/MM/DD", "", "", "115/11/05", nullptr, "InvDate = '2026/11/05 00:00:00'"},
        {"cmdPrintDetail", "YYYY/MM/DD", "", "", "x", "請選擇營業日期", nullptr},
        {"cmdPrintInv", "YYYY/MM/DD", "", "", "2026/11/05", nullptr, "InvDate = '2026/11/05 00:00:00'"},
        {"cmdPrintInv", "CC/MM/DD", "", "", "115/11/05", nullptr, "InvDate = '2026/11/05 00:00:00'"},
        // No check: the empty text reaches the list, whose literal matches no day.
        {"cmdPrintInv", "YYYY/MM/DD", "", "", "", nullptr, "InvDate = NULL"},
        {"cmdMonthList", "YYYY/MM/DD", "2026/11/01", "2026/11/30", "", nullptr,
         "OPDate >= '2026/11/01 00:00:00'   AND OPDate <= '2026/11/30 00:00:00'"},
        {"cmdMonthList", "YYYY/MM/DD", "2026/11/02", "2026/11/01", "", "結束日期比開始日期大, 請檢查", nullptr},
        {"cmdINVDetailRptList3", "YYYY/MM/DD", "2026/11/02", "", "", "結束日期比開始日期大, 請檢查", nullptr},
        {"cmdINVDetailRptList3", "CC/MM/DD", "115/11/05", "115/11/05", "", nullptr,
         "opdate >= '2026/11/05 00:00:00' and opdate <= '2026/11/05 00:00:00'"},
        {"cmdSumList3", "YYYY/MM/DD", "2026/11/02", "2026/11/01", "", "結束日期比開始日期大, 請檢查", nullptr},
    };
    for (const Case &c : cases) {
        // The calendar is global and TearDown restores it, so each row can set its own.
        gBase.gsCalendar = QString::fromLatin1(c.calendar);
        fmQV0214 &f = window(QString::fromUtf8(c.dateB), QString::fromUtf8(c.dateE));
        f.txtOpDate->setText(QString::fromUtf8(c.opDate));
        // The caption is cleared first, so a message left by the previous row cannot pass for this
        // one.
        f.elaMsg->setCaption(QString());
        // Modal previews are closed as soon as they show.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        closer.start(10);
        // Buttons are looked up by object name through the form, and a missing one fails the row
        // at once.
        auto *button = qobject_cast<QPushButton *>(f.control(QString::fromLatin1(c.button)));
        ASSERT_NE(button, nullptr) << c.button;
        const QStringList sql = recorded([&] {
            button->click();
        });
        closer.stop();
        const QString where = QString::fromLatin1(c.button) + u' ' + QString::fromUtf8(c.dateB) + u' '
                              + QString::fromUtf8(c.opDate);
        if (c.message) {
            EXPECT_EQ(f.elaMsg->caption(), QString::fromUtf8(c.message)) << where.toStdString();
            // A stopped button must not have run any statement touching INVOICE, matched in any
            // case.
            EXPECT_TRUE(sql.filter(QStringLiteral("INVOICE"), Qt::CaseInsensitive).isEmpty()) << where.toStdString();
        } else {
            // On failure the message prints every recorded statement.
            EXPECT_FALSE(sql.filter(QString::fromUtf8(c.statement)).isEmpty())
                << where.toStdString() << "\n" << sql.join(u'\n').toStdString();
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << where.toStdString();
        // Non-shared previews are closed so they do not count in the next row. The shared print
        // window is left alone.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<PreviewWindow *>(w) && w != &frmPrint::instance())
                w->close();
    }
}

TEST_P(PeriodStatements, PointerIsTheDefaultAfterAFailure)
{
    // Prompts are answered by script, so the error boxes do not block the clicks.
    qvtest::ScriptedPrompt prompts;
    // With the table renamed, every invoice statement fails partway through a report.
    gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE INVOICE RENAME TO INVOICE_GONE"));
    fmQV0214 &f = window();
    f.txtOpDate->setText(QStringLiteral("2026/11/05"));
    // Every one of these buttons sets the busy cursor and must drop it again after its failure.
    for (QPushButton *b : {f.cmdMonthList, f.cmdINVDetailRptList3, f.cmdPrintDetail, f.cmdMonthRpt}) {
        b->click();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << b->objectName().toStdString();
        // Events are processed between clicks so each click runs as its own action.
        QApplication::processEvents(); // each click an action of its own
    }
    // The error log must name the two methods whose statements failed.
    EXPECT_TRUE(errText().contains(QStringLiteral("PrintMonthList")));
    EXPECT_TRUE(errText().contains(QStringLiteral("PrintINVDetailList3")));
}

// A NULL void mark is a live invoice and a NULL station the station '', in every
// report: the same day with some of its '' turned into NULL prints the same.
TEST_P(PeriodStatements, NullMarkAndStationPrintAsEmptyInEveryReport)
{
    // The printers object is kept alive for the whole test, since each report is drawn on a named
    // device.
    const qvtest::ReportPrinters printers;
    // Station '' holds a business invoice, two private live invoices and a void. WS01 holds a
    // private one and a business one.
    inv(QStringLiteral("AB00000001"), 1050, QStringLiteral("12345678"), {}, QString());
    inv(QStringLiteral("AB00000002"), 105, {}, {}, QString());
    inv(QStringLiteral("AB00000003"), 210, {}, QStringLiteral("X"), QString());
    inv(QStringLiteral("AB00000004"), 315, {}, {}, QString());
    inv(QStringLiteral("AB00000011"), 300);
    inv(QStringLiteral("AB00000012"), 420, QStringLiteral("87654321"));
    // These order lines have an empty station and no check. P1's station turns NULL below.
    nt(QStringLiteral("2026/11/05"), QStringLiteral("P1"), QString(), 5);
    nt(QStringLiteral("2026/11/05"), QStringLiteral("P2"), QString(), 10);
    // AB00000002's own bill has a tax-free line of 5.
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) "
                                      "VALUES ('2026/11/05', 'AB00000002', 'NT', 5)"));
    // The invoice whose station turns NULL below frees its part in the day lists all the same.
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) "
                                      "VALUES ('2026/11/05', 'AB00000001', 'NT', 50)"));

    const QDate b(2026, 11, 1), e(2026, 11, 30);
    const QString day = QStringLiteral("2026/11/05");
    const auto mirror = [](const QString &) {};
    // Each entry names a report, the device it is drawn on, and how to draw it.
    struct Report {
        const char *name;
        const char *device;
        std::function<void(PrintDoc &)> draw;
    };
    // The reports cover the A4 lists and the roll-printer lists. Each one reads stations and void
    // marks in its own statements.
    const Report reports[] = {
        {"triplicate summary", "A4 Office",
         [&](PrintDoc &d) {
             inv::InvSumList3(gADO.gcnHQ, d).build({b, e, QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30")});
         }},
        {"roll summary", "BILL80",
         [&](PrintDoc &d) {
             inv::PosSummary::draw(d, gADO.gcnHQ, gShop.gsStoreName, inv::SellerHead::read(),
                                   QStringLiteral("AB00000001"), QStringLiteral("AB00000250"));
         }},
        {"roll month detail", "BILL80",
         [&](PrintDoc &d) { inv::MonthDetail::draw(d, gADO.gcnHQ, inv::SellerHead::read(), b, e); }},
        {"day summary", "BILL80",
         [&](PrintDoc &d) {
             inv::DaySummary::draw(d, gADO.gcnHQ, inv::BillFrame::daySummary(), inv::DaySummaryLayout::full(),
                                   gShop.gsStoreName, day);
         }},
        {"month list", "A4 Office",
         [&](PrintDoc &d) { inv::InvMonthList(gADO.gcnHQ, d, mirror).build({b, e, true}); }},
        {"tax check", "A4 Office",
         [&](PrintDoc &d) { inv::InvTaxCheck(gADO.gcnHQ, d, mirror).build({day, day, {}}); }},
        {"triplicate detail list", "A4 Office",
         [&](PrintDoc &d) { inv::InvDetailList3(gADO.gcnHQ, d, mirror).build(QStringLiteral("2026/11/01"), day); }},
        {"period detail list", "A4 Office",
         [&](PrintDoc &d) {
             inv::InvDetailInputs in;
             in.dateB = day;
             inv::InvDetailReport(gADO.gcnHQ, d, mirror).build(inv::InvDetailProfile::period(), in);
         }},
        {"daily detail list", "A4 Office",
         [&](PrintDoc &d) {
             inv::InvDetailInputs in;
             in.dateB = day;
             inv::InvDetailReport(gADO.gcnHQ, d, mirror).build(inv::InvDetailProfile::daily(), in);
         }},
        {"day report", "A4 Office",
         [&](PrintDoc &d) {
             inv::DayReportInputs in;
             in.opDate = day;
             inv::InvDayReport(gADO.gcnHQ, d, mirror).build(in);
         }},
        {"two-part month report", "A4 Office",
         [&](PrintDoc &d) {
             inv::MonthReportInputs in;
             in.dateB = b, in.dateE = e;
             inv::InvMonthReport(gADO.gcnHQ, d, mirror).build(in);
         }},
        {"store list of station ''", "A4 Office",
         [&](PrintDoc &d) { inv::InvStoreList(gADO.gcnHQ, d, mirror).build({b, e, QString(), QStringLiteral("S1")}); }},
    };
    std::vector<QString> withEmpty;
    // Every report's dump is saved before any '' turns into NULL.
    for (const Report &r : reports)
        withEmpty.push_back(drawn(r.draw, QString::fromUtf8(r.device)));
    // The station '' now holds NULL and '' side by side; one live invoice of each station a NULL mark.
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET POSID = NULL WHERE InvNo IN ('AB00000001', 'AB00000003')"));
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET DelMark = NULL WHERE InvNo IN ('AB00000001', 'AB00000011')"));
    gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERH SET POSID = NULL WHERE OrderPID = 'P1'"));
    // Each report must draw exactly what it drew before. The report name in the failure message
    // says which one differs.
    for (size_t k = 0; k < std::size(reports); ++k)
        EXPECT_EQ(drawn(reports[k].draw, QString::fromUtf8(reports[k].device)), withEmpty[k]) << reports[k].name;
    // The figures themselves: the business invoice of 1,050 is in the summary of station ''.
    EXPECT_TRUE(withEmpty[0].contains(QStringLiteral("營業人: 1, 非營業人: 2"))) << withEmpty[0].toStdString();
}

// A check's 'NT' sum is spread over its live invoices in number order, each
// taking at most its own amount, on the invoice's own business day (the open
// day's empty one too); what none of them takes is told once, on the last.
TEST_P(PeriodStatements, ACheckSpreadsItsTaxFreeSumOverItsInvoices)
{
    // part is the tax-free share expected for the invoice, and excess is what is left over and
    // told on it.
    struct Line {
        const char *invNo;
        double amount;
        const char *del;
        double part, excess;
    };
    struct Case {
        const char *what;
        bool openDay;
        std::vector<double> nt;      // the check's 'NT' lines
        std::vector<Line> invoices;  // as they are stored
    };
    // In "more than the first", 700 + 500 = 1200: the first invoice takes all its 1000, the second
    // takes 200. In "more than both", 2500 − 1000 − 1046 leaves 454 over. In "a negative between",
    // the −50 invoice takes nothing and is not subtracted, so 300 takes 250 − 100 = 150. In "a
    // negative last", the excess 200 is told on the 100 invoice, not on the −5 one. In "one number
    // twice", the RNo tie-break splits 150 into 100 and 50.
    const Case cases[] = {
        {"split over two", false, {240}, {{"AB00000001", 1000, "", 240, 0}, {"AB00000002", 1046, "", 0, 0}}},
        {"stored in another order", false, {240}, {{"AB00000012", 1046, "", 0, 0}, {"AB00000011", 1000, "", 240, 0}}},
        {"more than the first", false, {700, 500}, {{"AB00000021", 1000, "", 1000, 0}, {"AB00000022", 1046, "", 200, 0}}},
        {"more than both", false, {2500}, {{"AB00000031", 1000, "", 1000, 0}, {"AB00000032", 1046, "", 1046, 454}}},
        {"a void first", false, {240}, {{"AB00000041", 1000, "X", 0, 0}, {"AB00000042", 1046, "", 240, 0}}},
        {"a negative between", false, {250},
         {{"AB00000051", 100, "", 100, 0}, {"AB00000052", -50, "", 0, 0}, {"AB00000053", 300, "", 150, 0}}},
        {"a negative last", false, {300}, {{"AB00000061", 100, "", 100, 200}, {"AB00000062", -5, "", 0, 0}}},
        {"a negative sum", false, {40, -60}, {{"AB00000071", 100, "", 0, 0}, {"AB00000072", 100, "", 0, 0}}},
        {"one number twice", false, {150}, {{"AB00000081", 100, "", 100, 0}, {"AB00000081", 100, "", 50, 0}}},
        {"the open day", true, {240}, {{"AB00000091", 1000, "", 240, 0}, {"AB00000092", 1046, "", 0, 0}}},
    };
    const QString day = QStringLiteral("2026/11/05"), other = QStringLiteral("2026/11/06");
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own check, K1, K2, …, so cases do not share order lines.
        const QString check = QStringLiteral("K%1").arg(++n);
        // The open-day case stores its invoices and lines with a NULL business date.
        const QVariant opDate = c.openDay ? QVariant() : QVariant(day);
        // Invoices are inserted in listed order, so RNo follows the list even when the numbers do
        // not, as in "stored in another order".
        for (const Line &l : c.invoices) {
            Inv i;
            i.invNo = QString::fromLatin1(l.invNo), i.amt = l.amount, i.delMark = QString::fromLatin1(l.del);
            i.checkNo = check, i.opDate = opDate;
            addInvoice(i);
        }
        for (double amt : c.nt)
            gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'NT', ?)"),
                               {opDate, check, amt});
        // The same bill number on another day: its lines and its invoice (numbered
        // before the others) belong to that day alone.
        addItem(other, check, QStringLiteral("NT"), 999);
        Inv o;
        o.invNo = QStringLiteral("AA%1").arg(n, 8, 10, QLatin1Char('0')), o.amt = 5000, o.checkNo = check;
        o.opDate = other, o.invDate = other;
        addInvoice(o);

        // taken adds up the parts and excess adds up the told excess across the check's invoices.
        double taken = 0, excess = 0;
        size_t k = 0;
        // Rows are read per check on that case's business day, with businessDayIs matching NULL
        // for the open day, and ordered by RNo. This is the same order the subquery's tie-break
        // uses.
        for (Recordset rs = gADO.gcnHQ.query(QStringLiteral("SELECT InvNo, InvAmt, ") + inv::taxFreeSum()
                                             + QStringLiteral(" as TaxFree, ") + inv::taxFreeLater()
                                             + QStringLiteral(" as Later FROM INVOICE WHERE CheckNo = ")
                                             + QuotStr(check) + QStringLiteral(" AND ")
                                             + inv::businessDayIs(opDate) + QStringLiteral(" ORDER BY RNo"));
             !rs.eof(); rs.moveNext(), ++k) {
            // This stops on an extra row before indexing past the expected list.
            ASSERT_LT(k, c.invoices.size()) << c.what;
            const Line &l = c.invoices[k];
            const double a = Val(rs.value(QStringLiteral("InvAmt"))), left = Val(rs.value(QStringLiteral("TaxFree")));
            // The subquery yields the sum still left for this invoice. taxFreePart caps it at the
            // invoice amount, and taxFreeExcess is given the later amounts as well.
            const double part = inv::taxFreePart(a, left);
            const double over = inv::taxFreeExcess(a, left, Val(rs.value(QStringLiteral("Later"))));
            EXPECT_EQ(part, l.part) << c.what << ": " << l.invNo;
            EXPECT_EQ(over, l.excess) << c.what << ": " << l.invNo;
            taken += part, excess += over;
        }
        // The check must have exactly the listed invoices on its day. The 11/06 invoice must not
        // appear.
        EXPECT_EQ(k, c.invoices.size()) << c.what;
        double sum = 0;
        for (double amt : c.nt)
            sum += amt;
        // Never more than the sum; all of it once something is left over.
        EXPECT_LE(taken, std::max(sum, 0.0)) << c.what;
        // Whenever something is left over, parts and excess together account for the whole sum,
        // e.g. 1000 + 1046 + 454 = 2500.
        if (excess > 0)
            EXPECT_EQ(taken + excess, sum) << c.what;
    }
    // One statement tells whether a period holds 'NT' lines on its invoices' checks.
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, CheckNo, InvAmt) "
                                      "VALUES ('2026/11/08', '2026/11/08', 'AB00000100', 'K1', 100)"));
    EXPECT_TRUE(inv::taxFreeLinesIn(gADO.gcnHQ, QStringLiteral(" WHERE OPDate = '2026/11/05'")));
    // The open-day case's lines have a NULL date, so the NULL period holds lines.
    EXPECT_TRUE(inv::taxFreeLinesIn(gADO.gcnHQ, QStringLiteral(" WHERE OPDate IS NULL")));
    EXPECT_FALSE(inv::taxFreeLinesIn(gADO.gcnHQ, QStringLiteral(" WHERE OPDate = '2026/11/08'")));
    EXPECT_FALSE(inv::taxFreeLinesIn(gADO.gcnHQ, QStringLiteral(" WHERE OPDate = '2026/11/09'")));
    // A null QVariant and an empty string both give IS NULL, on the default or a named column. A
    // day gives a literal with a time part.
    EXPECT_EQ(inv::businessDayIs(QVariant()), QStringLiteral("OPDate IS NULL"));
    EXPECT_EQ(inv::businessDayIs(QString(), QStringLiteral("h.OPDate")), QStringLiteral("h.OPDate IS NULL"));
    EXPECT_EQ(inv::businessDayIs(day), QStringLiteral("OPDate = '2026/11/05 00:00:00'"));
}

namespace {

// Every list and report that takes an invoice's tax-free part, drawn on its own
// printer for the business day 2026/11/05 (and the month around it).
struct TaxedReport {
    const char *name;
    const char *device;
    std::function<void(PrintDoc &, const inv::MirrorSink &)> draw;
};

// The order of this list is the order of the wants in
// ACheckSplitOverTwoInvoicesIsTaxFreeOnceInEveryReport, which asserts the names pair up. The
// open-day test picks its day lists from it by name.
std::vector<TaxedReport> taxedReports()
{
    const QDate b(2026, 11, 1), e(2026, 11, 30);
    // Number reports cover AB00000001 to AB00000250, which spans every invoice splitChecks stores.
    const QString day = QStringLiteral("2026/11/05"), first = QStringLiteral("AB00000001"),
                  last = QStringLiteral("AB00000250");
    // Dates are captured by value, but the database is captured by reference, so the closures use
    // whatever gcnHQ holds when they run.
    Database &db = gADO.gcnHQ;
    return {
        {"期間發票明細表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             inv::InvDetailInputs in;
             in.dateB = day;
             inv::InvDetailReport(db, d, m).build(inv::InvDetailProfile::period(), in);
         }},
        {"發票明細表 (A4)", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             inv::InvDetailInputs in;
             in.dateB = day;
             inv::InvDetailReport(db, d, m).build(inv::InvDetailProfile::daily(), in);
         }},
        {"發票日報表 (A4)", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             inv::DayReportInputs in;
             in.opDate = day;
             inv::InvDayReport(db, d, m).build(in);
         }},
        {"二聯式收銀機統一發票明細表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             inv::MonthReportInputs in;
             in.dateB = b, in.dateE = e;
             inv::InvMonthReport(db, d, m).build(in);
         }},
        {"信用卡發票明細", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             // Reports without a mirror sink are read from their drawn table. The "#;" separators
             // are why their wants are written with # and ;.
             d.setTableSeparators(QStringLiteral("#;"));
             inv::InvCardList(db, d).build({day, false});
         }},
        {"月稅額檢查表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             d.setTableSeparators(QStringLiteral("#;"));
             inv::InvTaxCheck(db, d, m).build({day, day, {}});
         }},
        {"三聯式 發票明細表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) { inv::InvDetailList3(db, d, m).build(day, day); }},
        {"三聯式 發票彙總表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) { inv::InvSumList3(db, d).build({b, e, day, day}); }},
        {"三聯式明細表(A4列印50筆)", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             inv::InvRollListA4(db, d, m).build({first, last, b, inv::SellerHead::read()});
         }},
        {"包廂費月明細", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             d.setTableSeparators(QStringLiteral("#;"));
             inv::InvRoomMonthList(db, d).build(b, e);
         }},
        {"包廂費日明細", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             d.setTableSeparators(QStringLiteral("#;"));
             inv::InvRoomDayList(db, d).build(day);
         }},
        {"發票明細 (帳單印表機)", "BILL80",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             inv::InvoiceLines::drawDay(d, db, gShop.gsStoreName, inv::SellerHead::read(), day);
         }},
        {"發票明細 依號碼 (帳單印表機)", "BILL80",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             inv::InvoiceLines::drawRoll(d, db, gShop.gsStoreName, inv::SellerHead::read(), first, last);
         }},
        {"三聯式發票彙總表 (帳單印表機)", "BILL80",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             inv::PosSummary::draw(d, db, gShop.gsStoreName, inv::SellerHead::read(), first, last);
         }},
        {"三聯式發票明細表 (帳單印表機)", "BILL80",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) { inv::Triplicate::draw(d, db, first, last); }},
        {"舊格式三聯式 (帳單印表機)", "BILL80",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             inv::drawOldTriplicate(d, db, gShop.gsStoreName, inv::SellerHead::read(), first, last);
         }},
        {"SG發票明細表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) {
             inv::InvStoreList(db, d, m).build({b, e, QStringLiteral("WS01"), QStringLiteral("S1")});
         }},
        {"月發票明細表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &m) { inv::InvMonthList(db, d, m).build({b, e, true}); }},
        {"免用娛樂票券代徵娛樂稅款申請表", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             inv::EntApplicationInputs in;
             in.dateB = b, in.dateE = e;
             inv::InvEntApplication(db, d).build(in);
         }},
        {"二聯式發票明細表 (帳單印表機)", "BILL80",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             inv::MonthDetail::draw(d, db, inv::SellerHead::read(), b, e);
         }},
        {"發票日報表(娛樂稅)", "A4 Office",
         [=, &db](PrintDoc &d, const inv::MirrorSink &) {
             d.setTableSeparators(QStringLiteral("#;"));
             inv::InvEntDayReport(db, d).build(day, true);
         }},
    };
}

// A declaration asker that answers nothing: the fee day list builds its rows before the save dialog.
struct SilentAsker : inv::DeclarationAsker {
    int msgBox(const QString &, int) override { return vbOK; }
    QString inputBox(const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &) override { return {}; }
    void sureOK(const QString &, const QString &) override {}
    bool pickTrack(const QList<QPair<QString, int>> &, QString &) override { return false; }
    bool numKeypad(const QString &, QString &) override { return false; }
    void status(const QString &, int) override {}
    void setBusy(bool) override {}
};

} // namespace

// Two bills split over two invoices each (1,000 and 1,046, one 'NT' line of 240
// on each bill), the second with a buyer number and paid in two ways, and a card
// bill of one invoice with an 'IA' line: the day is held open (no business date
// anywhere yet) or closed.
void PeriodStatements::splitChecks(const QVariant &opDate)
{
    // Every invoice of these bills is stored with the same file date and the given business date,
    // or NULL for an open day.
    auto invoice = [&](const char *no, double amt, const char *check, const char *bno, const char *remark) {
        Inv i;
        i.invNo = QString::fromLatin1(no), i.amt = amt, i.checkNo = QString::fromLatin1(check);
        i.bno = QString::fromLatin1(bno), i.remark = QString::fromUtf8(remark), i.opDate = opDate;
        i.fileDate = QStringLiteral("2026/11/05 18:05:09");
        addInvoice(i);
    };
    auto line = [&](const char *check, const char *type, double amt) {
        gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, ?, ?)"),
                           {opDate, QString::fromLatin1(check), QString::fromLatin1(type), amt});
    };
    // The bill's cash is amt − p1, and every bill has the same check date, bill time and an empty
    // customer number.
    auto bill = [&](const char *check, const char *payType, double p1, double amt) {
        gADO.gcnHQ.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckDate, CheckNo, PayType, PayAmt1, CheckAmt, "
                                          "CashAmt, BillTime, CustNO) VALUES (?, '2026/11/05', ?, ?, ?, ?, ?, '18:00', '')"),
                           {opDate, QString::fromLatin1(check), QString::fromLatin1(payType), p1, amt, amt - p1});
    };
    // C1 is two private invoices with 240 tax-free, paid in full by kind 1.
    invoice("AB00000001", 1000, "C1", "", "");
    invoice("AB00000002", 1046, "C1", "", "");
    line("C1", "NT", 240);
    bill("C1", "1", 2046, 2046);
    // C2 is two business invoices with 240 tax-free, paid 1200 by kind X and the remaining 846 in
    // cash.
    invoice("AB00000003", 1000, "C2", "12345678", "複式付款");
    invoice("AB00000004", 1046, "C2", "12345678", "複式付款");
    line("C2", "NT", 240);
    bill("C2", "X", 1200, 2046);
    // C3 is a card invoice of 500 with an IA line of −50, paid 450 by kind 1 and 50 in cash.
    invoice("AB00000005", 500, "C3", "", "信用卡");
    line("C3", "IA", -50);
    bill("C3", "1", 450, 500);
}

// Each bill's 240 tax-free is counted once over its two invoices: 480 in all, the
// private invoices taxed on 2,546 - 240 = 2,306 (110), the business ones on
// 1,000 - 240 and on 1,046 (36 + 50), in every list and report.
TEST_P(PeriodStatements, ACheckSplitOverTwoInvoicesIsTaxFreeOnceInEveryReport)
{
    // The printers stay in place while the taxed reports are drawn.
    const qvtest::ReportPrinters printers;
    splitChecks(QStringLiteral("2026/11/05"));
    // Reports that print today's date see a fixed day.
    gBase.gsToday = QStringLiteral("2026/11/30");
    struct Want {
        const char *report;
        // The figures are substrings that must occur in the report's stripped text.
        QStringList figures; // texts of the drawn rows and the mirrored ones
    };
    // The private invoices are 1000 + 1046 + 500 = 2546 with 240 tax-free, and T(2306) = 110. The
    // business ones are T(760) = 36 and T(1046) = 50. The tax totals 196. The invoices total 4592,
    // and 4592 − 196 = 4396 is net.
    const Want wants[] = {
        {"期間發票明細表", {"本期總計 | 5 | 0 | 0 | 1960 | 86 | 2436 | 110 | 4142 | 450"}},
        {"發票明細表 (A4)", {"本日總計 | 5 | 0 | 0 | 1960 | 86 | 2436 | 110 | 4142 | 450"}},
        {"發票日報表 (A4)", {"05 | AB00000002 |  |  |  | 0 | 1,046 | 1,046", "免稅額合計 | 480", "總計稅額 | 196"}},
        {"二聯式收銀機統一發票明細表", {"免稅合計 | 480 | 應稅合計 | 4,112 | 稅 額 | 196"}},
        {"信用卡發票明細", {"AB00000004 | 50 | 1,046", "總計稅額 | 86"}},
        {"月稅額檢查表", {"合計:#896#3,696#0#0#0#0#4,592#4,592#4,396#196;"}},
        {"三聯式 發票明細表", {"本期總計 | 5 | 0 |  | 1960 | 86 | 2436 | 110"}},
        // Taxable sales without the tax-free ones, which stand on a line of their own:
        // 1,000 - 240 - 36 + 1,046 - 50 to businesses, 2,546 - 240 - 110 to others.
        {"三聯式 發票彙總表",
         {"應稅銷售額: 1,720", "應稅稅額: 86", "免稅銷售額: 240", "應稅銷售額: 2,196", "應稅稅額: 110",
          "免稅銷售額: 240", "銷售總金額: 4,396", "總稅額: 196", "發票總金額: 4,592"}},
        {"三聯式明細表(A4列印50筆)", {"合   計 | 5 | 4,396 | 196"}},
        {"包廂費月明細", {"05 | AB00000001-00000005 | 4396 | 0 | 4,592"}},
        {"包廂費日明細", {" | 總計: |  | 4,396 | 0 | 196 | 4,592"}},
        {"發票明細 (帳單印表機)", {"003 | 12345678 | 964 | 36", "004 | 12345678 | 996 | 50"}},
        {"發票明細 依號碼 (帳單印表機)", {"003 | 12345678 | 964 | 36", "004 | 12345678 | 996 | 50"}},
        {"三聯式發票彙總表 (帳單印表機)",
         {"應稅銷售額: 1,720", "應稅稅額: 86", "免稅銷售額: 240", "應稅銷售額: 2,196", "應稅稅額: 110",
          "免稅銷售額: 240", "銷售總金額: 4,396", "總稅額: 196", "發票總金額: 4,592"}},
        {"三聯式發票明細表 (帳單印表機)", {"003 | 12345678 | 964 | 36", "004 | 12345678 | 996 | 50"}},
        {"舊格式三聯式 (帳單印表機)", {"三聯式 | 2 | 1,960 | 86"}},
        // Net and tax of the taxable part, the tax-free part added to the net.
        {"SG發票明細表",
         {"AB00000001|00000000|1|1,000|0|1,000|964|36", "AB00000002|00000000|1|1,046|0|1,046|996|50",
          "AB00000003|12345678|1|1,000|0|1,000|964|36",
          "|4,592|4,396|196;"}},
        {"月發票明細表", {"05#AB00000001-00000005#480#4,112#;", "免稅合計#480#應稅合計#4,112;"}},
        {"免用娛樂票券代徵娛樂稅款申請表", {"05 | AB00000001-00000005 | 5 | 4,112 | 3,738"}},
        {"二聯式發票明細表 (帳單印表機)", {"05 | AB00000001-0005 | 4,112", "合計金額 | 4,592"}},
        // The entertainment tax of the taxable part, as the month's application takes it:
        // 1,000 with 240 of them pays Int(Round(760 / 1.075) × 0.025) = 17.
        {"發票日報表(娛樂稅)",
         {"AB00000001 |  | C1 | 17 | 983 | 1,000", "AB00000002 |  | C1 | 24 | 1,022 | 1,046", "總計稅額 | 93"}},
    };
    // The list is built once and walked alongside the wants.
    const std::vector<TaxedReport> reports = taxedReports();
    ASSERT_EQ(reports.size(), std::size(wants));
    for (size_t k = 0; k < reports.size(); ++k) {
        // Names must pair up in order, so reordering taxedReports fails here and not on figures.
        ASSERT_EQ(QString::fromUtf8(reports[k].name), QString::fromUtf8(wants[k].report));
        const QString text = figuresOf(reports[k].draw, reports[k].device);
        for (const QString &f : wants[k].figures)
            EXPECT_TRUE(text.contains(f)) << reports[k].name << ": " << f.toStdString() << "\n" << text.toStdString();
    }
    // The fee day file's rows: the same taxes.
    SilentAsker ask;
    // The fee day list runs against the same data through the silent asker.
    inv::FeeDayList fee(ask);
    fee.run(QStringLiteral("2026/11/05"));
    double tax = 0;
    // The first row is skipped and column 5 of each remaining row is summed. Per invoice,
    // AB00000001 pays T(760) = 36, AB00000002 pays 50, AB00000005 pays T(500) = 24, and the two
    // business invoices pay 36 and 50.
    for (const QStringList &r : fee.rows().mid(1))
        tax += Val(r.value(5));
    EXPECT_EQ(tax, 36 + 50 + 36 + 50 + 24) << "9.109";
}

// A check whose 'NT' lines come to more than its invoices (one invoice of 100,
// 554 of them, booked on the register's order too) frees no more than its
// invoice: no day's taxable figure drops below zero, and taxable and tax-free
// still make the day's invoices.
TEST_P(PeriodStatements, ATaxFreeSumAboveItsInvoicesLeavesNoTaxableFigureBelowZero)
{
    const qvtest::ReportPrinters printers;
    // The switch is set so the month list prints its tax-free totals.
    gShop.gvTaxFreeSum = QStringLiteral("Y");
    inv(QStringLiteral("AB00000001"), 100);
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, POSID) VALUES ('2026/11/05', 'P1', 'WS01')"));
    // The line is tied both to order P1 and to the invoice's check, so it is reachable through
    // either link.
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, RefCheckNo, ItemType, Amt) "
                                      "VALUES ('2026/11/05', 'P1', 'AB00000001', 'NT', 554)"));
    const QDate b(2026, 11, 1), e(2026, 11, 30);
    Database &db = gADO.gcnHQ;
    struct Case {
        const char *report, *device;
        std::function<void(PrintDoc &, const inv::MirrorSink &)> draw;
        QStringList figures;
    };
    // With the part capped at 100, every report prints 0 taxable and 100 tax-free, and 0 tax.
    const Case cases[] = {
        {"月發票明細表", "A4 Office",
         [&](PrintDoc &d, const inv::MirrorSink &m) { inv::InvMonthList(db, d, m).build({b, e, true}); },
         {"05#AB00000001-00000001#100#0#;", "免稅合計#100#應稅合計#0;", "合計總金額#100;"}},
        {"免用娛樂票券代徵娛樂稅款申請表", "A4 Office",
         [&](PrintDoc &d, const inv::MirrorSink &) {
             inv::EntApplicationInputs in;
             in.dateB = b, in.dateE = e;
             inv::InvEntApplication(db, d).build(in);
         },
         {"05 | AB00000001-00000001 | 1 | 0 | 0 | ", "WS01總金額 | 0"}},
        {"二聯式發票明細表 (帳單印表機)", "BILL80",
         [&](PrintDoc &d, const inv::MirrorSink &) { inv::MonthDetail::draw(d, db, inv::SellerHead::read(), b, e); },
         {"05 | AB00000001-0001 | 0", "免稅合計 | 100", "應稅合計 | 0", "合計金額 | 100", "稅 額 | 0"}},
        {"包廂費月明細", "A4 Office",
         [&](PrintDoc &d, const inv::MirrorSink &) {
             d.setTableSeparators(QStringLiteral("#;"));
             inv::InvRoomMonthList(db, d).build(b, e);
         },
         {"05 | AB00000001-00000001 | 100 | 0 | 100"}},
    };
    for (const Case &c : cases) {
        const QString text = figuresOf(c.draw, c.device);
        for (const QString &f : c.figures)
            EXPECT_TRUE(text.contains(f)) << c.report << ": " << f.toStdString() << "\n" << text.toStdString();
        // −454 is 100 − 554, the taxable figure an uncapped part would produce.
        EXPECT_FALSE(text.contains(QStringLiteral("-454"))) << c.report;
    }
}

// The day still open: the invoices and the order lines have no business date
// yet, so every look-up by business date matches the empty one. Each list of
// the day prints what it prints once the day is closed.
TEST_P(PeriodStatements, TheOpenDayPrintsAsOnceClosed)
{
    const qvtest::ReportPrinters printers;
    const QString day = QStringLiteral("2026/11/05");
    // Today is set to the open day itself.
    gBase.gsToday = day;
    const std::vector<TaxedReport> reports = taxedReports();
    // The dump and the mirrored lines together stand for what one report prints.
    auto draw = [&](const TaxedReport &r) {
        QStringList mirrored;
        const QString dump = drawn([&](PrintDoc &d) { r.draw(d, [&](const QString &l) { mirrored << l; }); },
                                   QString::fromUtf8(r.device));
        return dump + mirrored.join(u'\n');
    };
    // The lists of one day: those the business-date box prints.
    const std::set<std::string> dayLists = {"期間發票明細表", "發票明細表 (A4)", "發票日報表 (A4)", "信用卡發票明細",
                                            "包廂費日明細", "發票明細 (帳單印表機)", "發票日報表(娛樂稅)"};
    // The open day stores every invoice, line and bill with a NULL business date.
    splitChecks(QVariant());
    std::vector<QString> open;
    for (const TaxedReport &r : reports)
        if (dayLists.count(r.name))
            open.push_back(draw(r));
    SilentAsker ask;
    inv::FeeDayList openFee(ask);
    openFee.run(day);
    ASSERT_EQ(open.size(), dayLists.size());
    // open[2] is 發票日報表 (A4), the third day list in taxedReports order. Its raw dump must already
    // show 480 tax-free while the day is still open.
    EXPECT_TRUE(open[2].contains(QStringLiteral("\"免稅額合計\" | >1300 \"480\""))) << open[2].toStdString();

    // Closing the day sets every NULL business date in the three tables to 11/05.
    for (const char *table : {"INVOICE", "ORDERI", "OCHECK"})
        gADO.gcnHQ.execute(QStringLiteral("UPDATE %1 SET OPDate = '2026/11/05' WHERE OPDate IS NULL").arg(QLatin1String(table)));
    size_t k = 0;
    // The same filter walks the reports in the same order, so k pairs each closed dump with its
    // open one.
    for (const TaxedReport &r : reports)
        if (dayLists.count(r.name))
            EXPECT_EQ(open[k++], draw(r)) << r.name;
    inv::FeeDayList closedFee(ask);
    closedFee.run(day);
    // The fee day list must give the same rows before and after the day is closed.
    EXPECT_EQ(openFee.rows(), closedFee.rows()) << "9.109";
}

// The triplicate detail list reads a remark's kind as it shows, as the other
// lists do: a character that draws nothing, inside "C/" or before it, leaves
// a card remark 信用卡 with its card masked. Each run of such characters is
// tried by its first and its last code point.
TEST_P(PeriodStatements, DetailListReadsACardRemarkAsItShows)
{
    // The shared list is read for its runs of consecutive code points.
    const QList<char32_t> &all = qvtest::invisibleCharacters();
    QList<char32_t> ends;
    // A code point is kept when either neighbour breaks the run. Each run thus gives its first and
    // last code point, and a run of one gives itself once.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (i == 0 || i + 1 == all.size() || all[i - 1] != all[i] - 1 || all[i + 1] != all[i] + 1)
            ends << all[i];
    QStringList remarks;
    // Even positions put the character inside "C/", odd positions put it before "C".
    for (qsizetype i = 0; i < ends.size(); ++i) {
        const QString mark = QString::fromUcs4(&ends[i], 1);
        remarks << (i % 2 ? mark + QStringLiteral("C/N:4311 2222 3333 4444")
                          : QStringLiteral("C") + mark + QStringLiteral("/N:4311 2222 3333 4444"));
    }
    // Every remark must print on the first page, so each row can be found in the grid.
    ASSERT_LT(remarks.size(), 50); // one page
    // Each remark gets its own invoice of 105, numbered by position.
    for (qsizetype k = 0; k < remarks.size(); ++k)
        inv(QStringLiteral("AB%1").arg(k + 1, 8, 10, QLatin1Char('0')), 105, {}, {}, QStringLiteral("WS01"),
            QStringLiteral("2026/11/05"), remarks[k]);
    fmQV0214 &f = window();
    frmVSPBlank *w = f.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
    ASSERT_NE(w, nullptr);
    // Rows are keyed by invoice number, taking the kind from column 7 and the card from column 8.
    QMap<QString, QString> shown;
    for (int r = 0; r < w->fgList().rows(); ++r)
        if (w->fgList().textMatrix(r, 0).startsWith(QLatin1String("AB")))
            shown[w->fgList().textMatrix(r, 0)] = w->fgList().textMatrix(r, 7) + u'|' + w->fgList().textMatrix(r, 8);
    // The failure message prints the tried code point in hex.
    for (qsizetype k = 0; k < remarks.size(); ++k)
        EXPECT_EQ(shown.value(QStringLiteral("AB%1").arg(k + 1, 8, 10, QLatin1Char('0'))),
                  QStringLiteral("信用卡|N:XXXX-XXXX-XXXX-4444"))
            << "U+" << QString::number(ends[k], 16).toStdString();
}

// Every TEST_P runs once on SQLite and once on PostgreSQL, and backendParamName names each run.
INSTANTIATE_TEST_SUITE_P(Backends, PeriodStatements, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
