// Every report form laid out with long but realistic values (Latin names with
// digits, card and order remarks, URL-like remarks, 10-digit and negative amounts,
// 12-digit bill numbers, a long company name, a 30-digit remark, names with
// full-width numbers, 12-digit amounts), at the fixed measure and at the
// installed fonts: nothing past the paper or the margins, no table over or against
// another, no row over a text, one column grid per block.

#include "invoice/InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basADOFG.h"
#include "invoice/fmQV0214.h"
#include "main/ChecksReports.h"
#include "main/StockReport.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"
#include "support/LayoutCheck.h"

#include <QCheckBox>
#include <gtest/gtest.h>

#include <functional>

using namespace qv;

namespace {

// Used both as the customer name and, after a leading '.', as the first head parameter, so one
// long name reaches the report heads, bodies and the month report.
const QString kLongName = QStringLiteral("鼎味國際餐飲股份有限公司台北信義威秀旗艦分公司");
// Company names for the page frame's head and foot: 40 characters, and two lines.
const QString kFortyCharName = QStringLiteral("鼎味國際餐飲股份有限公司台北信義威秀旗艦分公司附設宴會廳暨中央廚房及外燴餐飲部門");
// The CRLF splits the name into two lines, so the head and foot must make room for a second line
// rather than one wide one.
const QString kTwoLineName = QStringLiteral("鼎味國際餐飲股份有限公司\r\n台北信義威秀旗艦分公司");
// More than the head has room for at any readable size: its last lines give way.
const QString kFourLineName = kFortyCharName + QStringLiteral("\r\n") + kFortyCharName + QStringLiteral("\r\n")
                              + kFortyCharName + QStringLiteral("\r\n") + kFortyCharName;

// Fixture that fills the invoice table with sixteen invoices carrying the long values before each
// test, and restores the global name and text metrics afterwards.
class FormsLongValues : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // If the base setup skipped or failed, there is no fixture to add invoices to, so the rest
        // of the setup is not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetParamValue(QStringLiteral("InvHead0"), u'.' + kLongName);
        SetParamValue(QStringLiteral("InvHead1"), QStringLiteral("信義分公司 no:12345678"));
        SetParamValue(QStringLiteral("InvTaxNo"), QStringLiteral("987654321"));
        // A global read by the page frame; the first test overwrites it in its loop, so TearDown
        // clears it.
        gBase.gsCustName = kLongName;
        // Indexed by k % 8, so each of the eight remarks is used twice over k = 1..16; index 0
        // falls on k = 8 and 16, and the empty remark falls on k = 4 and 12.
        const char *remarks[] = {"JCB-3566-0020-2036-0505", "PO:2026110500012345,2026110500012346",
                                 "https://dw.tw/r/2026113000012345", "C/N:VISA-4311-2222-3333-4444", "",
                                 "Event:HALLOWEEN-2026-B2", "918273645546372819283746556473",
                                 "經典雙人分享餐１２３４號"};
        // Shares the k % 8 index with the remarks, so k = 6 gets the 12-digit 123456789012 paired
        // with the event code, and k = 3 gets 9999999999 with the URL-like remark.
        const double amounts[] = {1234567890, -987654321, 9999999999, 105, -1234567890, 4321987, 123456789012, 12};
        for (int k = 1; k <= 16; ++k) {
            qvtest::Inv i;
            // Gives AB10000001 to AB10000016, all ten characters long.
            i.invNo = QStringLiteral("AB%1").arg(10000000 + k);
            i.checkNo = QStringLiteral("2611050%1").arg(10000 + k);
            // Only odd invoices carry a bill number; even ones leave it empty, so both cases
            // appear in each form.
            i.bno = k % 2 ? QStringLiteral("12345678") : QString();
            i.amt = amounts[k % 8];
            i.remark = QString::fromUtf8(remarks[k % 8]);
            // Exactly one invoice, k = 5, is marked deleted.
            i.delMark = k == 5 ? QStringLiteral("X") : QString();
            // Invoices 1 to 8 fall on station WS01 and 9 to 16 on WS02, so per-station forms get
            // two groups.
            i.posId = k > 8 ? QStringLiteral("WS02") : QStringLiteral("WS01");
            addInvoice(i);
        }
    }
    void TearDown() override
    {
        // Puts the global default back, so later tests do not inherit whichever metrics the last
        // loop set.
        PrintDoc::setDefaultMetrics(nullptr);
        gBase.gsCustName.clear();
        InvoiceTest::TearDown();
    }
    // The faults of a preview the invoice window left open, which is then closed.
    static QStringList faultsOf(PreviewWindow *w)
    {
        // A missing preview becomes one fault line, so the comparison fails with a readable reason
        // instead of dereferencing null.
        if (!w)
            return {QStringLiteral("<no preview>")};
        const QStringList faults = qvtest::layoutFaults(w->vsp(), {});
        // Closed only after the faults are collected, so each form's preview does not stay open
        // into the next run.
        w->close();
        return faults;
    }
};

// A month grid as the checks page leaves it: day rows, then the totals row.
void fillMonth(FlexGrid &g)
{
    // Clears the grid to one fixed header row before the format string defines the 17 columns.
    g.setCols(0);
    g.setRows(1);
    g.setFixedRows(1);
    g.setFormatString(QStringLiteral("序號|營業日期|結帳人員|客/單數|營業淨額|服務費|稅金|折扣額|POS收支合計"
                                     "|現金金額|信用卡|2金額2|公司招待|其它金額|備註|建檔時間|更修時間"));
    // Remark column: d % 5 == 0 gives the 30-digit remark, else d % 7 == 0 the full-width name,
    // else a nonzero d % 3 the event code, else empty; so d = 15 gets digits, d = 21 the
    // full-width name, and d = 9 nothing.
    for (int d = 1; d <= 31; ++d)
        g.appendRow({QString::number(d), QStringLiteral("2026/10/%1").arg(d, 2, 10, QLatin1Char('0')), "U1", "1234",
                     "1234567890", "9877", "4938", "-99999", "-1234567890", "1234567890", "33333", "9999", "2000", "777",
                     d % 5 == 0 ? QStringLiteral("918273645546372819283746556473")
                     : d % 7 == 0 ? QStringLiteral("紅燒牛肉麵２０２６限定版")
                     : d % 3  ? QStringLiteral("Event:HALLOWEEN-2026-B2")
                              : QString(),
                     "", ""});
    // A blank 17-cell row with only the label in column 1 stands for the totals row.
    QStringList total(17);
    total[1] = QStringLiteral("總計");
    g.appendRow(total);
}

// Fills a grid with the 21 columns the daily report takes and six bill rows of long amounts.
void fillChecks(FlexGrid &g)
{
    g.setCols(0);
    g.setRows(1);
    g.setFixedRows(1);
    g.setFormatString(QStringLiteral("營業日期|帳單日期|班別|帳單號碼|時間|客數|消費額|服務費|加計|折扣額|結帳金額|"
                                     "現金金額|付款別|客戶編號|會員編號|作業人員|備註說明|POSID|建檔時間|更修時間|序號"));
    for (int k = 1; k <= 6; ++k) {
        // One cell per column of the format string; the cells not set below stay empty.
        QStringList row(21);
        row[0] = row[1] = QStringLiteral("2026/11/03");
        // Gives 12-digit bill numbers, 261103010001 to 261103010006.
        row[3] = QStringLiteral("2611030%1").arg(10000 + k);
        row[4] = QStringLiteral("23:59:59");
        row[5] = QStringLiteral("1234");
        // Odd rows get a positive ten-digit amount and even rows a negative nine-digit one.
        row[6] = k % 2 ? QStringLiteral("1234567890") : QStringLiteral("-987654321");
        row[7] = QStringLiteral("123456789");
        row[8] = QStringLiteral("99999");
        row[9] = QStringLiteral("-1234567");
        row[10] = QStringLiteral("9999999999");
        row[11] = QStringLiteral("1234567890");
        row[12] = QStringLiteral("3");
        g.appendRow(row);
    }
}

} // namespace

TEST_P(FormsLongValues, EveryFormKeepsToItsPaperMarginsAndGrid)
{
    // Pairs a name for the failure message with a call that lays out one form and returns its
    // layout faults.
    struct Form {
        const char *name;
        std::function<QStringList()> run;
    };
    // The invoice-window forms capture the fixture to reach window(); the grid-built forms capture
    // nothing and make their own print window.
    const std::vector<Form> forms{
        {"PrintINVDetailList3",
         [&] { return faultsOf(window().PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"))); }},
        {"PrintINVDetail", [&] { return faultsOf(window(false).PrintINVDetail(QStringLiteral("2026/11/05"))); }},
        {"PrintINVDetail 帳單號", [&] { return faultsOf(window(true).PrintINVDetail(QStringLiteral("2026/11/05"))); }},
        {"PrintINVDetailD 帳單號", [&] { return faultsOf(window(true).PrintINVDetailD(QStringLiteral("2026/11/05"))); }},
        {"PrintINVDetail2", [&] { return faultsOf(window(false).PrintINVDetail2(QStringLiteral("2026/11/05"))); }},
        {"PrintINVDetail2 帳單號", [&] { return faultsOf(window(true).PrintINVDetail2(QStringLiteral("2026/11/05"))); }},
        {"PrintKTVdetail", [&] { return faultsOf(window().PrintKTVdetail(QStringLiteral("2026/11/05"))); }},
        {"buildMonthReport",
         [] {
             FlexGrid g;
             fillMonth(g);
             frmPrint w;
             ChecksPage::buildMonthReport(w, g, kLongName);
             return qvtest::layoutFaults(w.vsp(), {});
         }},
        {"buildDailyReport",
         [] {
             FlexGrid g;
             fillChecks(g);
             frmPrint w;
             ChecksPage::buildDailyReport(w, g, QStringLiteral("2026/11/03"), QStringLiteral("23:59:59"), {});
             return qvtest::layoutFaults(w.vsp(), {});
         }},
        {"PrintCardTypeSum",
         [&] { return faultsOf(window().PrintCardTypeSum(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"))); }},
        {"PrintKTVMonthList",
         [&] { return faultsOf(window().PrintKTVMonthList(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"))); }},
        {"PrintMonthList",
         [&] { return faultsOf(window().PrintMonthList(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"))); }},
        {"StockReport::build PQ21",
         [] {
             FlexGrid g(1, 10, 1, 0);
             g.setFormatString(QStringLiteral("序|品名|盤點庫存|進貨|轉出|銷貨|報廢|客戶提貨|目前庫存|SortKey"));
             g.appendRow({"1", "Heineken-Draft-Beer-500ml", "1234567", "-1234567", "1234567", "1234567", "1234567",
                          "1234567", "1234567", "0"});
             frmPrint w;
             // One width per grid column, ten in all; the SortKey column gets 0.
             StockReport::build(w, g, {600, 3000, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 0},
                                {QStringLiteral("店名:") + kLongName}, StockReport::stockKind());
             return qvtest::layoutFaults(w.vsp(), {});
         }},
        {"StockReport::build",
         [] {
             FlexGrid g(1, 10, 1, 0);
             g.setFormatString(QStringLiteral("店名|最後盤點日|盤點庫存|進貨|客戶訂單|轉出|銷貨|客戶提貨|目前庫存|備註"));
             g.appendRow({kLongName, "2026/11/01", "1234567", "-1234567", "1234567", "1234567", "1234567", "1234567",
                          "1234567", "Event:HALLOWEEN-2026-B2"});
             g.appendRow({"Heineken-Draft-Beer-500ml", "", "", "", "", "", "", "", "", "無法連線"});
             g.appendRow({"經典雙人分享餐１２３４號", "", "", "", "", "", "", "", "", "918273645546372819283746556473"});
             frmPrint w;
             // Ten widths again, one per column, with the widest for the name and remark columns.
             StockReport::build(w, g, {3000, 1500, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 2400},
                                {QStringLiteral("單品名稱:Coca-Cola-Zero-330ml")}, StockReport::productKind());
             return qvtest::layoutFaults(w.vsp(), {});
         }},
    };
    // The page frame prints the company name above the title and in the footer.
    for (const QString &company : {kLongName, kFortyCharName, kTwoLineName, kFourLineName}) {
        // Set before the forms run, since the page frame reads the global when it prints its head
        // and foot.
        gBase.gsCustName = company;
        for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
            // Sets the default the forms run next will use; TearDown resets it to null.
            PrintDoc::setDefaultMetrics(metrics);
            for (const Form &f : forms) {
                const QStringList faults = f.run();
                // EXPECT rather than ASSERT, so every failing form, metric and name is reported in
                // one run.
                EXPECT_EQ(faults, QStringList()) << f.name << " at " << metrics->name().toStdString() << " for "
                                                 << company.toStdString() << ":\n"
                                                 << faults.join(u'\n').toStdString();
            }
        }
    }
}

// Two stations taking alternating numbers on one day: each station's day row
// lists 75 single-number runs, a row taller than the page. It goes on over the
// next page under the repeated heading: every run printed once, nothing below
// the bottom margin or over the footer.
TEST_P(FormsLongValues, ADayRowTallerThanAPageGoesOnOnTheNextPage)
{
    // Expected run texts per station: index 0 for WS01, index 1 for WS02.
    QStringList runs[2];
    // Odd numbers go to WS01 and even ones to WS02, 75 each, so no station holds two consecutive
    // numbers and every number is a run of its own.
    for (int k = 1; k <= 150; ++k) {
        qvtest::Inv i;
        // Numbers AC00000001 to AC00000150, zero-padded to eight digits.
        i.invNo = QStringLiteral("AC%1").arg(k, 8, 10, QLatin1Char('0'));
        i.invDate = QStringLiteral("2026/11/06");
        i.opDate = i.invDate;
        i.posId = k % 2 ? QStringLiteral("WS01") : QStringLiteral("WS02");
        addInvoice(i);
        // The run text is the number, a hyphen and the number without its prefix; k = 3 gives
        // AC00000003-00000003.
        runs[k % 2 ? 0 : 1] << i.invNo + u'-' + i.invNo.mid(2);
    }
    struct Form {
        const char *name;
        std::function<PreviewWindow *()> run;
    };
    const std::vector<Form> forms{
        {"PrintMonthRPT", [&] { return window().PrintMonthRPT(QDate(2026, 11, 1), QDate(2026, 11, 30)); }},
        {"PrintMonthList", [&] { return window().PrintMonthList(QDate(2026, 11, 1), QDate(2026, 11, 30)); }},
    };
    for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
        PrintDoc::setDefaultMetrics(metrics);
        for (const Form &f : forms) {
            const std::string at = std::string(f.name) + " at " + metrics->name().toStdString();
            PreviewWindow *w = f.run();
            // ASSERT, since the checks below read the preview's document.
            ASSERT_NE(w, nullptr) << at;
            const PrintDoc &doc = w->vsp();
            // Counts every placed text over all pages, so a run printed twice counts 2 and one
            // dropped counts 0.
            QMap<QString, int> printed;
            for (int p = 1; p <= doc.pageCount(); ++p)
                for (const PlacedText &t : doc.placedText(p))
                    ++printed[t.text];
            // A part that goes on from the page before stands under the repeated heading.
            int continued = 0;
            for (const PrintPage &page : doc.pages())
                for (size_t n = 0; n < page.items.size(); ++n) {
                    const PrintItem &it = page.items[n];
                    // A continued part is a row whose first cell is empty and whose second starts
                    // with the run prefix; every other item is skipped.
                    if (it.kind != PrintItem::Kind::Row || it.row->cells.size() < 2 || !it.row->cells[0].isEmpty()
                        || !it.row->cells[1].startsWith(QStringLiteral("AC")))
                        continue;
                    ++continued;
                    // The continued row needs an item above it on the same page to check against.
                    ASSERT_GT(n, 0u) << at;
                    const PrintItem &above = page.items[n - 1];
                    EXPECT_TRUE(above.row && above.row->cells.value(1) == QStringLiteral("開立發票起迄號碼")) << at;
                    // The heading's bottom must meet the row's top exactly: no gap and no overlap.
                    EXPECT_EQ(above.y + above.h, it.y) << at;
                }
            // At least two continuations, since each of the two station rows is taller than a
            // page.
            EXPECT_GE(continued, 2) << at;
            // Each of the 150 expected runs must be printed exactly once across all pages.
            for (const QStringList &station : runs)
                for (const QString &run : station)
                    EXPECT_EQ(printed.value(run), 1) << at << ": " << run.toStdString();
            // Also closes the preview, so each form and metric starts with none left open.
            const QStringList faults = faultsOf(w);
            EXPECT_EQ(faults, QStringList()) << at << ":\n" << faults.join(u'\n').toStdString();
        }
    }
}

// The suite runs once, against the SQLite backend, with backendParamName naming the instance.
INSTANTIATE_TEST_SUITE_P(Backends, FormsLongValues, ::testing::Values(qvtest::Backend::SQLite), qvtest::backendParamName);
