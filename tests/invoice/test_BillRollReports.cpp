// The roll summed per station, the roll's triplicate lines in blocks of 50,
// the period's two-part invoices per station and day, and the period's voided
// invoices: checks, figures, page dumps from one fixture, exact statements on
// both databases, the void list's saved grid, and runs from the window.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "invoice/BillRollReports.h"
#include "platform/Big5.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/StatusPanel.h"
#include "platform/TextMetrics.h"
#include "platform/UserSettings.h"
#include "preview/ReportExport.h"
#include "preview/frmVSPBlank.h"
#include "support/DialogDriver.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;
using qvtest::Inv;

namespace {

// Three printers with their paper. BILL80 is an 80 mm roll and W5000 a sheet 250 points wide; "A4
// Office" has no paper entry here and is the default, which the void list falls back to when no
// bill printer is set.
PrinterSet printers()
{
    PrinterSet set;
    set.names = {"BILL80", "W5000", "A4 Office"};
    set.defaultName = "A4 Office";
    set.paper["BILL80"] = QPageSize(QSizeF(80, 297), QPageSize::Millimeter, "Roll 80");
    // 5000 twips = 250 points.
    set.paper["W5000"] = QPageSize(QSizeF(250, 800), QPageSize::Point, "W5000");
    return set;
}

} // namespace

// --- Checks and figures ------------------------------------------------------------------------

TEST(BillRollFrame, ChecksInTheirOrder)
{
    // The settings file and printer list are process-wide overrides, so they are pointed at a
    // fresh folder and a fixed list here and reset at the end of the test.
    qvtest::TestFolder dir;
    UserSettings::setFilePath(dir.file("settings.ini"));
    PrinterCatalog::setOverride(printers());
    using Stop = inv::BillStart::Stop;
    using F = inv::BillFrame;
    using Case = qvtest::BillFrameCase;
    // Each case changes one field of these good inputs, so the expected stop comes from that
    // change alone.
    const inv::BillInputs ok{"", "2026/11/01", "2026/11/30", "AB00000001", "AB00000250"};
    auto with = [&ok](auto change) {
        inv::BillInputs in = ok;
        change(in);
        return in;
    };
    // A case holds the frame, the inputs, the saved bill printer, where the check stops and the
    // message with its icon. Both nullptr and "" end in the message with an empty name, and
    // "bill80" is refused against "BILL80", so the name must match in case.
    const Case cases[] = {
        {F::posSummary(), with([](auto &i) { i.invNoB = "AB0000001"; }), "BILL80", Stop::MessageBox,
         "發票號碼長度應該要10碼", vbExclamation},
        {F::posSummary(), with([](auto &i) { i.invNoE = "aB00000250"; }), nullptr, Stop::MessageBox,
         "發票號碼前2碼必需是A-Z", vbExclamation},
        {F::posSummary(), ok, "", Stop::MessageBox, "帳單印表機未安裝:", vbInformation},
        {F::triplicate(), with([](auto &i) { i.invNoB = "A100000001"; }), "BILL80", Stop::MessageBox,
         "發票號碼前2碼必需是A-Z", vbExclamation},
        {F::triplicate(), ok, "bill80", Stop::MessageBox, "帳單印表機未安裝:bill80", vbInformation},
        // The first number above the last is not refused.
        {F::triplicate(), with([](auto &i) { std::swap(i.invNoB, i.invNoE); }), "BILL80", Stop::None, "", 0},
        // The monthly list asks for the printer before it reads the dates.
        {F::monthDetail(), with([](auto &i) { i.dateE = "2026/10/01"; }), nullptr, Stop::MessageBox,
         "帳單印表機未安裝:", vbInformation},
        {F::monthDetail(), with([](auto &i) { i.dateE = "2026/10/01"; }), "BILL80", Stop::StatusPanel,
         "結束日期比開始日期大, 請檢查", 0},
        {F::monthDetail(), ok, "BILL80", Stop::None, "", 0},
        // The void list goes on without the bill printer and says so.
        {F::voidList(), with([](auto &i) { i.dateE = "2026/10/01"; }), nullptr, Stop::StatusPanel,
         "結束日期比開始日期大, 請檢查", 0},
        {F::voidList(), ok, "NOPE", Stop::None, "帳單印表機未安裝:NOPE", vbInformation},
        {F::voidList(), ok, "W5000", Stop::None, "", 0},
    };
    // The cases are checked in the order listed, which pins which check runs first when an input
    // fails more than one.
    qvtest::expectBillFrameCases(cases);
    EXPECT_TRUE(F::voidList().noticeOnPanel);
    EXPECT_EQ(F::monthDetail().topMargin, 500);
    EXPECT_TRUE(F::monthDetail().hourglass);
    // Undo the global overrides so later tests see the real printer list and settings file.
    PrinterCatalog::setOverride(std::nullopt);
    UserSettings::setFilePath({});
}

TEST(BillRollFigures, TaxPerInvoiceWithBuyerOncePerStationWithout)
{
    // ntSum is the invoice's tax-free part, 0 when the invoice has none.
    struct Invoice {
        double amount;
        const char *bno;
        double ntSum = 0;
    };
    // Expected figures are in hundredths: an amount of 105 gives a net of 10000 and a tax of 500.
    struct Case {
        std::vector<Invoice> invoices;
        qint64 bizNet, bizTax, plainNet, plainTax;
        qint64 bizFree = 0, plainFree = 0;
    } cases[] = {
        {{{105, "12345678"}}, 10000, 500, 0, 0},
        {{{100, "12345678"}}, 9500, 500, 0, 0},
        {{{10, "12345678"}}, 1000, 0, 0, 0},
        // Summed first: 100 gives 5, each 50 alone would give 2.
        {{{50, ""}, {50, ""}}, 0, 0, 9500, 500},
        {{{105, "1"}, {100, "2"}, {52.5, ""}, {52.5, ""}}, 19500, 1000, 10000, 500},
        // A half cent of tax goes up: 10.5 / 1.05 * 0.05 = 0.5.
        {{{10.5, "1"}}, 950, 100, 0, 0},
        // Tax-free parts are sales without tax, each capped at its invoice and kept
        // apart from the taxable sales: 1,806 pays 86 on 1,720.
        {{{2046, "1", 240}}, 172000, 8600, 0, 0, 24000, 0},
        {{{700, "1", 70}}, 60000, 3000, 0, 0, 7000, 0},
        {{{2046, "", 240}, {100, "", 300}, {50, "", -10}}, 0, 0, 176800, 8800, 0, 34000},
    };
    // add() takes the invoices one at a time, and close() must run before the figures are read,
    // because invoices without a buyer number are taxed only once, on their station's total. For
    // {2046,"",240},{100,"",300},{50,"",-10}: the free parts are 240, 100 (capped) and 0, so free
    // is 340. The taxable sum is 1806+0+50 = 1856, the tax 1856/1.05*0.05 = 88.38 rounds to 88,
    // and the net is 1768.
    for (const Case &c : cases) {
        inv::PosSummary::Figures f;
        for (const Invoice &i : c.invoices)
            f.add(i.amount, i.bno, i.ntSum);
        f.close();
        EXPECT_EQ(f.bizNet, c.bizNet);
        EXPECT_EQ(f.bizTax, c.bizTax);
        EXPECT_EQ(f.plainNet, c.plainNet);
        EXPECT_EQ(f.plainTax, c.plainTax);
        EXPECT_EQ(f.bizFree, c.bizFree);
        EXPECT_EQ(f.plainFree, c.plainFree);
        // Whatever the rounding, net, tax and tax-free must add back to the amount on each side.
        EXPECT_EQ(f.bizNet + f.bizTax + f.bizFree, f.bizAmount);
        EXPECT_EQ(f.plainNet + f.plainTax + f.plainFree, f.plainAmount);
    }
}

TEST(BillRollFigures, NumberRangesBreakAtGapsAndRepeats)
{
    // Ranges print the first number in full and only the last four digits of the end. A repeated
    // number ends the range and opens the next one at that same number.
    struct Case {
        QStringList nos;
        const char *text;
    } cases[] = {
        {{"XY00000001", "XY00000002", "XY00000003", "XY00000004", "XY00000005"}, "XY00000001-0005"},
        {{"XY00000001", "XY00000002", "XY00000005"}, "XY00000001-0002\r\nXY00000005-0005"},
        {{"XY00000001", "XY00000002", "XY00000002", "XY00000003"}, "XY00000001-0002\r\nXY00000002-0003"},
        {{"XY00000009"}, "XY00000009-0009"},
        {{}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inv::MonthDetail::rangesText(c.nos), QString::fromUtf8(c.text)) << c.nos.join(",").toStdString();
    // 25550 hundredths prints as 255.5, followed by the count of voided invoices.
    EXPECT_EQ(inv::Triplicate::closingRow(25550, 1), "總計: 255.5  作廢: 1張;");
}

// --- Reports on the database -----------------------------------------------------------------

class BillRollReports : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // The base fixture may skip a backend that is not available, and then there is no database
        // to set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        PrinterCatalog::setOverride(printers());
        sellerParams();
    }
    void TearDown() override
    {
        PrinterCatalog::setOverride(std::nullopt);
        InvoiceTest::TearDown();
    }
    // Adds one invoice whose check number is its invoice number, so addItem lines given that
    // number belong to the invoice's own bill. A null opDate leaves the business date empty, while
    // the invoice date falls back to 2026/11/07.
    void inv(const QString &no, double amt, const QString &pos, const QVariant &opDate, const QString &bno = {},
             const QString &del = {})
    {
        Inv i;
        i.invNo = no, i.amt = amt, i.posId = pos, i.bno = bno, i.delMark = del, i.opDate = opDate;
        i.invDate = opDate.isNull() ? QStringLiteral("2026/11/07") : opDate.toString();
        i.checkNo = no;
        addInvoice(i);
    }
    // Runs raw SQL on the HQ connection, for states that addInvoice does not write, such as NULL
    // marks and NULL stations.
    void sql(const QString &s) { gADO.gcnHQ.execute(s); }
    // Two stations and one without POSID over November, with voids (also a
    // NULL and a lower-case mark), buyers with and without numbers, a gap, a
    // repeat, both on one day, 'NT' items, and an invoice without business date.
    void fixture()
    {
        const QString d3 = "2026/11/03", d4 = "2026/11/04", d5 = "2026/11/05", d6 = "2026/11/06";
        inv("AB00000001", 105, "WS01", d3, "12345678");
        inv("AB00000002", 100, "WS01", d3, "12345678");
        inv("AB00000003", 10, "WS01", d3, "87654321");
        inv("AB00000004", 50, "WS01", d3);
        inv("AB00000005", 1050, "WS01", d3);
        // A gap (8) and a repeat (7) on one day.
        inv("AB00000006", 200, "WS01", d4);
        inv("AB00000007", 210, "WS01", d4);
        inv("AB00000007", 220, "WS01", d4);
        inv("AB00000009", 300, "WS01", d4, {}, "X");
        // A gap alone.
        inv("AB00000010", 70, "WS01", d5);
        // The mark is set to NULL after the insert. The void filters must still treat this invoice
        // as live.
        sql("UPDATE INVOICE SET DelMark = NULL WHERE InvNo = 'AB00000010'");
        // A lower-case mark does not count as a void: only 'X' matches DelMark = 'X'.
        inv("AB00000011", 80, "WS01", d5, {}, "x");
        inv("AB00000014", 1234.5, "WS01", d5, {}, "X");
        // A repeat alone.
        inv("AB00000015", 90, "WS01", d6);
        inv("AB00000016", 95, "WS01", d6, "12345678");
        inv("AB00000016", 96, "WS01", d6);
        inv("AB00000017", 97, "WS01", d6);
        inv("AB00000101", 500, "WS02", d3);
        inv("AB00000102", 525, "WS02", d3, "12345678", "X");
        inv("AB00000103", 630, "WS02", d4);
        // No station and no business date.
        inv("AB00000200", 77, "", d5);
        // The station is NULL, not '', so the reports must group it with '' through COALESCE.
        sql("UPDATE INVOICE SET POSID = NULL WHERE InvNo = 'AB00000200'");
        // With no business date this invoice is left out of every OPDate range, yet it stays in
        // the roll's number range by its invoice date.
        inv("AB00000201", 88, "WS02", QVariant());
        // Tax-free items of a WS01 order on the 3rd that no invoice's check holds: they free nothing.
        sql("INSERT INTO ORDERH (OPDate, OrderPID, POSID) VALUES ('2026/11/03', 'P1', 'WS01')");
        sql("INSERT INTO ORDERI (OPDate, OrderPID, ItemType, Amt) VALUES ('2026/11/03', 'P1', 'NT', 200)");
        sql("INSERT INTO ORDERI (OPDate, OrderPID, ItemType, Amt) VALUES ('2026/11/03', 'P1', 'NT', 0.5)");
        sql("INSERT INTO ORDERI (OPDate, OrderPID, ItemType, Amt) VALUES ('2026/11/03', 'P1', 'I', 999)");
        // Tax-free lines of two invoices' own bills: no tax is taken of them.
        addItem(d3, "AB00000001", "NT", 21);
        addItem(d3, "AB00000005", "NT", 210);
    }
    // 51 invoices of one roll on another month.
    void longRoll()
    {
        // Numbers run from QK12345000 to QK12345050 with amounts 100 to 350 in steps of 5. Every
        // third invoice, from k = 0, has a buyer number, and k = 4, 21 and 38 are voided, so the
        // roll fills one block of 50 plus one row.
        for (int k = 0; k < 51; ++k)
            inv(QStringLiteral("QK12345%1").arg(k, 3, 10, QLatin1Char('0')), 100 + k * 5, "WS03", "2026/10/15",
                k % 3 ? QString() : "12345678", k % 17 == 4 ? "X" : "");
    }
};

TEST_P(BillRollReports, RollSummedPerStation)
{
    fixture();
    const QString a = "AB00000001", b = "AB00000250";
    // CutThenTrim chooses how the seller head is read for the roll summary. The monthly list reads
    // it with the default.
    const inv::SellerHead seller = inv::SellerHead::read(inv::SellerCut::CutThenTrim);
    // recorded() collects each statement the draw runs, and drawn() returns the page dump that is
    // compared with its golden file.
    const QStringList got = recorded([&] {
        qv::test::expectGolden("invoice", "bill_pos_summary", drawn([&](PrintDoc &d) {
                                   inv::PosSummary::draw(d, gADO.gcnHQ, gShop.gsStoreName, seller, a, b);
                               }));
    });
    const QString y2k = QuotDate("2000/01/01");
    // One summary query, then two per station for '', WS01 and WS02: the live rows and the voided
    // rows.
    ASSERT_EQ(got.size(), 1 + 3 * 2);
    EXPECT_EQ(got[0], " SELECT COALESCE(POSID, '') as POSID  ,  Min(InvNo) as MinNO , Max(InvNo) as MaxNo ,"
                      " Sum(InvAmt) as SumInvAmt "
                      " From INVOICE  Where InvNo >= 'AB00000001'   and InvNo <= 'AB00000250' AND InvDate >= "
                          + y2k + " GROUP BY COALESCE(POSID, '')  Order BY COALESCE(POSID, '')");
    // A NULL station is the station '': it sorts first on both databases, before WS01.
    const int ws01 = 3;
    // The station's live rows exclude only 'X', so NULL and lower-case marks are summed as sales.
    EXPECT_EQ(got[ws01], " SELECT  InvNo, InvDate, InvType,  BNo, CheckNo, InvAmt,  DelMark,  Remark , POSID, "
                             + inv::taxFreeSum() + " as TaxFree "
                         " From INVOICE Where InvNo >='AB00000001' AND InvNo <= 'AB00000250' AND POSID = 'WS01'"
                         " AND (DelMark <> 'X' OR DelMark IS NULL)");
    EXPECT_EQ(got[ws01 + 1], " Select InvNo, InvAmt From INVOICE Where InvNo >='AB00000001' AND InvNo <= "
                             "'AB00000250' AND POSID = 'WS01' AND DelMark = 'X' ");
    EXPECT_TRUE(got.contains(" Select InvNo, InvAmt From INVOICE Where InvNo >='AB00000001' AND InvNo <= "
                             "'AB00000250' AND (POSID = '' OR POSID IS NULL) AND DelMark = 'X' "));
    // A roll without invoices: the head alone.
    const QString none = drawn([&](PrintDoc &d) {
        inv::PosSummary::draw(d, gADO.gcnHQ, gShop.gsStoreName, {}, "ZZ00000000", "ZZ00000249");
    });
    EXPECT_TRUE(none.contains("迄: ZZ00000249"));
    EXPECT_FALSE(none.contains("收銀機編號:"));
}

TEST_P(BillRollReports, TriplicateInBlocksOfFifty)
{
    fixture();
    // The 51-invoice roll is on another month and number prefix, so it cannot mix with the
    // November fixture in either range.
    longRoll();
    const QStringList got = recorded([&] {
        qv::test::expectGolden("invoice", "bill_triplicate_51", drawn([&](PrintDoc &d) {
                                   inv::Triplicate::draw(d, gADO.gcnHQ, "QK12345000", "QK12345249");
                               }));
    });
    // The triplicate list reads all its rows with one statement in number order and splits them
    // into blocks of 50 while drawing.
    EXPECT_EQ(got, QStringList({"select INVOICE.*, " + inv::taxFreeSum()
                                + " as TaxFree From INVOICE  Where InvNo >= 'QK12345000'   and InvNo <= 'QK12345249'"
                                  "   and InvDate > "
                                + QuotDate("2000/01/01") + " order by invno "}));
    qv::test::expectGolden("invoice", "bill_triplicate_roll", drawn([&](PrintDoc &d) {
                               inv::Triplicate::draw(d, gADO.gcnHQ, "AB00000001", "AB00000250");
                           }));
    // No rows: title, range and heads, no closing line.
    const QString none = drawn([&](PrintDoc &d) { inv::Triplicate::draw(d, gADO.gcnHQ, "ZZ00000000", "ZZ00000249"); });
    EXPECT_TRUE(none.contains("\"發票淨額\""));
    EXPECT_FALSE(none.contains("總計: "));
}

TEST_P(BillRollReports, MonthlyDetailPerStationAndDay)
{
    fixture();
    // "Y" turns on the tax-free lines of the monthly list; they are cleared again before the empty
    // period is drawn.
    gShop.gvTaxFreeSum = "Y";
    const QDate b(2026, 11, 1), e(2026, 11, 30);
    const inv::SellerHead seller = inv::SellerHead::read();
    const QStringList got = recorded([&] {
        qv::test::expectGolden("invoice", "bill_month_detail", drawn([&](PrintDoc &d) {
                                   inv::MonthDetail::draw(d, gADO.gcnHQ, seller, b, e);
                               }));
    });
    // The first statement groups by station and business date, and the per-day statements follow
    // for each group it returns.
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got[0], "SELECT COALESCE(POSID, '') as POSID, OPDate  , Min(InvNo) as MinNO , Max(InvNo) as MaxNo ,"
                      " Sum(InvAmt) as SumInvAmt"
                      " From INVOICE  WHERE OPDate >= "
                          + QuotDate(b) + "   AND OPDate <= " + QuotDate(e)
                          + "   AND OPDate IS NOT NULL  GROUP BY COALESCE(POSID, ''), OPDate "
                            " Order BY COALESCE(POSID, ''), OPDate ");
    // The day of the gap and the repeat: its statements in order, the ranges rebuilt after the repeats.
    const QString w = " WHERE OPDate = " + QuotDate("2026/11/04") + "   AND POSID = 'WS01'";
    const QStringList day4 = {
        "Select InvNo, InvAmt From INVOICE" + w + "   AND DelMark <> '' ",
        inv::dayTaxFreeSql("2026/11/04", "WS01"),
        "Select Count(*) as CountInv From INVOICE" + w,
        "SELECT OPDate, InvNo , count(InvNo) as CountInv  From INVOICE " + w
            + " GROUP by OPDate, InvNo  Having Count(InvNo) > 1 ",
        "Select InvNo From INVOICE" + w + " Order By InvNo ",
    };
    // The day's statements are found by their first one and must then run back to back in this
    // order.
    const qsizetype at = got.indexOf(day4[0]);
    ASSERT_GE(at, 0);
    EXPECT_EQ(got.mid(at, 5), day4);
    // Without POSID: the per-day statements compare with ''.
    EXPECT_TRUE(got.contains("Select Count(*) as CountInv From INVOICE WHERE OPDate = " + QuotDate("2026/11/05")
                             + "   AND (POSID = '' OR POSID IS NULL)"));
    // A period without invoices: the head and the closing summary.
    gShop.gvTaxFreeSum.clear();
    const QString none = drawn([&](PrintDoc &d) {
        // The period spans two calendar years, and the head shows its start year in the ROC
        // calendar (2023 − 1911 = 112) with the months 12-1.
        inv::MonthDetail::draw(d, gADO.gcnHQ, inv::SellerHead::read(), QDate(2023, 12, 1), QDate(2024, 1, 31));
    });
    EXPECT_TRUE(none.contains("中華民國112年12-1月"));
    EXPECT_FALSE(none.contains("收銀機編號"));
    EXPECT_FALSE(none.contains("免稅合計"));
    EXPECT_TRUE(none.contains("\"作廢張數\" | >1700 \"0\""));
}

TEST_P(BillRollReports, VoidListOnRollAndSheetWithItsGrid)
{
    fixture();
    const QDate b(2026, 11, 1), e(2026, 11, 30);
    struct Paper {
        const char *device, *golden;
        int columns;
    } papers[] = {{"BILL80", "bill_void_list_roll", 1}, {"W5000", "bill_void_list_5000", 1},
                  {"A4 Office", "bill_void_list_a4", 2}};
    // The same void list is drawn on the roll, the narrow sheet and A4, and each time the
    // on-screen grid must keep its five columns and hold the same rows.
    for (const Paper &p : papers) {
        frmVSPBlank w;
        // Fixed text metrics keep the page dump the same from machine to machine.
        w.vsp().setMetrics(TextMetrics::fixed());
        ASSERT_TRUE(w.vsp().setDevice(p.device));
        // VoidList draws into the window itself: the preview page and the grid fgList.
        const QStringList got = recorded([&] { inv::VoidList::draw(w, gADO.gcnHQ, gShop.gsStoreName, b, e); });
        EXPECT_EQ(got, QStringList({"SELECT *  From INVOICE  WHERE OPDate >= " + QuotDate(b) + "   AND OPDate <= "
                                    + QuotDate(e) + "   AND DelMark = 'X'  Order BY OPDate, InvNo "}));
        const QString dump = w.vsp().dump();
        qv::test::expectGolden("invoice", p.golden, dump);

        const FlexGrid &g = w.fgList();
        ASSERT_EQ(g.cols(), 5) << p.device;
        qvtest::TestFolder dir;
        const QString path = dir.file("void.csv");
        // The grid is saved as CSV and compared byte for byte after encoding to Big5 with CRLF
        // line ends.
        ASSERT_TRUE(ReportExport::saveCsv(g, path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QString rows;
        // Only the three 'X' marks are listed; the lower-case and NULL marks are not.
        // 525+300+1234.5 = 2059.5 prints as "2,060", quoted because of its comma.
        for (const char *line :
             {"作廢發票明細表,,,,", "店名: 信義店,,,,", "日期: 2026/11/01-2026/11/30,,,,", "日期,發票號碼,金額,,",
              "2026/11/03,AB00000102,525,,", "2026/11/04,AB00000009,300,,", "2026/11/05,AB00000014,1234.5,,",
              "作廢張數: 3,,,,", "\"作廢金額: 2,060\",,,,"})
            rows += QString::fromUtf8(line) + "\r\n";
        EXPECT_EQ(bytes, Big5::encode(rows)) << p.device << "\n" << Big5::decode(bytes).toStdString();
    }
    // Nothing voided: the count 0 and the amount 0 in the amount format.
    frmVSPBlank w;
    gShop.gsStoreName.clear();
    inv::VoidList::draw(w, gADO.gcnHQ, gShop.gsStoreName, QDate(2026, 1, 1), QDate(2026, 1, 31));
    // With no voids the grid keeps six rows: title, store, date, heads, count and amount.
    EXPECT_EQ(w.fgList().rows(), 6);
    // With the store name cleared, the label is left with nothing after it.
    EXPECT_EQ(w.fgList().textMatrix(1, 0), "店名: ");
    EXPECT_EQ(w.fgList().textMatrix(5, 0), "作廢金額: 0");
}

// The four reports run from the invoice window's buttons.
TEST_P(BillRollReports, ButtonsPrintFromThePreview)
{
    fixture();
    qvtest::ScriptedPrompt prompts;
    QStringList jobs;
    // The sink takes the place of real printing, recording each job as device:pages and reporting
    // success.
    PrintDoc::setPrintSink([&jobs](const PrintDoc &doc, const QString &device, int, int) {
        jobs << device + ":" + QString::number(doc.pageCount());
        return true;
    });
    fmQV0214 &f = fmQV0214::instance();
    f.txtDateB->setText("2026/11/01");
    f.txtDateE->setText("2026/11/30");
    f.txtInvNoB->setText("AB00000001");
    f.txtInvNoE->setText("AB00000250");
    // Buttons are found by their control names and clicked, which runs the same handlers as the
    // window.
    auto click = [&f](const char *name) { qobject_cast<QPushButton *>(f.control(name))->click(); };

    // No bill printer: three stop with the message, the void list goes on.
    for (const char *name : {"cmdSumInv2", "cmdSumInv3", "cmdTM88MonthRpt"}) {
        prompts.clear();
        click(name);
        ASSERT_EQ(prompts.messages().size(), 1) << name;
        EXPECT_EQ(prompts.messages()[0].text, "帳單印表機未安裝:") << name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    }
    EXPECT_TRUE(jobs.isEmpty());
    prompts.clear();
    {
        // DialogDriver handles the next modal dialog: it checks the preview, prints and closes it,
        // and done() counts the dialogs it handled.
        DialogDriver drv;
        drv.next().check([](QWidget *d) {
            auto *w = qobject_cast<frmVSPBlank *>(d);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->vsp().device(), "A4 Office");
            // Nine rows here: the six fixed rows plus the three November voids.
            EXPECT_EQ(w->fgList().rows(), 9);
        }).click("cmdPrint").closeBox();
        click("cmdVoidList");
        EXPECT_EQ(drv.done(), 1);
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
    // The void list reports the missing printer on the status panel instead of in a box.
    EXPECT_EQ(f.elaMsg->caption(), "帳單印表機未安裝:");
    EXPECT_EQ(jobs, QStringList({"A4 Office:1"}));

    // With BILL80 saved as the bill printer, all four buttons preview on it, with the document
    // ended before the preview shows.
    SaveSetting("QV3", "KP", "CPrinter", "BILL80");
    jobs.clear();
    for (const char *name : {"cmdSumInv2", "cmdSumInv3", "cmdTM88MonthRpt", "cmdVoidList"}) {
        DialogDriver drv;
        drv.next().check([name](QWidget *d) {
            auto *w = qobject_cast<frmVSPBlank *>(d);
            ASSERT_TRUE(w) << name;
            EXPECT_EQ(w->vsp().device(), "BILL80");
            EXPECT_TRUE(w->vsp().isEnded());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
        }).click("cmdPrint").closeBox();
        click(name);
        EXPECT_EQ(drv.done(), 1) << name;
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(jobs.size(), 4);

    // The ticked box hands over to the old form before any check of its own.
    f.chkInv3Lmonth->setChecked(true);
    f.txtInvNoB->setText("bad");
    click("cmdSumInv3");
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].text, "發票號碼長度應該要10碼");
    f.chkInv3Lmonth->setChecked(false);
    prompts.clear();
    click("cmdSumInv2");
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].text, "發票號碼長度應該要10碼");

    // Dates in the wrong order: the status panel; a date that is none: the error box, no preview.
    f.txtDateE->setText("2026/10/01");
    for (const char *name : {"cmdTM88MonthRpt", "cmdVoidList"}) {
        f.elaMsg->setCaption({});
        click(name);
        EXPECT_EQ(f.elaMsg->caption(), "結束日期比開始日期大, 請檢查") << name;
    }
    // February 30 is not a date, so each handler ends in its error box, which names the handler,
    // and nothing is printed.
    f.txtDateE->setText("2026/02/30");
    prompts.clear();
    jobs.clear();
    for (const char *name : {"cmdTM88MonthRpt", "cmdVoidList"}) {
        click(name);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    }
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages()[0].text.contains("fmQV0214_cmdTM88MonthRpt_Click"))
        << prompts.messages()[0].text.toStdString();
    EXPECT_TRUE(prompts.messages()[1].text.contains("fmQV0214_cmdVoidList_Click"));
    EXPECT_TRUE(jobs.isEmpty());
    // Clear the sink so later tests do not print through this test's captured job list.
    PrintDoc::setPrintSink({});
}

// Every test of the fixture runs once on SQLite and once on PG, so the expected statements must
// hold on both.
INSTANTIATE_TEST_SUITE_P(Backends, BillRollReports, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
