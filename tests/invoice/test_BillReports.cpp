// The bill-printer invoice reports: the frame's checks, the next roll, the
// invoice lines, each report's page dump on an 80 mm roll (and an A4 sheet
// where the layout changes), the exact statements, and runs through the
// invoice window that print from the preview on the bill printer.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "invoice/BillReports.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/StatusPanel.h"
#include "platform/TextMetrics.h"
#include "platform/UserSettings.h"
#include "preview/frmVSPBlank.h"
#include "support/DialogDriver.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;
using qvtest::Inv;

namespace {

// A bill roll "BILL80" of 80 by 297 mm and the default queue "A4 Office", the same two printers
// the fixture's ReportPrinters sets up, so the reports' device checks and page widths come out the
// same on every machine.
PrinterSet printers()
{
    PrinterSet set;
    set.names = {"BILL80", "A4 Office"};
    set.defaultName = "A4 Office";
    set.paper["BILL80"] = QPageSize(QSizeF(80, 297), QPageSize::Millimeter, "Roll 80");
    return set;
}

// Puts the two test printers into the catalog for its own lifetime and clears the override on
// destruction, so later tests see no leftover printers.
struct PrinterScope {
    PrinterScope() { PrinterCatalog::setOverride(printers()); }
    ~PrinterScope() { PrinterCatalog::setOverride(std::nullopt); }
};

} // namespace

// --- Frame ---------------------------------------------------------------------------------

TEST(BillFrame, CasesGiveTheMessageOrTheRun)
{
    // CPrinter is written to and deleted from this folder's settings.ini by expectBillFrameCases,
    // so the cases never touch the user's own settings.
    qvtest::TestFolder dir;
    UserSettings::setFilePath(dir.file("settings.ini"));
    PrinterScope scope;
    using Stop = inv::BillStart::Stop;
    using F = inv::BillFrame;
    using Case = qvtest::BillFrameCase;
    // A valid start: business date, a November period and a 250-number roll QK12345000–QK12345249;
    // each case departs from it in at most one field.
    const inv::BillInputs day{"2026/11/05", "2026/11/01", "2026/11/30", "QK12345000", "QK12345249"};
    // Copies the valid inputs and applies one change, so a case's stop can only come from that
    // change.
    auto with = [&day](auto change) {
        inv::BillInputs in = day;
        change(in);
        return in;
    };
    // An empty or impossible business date stops on the status panel. An unset or empty CPrinter,
    // or one that differs only in case ("bill80") or by a trailing blank, gives the not-installed
    // message with the stored name appended. Invoice numbers need exactly 10 characters and two
    // letters A–Z in front. billCheck needs no CPrinter at all, because the operator picks its
    // printer.
    const Case cases[] = {
        {F::dayList(), with([](auto &i) { i.opDate.clear(); }), "BILL80", Stop::StatusPanel, "請選擇營業日期", 0},
        {F::daySummary(), with([](auto &i) { i.opDate = "2026/13/05"; }), "BILL80", Stop::StatusPanel, "請選擇營業日期", 0},
        {F::daySummary(), day, nullptr, Stop::MessageBox, "帳單印表機未安裝:", vbInformation},
        {F::daySummary(), day, "", Stop::MessageBox, "帳單印表機未安裝:", vbInformation},
        {F::daySummaryShort(), day, "bill80", Stop::MessageBox, "帳單印表機未安裝:bill80", vbInformation},
        {F::tableTypes(), day, "BILL80 ", Stop::MessageBox, "帳單印表機未安裝:BILL80 ", vbInformation},
        {F::dayList(), day, "BILL80", Stop::None, "", 0},
        {F::dupCheck(), with([](auto &i) { i.dateE = "2026/10/31"; }), "BILL80", Stop::StatusPanel,
         "結束日期比開始日期大, 請檢查", 0},
        // The duplicate check goes on with the preview's own printer after the message.
        {F::dupCheck(), with([](auto &i) { i.dateE = i.dateB; }), "bill80", Stop::None, "帳單印表機未安裝:bill80",
         vbInformation},
        {F::rollList(), with([](auto &i) { i.invNoB = "QK1234500"; }), "BILL80", Stop::MessageBox,
         "發票號碼長度應該要10碼", vbExclamation},
        {F::rollList(), with([](auto &i) { i.invNoE = "QK123452490"; }), "BILL80", Stop::MessageBox,
         "發票號碼長度應該要10碼", vbExclamation},
        {F::oldTriplicate(), with([](auto &i) { i.invNoE = "qk12345249"; }), "BILL80", Stop::MessageBox,
         "發票號碼前2碼必需是A-Z", vbExclamation},
        {F::rollList(), with([](auto &i) { i.invNoB = "Q112345000"; }), nullptr, Stop::MessageBox,
         "發票號碼前2碼必需是A-Z", vbExclamation},
        // The range is not ordered: the list is empty then.
        {F::rollList(), with([](auto &i) { std::swap(i.invNoB, i.invNoE); }), "BILL80", Stop::None, "", 0},
        {F::oldTriplicate(), day, nullptr, Stop::MessageBox, "帳單印表機未安裝:", vbInformation},
        // The operator picks the printer of the bill check later.
        {F::billCheck(), day, nullptr, Stop::None, "", 0},
        {F::billCheck(), with([](auto &i) { i.dateB = "2026/12/01"; }), nullptr, Stop::StatusPanel,
         "結束日期比開始日期大, 請檢查", 0},
    };
    // Frames that take the business date must pass the typed day on to the run; 2026/11/05 here
    // comes from the valid start.
    qvtest::expectBillFrameCases(cases, [](const Case &c, const inv::BillStart &s) {
        if (s.goOn() && c.frame.input == F::Input::BusinessDate)
            EXPECT_EQ(s.day, "2026/11/05");
    });
    // A period that is no date is the run's error.
    EXPECT_THROW(F::dupCheck().check(with([](auto &i) { i.dateB = "2026/02/30"; })), std::exception);
    // Cleared before the TestFolder goes out of scope, so no later setting is written into the
    // removed folder.
    UserSettings::setFilePath({});
}

// The per-report differences (margins, separators, printer choice, hourglass, heading alignment)
// are frame fields rather than branches, so these values pin each report's departure from the
// common frame.
TEST(BillFrame, DeparturesAreData)
{
    using F = inv::BillFrame;
    EXPECT_EQ(F::daySummary().leftMargin, 350);
    EXPECT_EQ(F::daySummaryShort().leftMargin, 500);
    EXPECT_EQ(F::tableTypes().leftMargin, 500);
    EXPECT_EQ(F::tableTypes().separators, "#;");
    EXPECT_EQ(F::eInvoiceCheck().separators, "#;");
    EXPECT_EQ(F::dayList().rightMargin, 350);
    EXPECT_EQ(F::dupCheck().printer, F::Printer::BillOrOwn);
    EXPECT_EQ(F::billCheck().printer, F::Printer::Operator);
    EXPECT_TRUE(F::daySummary().hourglass);
    EXPECT_FALSE(F::dupCheck().hourglass);
    EXPECT_EQ(F::rollList().headingAlign, 7);
}

// --- Kit ---------------------------------------------------------------------------------------------

TEST(BillReportsKit, NextRollFollowsTheLastNumberAndCarries)
{
    // first is the current roll's first number and last the highest number found for it. The
    // expected b and e are the next roll's bounds, or nullptr when no roll follows and the
    // window's boxes keep their text.
    struct Case {
        const char *first, *last;
        const char *b, *e; // nullptr: the boxes stay
    } cases[] = {
        {"QK12345000", "QK12345249", "QK12345250", "QK12345499"},
        {"QK12345000", "", "QK12000001", "QK12000250"},
        {"XY99000000", "QK12345249", "XY99345250", "XY99345499"},
        {"QK12345000", "QK12345abc", "QK12000346", "QK12000595"},
        {"QK12345000", "QKabcdefgh", "QK12000001", "QK12000250"},
        // Past the tail the two digits before it carry.
        {"QK12999750", "QK12999999", "QK13000000", "QK13000249"},
        {"QK12999500", "QK12999800", "QK12999801", "QK13000050"},
        {"QK99999750", "QK99999999", nullptr, nullptr},
        {"QKAB999750", "QK12999999", nullptr, nullptr},
    };
    // Traced from the cases: the head is the first number's four characters, and the tail is the
    // last number's six characters read up to their first non-digit, plus one. "345abc" gives 346,
    // so QK12000346–QK12000595; an empty or non-digit tail gives 1. Each roll spans 250 numbers.
    for (const Case &c : cases) {
        const auto r = inv::nextRoll(c.first, c.last);
        // No roll follows when the head's two digits cannot carry (QK99 past 999999) or are not
        // digits (QKAB).
        if (!c.b) {
            EXPECT_FALSE(r.has_value()) << c.first << " " << c.last;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.first << " " << c.last;
        EXPECT_EQ(r->first, c.b) << c.first << " " << c.last;
        EXPECT_EQ(r->last, c.e) << c.first << " " << c.last;
    }
    // A roll starting at a given number spans that number plus 249: TR56789123 to TR56789372.
    const auto from = inv::rollFrom("TR56789123");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->first, "TR56789123");
    EXPECT_EQ(from->last, "TR56789372");
    // 56999900 + 249 = 57000149, so the end carries into the head's digits.
    const auto carried = inv::rollFrom("TR56999900");
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->last, "TR57000149");
}

TEST(BillReportsKit, InvoiceLineRowsSplitTaxAndMarkVoids)
{
    // Invoice number, buyer tax id, gross amount, void mark, the expected row (last three digits
    // of the number | buyer id | net | tax), and the bill's tax-free sum.
    struct Case {
        const char *no, *bno;
        double amount;
        const char *del, *row;
        double ntSum = 0;
    } cases[] = {
        {"AB12345105", "12345678", 105, "", "105|12345678|100|5;"},
        {"AB12345106", "", 105, "", "106||105|0;"},
        {"AB12345100", "12345678", 100, "", "100|12345678|95|5;"},
        {"AB12345107", "12345678", 1050, "", "107|12345678|1,000|50;"},
        {"AB12345108", "", 1050, "X", "108||1,050|作廢;"},
        {"AB12345109", "12345678", 1050, "X", "109|12345678|1,050|作廢;"},
        {"AB12345110", "", 12345, "x", "110||12,345|0;"},
        // The tax-free part is net without tax: only 1,806 of 2,046 is split.
        {"AB12345111", "12345678", 2046, "", "111|12345678|1,960|86;", 240},
        {"AB12345112", "12345678", 100, "", "112|12345678|100|0;", 300},
        {"AB12345113", "", 2046, "", "113||2,046|0;", 240},
    };
    // The totals start empty and each row() call adds to them.
    inv::InvoiceLines::Totals t;
    // With nothing listed, the total column stays blank rather than showing 0.
    EXPECT_EQ(inv::InvoiceLines::totalRow(t), "|總計||;");
    // With a buyer id, the amount splits at 5%: 105 gives 100 + 5, 100 gives 95 + 5, and 1050
    // gives 1,000 + 50. Without one, the gross amount stands with tax 0. For 2046 with 240
    // tax-free, 1806 / 1.05 = 1720, so the tax is 86 and the net 1,960.
    for (const Case &c : cases)
        EXPECT_EQ(inv::InvoiceLines::row(c.no, c.bno, c.amount, c.del, t, c.ntSum), QString::fromUtf8(c.row)) << c.no;
    // Every row counts as listed, but only the two upper-case X marks count as voids; the
    // lower-case x row is listed with its amount.
    EXPECT_EQ(t.listed, 10);
    EXPECT_EQ(t.voids, 2);
    // The gross amounts, ungrouped.
    EXPECT_EQ(inv::InvoiceLines::totalRow(t), "|總計|17897|;");
    inv::InvoiceLines::Totals onlyVoid;
    // A totals that only saw a void still prints an empty amount: voids add nothing to the sum.
    inv::InvoiceLines::row("AB1", "", 10, "X", onlyVoid);
    EXPECT_EQ(inv::InvoiceLines::totalRow(onlyVoid), "|總計||;");
}

// --- Reports on the database ---------------------------------------------------------------

class BillReports : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        // The base fixture may skip (for a backend that is not there) or fail, and then nothing
        // else here may run.
        InvoiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PrinterCatalog::setOverride(printers());
        // The seller's head lines and tax number are parameters that SellerHead::read picks up for
        // the list reports.
        sellerParams();
    }
    void TearDown() override
    {
        // Cleared before the base teardown, matching the order in which SetUp set things up.
        PrinterCatalog::setOverride(std::nullopt);
        InvoiceTest::TearDown();
    }
    // Business and invoice date default to 2026/11/05, and the bill number defaults to the invoice
    // number, so each invoice is its own bill unless a bill is named.
    void inv(const QString &no, double amt, const QString &bno = {}, const QString &del = {},
             const QVariant &opDate = QStringLiteral("2026/11/05"), const QString &checkNo = {},
             const QString &invDate = QStringLiteral("2026/11/05"))
    {
        Inv i;
        i.invNo = no, i.amt = amt, i.bno = bno, i.delMark = del, i.opDate = opDate, i.invDate = invDate;
        i.checkNo = checkNo.isEmpty() ? no : checkNo;
        addInvoice(i);
    }
    // Sets DelMark of every row with that number to SQL NULL, which the insert helper writes only
    // as a quoted value.
    void nullDelMark(const QString &no)
    {
        gADO.gcnHQ.execute("UPDATE INVOICE SET DelMark = NULL WHERE InvNo = " + QuotStr(no));
    }
    // The day of mixed invoices: two tracks, a void, a lower-case x, a NULL mark.
    void dayMix()
    {
        // 2026/11/05 holds one buyer-id invoice, plain ones, an X void, a lower-case x, a NULL
        // mark and a second track AC. AB00000109 lies on the next day, so the day's reports must
        // leave it out.
        inv("AB00000101", 105, "12345678");
        inv("AB00000102", 1200);
        inv("AB00000103", 300, {}, "X");
        inv("AB00000104", 50, {}, "x");
        inv("AB00000105", 70);
        nullDelMark("AB00000105");
        inv("AC00000001", 2000, "87654321");
        inv("AB00000109", 999, {}, {}, QStringLiteral("2026/11/06"), {}, QStringLiteral("2026/11/06"));
        // Tax-free lines of the bills: no tax is taken of them.
        addItem("2026/11/05", "AB00000101", "NT", 21);
        // Tax-free items are tied to the bill number, which inv() made equal to the invoice
        // number.
        addItem("2026/11/05", "AB00000102", "NT", 200);
    }
};

TEST_P(BillReports, DaySummaryFullAndShort)
{
    dayMix();
    const QString day = "2026/11/05";
    // recorded() captures every statement on gcnHQ while the full layout draws, so the comparison
    // below is exact, including spacing.
    QStringList sql = recorded([&] {
        qv::test::expectGolden("invoice", "bill_day_summary_full", drawn([&](PrintDoc &d) {
                                   inv::DaySummary::draw(d, gADO.gcnHQ, inv::BillFrame::daySummary(),
                                                         inv::DaySummaryLayout::full(), gShop.gsStoreName, day);
                               }));
    });
    // The valid invoices are counted and summed with DelMark empty or NULL; the voids are read
    // separately with DelMark = 'X'.
    EXPECT_EQ(sql, QStringList({"SELECT Count(InvNo) as CountInv  , Min(InvNo) as MinNO , Max(InvNo) as MaxNo"
                                " , Sum(InvAmt) as SumInvAmt From INVOICE  Where OPDate = "
                                + QuotDate(day) + "   AND (DelMark = '' OR DelMark IS NULL) ",
                                "SELECT *  From INVOICE  Where OPDate = " + QuotDate(day) + "   AND  DelMark = 'X' "}));
    // The short layout is drawn without a store name.
    qv::test::expectGolden("invoice", "bill_day_summary_short", drawn([&](PrintDoc &d) {
                               inv::DaySummary::draw(d, gADO.gcnHQ, inv::BillFrame::daySummaryShort(),
                                                     inv::DaySummaryLayout::brief(), QString(), day);
                           }));
    // A day without valid invoices.
    const QString empty = drawn([&](PrintDoc &d) {
        // A day with no rows still prints its lines, with 0 counts and "-" where a number range
        // would stand.
        inv::DaySummary::draw(d, gADO.gcnHQ, inv::BillFrame::daySummary(), inv::DaySummaryLayout::full(),
                              gShop.gsStoreName, "2026/11/01");
    });
    for (const char *line : {"\"-\"", "\"開立張數: 0張(不含作廢)\"", "\"總計金額: 0\"", "\"作廢張數: 0\""})
        EXPECT_TRUE(empty.contains(QString::fromUtf8(line))) << line;
}

TEST_P(BillReports, OpenDayTakesRowsWithoutBusinessDate)
{
    // Asking for the open day (gsToday) matches rows whose business date is still NULL as well as
    // today's.
    const QString today = gBase.gsToday;
    // Rows 201 and 202 count (100 + 200 = 300), 203 is a NULL-dated void, and 204 has another
    // business date.
    inv("AB00000201", 100, {}, {}, today, {}, today);
    inv("AB00000202", 200, {}, {}, QVariant(), {}, today);
    inv("AB00000203", 400, {}, "X", QVariant(), {}, today);
    inv("AB00000204", 800, {}, {}, QStringLiteral("2026/11/29"), {}, today);
    QStringList sql;
    const QString dump = drawn([&](PrintDoc &d) {
        sql = recorded([&] {
            inv::DaySummary::draw(d, gADO.gcnHQ, inv::BillFrame::daySummary(), inv::DaySummaryLayout::full(),
                                  gShop.gsStoreName, today);
        });
    });
    ASSERT_FALSE(sql.isEmpty());
    // Only the part after " From INVOICE " is compared: the open day changes the WHERE clause
    // alone.
    EXPECT_EQ(sql[0].section(" From INVOICE ", 1),
              " Where ( OPDate is NULL      OR OPDate  = " + QuotDate(today)
                  + " )    AND (DelMark = '' OR DelMark IS NULL) ");
    EXPECT_TRUE(dump.contains("\"開立張數: 2張(不含作廢)\""));
    EXPECT_TRUE(dump.contains("\"總計金額: 300\""));
    EXPECT_TRUE(dump.contains("\"作廢: AB00000203\""));
    // The day before is an ordinary day: only its own row.
    const QString before = drawn([&](PrintDoc &d) {
        inv::DaySummary::draw(d, gADO.gcnHQ, inv::BillFrame::daySummary(), inv::DaySummaryLayout::full(),
                              gShop.gsStoreName, "2026/11/29");
    });
    // On 2026/11/29 only AB00000204 (800) matches; the NULL-dated rows stay out.
    EXPECT_TRUE(before.contains("\"開立張數: 1張(不含作廢)\""));
    EXPECT_TRUE(before.contains("\"總計金額: 800\""));
}

TEST_P(BillReports, DayListByInvoiceDate)
{
    dayMix();
    // Listed by invoice date even with its business date still empty.
    inv("AB00000106", 10500, "12345678", {}, QVariant());
    // Earlier statements may be parameter reads, so only the last one, the listing, is compared
    // below.
    QStringList sql = recorded([&] {
        qv::test::expectGolden("invoice", "bill_day_list", drawn([&](PrintDoc &d) {
                                   inv::InvoiceLines::drawDay(d, gADO.gcnHQ, gShop.gsStoreName, inv::SellerHead::read(),
                                                              "2026/11/05");
                               }));
    });
    ASSERT_FALSE(sql.isEmpty());
    // TaxFree comes from taxFreeSum() on each row and feeds the net and tax split, as in
    // InvoiceLineRows.
    EXPECT_EQ(sql.last(), " SELECT  INVOICE.*, " + inv::taxFreeSum() + " as TaxFree  From INVOICE  Where InvDate = "
                              + QuotDate("2026/11/05") + "  Order By InvNo ");
}

TEST_P(BillReports, RollListAndOldTriplicateForm)
{
    dayMix();
    // Inside the number range but with invoice date 2000/01/01, which the InvDate > 2000/01/01
    // condition leaves out.
    inv("AB00000110", 100, {}, {}, QStringLiteral("2026/11/05"), {}, QStringLiteral("2000/01/01"));
    QStringList sql = recorded([&] {
        qv::test::expectGolden("invoice", "bill_roll_list", drawn([&](PrintDoc &d) {
                                   inv::InvoiceLines::drawRoll(d, gADO.gcnHQ, gShop.gsStoreName,
                                                               inv::SellerHead::read(inv::SellerCut::CutThenTrim),
                                                               "AB00000100", "AB00000349");
                               }));
    });
    EXPECT_EQ(sql.last(), "select INVOICE.*, " + inv::taxFreeSum()
                              + " as TaxFree From INVOICE  Where InvNo >= 'AB00000100'   and InvNo <= 'AB00000349'   and "
                                "InvDate > "
                              + QuotDate("2000/01/01") + " order by invno ");

    // 120 invoices QK12345000–QK12345119 with amounts 100 to 1290; every third (k = 0, 3, …)
    // carries a buyer id and k = 5, 22, 39, 56, 73, 90 and 107 are voids.
    for (int k = 0; k < 120; ++k)
        inv(QStringLiteral("QK12345%1").arg(k, 3, 10, QLatin1Char('0')), 100 + k * 10, k % 3 ? QString() : "12345678",
            k % 17 == 5 ? "X" : "");
    qv::test::expectGolden("invoice", "bill_old_triplicate_120", drawn([&](PrintDoc &d) {
                               inv::drawOldTriplicate(d, gADO.gcnHQ, gShop.gsStoreName,
                                                      inv::SellerHead::read(inv::SellerCut::CutThenTrim), "QK12345000",
                                                      "QK12345249");
                           }));
    // An empty roll: the head, the titles and the closing summary.
    const QString none = drawn([&](PrintDoc &d) {
        // Unknown numbers and an empty seller head: the layout must still close with its summary
        // and list no triplicate rows.
        inv::drawOldTriplicate(d, gADO.gcnHQ, gShop.gsStoreName, inv::SellerHead{}, "ZZ00000000", "ZZ00000249");
    });
    EXPECT_TRUE(none.contains("總   計"));
    EXPECT_EQ(none.count("三聯式|"), 0);
    EXPECT_TRUE(none.contains("\"  作廢: 0張\""));
}

TEST_P(BillReports, RepeatedNumbersOnTheRollAndOnA4)
{
    // The repeats: 01 on two days, and 02 three times with one void. The statement has no DelMark
    // filter, so the void row is read as well.
    inv("AB00000001", 100, {}, {}, QStringLiteral("2026/11/05"));
    inv("AB00000001", 150, {}, {}, QStringLiteral("2026/11/03"));
    inv("AB00000002", 20);
    inv("AB00000002", 21, {}, "X", QStringLiteral("2026/11/04"));
    inv("AB00000002", 22.5, {}, {}, QStringLiteral("2026/11/06"));
    inv("AB00000003", 30);
    inv("AB00000003", 31, {}, {}, QVariant());                     // not checked
    inv("AB00000004", 40);
    inv("AB00000004", 41, {}, {}, QStringLiteral("2026/11/10 08:00:00")); // after the end day
    // Two invoices without a number are still selected for the period.
    inv("", 5);
    inv("", 6);
    const QDate b(2026, 11, 1), e(2026, 11, 10);
    QStringList sql = recorded([&] {
        qv::test::expectGolden("invoice", "bill_dup_check_roll", drawn([&](PrintDoc &d) {
                                   inv::DupCheck::draw(d, gADO.gcnHQ, gShop.gsStoreName, b, e);
                               }));
    });
    // Selection is by business date alone, ordered by number and date so repeats sit next to each
    // other.
    EXPECT_EQ(sql, QStringList({"SELECT InvNo , OPDate  , InvAmt   From INVOICE  WHERE OPDate >= " + QuotDate(b)
                                + "   AND OPDate <= " + QuotDate(e) + " Order BY  InvNo ,OPDate "}));
    // The same rows on the A4 queue, where the layout changes.
    qv::test::expectGolden("invoice", "bill_dup_check_a4", drawn([&](PrintDoc &d) {
                               inv::DupCheck::draw(d, gADO.gcnHQ, gShop.gsStoreName, b, e);
                           }, "A4 Office"));
}

TEST_P(BillReports, BillsAgainstTheirInvoices)
{
    auto check = [](const QString &no, double amt, const QString &opDate = QStringLiteral("2026/11/05"),
                    const QString &checkDate = QStringLiteral("2026/11/05 10:00:00")) {
        // Each bill has a business date, a check date and an amount; the invoices are tied to it
        // by CheckNo.
        gADO.gcnHQ.execute("INSERT INTO OCHECK (OPDate, CheckDate, CheckNo, CheckAmt) VALUES (?,?,?,?)",
                           {opDate, checkDate, no, amt});
    };
    auto order = [](const QString &check, const QString &pid, const QString &tbl) {
        gADO.gcnHQ.execute("INSERT INTO ORDERH (OPDate, CheckNo, OrderPID, TblName) VALUES ('2026/11/05',?,?,?)",
                           {check, pid, tbl});
    };
    check("C001", 1000); // agrees
    inv("AB00000001", 600, {}, {}, QStringLiteral("2026/11/05"), "C001");
    inv("AB00000002", 400, {}, {}, QStringLiteral("2026/11/05"), "C001");
    check("C002", 1000); // one invoice voided
    inv("AB00000003", 600, {}, {}, QStringLiteral("2026/11/05"), "C002");
    inv("AB00000004", 400, {}, "X", QStringLiteral("2026/11/05"), "C002");
    order("C002", "P0002", "收支A");
    order("C002", "P0003", "A1");
    check("C003", 1000); // 'IA' items cover the rest
    addItem("2026/11/05", "C003", "IA", 200);
    inv("AB00000005", 800, {}, {}, QStringLiteral("2026/11/05"), "C003");
    check("C004", 1000); // 'IA' items, invoiced in full
    addItem("2026/11/05", "C004", "IA", 150);
    addItem("2026/11/05", "C004", "IA", 50);
    inv("AB00000006", 1000, {}, {}, QStringLiteral("2026/11/05"), "C004");
    check("C005", 500); // no invoice
    order("C005", "P0005", "支出");
    check("C006", 0); // nothing to invoice
    order("C006", "P0006", "收支B");
    check("C007", 90.5);
    inv("AB00000007", 90.5, {}, {}, QStringLiteral("2026/11/05"), "C007");
    // With this bill outside 11/01–11/10, seven bills remain, C001–C007.
    check("C008", 70, "2026/11/20"); // outside the period

    const QDate b(2026, 11, 1), e(2026, 11, 10);
    // billSql chooses the date column from the typed start text, while the QDate values give the
    // bounds; see the end of this test.
    const auto bills = inv::BillCheck::readBills(gADO.gcnHQ, inv::BillCheck::billSql("2026/11/01", "2026/11/10", b, e));
    ASSERT_EQ(bills.size(), 7u);
    QStringList progress, sql;
    sql = recorded([&] {
        qv::test::expectGolden("invoice", "bill_check_roll", drawn([&](PrintDoc &d) {
                                   inv::BillCheck::draw(d, gADO.gcnHQ, bills, gShop.gsStoreName, "2026/11/01",
                                                        "2026/11/10", [&](const QString &t) { progress << t; });
                               }));
    });
    // The progress callback is called once for each bill read, in CheckNo order, starting with
    // C001.
    EXPECT_EQ(progress.size(), 7);
    EXPECT_TRUE(progress[0].startsWith("日期:2026/11/05")) << progress[0].toStdString();
    EXPECT_TRUE(progress[0].endsWith(",單號:C001")) << progress[0].toStdString();
    // No blank before "and": the statement runs as written on both databases.
    EXPECT_TRUE(sql.contains("SELECT InvNo, InvAmt From INVOICE where CheckNo = 'C002'"
                             "and (Delmark <> 'X' OR Delmark IS NULL) "));
    // Only for bills with IA items are those amounts read, to add them to the invoiced sum.
    EXPECT_TRUE(sql.contains("select amt from orderi  where refcheckno = 'C004' and itemtype = 'IA' "));
    // A bill with no invoice has its orders looked up so that its tables can be shown.
    EXPECT_TRUE(sql.contains("Select OrderPID, TblName From OrderH  where CheckNo = 'C005'"));
    // The orders of an agreeing bill are not looked up.
    EXPECT_FALSE(sql.contains("Select OrderPID, TblName From OrderH  where CheckNo = 'C001'"));
    qv::test::expectGolden("invoice", "bill_check_a4", drawn([&](PrintDoc &d) {
                               inv::BillCheck::draw(d, gADO.gcnHQ, bills, gShop.gsStoreName, "2026/11/01",
                                                    "2026/11/10", {});
                           }, "A4 Office"));

    // The start date typed as the open day selects by calendar date.
    EXPECT_EQ(inv::BillCheck::billSql(gBase.gsToday, gBase.gsToday, QDate(2026, 11, 30), QDate(2026, 11, 30)),
              "Select CheckNo, CheckAmt , OPDate From OCHECK Where CheckDate >= " + QuotDate("2026/11/30")
                  + " and CheckDate <= " + QuotDate("2026/11/30") + " order by CheckNo");
    // "2026/11/1" is not the open day's text, so the business date column is used.
    EXPECT_EQ(inv::BillCheck::billSql("2026/11/1", "2026/11/30", QDate(2026, 11, 30), QDate(2026, 11, 30)),
              "Select CheckNo, CheckAmt , OPDate From OCHECK Where OPDate >= " + QuotDate("2026/11/30")
                  + " and OPDate <= " + QuotDate("2026/11/30") + " order by CheckNo");
}

TEST_P(BillReports, DayByTableType)
{
    // The table list starts empty, so only the types added here exist.
    gADO.gcnHQ.execute("DELETE FROM TBLINFO");
    int tblNo = 0;
    auto table = [&tblNo](const QString &name, const QString &type) {
        gADO.gcnHQ.execute("INSERT INTO TBLINFO (TblNo, TblName, TblType) VALUES (?,?,?)", {++tblNo, name, type});
    };
    auto order = [](const QString &check, const QString &tbl, const QVariant &opDate) {
        gADO.gcnHQ.execute("INSERT INTO ORDERH (OPDate, CheckNo, OrderPID, TblName) VALUES (?,?,'P',?)",
                           {opDate, check, tbl});
    };
    // Types A, B and C give three grid rows: A = 100 + 50.5 + 40 = 190.5 from K1 at T1 and the
    // lower-case x of K3 at T2, B = 300 with K2's void of 700 left out, and C = 0 for T4.
    table("T1", "A");
    table("T2", "A");
    table("T3", "B");
    table("T4", "C"); // no invoice: printed with 0
    const QString today = gBase.gsToday;
    inv("AB00000001", 100, {}, {}, today, "K1");
    inv("AB00000002", 50.5, {}, {}, QVariant(), "K1"); // two invoices of one bill
    order("K1", "T1", QVariant());
    inv("AB00000003", 300, {}, {}, today, "K2");
    order("K2", "T3", today);
    inv("AB00000004", 700, {}, "X", today, "K2"); // voided: no type
    inv("AB00000005", 40, {}, "x", today, "K3");  // counted under its type
    order("K3", "T2", today);
    // Table ZZ is not in the list, and K5's only order lies on another day, so neither amount
    // appears in the first grid.
    inv("AB00000006", 60, {}, {}, today, "K4"); // table not in the list
    order("K4", "ZZ", today);
    inv("AB00000007", 80, {}, {}, today, "K5"); // no order that day
    order("K5", "T1", QStringLiteral("2026/11/29"));

    FlexGrid g;
    QStringList sql = recorded([&] {
        qv::test::expectGolden("invoice", "bill_table_types", drawn([&](PrintDoc &d) {
                                   inv::TableTypes::draw(d, gADO.gcnHQ, g, gShop.gsStoreName, today);
                               }));
    });
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(0, 0), "A");
    EXPECT_EQ(g.textMatrix(0, 1), "190.5");
    EXPECT_EQ(g.textMatrix(1, 1), "300");
    EXPECT_EQ(g.textMatrix(2, 1), "0");
    // A bill's table is found through its order, matching a NULL business date as the open day.
    EXPECT_TRUE(sql.contains(" Select h.TblName , t.TblType  From OrderH h left join Tblinfo t    on h.TblName  = t.TblName"
                             " Where ( h.OPDate is NULL      OR h.OPDate  = "
                             + QuotDate(today) + " )  And h.CheckNo = 'K1'"));
    // Rows with any DelMark other than '' are counted apart; a NULL mark matches neither '' nor <>
    // ''.
    EXPECT_TRUE(sql.contains("SELECT Count(InvNo) as CountInv  , Sum(InvAmt) as SumInvAmt From INVOICE  Where ( OPDate is "
                             "NULL      OR OPDate  = "
                             + QuotDate(today) + " )    AND DelMark <> '' "));

    // A table missing from the list counts under the empty type when the list has one.
    table("T9", "");
    // With an empty type now in the list, K4's 60 at table ZZ counts under it, which adds a fourth
    // row.
    FlexGrid g2;
    const QString dump = drawn([&](PrintDoc &d) { inv::TableTypes::draw(d, gADO.gcnHQ, g2, gShop.gsStoreName, today); });
    ASSERT_EQ(g2.rows(), 4);
    EXPECT_EQ(g2.textMatrix(0, 0), "");
    EXPECT_EQ(g2.textMatrix(0, 1), "60");
}

// The reports run from the invoice window's buttons and print on the bill printer.
TEST_P(BillReports, ButtonsPrintFromThePreviewOnTheBillPrinter)
{
    // Collects the message boxes the window would show, so their texts can be checked without an
    // operator.
    qvtest::ScriptedPrompt prompts;
    QStringList jobs;
    // Records each print job as device plus 1 for a page narrower than 5000 units, 0 otherwise;
    // returning true reports the job as printed.
    PrintDoc::setPrintSink([&jobs](const PrintDoc &doc, const QString &device, int, int) {
        jobs << device + ":" + QString::number(doc.pageWidth() < 5000);
        return true;
    });
    // Bill C1 is 90 against an invoice of 100, so the bill check has a difference to show.
    inv("AB00000001", 100, "12345678", {}, QStringLiteral("2026/11/05"), "C1");
    gADO.gcnHQ.execute("INSERT INTO OCHECK (OPDate, CheckDate, CheckNo, CheckAmt) VALUES "
                       "('2026/11/05', '2026/11/05', 'C1', 90)");
    fmQV0214 &f = fmQV0214::instance();
    f.txtOpDate->setText("2026/11/05");
    f.txtDateB->setText("2026/11/01");
    f.txtDateE->setText("2026/11/30");
    f.txtInvNoB->setText("AB00000001");
    f.txtInvNoE->setText("AB00000250");

    const char *buttons[] = {"cmdPrintTM", "cmdPrintTM_S", "cmdDayListT88", "cmdInvNoCheck", "cmdSumInv", "cmdPrintTblType"};
    // No bill printer: the message and no preview (the duplicate check goes on).
    for (const char *name : buttons) {
        prompts.clear();
        DialogDriver drv;
        if (QString(name) == "cmdInvNoCheck")
            drv.next().closeBox();
        qobject_cast<QPushButton *>(f.control(name))->click();
        ASSERT_EQ(prompts.messages().size(), 1) << name;
        EXPECT_EQ(prompts.messages()[0].text, "帳單印表機未安裝:") << name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    }
    EXPECT_TRUE(jobs.isEmpty());

    // With the bill printer set, every preview must open on BILL80 and print there.
    SaveSetting("QV3", "KP", "CPrinter", "BILL80");
    prompts.clear();
    for (const char *name : buttons) {
        DialogDriver drv;
        drv.next().check([name](QWidget *d) {
            auto *w = qobject_cast<frmVSPBlank *>(d);
            ASSERT_TRUE(w) << name;
            EXPECT_EQ(w->vsp().device(), "BILL80");
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
        }).click("cmdPrint").closeBox();
        qobject_cast<QPushButton *>(f.control(name))->click();
        EXPECT_EQ(drv.done(), 1) << name;
    }
    {
        DialogDriver drv;
        drv.next().click("cmdPrint").closeBox();
        // The triplicate form called directly goes through the same preview, making seven narrow
        // jobs on BILL80.
        f.Inv3Lmonth();
        EXPECT_EQ(drv.done(), 1);
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(jobs, QStringList(7, "BILL80:1"));

    // The bill check: the operator picks the A4 queue from the list.
    jobs.clear();
    {
        // The pick list shows a heading row and one row for each catalog printer; clicking row 2
        // picks A4 Office, so the job is wide.
        DialogDriver drv;
        drv.next().check([](QWidget *d) {
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgCode")->grid();
            ASSERT_EQ(g.rows(), 3);
            EXPECT_EQ(g.textMatrix(0, 1), "印表機名稱");
            EXPECT_EQ(g.textMatrix(1, 0), "0");
            EXPECT_EQ(g.textMatrix(1, 1), "BILL80");
            EXPECT_EQ(g.textMatrix(2, 1), "A4 Office");
        }).clickCell("fgCode", 2, 0);
        drv.next().check([](QWidget *d) {
            auto *w = qobject_cast<frmVSPBlank *>(d);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->fvHeader, "帳單發票差異檢查表");
            EXPECT_TRUE(w->vsp().dump().contains("AB00000001"));
        }).click("cmdPrint").closeBox();
        qobject_cast<QPushButton *>(f.control("cmdInvCheck"))->click();
        EXPECT_EQ(drv.done(), 2);
    }
    EXPECT_EQ(jobs, QStringList({"A4 Office:0"}));
    // A successful run leaves the status panel empty.
    EXPECT_EQ(f.elaMsg->caption(), "");

    // A reversed period: its message stays on the panel.
    f.txtDateE->setText("2026/10/01");
    // A reversed period stops before the pick list, so no DialogDriver is needed.
    qobject_cast<QPushButton *>(f.control("cmdInvCheck"))->click();
    EXPECT_EQ(f.elaMsg->caption(), "結束日期比開始日期大, 請檢查");

    // Cancelled pick list: no preview.
    f.txtDateE->setText("2026/11/30");
    {
        DialogDriver drv;
        // Cancelling the pick list ends the run: the job count stays at 1.
        drv.next().click("cmdCancel");
        qobject_cast<QPushButton *>(f.control("cmdInvCheck"))->click();
        EXPECT_EQ(drv.done(), 1);
    }
    EXPECT_EQ(jobs.size(), 1);

    // The next roll from the lowest number on or after the start date.
    f.txtInvNoB->clear();
    // An empty start box makes the next roll begin at the lowest number on or after the start
    // date; the "x" in the end box is replaced.
    f.txtInvNoE->setText("x");
    f.cmdNextBatch_Click();
    EXPECT_EQ(f.txtInvNoB->text(), "AB00000001");
    EXPECT_EQ(f.txtInvNoE->text(), "AB00000250");
    // With the boxes filled, the next roll follows on from the end box: 251–500.
    f.cmdNextBatch_Click();
    EXPECT_EQ(f.txtInvNoB->text(), "AB00000251");
    EXPECT_EQ(f.txtInvNoE->text(), "AB00000500");
    f.txtInvNoB->clear();
    f.txtInvNoE->setText("x");
    // No invoice lies on or after 2026/11/06, so both boxes keep their text.
    f.txtDateB->setText("2026/11/06");
    f.cmdNextBatch_Click();
    EXPECT_EQ(f.txtInvNoB->text(), "");
    EXPECT_EQ(f.txtInvNoE->text(), "x");
    // Cleared so later tests print through the normal path again.
    PrintDoc::setPrintSink({});
}

// Each BillReports test runs once on SQLite and once on PostgreSQL, each named by
// backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, BillReports, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
