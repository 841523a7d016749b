// Order and kitchen tickets and the serving check list on the page printer, on
// the open-order fixture with 80 mm printers: page dumps against golden files,
// numbering, the statements run, printer choice and the preview mode.
#include "ReceiptFixture.h"

#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/StatusPanel.h"
#include "platform/TextMetrics.h"
#include "receipt/PageTickets.h"
#include "support/PrintGolden.h"

#include <QTimer>

using namespace qv;
using qvtest::Backend;
using qvtest::ReceiptTest;

namespace {
const char *kPid = "1130011";
const char *kBatch = "20:56:21";

struct Job {
    QString device;
    QString dump;
};
} // namespace

class PageTicket : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QPageSize roll(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("80mm"));
        PrinterCatalog::setOverride(PrinterSet {{"Order80", "Kitchen80", "Bar80", "Office"},
                                                "Office",
                                                {{"Order80", roll}, {"Kitchen80", roll}, {"Bar80", roll}}});
        PrintDoc::setPrintSink([this](const PrintDoc &doc, const QString &device, int, int) {
            if (refuse)
                return false;
            jobs.append({device, doc.dump()});
            return true;
        });
        reg("OPrinter", "Order80");
        reg("KPrinter", "Kitchen80");
        reg("BPrinter", "Bar80");
    }
    void TearDown() override
    {
        PrintDoc::setPrintSink({});
        PrinterCatalog::setOverride(std::nullopt);
        ReceiptTest::TearDown();
    }
    // The loaded window with the measuring rule of the golden dumps.
    frmTM88II &win()
    {
        frmTM88II &f = w();
        f.vsp.setMetrics(TextMetrics::fixed());
        return f;
    }
    // Closes the preview window as soon as it shows, keeping its dump.
    void closePreviewSoon()
    {
        auto *t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [this, t] {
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
    void golden(const QString &name, const QString &dump) { test::expectGolden("receipt", name, dump); }
    // Items added to an order batch: n plain rows named after their line number.
    void addItems(const QString &pid, const QString &time, int from, int n, const QString &kport = "K1")
    {
        for (int i = from; i < from + n; ++i)
            gADO.gcnHQ.execute(
                "INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemCode, ItemName, ItemType,"
                " PriceCap, Price, Qty, Amt, KPort, Remark, FileDate) VALUES (NULL, '2026/11/30', ?, ?, ?, 1, 'Z',"
                " ?, 'N', '', 10, 1, 10, ?, '', '2026/11/30 12:00:00')",
                {pid, time, i, QStringLiteral("品項%1").arg(i), kport});
    }
    int aplogRows(const QString &action)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM xxAPLOG WHERE ActionID = '%1'").arg(action)).toInt();
    }

    QList<Job> jobs;
    bool refuse = false;
    bool previewShown = false;
    QString previewDump, statusText;
};

// --- order ticket --------------------------------------------------------------------------

TEST_P(PageTicket, OrderTicketNumberedOnTheOrderPrinter)
{
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].device, "Order80");
    golden("page_order", jobs[0].dump);
    EXPECT_EQ(frmTM88II::fvTicketNo, "點菜單號 - 0001");
    EXPECT_EQ(frmTM88II::fvOrderTimeHM, "20:56");
    EXPECT_EQ(nextNo("O", "A"), "2");
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_FALSE(w().isVisible());
    const QStringList expected = {
        " SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = '1130011'",
        " SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = '1130011'   AND OrderTime = '20:56:21'"
        "   ORDER BY ListNO, RNo ",
    };
    EXPECT_EQ(orderStatements(), expected);

    // A copy prints the number text again and draws none; "y" is no copy.
    jobs.clear();
    ASSERT_TRUE(win().PrintOrder("1130012", "12:10:00", false, "Y").toBool());
    EXPECT_TRUE(jobs[0].dump.contains("點菜單號 - 0001"));
    EXPECT_EQ(nextNo("O", "A"), "2");
    ASSERT_TRUE(win().PrintOrder("1130012", "12:10:00", false, "y").toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "點菜單號 - 0002");
    EXPECT_EQ(nextNo("O", "A"), "3");
}

TEST_P(PageTicket, OrderTicketBreaksPagesPastTheThresholdOnly)
{
    // Complimentary rows: amount 0 with the mark in any case; a mark with an amount is none.
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'f', Amt = 0 WHERE OrderPID = '1130012' AND ListNo = 1");
    gADO.gcnHQ.execute("UPDATE ORDERI SET DelMark = 'F' WHERE OrderPID = '1130012' AND ListNo = 2");
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = '去冰' WHERE OrderPID = '1130012' AND ListNo = 2");
    gADO.gcnHQ.execute("UPDATE ORDERH SET CustTotal = 0 WHERE OrderPID = '1130012'");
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
    ASSERT_TRUE(w().PrintOrder("1130012", "12:10:00", false).toBool());
    golden("page_order_7400", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("ROW 90,7150 3800x250"));
    EXPECT_TRUE(jobs[0].dump.contains("ROW 90,7400 3800x250"));
    EXPECT_FALSE(jobs[0].dump.contains("PAGE 2"));
    jobs.clear();
    addItems("1130012", "12:10:00", 25, 1);
    ASSERT_TRUE(w().PrintOrder("1130012", "12:10:00", false).toBool());
    EXPECT_TRUE(jobs[0].dump.contains("PAGE 2/2"));
}

TEST_P(PageTicket, AFailedDrawIsAuditedAndPrintsZero)
{
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, false).toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "點菜單號 - 0000");
    EXPECT_GE(aplogRows("GetNextXXNo"), 1);
    EXPECT_EQ(scalar("SELECT LogMsg FROM xxAPLOG WHERE ActionID = 'GetNextXXNo'"), "點單自動跳號錯誤:A");
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].dump.contains("點菜單號 - 0000"));
}

TEST_P(PageTicket, WaysOutOfAnOrderTicket)
{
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
        reg("OPrinter", "Order80");
        c.arrange();
        const int before = prompt.messages().size();
        EXPECT_FALSE(win().PrintOrder(c.pid, kBatch, false).toBool());
        ASSERT_EQ(prompt.messages().size(), before + 1);
        EXPECT_EQ(prompt.messages().last().text, c.message);
        EXPECT_EQ(prompt.messages().last().style & 0x70, c.icon);
    }
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(nextNo("O", "A"), "<none>");
}

TEST_P(PageTicket, ARefusedJobIsARunTimeErrorAndPutsThePrinterBack)
{
    win().vsp.setDevice("Office");
    refuse = true;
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
    closePreviewSoon();
    ASSERT_TRUE(win().PrintOrder(kPid, kBatch, true).toBool());
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(statusText, "印表完成..");
    EXPECT_TRUE(previewDump.contains("點菜單號 - 0001"));
    EXPECT_TRUE(jobs.isEmpty());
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
    gADO.gcnHQ.execute("UPDATE ORDERI SET KPort = 'PB' WHERE KPort = 'B1'");
    gADO.gcnHQ.execute("UPDATE ORDERI SET KPort = 'PK' WHERE KPort = 'K1'");
    gADO.gcnHQ.execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('PB', 'A', 12)");
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "PB", false).toBool());
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "PK", false).toBool());
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "K2", false).toBool());
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0].device, "Bar80");
    EXPECT_EQ(jobs[1].device, "Kitchen80");
    EXPECT_EQ(jobs[2].device, "Kitchen80");
    golden("page_kb_pb", jobs[0].dump);
    golden("page_kb_pk", jobs[1].dump);
    golden("page_kb_k2", jobs[2].dump);
    EXPECT_EQ(frmTM88II::fvTicketNo, "1");
    EXPECT_EQ(nextNo("PB", "A"), "13");
    EXPECT_TRUE(jobs[0].dump.contains("\"     PB出菜單-0012\""));
    EXPECT_EQ(nextNo("PK", "A"), "2");
    EXPECT_EQ(nextNo("K2", "A"), "2");
    EXPECT_TRUE(statements.contains(
        " SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = '1130011'   AND OrderTime = '20:56:21'"
        "   AND KPort = 'K2'   ORDER BY ListNO"));
}

TEST_P(PageTicket, KitchenTicketSortedByTypeAndBrokenIntoPages)
{
    param("KPSortByType", "y");
    gADO.gcnHQ.execute("UPDATE ORDERI SET KPort = 'PK' WHERE KPort = 'K1'");
    addItems(kPid, kBatch, 30, 30, "PK");
    ASSERT_TRUE(win().PrintKB(kPid, kBatch, "PK", false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    golden("page_kb_sorted", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("PAGE 2/"));
    EXPECT_TRUE(statements.join('\n').contains("   AND KPort = 'PK'   ORDER BY TypeNo, ListNO"));
}

TEST_P(PageTicket, WaysOutOfAKitchenTicket)
{
    reg("BPrinter", "");
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "PB", false).toBool());
    EXPECT_EQ(prompt.messages().last().text, "未設定吧檯印表機, 無法列印");
    reg("KPrinter", "");
    EXPECT_FALSE(win().PrintKB(kPid, kBatch, "K2", false).toBool());
    EXPECT_EQ(prompt.messages().last().text, "未設定廚房印表機, 無法列印");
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
    ASSERT_EQ(prompt.messages().size(), before + 1);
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

// --- serving check list ----------------------------------------------------------------

TEST_P(PageTicket, ServingCheckListEmptyAndFilled)
{
    ASSERT_TRUE(win().PrintTblList("Order80", "牛肉麵", "").toBool());
    unloadWindow(); // the list leaves its spacing on the control
    ASSERT_TRUE(win().PrintTblList("Order80", "牛肉麵", "A3|2|I001|20:41;B1+S|1|I001|19:00;").toBool());
    ASSERT_EQ(jobs.size(), 2);
    golden("page_tbllist_empty", jobs[0].dump);
    golden("page_tbllist", jobs[1].dump);
    EXPECT_EQ(w().vsp.device(), "Order80");
    EXPECT_FALSE(win().PrintTblList("office", "牛肉麵", "").toBool());
    EXPECT_EQ(prompt.messages().last().text, "沒有安裝印表機:office");
    EXPECT_EQ(prompt.messages().last().style & 0x70, vbExclamation);
    EXPECT_EQ(jobs.size(), 2);
}

TEST_P(PageTicket, ServingCheckListPrintsEvenWhenPreviewIsOn)
{
    win().vsp.setPreview(true);
    ASSERT_TRUE(win().PrintTblList("Office", "牛肉麵", "A3|2|I001|20:41;").toBool());
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(w().isVisible());
}

INSTANTIATE_TEST_SUITE_P(DB, PageTicket, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
