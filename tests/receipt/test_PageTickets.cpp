// Order and kitchen tickets and the serving check list on the page printer, on
// the open-order fixture with 80 mm printers: page dumps against golden files,
// numbering, the statements run, printer choice and the preview mode.
#include "ReceiptFixture.h"
#include "support/CardCases.h"

#include "platform/Big5.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/StatusPanel.h"
#include "platform/TextMetrics.h"
#include "receipt/PageTickets.h"
#include "support/PrintGolden.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace qv;
using qvtest::Backend;
using qvtest::ReceiptTest;

namespace {
// Order id of the fixture's open order that most tests print; kBatch is the OrderTime of one of
// its batches, and both appear quoted in the expected SQL text below.
const char *kPid = "1130011";
const char *kBatch = "20:56:21";

// One job the print sink accepted: the device it was sent to and the document's text dump, which
// tests compare with golden files or search for drawn rows such as "ROW x,y wxh" or "PAGE n/m".
struct Job {
    QString device;
    QString dump;
};
} // namespace

// Fixture for the order, kitchen, reprint and serving-list tests: it swaps the printer catalog and
// the print sink for test doubles, so no job reaches a real device and every accepted job lands in
// jobs.
class PageTicket : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        // Leaving early when the base setup skipped this backend or failed keeps the catalog
        // override and the sink from being installed for a test that will not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One 80 x 297 mm page size serves the three ticket printers; "Office" is installed but
        // gets no entry in the page-size map.
        const QPageSize roll(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("80mm"));
        // The tests treat catalog lookups as case-sensitive: "order80", "KITCHEN80" and "office"
        // all count as not installed, while "Order80", "Kitchen80" and "Office" print.
        PrinterCatalog::setOverride(PrinterSet {{"Order80", "Kitchen80", "Bar80", "Office"},
                                                "Office",
                                                {{"Order80", roll}, {"Kitchen80", roll}, {"Bar80", roll}}});
        // Each document is checked as readable before anything else; with refuse set the sink
        // returns false and records nothing, otherwise it keeps the device and the dump. The two
        // int arguments are ignored.
        PrintDoc::setPrintSink([this](const PrintDoc &doc, const QString &device, int, int) {
            qvtest::expectReadable(doc);
            if (refuse)
                return false;
            jobs.append({device, doc.dump()});
            return true;
        });
        // The three printer settings point at installed devices, so every test starts with a
        // printer for each ticket kind and clears one only to reach a way out.
        reg("OPrinter", "Order80");
        reg("KPrinter", "Kitchen80");
        reg("BPrinter", "Bar80");
    }
    void TearDown() override
    {
        // The sink lambda captures this, so it is removed before the fixture goes away; resetting
        // the override gives later suites the real catalog again.
        PrintDoc::setPrintSink({});
        PrinterCatalog::setOverride(std::nullopt);
        ReceiptTest::TearDown();
    }
    // The loaded window with the measuring rule of the golden dumps.
    frmTM88II &win()
    {
        // Metrics are set on every call, not once, because unloading the window creates a new one;
        // tests call win() before each print so a freshly loaded window also measures text the way
        // the golden dumps expect.
        frmTM88II &f = w();
        f.vsp.setMetrics(TextMetrics::fixed());
        return f;
    }
    // Closes the preview window as soon as it shows, keeping its dump.
    void closePreviewSoon()
    {
        // The preview is shown modally inside the print call, so the test cannot act until it
        // closes; this 5 ms timer fires inside that modal loop, records whether the window is
        // modal, its dump and its status caption, then stops, frees itself and closes the window
        // so the print call can return.
        auto *t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [this, t] {
            // Ticks before the window is loaded or shown do nothing, so the timer can be started
            // ahead of the call that opens the preview.
            if (!frmTM88II::isLoaded() || !w().isVisible())
                return;
            frmTM88II &f = w();
            previewShown = f.isModal();
            previewDump = f.vsp.dump();
            statusText = f.elaMsg->caption();
            t->stop();
            t->deleteLater();
            f.close();
        });
        t->start();
    }
    // Compares a dump with the golden file of that name in the "receipt" set.
    void golden(const QString &name, const QString &dump) { test::expectGolden("receipt", name, dump); }
    // Items added to an order batch: n plain rows named after their line number.
    void addItems(const QString &pid, const QString &time, int from, int n, const QString &kport = "K1")
    {
        // Rows get ListNo from through from + n - 1, each quantity 1 at price 10; for example from
        // 3 and n 30 adds ListNo 3 to 32, named by their number, all on the given kitchen port.
        for (int i = from; i < from + n; ++i)
            gADO.gcnHQ.execute(
                "INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemCode, ItemName, ItemType,"
                " PriceCap, Price, Qty, Amt, KPort, Remark, FileDate) VALUES (NULL, '2026/11/30', ?, ?, ?, 1, 'Z',"
                " ?, 'N', '', 10, 1, 10, ?, '', '2026/11/30 12:00:00')",
                {pid, time, i, QStringLiteral("品項%1").arg(i), kport});
    }
    int aplogRows(const QString &action)
    {
        // The action is pasted into the SQL text, so it must not contain a quote.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM xxAPLOG WHERE ActionID = '%1'").arg(action)).toInt();
    }

    // Jobs pile up across calls within one test; tests clear the list, or index it by call order,
    // between phases.
    QList<Job> jobs;
    bool refuse = false;
    // These three are filled only by closePreviewSoon when the preview window shows.
    bool previewShown = false;
    QString previewDump, statusText;
};

// --- order ticket --------------------------------------------------------------------------

TEST_P(PageTicket, OrderTicketNumberedOnTheOrderPrinter)
{
    // PrintOrder takes the order id, the batch time and the preview flag, and returns a QVariant
    // that holds true when the ticket went out.
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].device, "Order80");
    golden("page_order", jobs[0].dump);
    EXPECT_EQ(frmTM88II::fvTicketNo, "點菜單號 - 0001");
    EXPECT_EQ(frmTM88II::fvOrderTimeHM, "20:56");
    EXPECT_EQ(nextNo("O", "A"), "2");
    EXPECT_TRUE(prompt.messages().isEmpty());
    // Without preview the window prints while hidden.
    EXPECT_FALSE(w().isVisible());
    // The header is read with OPDate null, so only open orders qualify; the items are limited to
    // the one batch time.
    const QStringList expected = {
        " SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = '1130011'",
        " SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = '1130011'   AND OrderTime = '20:56:21'"
        "   ORDER BY ListNO, RNo ",
    };
    EXPECT_EQ(orderStatements(), expected);

    // A copy prints the number text again and draws none; "y" is no copy.
    jobs.clear();
    // fvTicketNo is static, so the copy reprints the number text left by the previous ticket
    // without drawing a new one.
    ASSERT_TRUE(win().PrintOrder("1130012", "12:10:00", false, "Y").toBool());
    EXPECT_TRUE(jobs[0].dump.contains("點菜單號 - 0001"));
    EXPECT_EQ(nextNo("O", "A"), "2");
    ASSERT_TRUE(win().PrintOrder("1130012", "12:10:00", false, "y").toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "點菜單號 - 0002");
    EXPECT_EQ(nextNo("O", "A"), "3");
}

// Thirty added rows push the ticket past the page-break threshold; seeding xxNO at 12345 makes the
// golden also show a number wider than four digits.
TEST_P(PageTicket, OrderTicketBreaksPagesPastTheThresholdOnly)
{
    // Complimentary rows: amount 0 with the mark in any case; a mark with an amount is none.
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'f', Amt = 0 WHERE OrderPID = '1130012' AND ListNo = 1");
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'F' WHERE OrderPID = '1130012' AND ListNo = 2");
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = '去冰' WHERE OrderPID = '1130012' AND ListNo = 2");
    gADO.gcnHQ.execute("UPDATE ORDERH SET CustTotal = 0 WHERE OrderPID = '1130012'");
    // The 30 rows take ListNo 3 to 32 after the two fixture rows of this batch.
    addItems("1130012", "12:10:00", 3, 30);
    gADO.gcnHQ.execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('O', 'A', 12345)");
    ASSERT_TRUE(win().PrintOrder("1130012", "12:10:00", false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    golden("page_order_break", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("招待"));
}

TEST_P(PageTicket, OrderTicketRowReachingExactlyTheThresholdStaysOnThePage)
{
    // With the box 20 twips lower the head ends at Y 1650 and 23 one-line rows
    // of 250 twips end exactly at 7400: the 24th row stays on the page.
    gADO.gcnHQ.execute("DELETE FROM ORDERI WHERE OrderPID = '1130012'");
    addItems("1130012", "12:10:00", 1, 24);
    win().fvTopY = 120;
    // The window and its fixed metrics were set by win() on the line above, so w() is enough here.
    ASSERT_TRUE(w().PrintOrder("1130012", "12:10:00", false).toBool());
    golden("page_order_7400", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("ROW 90,7150 3800x250"));
    EXPECT_TRUE(jobs[0].dump.contains("ROW 90,7400 3800x250"));
    EXPECT_FALSE(jobs[0].dump.contains("PAGE 2"));
    jobs.clear();
    // Row 25 starts past 7400, which opens a second page and makes the counter read "PAGE 2/2".
    addItems("1130012", "12:10:00", 25, 1);
    ASSERT_TRUE(w().PrintOrder("1130012", "12:10:00", false).toBool());
    EXPECT_TRUE(jobs[0].dump.contains("PAGE 2/2"));
}

TEST_P(PageTicket, AFailedDrawIsAuditedAndPrintsZero)
{
    // Dropping the numbering table makes the draw fail; isPg picks the DROP form used on that
    // backend.
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    // Unlike the kitchen ticket below, the order ticket still prints after a failed draw, with
    // number 0 and an audit row under GetNextXXNo.
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "點菜單號 - 0000");
    EXPECT_GE(aplogRows("GetNextXXNo"), 1);
    EXPECT_EQ(scalar("SELECT LogMsg FROM xxAPLOG WHERE ActionID = 'GetNextXXNo'"), "點單自動跳號錯誤:A");
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].dump.contains("點菜單號 - 0000"));
}

TEST_P(PageTicket, WaysOutOfAnOrderTicket)
{
    // Each case sets up one reason the order ticket cannot print, along with the message text and
    // icon it must raise.
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *pid;
        QString message;
        int icon;
    };
    const QList<Case> cases = {
        {"no order printer", [] { reg("OPrinter", ""); }, kPid, "未設定點單印表機, 無法列印", vbInformation},
        {"printer not installed", [] { reg("OPrinter", "order80"); }, kPid, "沒有安裝印表機:order80", vbOKOnly},
        {"closed order", [] {}, "1120001", KXMSG("ErrorGetOrderH"), vbCritical},
        {"no items in the batch", [] {}, "1130013", KXMSG("ErrorGetOrderI"), vbCritical},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The printer is reset each round because the previous case's arrange may have cleared or
        // misspelled it.
        reg("OPrinter", "Order80");
        c.arrange();
        const int before = prompt.messages().size();
        EXPECT_FALSE(win().PrintOrder(c.pid, kBatch, false).toBool());
        // Every way out raises exactly one message.
        ASSERT_EQ(prompt.messages().size(), before + 1);
        EXPECT_EQ(prompt.messages().last().text, c.message);
        // The mask keeps the message-box icon bits; vbOKOnly is 0, so the "printer not installed"
        // case expects no icon at all.
        EXPECT_EQ(prompt.messages().last().style & 0x70, c.icon);
    }
    // None of the exits prints anything, and none draws a number, so xxNO never gets an "O" row.
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(nextNo("O", "A"), "<none>");
}

TEST_P(PageTicket, ARefusedJobIsARunTimeErrorAndPutsThePrinterBack)
{
    // The device is set to "Office" first, so the test can see PrintOrder switch to the order
    // printer and then put the old device back.
    win().vsp.setDevice("Office");
    refuse = true;
    // A job the sink refuses turns into a run-time error named after the routine; the call returns
    // false, the device is restored and drawing is stopped.
    EXPECT_FALSE(win().PrintOrder(kPid, kBatch, false).toBool());
    EXPECT_TRUE(errText().contains("frmTM88II_PrintOrder"));
    EXPECT_EQ(w().vsp.device(), "Office");
    EXPECT_FALSE(w().vsp.isDrawing());
    refuse = false;
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    EXPECT_EQ(w().vsp.device(), "Office"); // restored on the normal end too
}

// --- preview ---------------------------------------------------------------------------------

TEST_P(PageTicket, PreviewShowsTheWindowModallyAndClosingUnloadsIt)
{
    // The timer has to start before the call, since the call blocks while the modal preview is
    // open.
    closePreviewSoon();
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, true).toBool());
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(statusText, "印表完成..");
    EXPECT_TRUE(previewDump.contains("點菜單號 - 0001"));
    // Preview sends nothing to the sink.
    EXPECT_TRUE(jobs.isEmpty());
    // Unloading drops the window, so the setting changed below is only read when win() loads it
    // again.
    unloadWindow();
    EXPECT_FALSE(frmTM88II::isLoaded());
    // The next call loads the window afresh (settings read again) and prints.
    reg("TMXLT", "120", "TM");
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    EXPECT_EQ(w().fvTMXLT, 120);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_FALSE(w().isVisible());
}

TEST_P(PageTicket, ACallThatShowsNoPreviewLeavesThePreviewModeAsItFoundIt)
{
    // Each of the three calls asks for preview but leaves before showing one: no order printer, no
    // items on port K9 (which still returns true), and no kitchen printer.
    reg("OPrinter", "");
    EXPECT_FALSE(win().PrintOrder(kPid, kBatch, true).toBool());
    EXPECT_FALSE(w().vsp.preview());
    EXPECT_TRUE(win().PrintKB(kPid, kBatch, "K9", true).toBool()); // no items for the port
    reg("KPrinter", "");
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "PK", true).toBool());
    EXPECT_FALSE(w().vsp.preview());
    // So the next ticket prints, and the window stays hidden.
    reg("OPrinter", "Order80");
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(w().isVisible());
}

// --- kitchen and bar tickets -------------------------------------------------------------

TEST_P(PageTicket, KitchenAndBarTicketsByPort)
{
    // The fixture's B1 and K1 rows move to ports PB and PK; PB gets a numbering row starting at
    // 12, while PK and K2 start with none.
    gADO.gcnHQ.execute("UPDATE ORDERI SET KPort = 'PB' WHERE KPort = 'B1'");
    gADO.gcnHQ.execute("UPDATE ORDERI SET KPort = 'PK' WHERE KPort = 'K1'");
    gADO.gcnHQ.execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('PB', 'A', 12)");
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "PB", false).toBool());
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "PK", false).toBool());
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "K2", false).toBool());
    ASSERT_EQ(jobs.size(), 3);
    // PB goes to the bar printer, and both PK and K2 go to the kitchen printer.
    EXPECT_EQ(jobs[0].device, "Bar80");
    EXPECT_EQ(jobs[1].device, "Kitchen80");
    EXPECT_EQ(jobs[2].device, "Kitchen80");
    golden("page_kb_pb", jobs[0].dump);
    golden("page_kb_pk", jobs[1].dump);
    golden("page_kb_k2", jobs[2].dump);
    // fvTicketNo holds the last ticket's number, K2's first draw, which is printed unpadded here.
    EXPECT_EQ(frmTM88II::fvTicketNo, "1");
    EXPECT_EQ(nextNo("PB", "A"), "13");
    // The PB ticket shows its drawn 12, padded to four digits after the port name, and leaves 13
    // as the next number.
    EXPECT_TRUE(jobs[0].dump.contains("\"     PB出菜單-0012\""));
    EXPECT_EQ(nextNo("PK", "A"), "2");
    EXPECT_EQ(nextNo("K2", "A"), "2");
    // The kitchen items are filtered by port and ordered by ListNO only, because sorting by type
    // is off in this test.
    EXPECT_TRUE(statements.contains(
        " SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = '1130011'   AND OrderTime = '20:56:21'"
        "   AND KPort = 'K2'   ORDER BY ListNO"));
}

TEST_P(PageTicket, KitchenTicketSortedByTypeAndBrokenIntoPages)
{
    param("KPSortByType", "y");
    gADO.gcnHQ.execute("UPDATE ORDERI SET KPort = 'PK' WHERE KPort = 'K1'");
    // Thirty more PK rows, ListNo 30 to 59, push the kitchen ticket onto a second page.
    addItems(kPid, kBatch, 30, 30, "PK");
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "PK", false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    golden("page_kb_sorted", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("PAGE 2/"));
    EXPECT_TRUE(statements.join('\n').contains("   AND KPort = 'PK'   ORDER BY TypeNo, ListNO"));
}

TEST_P(PageTicket, WaysOutOfAKitchenTicket)
{
    // Each ticket kind names its own missing printer: PB asks for the bar printer, other ports for
    // the kitchen printer.
    reg("BPrinter", "");
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "PB", false).toBool());
    EXPECT_EQ(prompt.messages().last().text, "未設定吧檯印表機, 無法列印");
    reg("KPrinter", "");
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "K2", false).toBool());
    EXPECT_EQ(prompt.messages().last().text, "未設定廚房印表機, 無法列印");
    // Case differs from "Kitchen80", so the catalog treats this name as not installed.
    reg("KPrinter", "KITCHEN80");
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "K2", false).toBool());
    EXPECT_EQ(prompt.messages().last().text, "沒有安裝印表機:KITCHEN80");
    reg("KPrinter", "Kitchen80");
    // No item for the port: true, nothing printed, no number.
    EXPECT_TRUE(win().PrintKB(kPid, kBatch, "K7", false).toBool());
    EXPECT_EQ(nextNo("K7", "A"), "<none>");
    // A failed draw: its message, nothing printed.
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    const int before = prompt.messages().size();
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "K2", false).toBool());
    // The table that is gone, said once for the action, then the ticket's own word.
    ASSERT_EQ(prompt.messages().size(), before + 2);
    // The first message names the missing table; the stream output shows the actual text if the
    // check fails.
    EXPECT_TRUE(prompt.messages()[before].text.contains(QStringLiteral("缺少本程式的資料表: xxNO")))
        << prompt.messages()[before].text.toStdString();
    EXPECT_EQ(prompt.messages().last().text, KXMSG("自動編號程序錯誤GetNextXXNo"));
    EXPECT_EQ(prompt.messages().last().style & 0x70, vbCritical);
    EXPECT_TRUE(jobs.isEmpty());
}

TEST_P(PageTicket, KitchenPreviewShowsItsStatusMessage)
{
    closePreviewSoon();
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "K2", true).toBool());
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(statusText, LocalMsg("PrintKB_OK"));
    EXPECT_TRUE(jobs.isEmpty());
}

// --- order reprint -------------------------------------------------------------------------

TEST_P(PageTicket, ReprintSummaryAndDetail)
{
    // Row 1's service type is printed in brackets after its name; row 2 with amount 0 prints as
    // complimentary.
    gADO.gcnHQ.execute("UPDATE ORDERI SET ServType = '內用' WHERE OrderPID = '1130011' AND ListNo = 1");
    gADO.gcnHQ.execute("UPDATE ORDERI SET Amt = 0 WHERE OrderPID = '1130011' AND ListNo = 2");
    // Summary: the two 排骨飯 lines of the cancelled pair sum; rows of quantity 0 are skipped.
    ASSERT_TRUE(win().RePrintOrder(kPid, "2026/11/30").toBool());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].device, "Order80");
    golden("page_reprint_sum", jobs[0].dump);
    EXPECT_EQ(frmTM88II::fvTicketNo, "1130011 點單彙總");
    EXPECT_TRUE(jobs[0].dump.contains("牛肉麵[內用]"));
    EXPECT_TRUE(jobs[0].dump.contains("<2120 \" (加蛋)\""));
    EXPECT_TRUE(jobs[0].dump.contains("招待"));
    EXPECT_FALSE(jobs[0].dump.contains("------"));
    // The summary total is headed by the reprint mark and uses thousands separators.
    EXPECT_TRUE(jobs[0].dump.contains("<補印點單>  合計: 1,775"));
    EXPECT_EQ(nextNo("O", "A"), "<none>");
    const QString summary = jobs[0].dump;

    // Detail ("n" is no detail): every line with its remark, the cancelled pair both printed.
    jobs.clear();
    statements.clear();
    // "N" asks for the detail, which reads by OrderDate instead of OPDate null, so closed orders
    // can be reprinted too, and orders the rows by time and line.
    ASSERT_TRUE(win().RePrintOrder(kPid, "2026/11/30", "N").toBool());
    golden("page_reprint_detail", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains(" >> 少飯"));
    EXPECT_TRUE(jobs[0].dump.contains("^580 \"-1\" | >880 \"-120\""));
    const QStringList expected = {
        " SELECT * From ORDERH Where OrderDate = " + QuotDate("2026/11/30") + "   AND OrderPID = '1130011'",
        " SELECT *  From ORDERI Where OrderDate = " + QuotDate("2026/11/30")
            + "   AND OrderPID = '1130011'   ORDER BY OrderTime, ListNo ",
    };
    EXPECT_EQ(orderStatements(), expected);
    jobs.clear();
    // Only uppercase "N" selects the detail; "n" prints the summary again, with the same number of
    // rows as before.
    ASSERT_TRUE(win().RePrintOrder(kPid, "2026/11/30", "n").toBool());
    EXPECT_TRUE(jobs[0].dump.contains("點單彙總"));
    EXPECT_FALSE(jobs[0].dump.contains(" >> "));
    EXPECT_EQ(jobs[0].dump.count("ROW "), summary.count("ROW "));
}

TEST_P(PageTicket, ReprintSplitRemarkTakeAwayAndHiddenAmounts)
{
    gADO.gcnHQ.execute("UPDATE ORDERI SET ServType = '內用' WHERE OrderPID = '1130011'");
    gADO.gcnHQ.execute("UPDATE ORDERH SET TblName = '外帶3' WHERE OrderPID = '1130011'");
    // Table mode and hidden amounts are global shop flags, so they are cleared right after the
    // call, before any ASSERT could leave the test and carry them into later tests.
    gShop.gvTicketTblMode = "Y";
    gShop.gvHideOrderAmt = "Y";
    gADO.gcnHQ.execute("UPDATE ORDERI SET Amt = 0 WHERE OrderPID = '1130011' AND ListNo = 2");
    // The fourth argument limits the detail to rows with that remark, which is why 牛肉麵 drops out.
    ASSERT_TRUE(win().RePrintOrder(kPid, "2026/11/30", "N", "少飯").toBool());
    gShop.gvTicketTblMode.clear();
    gShop.gvHideOrderAmt.clear();
    ASSERT_EQ(jobs.size(), 1);
    golden("page_reprint_split", jobs[0].dump);
    EXPECT_EQ(frmTM88II::fvTicketNo, "1130011 轉入點單");
    EXPECT_TRUE(jobs[0].dump.contains("桌次:外帶3"));
    EXPECT_FALSE(jobs[0].dump.contains("轉入點單"));
    EXPECT_TRUE(jobs[0].dump.contains("\"外帶3     客數:4\""));
    EXPECT_FALSE(jobs[0].dump.contains("[內用]"));
    EXPECT_FALSE(jobs[0].dump.contains("牛肉麵"));
    EXPECT_TRUE(statements.join('\n').contains("   AND Remark = '少飯'   ORDER BY OrderTime, ListNo "));
    // The summary sums the whole order whatever the split remark.
    jobs.clear();
    // The summary ignores the split remark and sums the whole order.
    ASSERT_TRUE(win().RePrintOrder(kPid, "2026/11/30", "Y", "少飯").toBool());
    EXPECT_TRUE(jobs[0].dump.contains("牛肉麵"));
}

TEST_P(PageTicket, ReprintTotalsWithTheServiceCharge)
{
    reg("chkPrintOrderTotal", "y");
    ASSERT_TRUE(win().RePrintOrder("1130013", "2026/11/30").toBool());
    EXPECT_TRUE(jobs[0].dump.contains("<補印點單>  合計: "));
    reg("chkPrintOrderTotal", "Y");
    ASSERT_TRUE(win().RePrintOrder("1130013", "2026/11/30").toBool());
    EXPECT_TRUE(jobs[1].dump.contains("\"小計:\" | <1600 \"1,235元\""));
    EXPECT_FALSE(jobs[1].dump.contains("服務費"));
    // Service charge on the 1,235 subtotal at 10 % is 123.5, printed as 124, and the total becomes
    // 1,359.
    reg("chkPrintOrderSVC", "Y");
    ASSERT_TRUE(win().RePrintOrder("1130013", "2026/11/30").toBool());
    golden("page_reprint_svc", jobs[2].dump);
    EXPECT_TRUE(jobs[2].dump.contains("\"服務費:\" | <1600 \"124元\""));
    EXPECT_TRUE(jobs[2].dump.contains("\"總金額:\" | <1600 \"1,359元\""));
    EXPECT_FALSE(jobs[2].dump.contains("抵扣額"));
    // A charge that cannot be worked out is no charge of 0: the reprint ends
    // unprinted, said once.
    gADO.gcnHQ.execute("DROP TABLE TBLINFO");
    unloadWindow();
    param("CalcService", "Y");
    const auto before = jobs.size();
    const auto said = prompt.messages().size();
    EXPECT_FALSE(win().RePrintOrder("1130013", "2026/11/30").toBool());
    EXPECT_EQ(jobs.size(), before);
    EXPECT_EQ(prompt.messages().size(), said + 1);
    EXPECT_TRUE(errText().contains("frmTM88II_CalcOrderService"));
}

TEST_P(PageTicket, WaysOutOfAReprint)
{
    // Each case gives the printer setting, order, date and split remark, together with the one
    // message and icon expected.
    struct Case {
        const char *name;
        const char *printer;
        const char *pid;
        const char *date;
        const char *split;
        QString message;
        int icon;
    };
    // Unlike the order ticket, the reprint reports an empty printer setting as "not installed"
    // with an empty name and the exclamation icon.
    const QList<Case> cases = {
        {"no order printer", "", kPid, "2026/11/30", "", "沒有安裝印表機:", vbExclamation},
        {"printer name differs in case", "order80", kPid, "2026/11/30", "", "沒有安裝印表機:order80", vbExclamation},
        {"no order that day", "Order80", kPid, "2026/11/29", "", "無法讀取點單資料", vbCritical},
        {"not a date", "Order80", kPid, "abc", "", "無法讀取點單資料", vbCritical},
        {"no line with the remark", "Order80", kPid, "2026/11/30", "無此", "無法讀取點單明細資料", vbCritical},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reg("OPrinter", c.printer);
        const int before = prompt.messages().size();
        EXPECT_FALSE(win().RePrintOrder(c.pid, c.date, "N", c.split).toBool());
        ASSERT_EQ(prompt.messages().size(), before + 1);
        EXPECT_EQ(prompt.messages().last().text, c.message);
        EXPECT_EQ(prompt.messages().last().style & 0x70, c.icon);
    }
    EXPECT_TRUE(jobs.isEmpty());
    // A closed order of an earlier day reprints.
    reg("OPrinter", "Order80");
    // The reprint selects by date rather than by open status, so an order closed on an earlier day
    // still prints.
    ASSERT_TRUE(win().RePrintOrder("1120001", "2026/11/29").toBool());
    EXPECT_EQ(jobs.size(), 1);
}

TEST_P(PageTicket, AReprintPrintsEvenWhenPreviewIsOn)
{
    // The reprint ignores the preview flag, prints straight away, and leaves the device on the
    // order printer.
    win().vsp.setPreview(true);
    ASSERT_TRUE(win().RePrintOrder(kPid, "2026/11/30").toBool());
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(w().vsp.device(), "Order80");
}

TEST_P(PageTicket, ReprintJobNameWritesTheDateYearMonthDay)
{
    // A date value names the job as a date text does, never in its own "2026-11-30" form.
    for (const QVariant &date : {QVariant(QStringLiteral("2026/11/30")), QVariant(QDate(2026, 11, 30)),
                                 QVariant(QDateTime(QDate(2026, 11, 30), QTime(0, 0)))}) {
        SCOPED_TRACE(date.typeName());
        ASSERT_TRUE(win().RePrintOrder(kPid, date).toBool());
        EXPECT_EQ(w().vsp.docName(), QStringLiteral("補印<1130011>2026/11/30"));
    }
    EXPECT_EQ(jobs.size(), 3);
}

// --- serving check list ----------------------------------------------------------------

TEST_P(PageTicket, ServingCheckListEmptyAndFilled)
{
    // PrintTblList takes the device, an item name and the list text; an empty list still prints a
    // page.
    ASSERT_TRUE(win().PrintTblList("Order80", "牛肉麵", "").toBool());
    unloadWindow(); // the list leaves its spacing on the control
    // The filled list has two entries, each ending in ';' and made of four '|'-separated fields.
    ASSERT_TRUE(win().PrintTblList("Order80", "牛肉麵", "A3|2|I001|20:41;B1+S|1|I001|19:00;").toBool());
    ASSERT_EQ(jobs.size(), 2);
    golden("page_tbllist_empty", jobs[0].dump);
    golden("page_tbllist", jobs[1].dump);
    EXPECT_EQ(w().vsp.device(), "Order80");
    // The device name is checked against the catalog with case, so "office" fails with the
    // exclamation icon and nothing is printed.
    EXPECT_FALSE(win().PrintTblList("office", "牛肉麵", "").toBool());
    EXPECT_EQ(prompt.messages().last().text, "沒有安裝印表機:office");
    EXPECT_EQ(prompt.messages().last().style & 0x70, vbExclamation);
    EXPECT_EQ(jobs.size(), 2);
}

TEST_P(PageTicket, ServingCheckListPrintsEvenWhenPreviewIsOn)
{
    win().vsp.setPreview(true);
    // The list ignores preview as well: it goes straight to "Office" and the window stays hidden.
    ASSERT_TRUE(win().PrintTblList("Office", "牛肉麵", "A3|2|I001|20:41;").toBool());
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(w().isVisible());
}

// --- open-order sheets (S1 and MO) ----------------------------------------------------

namespace {
// The remark rows of the sheets: up to 12 characters after " -> ", a longer one without it.
const char *k12 = "十二個字的備註要少鹽少辣";
const char *k13 = "十三個字的備註要少鹽少辣喔";
} // namespace

// Adds the two open-order sheets, S1 and MO, to the ticket fixture: helpers to set remarks, call
// either sheet the same way, read the program log, and gather several dumps into one golden file.
class OrderSheet : public PageTicket {
protected:
    // The program log in the fixture directory is stored as Big5 bytes and decoded here, so tests
    // can search it as text.
    QString logText() const { return Big5::decode(dir->readBytes(QStringLiteral("QV71SQ.LOG"))); }
    // Remarks on the batch 20:56:21: a short set part, and 12/13-character item remarks.
    void remarks()
    {
        // Row 7 gets a short set-part remark; rows 13 and 14 get the 12- and 13-character remarks.
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = '少鹽' WHERE OrderPID = '1130011' AND ListNo = 7");
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = '1130011' AND ListNo = 13", {k12});
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = '1130011' AND ListNo = 14", {k13});
    }
    // mo picks PrintOrder_MO, otherwise PrintOrderS1; preview is always off, and empty QVariants
    // leave copy, date and printer unset.
    QVariant sheet(bool mo, const QVariant &pid, const QVariant &time, const QVariant &copy = {},
                   const QVariant &date = {}, const QVariant &printer = {})
    {
        return mo ? win().PrintOrder_MO(pid, time, false, copy, date, printer)
                  : win().PrintOrderS1(pid, time, false, copy, date, printer);
    }
    // The dumps of several sheets in one golden file, each under its case name.
    QString joined;
    // A failed ASSERT here only leaves this helper, so the calling test goes on; each dump is
    // stored under a "=== name" header.
    void collect(const QString &name)
    {
        ASSERT_FALSE(jobs.isEmpty());
        joined += QStringLiteral("=== ") + name + u'\n' + jobs.last().dump;
    }
};

TEST_P(OrderSheet, S1NumberedTicketAndItsStatements)
{
    remarks();
    statements.clear();
    ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].device, "Order80");
    golden("page_s1", jobs[0].dump);
    EXPECT_EQ(frmTM88II::fvTicketNo, "點單號 - 0001");
    EXPECT_EQ(nextNo("O", "A"), "2");
    const QString d = jobs[0].dump;
    // A short set part takes its remark; the arrow only before remarks of up to 12 characters.
    EXPECT_TRUE(d.contains("\" -湯[少鹽]\""));
    // Only the first 11 characters of the 12-character remark are matched after the arrow.
    EXPECT_TRUE(d.contains(QStringLiteral("\" -> %1").arg(QString(k12).left(11))));
    EXPECT_TRUE(d.contains(QStringLiteral("<3680 \"%1\"").arg(k13)));
    EXPECT_TRUE(d.contains("\" -可樂-大\""));
    EXPECT_TRUE(d.contains("\" (辣椒)\""));
    EXPECT_FALSE(d.contains("隱藏"));
    const QStringList expected = {
        " SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = '1130011'",
        " SELECT * From ORDERI Where OrderPID = '1130011'   AND OPDate Is Null   AND Right(itemname, 2) <> '..' "
        "   AND OrderTime = '20:56:21'   ORDER BY ListNO",
        "Select * From xxCode Where CodeType = 'OrderRemark' Order By Code",
    };
    EXPECT_EQ(orderStatements(), expected);

    // A copy prints the same number and draws none; the whole order is a detail reprint.
    jobs.clear();
    ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false, "Y").toBool());
    EXPECT_TRUE(jobs[0].dump.contains("點單號 - 0001"));
    EXPECT_EQ(nextNo("O", "A"), "2");
    statements.clear();
    // An empty batch time reprints the whole order as detail: it draws no number, prints the time
    // as blanks, and orders the rows by FileDate.
    ASSERT_TRUE(win().PrintOrderS1(kPid, "", false).toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "1130011 補印明細");
    EXPECT_TRUE(jobs[1].dump.contains("點單時間:  -  "));
    EXPECT_TRUE(statements.join('\n').contains("   AND Right(itemname, 2) <> '..'    ORDER BY FileDate, ListNo "));
    EXPECT_EQ(nextNo("O", "A"), "2");
}

TEST_P(OrderSheet, S1NumberStyles)
{
    struct Case {
        qint64 next;
        const char *tblMode;
        const char *text;
    };
    // Without table mode the number is padded to four digits (7 gives 0007, 12345 stays as is);
    // with table mode it is "O" plus the last two digits (7 gives O07, 123 gives O23).
    const QList<Case> cases = {{7, "", "點單號 - 0007"}, {7, "Y", "點單號 - O07"}, {123, "Y", "點單號 - O23"},
                               {12345, "", "點單號 - 12345"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the table first leaves only this case's starting value.
        gADO.gcnHQ.execute("DELETE FROM xxNO");
        gADO.gcnHQ.execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('O', 'A', ?)", {c.next});
        gShop.gvTicketTblMode = c.tblMode;
        ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false).toBool());
        EXPECT_EQ(frmTM88II::fvTicketNo, c.text);
        EXPECT_TRUE(jobs.last().dump.contains(QStringLiteral("\"%1\"").arg(c.text)));
        // Each print takes the seeded value and moves the next one up by one.
        EXPECT_EQ(nextNo("O", "A"), QString::number(c.next + 1));
    }
    // A failed draw: the audit row and number 0.
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    // Table mode is cleared so the failed draw shows the four-digit form, 0000; S1 still prints,
    // like the order ticket.
    gShop.gvTicketTblMode.clear();
    ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false).toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "點單號 - 0000");
    EXPECT_EQ(scalar("SELECT LogMsg FROM xxAPLOG WHERE ActionID = 'GetNextXXNo'"), "點單自動跳號錯誤:A");
}

TEST_P(OrderSheet, S1StaffLineVariants)
{
    struct Case {
        const char *name;
        // The setting chkNoSeqNo and the two window flags choose which of the number, guest count,
        // time and staff parts make up the staff line.
        const char *regNoSeqNo, *noCustID, *noTime;
        int guests;
        bool guestsShown;
        QStringList texts;
    };
    const QList<Case> cases = {
        {"no number, no time", "Y", "", "Y", 0, true, {"\" 客數: 0   人員:U02   \""}},
        {"no number, guests", "Y", "", "", 4, true, {"\" 客 數: 4\"", "\"點單時間:20:56   人員:U02   \""}},
        {"no number, no guests", "Y", "Y", "", 0, false, {"\"點單時間:20:56   人員:U02   \""}},
        {"number and time", "", "Y", "Y", 4, false, {"\"點單號 - 0004      時間:20:56\""}},
        {"number, guests, staff", "", "", "Y", 4, true, {"\"點單號 - 0005\"", "\"     客數:4\"", "\"人員: U02   \""}},
        {"number, no guests, time", "", "", "", 0, false, {"\"點單號 - 0006\"", "\"點單時間:20:56   人員:U02   \""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reg("chkNoSeqNo", c.regNoSeqNo);
        win().fvPrintOrderNoCustID = c.noCustID;
        win().fvPrintOrderNoTime = c.noTime;
        // The guest count comes from the order header, so each case rewrites it.
        gADO.gcnHQ.execute("UPDATE ORDERH SET CustTotal = ? WHERE OrderPID = '1130011'", {c.guests});
        ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false).toBool());
        collect(c.name);
        for (const QString &t : c.texts)
            EXPECT_TRUE(jobs.last().dump.contains(t)) << t.toStdString();
        // Either spelling of the guest label counts as showing the guests.
        EXPECT_EQ(jobs.last().dump.contains("客數:") || jobs.last().dump.contains("客 數:"), c.guestsShown);
    }
    golden("page_s1_staff", joined);
    // Every ticket drew a number, also those that do not print it.
    EXPECT_EQ(nextNo("O", "A"), "7");
}

TEST_P(OrderSheet, S1ColumnLayoutsAndComplimentaryRows)
{
    // Row 3 has the mark and amount 0, so it is a treat; row 5 has the mark but keeps its amount,
    // so it is not.
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'f', Amt = 0 WHERE OrderPID = '1130011' AND ListNo = 3");
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'F' WHERE OrderPID = '1130011' AND ListNo = 5");
    // Row 13's price cap and row 4's name in parentheses with its "例" cap test which caps are left
    // off the print.
    gADO.gcnHQ.execute("UPDATE ORDERI SET PriceCap = '時價' WHERE OrderPID = '1130011' AND ListNo = 13");
    gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = '加蛋(大)', PriceCap = '例' WHERE OrderPID = '1130011' AND ListNo = 4");
    struct Case {
        const char *name;
        const char *hideAmt, *addBox;
        const char *title, *treat;
    };
    const QList<Case> cases = {
        {"amounts", "", "", "<2250 \"      品名\" | ^700 \"數量\" | >700 \"金額\"", "<2400 \"排骨飯\" | >450 \"2\" | >800 \"招待\""},
        {"check box", "", "Y", "<2350 \"      品名\" | ^700 \"數量\" | ^600 \"確認\"", "<2400 \"排骨飯\" | >450 \"2\" | >800 \"[ ]\""},
        {"names and quantities", "Y", "Y", "<2650 \"      品名\" | >900 \"數量\"", "<2650 \"排骨飯[招待]\" | >900 \"2\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gShop.gvHideOrderAmt = c.hideAmt;
        win().fvPrintOrderAddBox = c.addBox;
        // Each layout prints as a copy, so these three sheets draw no numbers.
        ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false, "Y").toBool());
        collect(c.name);
        const QString d = jobs.last().dump;
        EXPECT_TRUE(d.contains(c.title));
        EXPECT_TRUE(d.contains(c.treat));
        // "時價" and "例" after a name ending in ")" are not printed; a mark with an amount is no treat.
        EXPECT_FALSE(d.contains("時價"));
        EXPECT_TRUE(d.contains("\" (加蛋(大))\""));
        // The amount layout prints the treat in its own column and the hidden-amount layout adds
        // it after the name, each once; the check-box layout shows "[ ]" instead, so the mark is
        // absent.
        EXPECT_EQ(d.count("招待"), QString(c.treat).contains("招待") ? 1 : 0);
    }
    golden("page_s1_columns", joined);
}

TEST_P(OrderSheet, S1ListAllDoubleRuleAndOwnServiceCharge)
{
    // List-all prints the whole order ordered by FileDate, and the add-line flag draws rules
    // between items.
    win().fvChkPrintOrderListAll = "Y";
    reg("chkPrintOrderTotal", "Y");
    reg("chkPrintOrderSVC", "Y");
    win().fvPrintOrderAddLine = "Y";
    remarks();
    ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false).toBool());
    golden("page_s1_listall", jobs[0].dump);
    const QString d = jobs[0].dump;
    // The batch being printed stands under one double rule; with rules between items no arrow.
    EXPECT_TRUE(d.contains(QStringLiteral("<3680 \"%1\"").arg(k12)));
    EXPECT_TRUE(statements.join('\n').contains("ORDER BY FileDate, ListNo "));
    // Subtotal 1,785 of which 0 (SX) bears no charge: 178.5 at 10 % makes 179.
    EXPECT_TRUE(d.contains("\"小計:\" | <1600 \"1,785元\""));
    EXPECT_TRUE(d.contains("\"服務費:\" | <1600 \"179元\""));
    EXPECT_TRUE(d.contains("\"合計:\" | <1600 \"1,964元\""));
    EXPECT_FALSE(d.contains("總消費"));
    // A batch that starts with the first row gets no double rule.
    const auto doubleRules = [](const QString &dump) {
        const QStringList lines = dump.split(u'\n');
        int n = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString a = lines[i - 1].trimmed(), b = lines[i].trimmed();
            if (a.startsWith("LINE 90,") && b.startsWith("LINE 90,") && a.contains("3770") && b.contains("3770"))
                ++n;
        }
        return n;
    };
    EXPECT_EQ(doubleRules(d), 1);
    // The 20:41:05 batch starts with the order's first row, so it gets no double rule.
    ASSERT_TRUE(win().PrintOrderS1(kPid, "20:41:05", false).toBool());
    EXPECT_EQ(doubleRules(jobs[1].dump), 0);
}

TEST_P(OrderSheet, S1DeliveryCustomerJoinedTablesAndTableAgain)
{
    // The "外送" table name marks a delivery, and the header remark supplies the customer number
    // that is looked up in Cust.
    gADO.gcnHQ.execute("UPDATE ORDERH SET TblName = '外送+', Remark = 'C001' WHERE OrderPID = '1130012'");
    gADO.gcnHQ.execute("INSERT INTO Cust (CustNo, CustName) VALUES ('C001', '王小明')");
    // Enter time adds the seating time, and chkPrintTableAgain prints the table again with the
    // order id.
    win().fvPrintOrderEnterTime = "Y";
    reg("chkPrintTableAgain", "Y");
    ASSERT_TRUE(win().PrintOrderS1("1130012", "12:10:00", false).toBool());
    golden("page_s1_delivery", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("\"客戶: 王小明\""));
    EXPECT_TRUE(jobs[0].dump.contains("\"  C001\""));
    EXPECT_TRUE(jobs[0].dump.contains("[入座時間:12:09]"));
    EXPECT_TRUE(jobs[0].dump.contains("\" [桌次:1130012]\""));
    EXPECT_TRUE(statements.contains("Select CUSTNO, CUSTNAME, Tel1 , BillAddr1 , BillAddr2, Remark1 From Cust "
                                    " Where CustNo = 'C001'"));
    // A customer number without a row still prints the line and the number.
    gADO.gcnHQ.execute("DELETE FROM Cust");
    ASSERT_TRUE(win().PrintOrderS1("1130012", "12:10:00", false).toBool());
    EXPECT_TRUE(jobs[1].dump.contains("\"客戶: \""));

    // Order 1130013 is the main table of a join; its partner tables are found by a header remark
    // of "主:" followed by its table name.
    win().fvChkNoSeqNo = "Y";
    statements.clear();
    ASSERT_TRUE(win().PrintOrderS1("1130013", "19:00:00", false).toBool());
    golden("page_s1_joined", jobs[2].dump);
    EXPECT_TRUE(jobs[2].dump.contains("\"  桌數:2 /B2\""));
    EXPECT_TRUE(jobs[2].dump.contains("桌名: B1+S"));
    EXPECT_TRUE(statements.contains("SELECT TblName, OrderPID, OrderAmt  From OrderH  WHERE OPDate is NULL "
                                    "   AND Remark = '主:B1+S' order by areano , tblno "));
}

// The joined tables' names are added to a "桌數:" remark after it is masked:
// a table named with figures is never read with a card typed before it.
TEST_P(OrderSheet, JoinedTablesAreNamedAfterTheRemarkIsMasked)
{
    // the page's printed texts, joined without the blanks where a line wraps
    const auto printedText = [](const QString &dump) {
        // Concatenates every quoted text in the dump and removes blanks, so a remark that wraps
        // across printed lines still matches as one string.
        QString all;
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (auto m = quoted.globalMatch(dump); m.hasNext();)
            all += m.next().captured(1);
        return all.remove(u' ');
    };
    // Each pair sets the main order's remark and the joined table's name; both sheets must print
    // the masked remark, then "/", then the table name.
    for (const auto &[remark, table] : qvtest::remarksBeforeJoinedTables()) {
        SCOPED_TRACE(remark.toStdString() + " + " + table.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERH SET Remark = ? WHERE OrderPID = '1130013'", {remark});
        gADO.gcnHQ.execute("UPDATE ORDERH SET TblName = ? WHERE OrderPID = '1130016'", {table});
        jobs.clear();
        ASSERT_TRUE(win().PrintOrderS1("1130013", "19:00:00", false).toBool());
        ASSERT_TRUE(win().PrintOrder_MO("1130013", "19:00:00", false).toBool());
        const QString expected = QString(MaskCardText(remark) + QStringLiteral("/") + table).remove(u' ');
        for (const auto &job : jobs)
            EXPECT_TRUE(printedText(job.dump).contains(expected)) << job.dump.toStdString();
    }
}

TEST_P(OrderSheet, OrderServiceRowsOfBothSheets)
{
    reg("chkPrintOrderTotal", "Y");
    reg("chkPrintOrderSVC", "Y");
    // S1 prints the service row only when the store computes it; the total holds it anyway.
    ASSERT_TRUE(win().PrintOrderS1("1130013", "19:00:00", false).toBool());
    EXPECT_TRUE(jobs[0].dump.contains("\"總消費:\" | <1600 \"1,235元\""));
    EXPECT_FALSE(jobs[0].dump.contains("服務費"));
    EXPECT_TRUE(jobs[0].dump.contains("\"總金額:\" | <1600 \"1,359元\""));
    // MO prints the service row and reads the items ordered by RNo.
    ASSERT_TRUE(win().PrintOrder_MO("1130013", "19:00:00", false).toBool());
    golden("page_mo_svc", jobs[1].dump);
    EXPECT_TRUE(jobs[1].dump.contains("\"服務費:\" | <1600 \"124元\""));
    EXPECT_TRUE(jobs[1].dump.contains("\"總金額:\" | <1600 \"1,359元\""));
    EXPECT_FALSE(jobs[1].dump.contains("抵扣額"));
    EXPECT_TRUE(statements.contains("SELECT * FROM ORDERI  Where OPDate Is Null   AND ORDERPID = '1130013' ORDER BY RNo "));
    // A charge that cannot be worked out is no charge of 0: neither sheet goes
    // out, each said once.
    gADO.gcnHQ.execute("DROP TABLE TBLINFO");
    // With the service calculation on and its table dropped, neither sheet can compute the charge.
    win().fvCalcService = "Y";
    for (bool mo : {false, true}) {
        QTest::qWait(1); // each sheet an action of its own, said on its own
        const auto before = jobs.size();
        const auto said = prompt.messages().size();
        EXPECT_FALSE(sheet(mo, "1130013", "19:00:00").toBool());
        EXPECT_EQ(jobs.size(), before) << mo;
        EXPECT_EQ(prompt.messages().size(), said + 1) << mo;
    }
    EXPECT_TRUE(errText().contains("frmTM88II_CalcOrderService"));
}

TEST_P(OrderSheet, MOCountsLinesAndQuantitiesAndDrawsNoNumber)
{
    reg("chkPrintOrderTotal", "Y");
    remarks();
    // MO draws no number and clears the preset fvTicketNo, so the sheet shows no number line.
    frmTM88II::fvTicketNo = "點單號 - 0042";
    ASSERT_TRUE(win().PrintOrder_MO(kPid, kBatch, false).toBool());
    golden("page_mo", jobs[0].dump);
    // Rows counted: all printed rows; quantities without S1, T1 (SN, TN).
    EXPECT_TRUE(jobs[0].dump.contains("\" <共12項, 數量:9>\""));
    EXPECT_FALSE(jobs[0].dump.contains("點單號"));
    EXPECT_TRUE(frmTM88II::fvTicketNo.isEmpty());
    EXPECT_TRUE(jobs[0].dump.contains("\" -湯[少鹽]\""));
    EXPECT_TRUE(jobs[0].dump.contains("\"套餐A\""));
    EXPECT_EQ(nextNo("O", "A"), "<none>");
    // A copy keeps the number text, the whole order marks a reprint: neither draws.
    frmTM88II::fvTicketNo = "點單號 - 0042";
    // A copy leaves the number text as it was, and the whole-order reprint relabels it, without
    // drawing.
    ASSERT_TRUE(win().PrintOrder_MO(kPid, kBatch, false, "Y").toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "點單號 - 0042");
    ASSERT_TRUE(win().PrintOrder_MO(kPid, "", false).toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "1130011 補印明細");
    EXPECT_TRUE(jobs[2].dump.contains("\"點單時間:  -  \""));
    EXPECT_EQ(nextNo("O", "A"), "<none>");
}

TEST_P(OrderSheet, MOSubtotalRounding)
{
    reg("chkPrintOrderTotal", "Y");
    // The guard puts the amount format back when the test ends, even after a failed ASSERT.
    const auto keep = qScopeGuard([fmt = gBase.gsAmtFmt] { gBase.gsAmtFmt = fmt; });
    // Row 2 at 10.5 makes the batch subtotal 120.5.
    gADO.gcnHQ.execute("UPDATE ORDERI SET Amt = 10.5 WHERE OrderPID = '1130012' AND ListNo = 2");
    struct Case {
        const char *amtFmt, *mode, *subtotal;
    };
    // Format "#,##0" with rounding mode "2" shows 121, with no mode 120; an empty format with mode
    // "2" also shows 121, and one decimal place shows 120.5 as it is.
    const QList<Case> cases = {{"#,##0", "2", "121元"}, {"#,##0", "", "120元"}, {"", "2", "121元"},
                               {"#,##0.0", "2", "120.5元"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amtFmt) + " / " + c.mode);
        gBase.gsAmtFmt = c.amtFmt;
        gShop.gvAmtRoundMode = c.mode;
        ASSERT_TRUE(win().PrintOrder_MO("1130012", "12:10:00", false).toBool());
        EXPECT_TRUE(jobs.last().dump.contains(QStringLiteral("\"小計:\" | <1600 \"%1\"").arg(c.subtotal)));
    }
    // The golden file holds the first case's dump, which was captured under "#,##0" with mode "2".
    gBase.gsAmtFmt = "#,##0";
    golden("page_mo_round", jobs[0].dump);
}

TEST_P(OrderSheet, NegativePriceRowsCountOnlyOnMO)
{
    // A negative-price first row: S1 prints it uncounted and draws no rule between the two
    // rows; MO counts both and separates them.
    gADO.gcnHQ.execute("UPDATE ORDERI SET Price = -110, Amt = -110 WHERE OrderPID = '1130012' AND ListNo = 1");
    win().fvPrintOrderAddLine = "Y";
    ASSERT_TRUE(win().PrintOrderS1("1130012", "12:10:00", false).toBool());
    ASSERT_TRUE(win().PrintOrder_MO("1130012", "12:10:00", false).toBool());
    // A rule ending at x 3500 is the short rule drawn between item rows.
    const auto shortRules = [](const QString &d) { return d.count("-> 3500,"); };
    EXPECT_TRUE(jobs[0].dump.contains("\" <共1項>\""));
    EXPECT_EQ(shortRules(jobs[0].dump), 0);
    EXPECT_TRUE(jobs[1].dump.contains("\" <共2項, 數量:2>\""));
    EXPECT_EQ(shortRules(jobs[1].dump), 1);
    // S1 still prints the negative row with its -110 amount, though it leaves it out of the count.
    EXPECT_TRUE(jobs[0].dump.contains("<2400 \"雞腿飯\" | >450 \"1\" | >800 \"-110\""));
}

TEST_P(OrderSheet, GroupedItemsOfBothSheets)
{
    // Sorting groups rows with the same fields and sums their quantity and amount; the MENUITEM
    // row gives 排骨飯 an item number for the join.
    win().fvChkOrderSort = "Y";
    gADO.gcnHQ.execute("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName) VALUES (2, 9071, '排骨飯')");
    // Row 3 is marked and at 0, but grouping drops the mark, so it adds to the 排骨飯 sum instead of
    // printing as a treat.
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'F', Amt = 0 WHERE OrderPID = '1130011' AND ListNo = 3");
    ASSERT_TRUE(win().PrintOrderS1(kPid, kBatch, false).toBool());
    ASSERT_TRUE(win().PrintOrder_MO(kPid, kBatch, false).toBool());
    ASSERT_EQ(jobs.size(), 2);
    golden("page_s1_grouped", jobs[0].dump);
    // The grouped rows carry no mark: nothing is complimentary; the two 排骨飯 lines sum.
    for (const Job &j : jobs) {
        EXPECT_FALSE(j.dump.contains("招待"));
        EXPECT_TRUE(j.dump.contains("<2400 \"排骨飯\" | >450 \"3\" | >800 \"120\""));
    }
    const QStringList s = orderStatements();
    EXPECT_TRUE(s.contains(
        "Select i.OrderTime, i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, i.ServType,"
        " i.RefKPType  , i.OrderUserID , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt  From ORDERI i Left Join MenuItem mi "
        "   On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName  WHERE i.OrderPID = '1130011'   AND i.OPDate Is Null"
        "   AND Right(i.itemname, 2) <> '..'    AND i.OrderTime = '20:56:21' Group by i.OrderTime, i.TypeNO, i.StoreID,"
        " mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , i.Remark"
        " Order By i.OrderTime, i.TypeNO, i.StoreID, mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap,"
        " i.ServType, i.RefKPType, i.OrderUserID  , i.Remark"));
    EXPECT_TRUE(s.contains(
        "SELECT i.OrderUserID, i.OrderTime, i.TypeNo    , i.ItemType, i.ItemName    , i.PriceCap, i.ServType, i.Price,"
        " i.Remark    , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  Where OrderPID = '1130011'   AND OPDate Is"
        " Null   AND Right(itemname, 2) <> '..'    AND OrderTime = '20:56:21' GROUP BY i.OrderTime, i.OrderUserID,"
        " i.TypeNo    , i.ItemType, i.ItemName   , i.PriceCap, i.ServType, i.Price, i.Remark  ORDER BY i.OrderTime,"
        " i.OrderUserID, i.TypeNo , i.ItemName, i.PriceCap, i.Remark "));
    // With an order date the items come from that date's rows.
    statements.clear();
    // The fifth argument, an order date, adds an OrderDate filter to the item query.
    ASSERT_TRUE(win().PrintOrder_MO(kPid, kBatch, false, {}, "2026/11/30").toBool());
    EXPECT_TRUE(statements.join('\n').contains("   AND OrderDate = " + QuotDate("2026/11/30")));
}

TEST_P(OrderSheet, PrinterChoiceAndWaysOut)
{
    for (bool mo : {false, true}) {
        SCOPED_TRACE(mo ? "MO" : "S1");
        jobs.clear();
        // An installed printer given by the caller; OPrinter is not consulted.
        reg("OPrinter", "nowhere");
        // A printer passed by the caller that is installed wins over OPrinter, which is set to a
        // name that does not exist.
        ASSERT_TRUE(sheet(mo, kPid, kBatch, {}, {}, "Kitchen80").toBool());
        EXPECT_EQ(jobs.last().device, "Kitchen80");
        // One that is not installed (case differs) falls back to OPrinter without a word.
        reg("OPrinter", "Order80");
        ASSERT_TRUE(sheet(mo, kPid, kBatch, {}, {}, "kitchen80").toBool());
        EXPECT_EQ(jobs.last().device, "Order80");
        // Neither installed: the log line only.
        for (const char *name : {"order80", ""}) {
            reg("OPrinter", name);
            EXPECT_FALSE(sheet(mo, kPid, kBatch, {}, {}, "kitchen80").toBool());
            EXPECT_TRUE(logText().contains(QStringLiteral("沒有安裝印表機:%1\r\n").arg(name)));
        }
        EXPECT_TRUE(prompt.messages().isEmpty());
        reg("OPrinter", "Order80");
        // A closed order: its message; no items: silent.
        EXPECT_FALSE(sheet(mo, "1120001", "20:00:00", {}, "2026/11/29").toBool());
        ASSERT_EQ(prompt.messages().size(), 1);
        EXPECT_EQ(prompt.messages().last().text, "無法讀取點單資料");
        EXPECT_EQ(prompt.messages().last().style & 0x70, vbCritical);
        EXPECT_FALSE(sheet(mo, kPid, "09:00:00").toBool());
        EXPECT_EQ(prompt.messages().size(), 1);
        // Only the two sheets that found a printer went out on each pass.
        EXPECT_EQ(jobs.size(), 2);
        prompt.clear();
    }
    // Each S1 pass drew one number, 1 and then 2, and MO drew none.
    EXPECT_EQ(nextNo("O", "A"), "3"); // the two S1 tickets printed; MO draws none
}

TEST_P(OrderSheet, PreviewAndTheModeLeftBehind)
{
    for (bool mo : {false, true}) {
        SCOPED_TRACE(mo ? "MO" : "S1");
        reg("OPrinter", "");
        // No order printer, and then no items for the batch, both leave preview off afterwards.
        EXPECT_FALSE((mo ? win().PrintOrder_MO(kPid, kBatch, true) : win().PrintOrderS1(kPid, kBatch, true)).toBool());
        EXPECT_FALSE(w().vsp.preview());
        reg("OPrinter", "Order80");
        EXPECT_FALSE(
            (mo ? win().PrintOrder_MO(kPid, "09:00:00", true) : win().PrintOrderS1(kPid, "09:00:00", true)).toBool());
        EXPECT_FALSE(w().vsp.preview());
        // With preview off again, the next sheet prints while the window stays hidden.
        ASSERT_TRUE(sheet(mo, kPid, kBatch).toBool());
        EXPECT_FALSE(w().isVisible());
        closePreviewSoon();
        ASSERT_TRUE((mo ? win().PrintOrder_MO(kPid, kBatch, true) : win().PrintOrderS1(kPid, kBatch, true)).toBool());
        EXPECT_TRUE(previewShown);
        // Both sheets show the same status caption once the preview is up.
        EXPECT_EQ(statusText, "點菜單印表完成..");
        EXPECT_TRUE(previewDump.contains("<共"));
        unloadWindow();
        EXPECT_FALSE(frmTM88II::isLoaded());
    }
    // One printed sheet per pass; the previews sent nothing to the sink.
    EXPECT_EQ(jobs.size(), 2);
}

// Every test of the suite runs once per backend, SQLite and PG, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(DB, OrderSheet, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

// Because OrderSheet derives from PageTicket, PageTicket's own tests are instantiated separately
// here, also on both backends.
INSTANTIATE_TEST_SUITE_P(DB, PageTicket, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
