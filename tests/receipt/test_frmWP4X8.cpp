// The 4 x 8 inch slip window on the slip demo orders: page dumps against golden
// files, the statements run, numbering and its audit row, the ways out, and
// the preview shown and closed.
#include "ReceiptFixture.h"

#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "platform/StatusPanel.h"
#include "platform/TextMetrics.h"
#include "receipt/Slip4x8.h"
#include "receipt/frmWP4X8.h"
#include "support/PrintGolden.h"

#include <QTimer>

using namespace qv;
using qvtest::ReceiptTest;

namespace {
// Reads the demo orders script from the source tree; an unreadable file gives an empty script.
QString slipSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/db/demo_slips.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One print job caught by the sink: target device, page dump and paper size.
struct Job {
    QString device;
    QString dump;
    QSizeF paper; // inches
};
} // namespace

class Slip4x8 : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        // When the base fixture skipped or failed, nothing further is set up against its database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Loads the demo orders used throughout: orders W8-1 and W9-1 and bill W0001.
        gADO.gcnHQ.runScript(slipSql());
        // Statements recorded during setup are dropped, so only the test's own statements are
        // compared.
        statements.clear();
        // A fixed clock keeps the printed times equal to those in the golden dumps.
        Clock::setFixed(QDateTime(QDate(2026, 11, 30), QTime(19, 50, 3)));
        gBase.gsCustName = QStringLiteral("好味餐廳");
        PrinterCatalog::setOverride(PrinterSet {{"Slip4x8", "Office"}, "Office", {}});
        // Stands in for the printer. Each document must be readable; with refuse set the job fails
        // as a refused print would, otherwise it is kept in jobs.
        PrintDoc::setPrintSink([this](const PrintDoc &doc, const QString &device, int, int) {
            qvtest::expectReadable(doc);
            if (refuse)
                return false;
            jobs.append({device, doc.dump(), doc.paperSize().size(QPageSize::Inch)});
            return true;
        });
        // Order slips go to the printer named by this registry value.
        reg("OPrinter", "Slip4x8");
    }
    // Undoes SetUp: the window is unloaded and its deferred deletion processed before the sink,
    // catalog, clock and customer name are reset and the base fixture tears down.
    void TearDown() override
    {
        frmWP4X8::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintDoc::setPrintSink({});
        PrinterCatalog::setOverride(std::nullopt);
        Clock::setFixed(QDateTime());
        gBase.gsCustName.clear();
        ReceiptTest::TearDown();
    }
    // The loaded window with the measuring rule of the golden dumps.
    static frmWP4X8 &win()
    {
        frmWP4X8 &f = frmWP4X8::instance();
        // Set on each access, because a window loaded again after an unload would otherwise come
        // back with its own metrics.
        f.vsp.setMetrics(TextMetrics::fixed());
        return f;
    }
    void golden(const QString &name, const QString &dump) { test::expectGolden("receipt", name, dump); }
    // Plain items of one batch, named after their line number.
    static void addItems(const QString &pid, const QString &time, int from, int n, const QString &checkNo = {})
    {
        // Adds n items with list numbers from `from` to from + n - 1, each priced 10 with quantity
        // 1, on printer port K1, optionally tied to a bill.
        for (int i = from; i < from + n; ++i)
            gADO.gcnHQ.execute(
                "INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemCode, ItemName, ItemType,"
                " PriceCap, Price, Qty, Amt, KPort, RefCheckNo, Remark, FileDate) VALUES (NULL, '2026/11/30', ?, ?, ?, 1,"
                " 'Z', ?, 'I', '', 10, 1, 10, 'K1', ?, '', '2026/11/30 19:00:00')",
                {pid, time, i, QStringLiteral("品項%1").arg(i), checkNo});
    }
    // Closes the preview window as soon as it shows, keeping what it showed.
    void closePreviewSoon()
    {
        // The preview is modal, so the printing call does not return until the window closes. A
        // timer polling every 5 ms fires inside that modal loop, records what was shown, stops and
        // deletes itself, and then closes the window.
        auto *t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [this, t] {
            // Keeps polling until the window exists and is showing.
            if (!frmWP4X8::isLoaded() || !frmWP4X8::instance().isVisible())
                return;
            frmWP4X8 &f = frmWP4X8::instance();
            previewModal = f.isModal();
            previewDump = f.vsp.dump();
            previewStatus = f.elaMsg->caption();
            t->stop();
            t->deleteLater();
            f.close();
        });
        t->start();
    }
    // Keeps only the SELECT statements that mention ORDER or OCHECK, so reads of settings or
    // numbering tables do not enter the comparisons.
    QStringList tableStatements() const
    {
        QStringList out;
        for (const QString &s : statements)
            if (s.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
                && (s.contains(QLatin1String("ORDER")) || s.contains(QLatin1String("OCHECK"))))
                out << s;
        return out;
    }

    QList<Job> jobs;
    bool refuse = false;
    bool previewModal = false;
    QString previewDump, previewStatus;
};

// --- window ----------------------------------------------------------------------------------

TEST_P(Slip4x8, LoadSetsTheFormAndReadsTheSkipSettingAsStored)
{
    struct Case {
        const char *stored; // nullptr: no row
        const char *expected;
    };
    // No row or an empty value gives "N"; any other value is kept exactly as stored, so "y" stays
    // lower-case.
    const Case cases[] = {{nullptr, "N"}, {"", "N"}, {"y", "y"}, {"Y", "Y"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<no row>");
        // Unloaded first, so each case's load reads the setting anew.
        frmWP4X8::unload();
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID = 'PrintCheckSkip'");
        if (c.stored)
            param("PrintCheckSkip", c.stored);
        const frmWP4X8 &f = frmWP4X8::instance();
        EXPECT_EQ(f.fvPrintCheckSkip, c.expected);
        // The right margin plus the left margin plus the 4250-wide frame make up the 5760-wide
        // page.
        EXPECT_EQ(f.vsp.marginLeft(), 650);
        EXPECT_EQ(f.vsp.marginRight(), 860);
        EXPECT_EQ(f.vsp.marginTop(), 900);
        EXPECT_EQ(f.vsp.marginBottom(), 900);
        EXPECT_EQ(f.vsp.font().name, "標楷體");
        // 5760 by 11520 is 4 by 8 inches at 1440 units per inch.
        EXPECT_EQ(f.vsp.pageWidth(), 5760);
        EXPECT_EQ(f.vsp.pageHeight(), 11520);
        EXPECT_EQ(f.elaMsg->caption(), "");
        EXPECT_EQ(f.windowTitle(), "4X8單據列印視窗");
    }
}

// CheckPrn returns an empty QVariant and reads, changes and prints nothing.
TEST_P(Slip4x8, CheckPrnDoesNothing)
{
    frmWP4X8 &f = win();
    f.fvCheckNo = "X1";
    EXPECT_FALSE(f.CheckPrn("W0001").isValid());
    EXPECT_EQ(f.fvCheckNo, "X1");
    EXPECT_TRUE(tableStatements().isEmpty());
    EXPECT_TRUE(jobs.isEmpty());
}

// --- order slip ---------------------------------------------------------------------------

TEST_P(Slip4x8, OrderSlipOverTwoPagesNumberedOnTheOrderPrinter)
{
    // Thirty more items push the slip onto a second page; the numbering row starts the next order
    // number at 7.
    addItems("W8-1", "19:02:00", 7, 30);
    gADO.gcnHQ.execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('O', 'A', 7)");
    ASSERT_TRUE(win().PrintOrder("W8-1", "19:02:00", false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].device, "Slip4x8");
    EXPECT_EQ(jobs[0].paper, QSizeF(4, 8));
    golden("wp4x8_order_two_pages", jobs[0].dump);
    EXPECT_TRUE(jobs[0].dump.contains("PAGE 2/2"));
    EXPECT_EQ(jobs[0].dump.count("<續次頁>"), 1);
    // The number is shown with four digits and the next one advances by one, to 8.
    EXPECT_EQ(frmWP4X8::instance().fvTicketNo, "點菜單號 - 0007");
    EXPECT_EQ(frmWP4X8::instance().fvOrderTimeHM, "19:02");
    EXPECT_EQ(nextNo("O", "A"), "8");
    EXPECT_EQ(frmWP4X8::instance().elaMsg->caption(), LocalMsg("PrintSlipOK"));
    EXPECT_TRUE(prompt.messages().isEmpty());
    // Without a preview the window is never shown.
    EXPECT_FALSE(frmWP4X8::instance().isVisible());
    // The statements are compared as exact text, spacing included.
    const QStringList expected = {
        " SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = 'W8-1'   AND OPDate IS NULL ",
        " SELECT * From ORDERI Where OrderPID = 'W8-1'   AND OPDate IS NULL    AND OrderTime = '19:02:00'"
        "   ORDER BY ListNO",
    };
    EXPECT_EQ(tableStatements(), expected);
}

TEST_P(Slip4x8, OrderSlipNamesGuestsWaiterAndCopies)
{
    gADO.gcnHQ.execute("UPDATE ORDERH SET CustTotal = 0, UserID = '王大同經理A' WHERE OrderPID = 'W8-1'");
    ASSERT_TRUE(win().PrintOrder("W8-1", "19:02:00", false).toBool());
    const QString d = jobs[0].dump;
    EXPECT_TRUE(d.contains("\" -例湯-小\""));
    EXPECT_TRUE(d.contains("\" (加麵) \""));
    EXPECT_TRUE(d.contains("\"珍珠奶茶-大\""));
    EXPECT_TRUE(d.contains("\"紅燒牛肉麵\""));
    EXPECT_TRUE(d.contains("\"人 數:\" | <800 \"\""));
    EXPECT_TRUE(d.contains("<1400 \"王大同經 \""));   // 11 bytes cut to 9: the split character gives a blank
    EXPECT_EQ(frmWP4X8::instance().fvTicketNo, "點菜單號 - 0001");

    // A copy takes no number and prints the last one again; "y" is no copy.
    ASSERT_TRUE(win().PrintOrder("W9-1", "19:10:00", false, "Y").toBool());
    EXPECT_TRUE(jobs[1].dump.contains("點菜單號 - 0001"));
    EXPECT_EQ(nextNo("O", "A"), "2");
    ASSERT_TRUE(win().PrintOrder("W9-1", "19:10:00", false, "y").toBool());
    EXPECT_EQ(frmWP4X8::instance().fvTicketNo, "點菜單號 - 0002");
    gADO.gcnHQ.execute("UPDATE xxNO SET NoNext = 12345 WHERE NoCode = 'O' AND NoBy = 'A'");
    ASSERT_TRUE(win().PrintOrder("W9-1", "19:10:00", false).toBool());
    // A number wider than four digits is printed whole.
    EXPECT_EQ(frmWP4X8::instance().fvTicketNo, "點菜單號 - 12345");
}

// With the numbering table gone the slip still prints with 0000, and an audit row records the
// failure with the kitchen code and the user.
TEST_P(Slip4x8, AFailedNumberIsAuditedAndTheSlipCarriesZero)
{
    gShop.gvKPNoCode = "01";
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    ASSERT_TRUE(win().PrintOrder("W9-1", "19:10:00", false).toBool());
    EXPECT_EQ(frmWP4X8::instance().fvTicketNo, "點菜單號 - 0000");
    EXPECT_EQ(scalar("SELECT LogMsg FROM xxAPLOG WHERE ActionID = 'GetNextXXNo'"), "PrintOrder跳號錯誤:01");
    EXPECT_EQ(scalar("SELECT UserID FROM xxAPLOG WHERE ActionID = 'GetNextXXNo'"), "A001");
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].dump.contains("點菜單號 - 0000"));
    // The table that is gone is said once for the action; the slip still prints.
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages().last().text.contains(QStringLiteral("缺少本程式的資料表: xxNO")))
        << prompt.messages().last().text.toStdString();
}

// Each way out returns false after exactly one message. The printer checks come before any table
// read, and nothing is printed or numbered.
TEST_P(Slip4x8, WaysOutOfAnOrderSlip)
{
    struct Case {
        const char *name;
        const char *printer;
        const char *pid;
        const char *time;
        QString message;
        int icon;
        bool readsTables;
    };
    const QList<Case> cases = {
        {"no order printer", "", "W8-1", "19:02:00", "未設定點單印表機, 無法列印", vbInformation, false},
        {"printer differs in case", "slip4x8", "W8-1", "19:02:00", "沒有安裝點單印表機:slip4x8", vbExclamation, false},
        {"no open order", "Slip4x8", "W7-1", "19:02:00", KXMSG("ErrorGetOrderH"), vbCritical, true},
        {"no items at that time", "Slip4x8", "W8-1", "19:03:00", KXMSG("ErrorGetOrderI"), vbCritical, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh per case: the order printer setting and the statement log.
        reg("OPrinter", c.printer);
        statements.clear();
        const int before = prompt.messages().size();
        EXPECT_FALSE(win().PrintOrder(c.pid, c.time, false).toBool());
        ASSERT_EQ(prompt.messages().size(), before + 1);
        EXPECT_EQ(prompt.messages().last().text, c.message);
        // The 0x70 mask keeps only the icon bits of the message style.
        EXPECT_EQ(prompt.messages().last().style & 0x70, c.icon);
        EXPECT_EQ(!tableStatements().isEmpty(), c.readsTables);
    }
    // A non-empty looked-up text makes the message comparisons above meaningful.
    EXPECT_FALSE(KXMSG("ErrorGetOrderH").isEmpty());
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(nextNo("O", "A"), "<none>");
}

// --- bill ------------------------------------------------------------------------------------

TEST_P(Slip4x8, BillOverTwoOrdersEachOnItsOwnPage)
{
    // Bill W0001 covers both demo orders; the second order starts a new page.
    ASSERT_TRUE(win().PrintCheck("Slip4x8", "W0001", false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].device, "Slip4x8");
    EXPECT_EQ(jobs[0].paper, QSizeF(4, 8));
    golden("wp4x8_bill_two_orders", jobs[0].dump);
    const QString d = jobs[0].dump;
    EXPECT_TRUE(d.contains("PAGE 2/2"));
    // The page the first order fills says the bill goes on.
    EXPECT_EQ(d.left(d.indexOf("PAGE 2/2")).count("<續次頁>"), 1);
    EXPECT_EQ(d.count("<續次頁>"), 1);
    EXPECT_TRUE(d.contains("\"W0001(收)\""));
    EXPECT_TRUE(d.contains("\"收款:19:45:10\""));
    EXPECT_TRUE(d.contains("\"1,267元\""));
    EXPECT_TRUE(d.contains("\"折扣-它項:\""));
    EXPECT_TRUE(d.contains("\"加計項:\""));
    // The second order's head names it with the guest count of its own order head.
    const QString page2 = d.mid(d.indexOf("PAGE 2/2"));
    EXPECT_TRUE(page2.contains("\"W9-1\""));
    EXPECT_TRUE(page2.contains("\"人數:\" | <500 \"2\""));
    const frmWP4X8 &f = frmWP4X8::instance();
    // After printing, the window's fields hold the values of the last order and of the bill.
    EXPECT_EQ(f.fvTblName, "W9-1");
    EXPECT_EQ(f.fvCustTotal, 2);
    EXPECT_EQ(f.fvCheckNo, "W0001");
    EXPECT_EQ(f.fvCheckAmt, 1267);
    // The order head is read only for the second order, W9-1, to get its guest count.
    const QStringList expected = {
        "SELECT * From OCHECK WHERE CheckNo = 'W0001'   AND OPDate IS NULL  ORDER BY CheckNo",
        "SELECT * From ORDERI WHERE RefCheckNo = 'W0001'   AND OPDate IS NULL  order by OrderPID, OrderTime, ListNo",
        "SELECT CustTotal From ORDERH WHERE OrderPID = 'W9-1'   AND OPDate IS NULL ",
    };
    EXPECT_EQ(tableStatements(), expected);
    // Printing a bill takes no order number.
    EXPECT_EQ(nextNo("O", "A"), "<none>");
}

// An unpaid bill prints no paid mark or payment time, and a zero discount drops the discount line.
// Thirteen rows fit on the first page but leave no room for the totals, which move to page 2 with
// no item rows.
TEST_P(Slip4x8, BillTotalsPushedToANewPage)
{
    // One unpaid order whose rows end between the totals' threshold and the rows' own.
    gADO.gcnHQ.execute("UPDATE OCHECK SET BillTime = NULL, Discount = 0, Tax = 0 WHERE CheckNo = 'W0001'");
    gADO.gcnHQ.execute("UPDATE ORDERI SET RefCheckNo = '' WHERE OrderPID = 'W9-1'");
    addItems("W8-1", "19:20:00", 1, 13, "W0001");
    ASSERT_TRUE(win().PrintCheck("Slip4x8", "W0001", false).toBool());
    ASSERT_EQ(jobs.size(), 1);
    golden("wp4x8_bill_totals_new_page", jobs[0].dump);
    const QString d = jobs[0].dump;
    const QString page2 = d.mid(d.indexOf("PAGE 2/2"));
    EXPECT_FALSE(page2.contains("品項"));
    EXPECT_TRUE(page2.contains("\"消費金額:\""));
    EXPECT_FALSE(d.contains("(收)"));
    EXPECT_FALSE(d.contains("收款:"));
    EXPECT_FALSE(d.contains("折扣-它項:"));
    // The page the totals leave says the bill goes on; the last page does not.
    EXPECT_EQ(d.count("<續次頁>"), 1);
    EXPECT_FALSE(page2.contains("<續次頁>"));
    EXPECT_TRUE(d.contains("ROW 650,8300 "));
}

TEST_P(Slip4x8, BillRowsPastTheThresholdContinueOnANewPage)
{
    // Twenty rows on W8-1 alone run past the rows' threshold; the second page repeats the order's
    // head with page number 2.
    gADO.gcnHQ.execute("UPDATE ORDERI SET RefCheckNo = '' WHERE OrderPID = 'W9-1'");
    addItems("W8-1", "19:20:00", 1, 20, "W0001");
    ASSERT_TRUE(win().PrintCheck("Slip4x8", "W0001", false).toBool());
    const QString d = jobs[0].dump;
    EXPECT_EQ(d.count("<續次頁>"), 1);
    EXPECT_TRUE(d.contains("PAGE 2/2"));
    // The page after the mark still names the first order.
    const QString page2 = d.mid(d.indexOf("PAGE 2/2"));
    EXPECT_TRUE(page2.contains("\"W8-1\""));
    EXPECT_TRUE(page2.contains("\"頁次:\" | <500 \"2\""));
}

// Where rows go on over the next page, the continuation mark stands at the foot
// of the page inside the frame and clear of the closing text: below the last
// row, or on the closing text's line at the frame's right, whatever the fonts
// measure and however long the closing text. A name or remark taller than a
// page takes the bill and the order slip over three pages.
TEST_P(Slip4x8, TheContinuationMarkStaysInsideTheFrame)
{
    // 255 characters cycling through the 37 code points from U+3105.
    QString tall; // bopomofo, which no caption of the forms holds
    for (int i = 0; i < 255; ++i)
        tall += QChar(0x3105 + i % 37);
    const QString shortTail = QStringLiteral("歡迎再度光臨");
    // Too long to share its line with the mark, short enough for one line of the frame.
    const QString longTail = QStringLiteral("歡迎再度光臨，每日十一時至二十一時營業");
    // The form's frame: left and top margins as the origin, 4250 wide and 9500 tall.
    const QRect box(650, 900, 4250, 9500);
    struct Case {
        const char *name;
        bool bill;
        bool tallText; // else many short rows, broken by the form's own threshold
        int leastMarks; // every page but the last carries one (the page the second order leaves too)
    } const cases[] = {
        {"bill, tall name", true, true, 2},
        {"bill, many rows", true, false, 2},
        {"order slip, tall remark", false, true, 2},
        {"order slip, many rows", false, false, 2},
    };
    // Slip4x8 is given 80 by 80 mm paper, shorter than the form, so pages break on the paper's
    // foot as well as on the form's thresholds.
    const QPageSize roll(QSizeF(80, 80), QPageSize::Millimeter, QStringLiteral("80x80mm"));
    PrinterCatalog::setOverride(PrinterSet {{"Slip4x8", "Office"}, "Office", {{"Slip4x8", roll}}});
    QStringList faults;
    int pages = 0, marks = 0;
    QString where;
    // For every page, collects layout faults against the frame, then finds the closing text and
    // every mark, which may be a text item or appear in a row's cells. A mark must lie inside the
    // frame, must not meet the closing text, and may appear at most once per page.
    PrintDoc::setPrintSink([&](const PrintDoc &doc, const QString &, int, int) {
        pages = doc.pageCount();
        qvtest::LayoutOptions o;
        o.frame = box;
        for (const QString &f : qvtest::layoutFaults(doc, o))
            faults << where + f;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            QRect tail;
            QList<QRect> onPage;
            for (const PrintItem &it : doc.pages()[size_t(p - 1)].items) {
                if (it.kind == PrintItem::Kind::Text && it.text == gShop.gsTailText)
                    tail = QRect(it.x, it.y, it.w, it.h);
                const bool mark = it.kind == PrintItem::Kind::Text ? it.text.contains(QStringLiteral("續次頁"))
                                  : it.kind == PrintItem::Kind::Row && it.row->cells.join(QString()).contains(QStringLiteral("續次頁"));
                if (mark)
                    onPage << QRect(it.x, it.y, it.w, it.h);
            }
            for (const QRect &m : onPage) {
                const QString at = where + QStringLiteral("page %1: the mark at %2,%3-%4,%5 ")
                                               .arg(p).arg(m.x()).arg(m.y()).arg(m.right() + 1).arg(m.bottom() + 1);
                if (!box.contains(m))
                    faults << at + QStringLiteral("passes the frame");
                if (m.intersects(tail))
                    faults << at + QStringLiteral("covers the closing text");
            }
            if (onPage.size() > 1)
                faults << where + QStringLiteral("page %1: %2 marks").arg(p).arg(onPage.size());
            marks += int(onPage.size());
        }
        // Accepting the job lets each printing call report success.
        return true;
    });
    for (const Case &c : cases) {
        // The demo script runs again before each case makes its own changes.
        gADO.gcnHQ.runScript(slipSql());
        if (c.bill && c.tallText) {
            gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ? WHERE OrderPID = 'W9-1' AND ListNo = 1", {tall});
        } else if (c.bill) {
            gADO.gcnHQ.execute("UPDATE ORDERI SET RefCheckNo = '' WHERE OrderPID = 'W9-1'");
            addItems("W8-1", "19:20:00", 1, 40, "W0001");
        } else if (c.tallText) {
            gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = 'W8-1' AND ListNo = 1", {tall});
        } else {
            addItems("W8-1", "19:02:00", 7, 60);
        }
        // Each case is printed with both measures and both closing texts, four documents in all.
        for (const bool fonts : {false, true}) {
            for (const QString &tail : {shortTail, longTail}) {
                gShop.gsTailText = tail;
                where = QStringLiteral("%1, %2, %3 closing text: ")
                            .arg(QLatin1String(c.name), fonts ? QStringLiteral("fonts") : QStringLiteral("fixed"),
                                 tail == shortTail ? QStringLiteral("short") : QStringLiteral("long"));
                // Unloaded so each document is drawn by a fresh window with the chosen metrics.
                frmWP4X8::unload();
                frmWP4X8 &w = frmWP4X8::instance();
                w.vsp.setMetrics(fonts ? TextMetrics::fonts() : TextMetrics::fixed());
                pages = marks = 0;
                EXPECT_TRUE((c.bill ? w.PrintCheck("Slip4x8", "W0001", false) : w.PrintOrder("W8-1", "19:02:00", false))
                                .toBool())
                    << where.toStdString();
                EXPECT_GE(pages, 3) << where.toStdString();
                EXPECT_GE(marks, c.leastMarks) << where.toStdString();
                // With at most one mark per page, this count means every page but one carries a
                // mark.
                EXPECT_EQ(marks, pages - 1) << where.toStdString();
            }
        }
    }
    EXPECT_EQ(faults, QStringList()) << faults.join(u'\n').toStdString();
}

// Only an exact "Y" leaves out the zero-priced parts; "y" and "N" print them. The priced add-on
// prints in every case.
TEST_P(Slip4x8, SkipSettingLeavesOutZeroPartsOnly)
{
    struct Case {
        const char *skip;
        bool zeroPartsShown;
    };
    for (const Case c : {Case {"Y", false}, Case {"y", true}, Case {"N", true}}) {
        SCOPED_TRACE(c.skip);
        frmWP4X8::unload();
        param("PrintCheckSkip", c.skip);
        jobs.clear();
        ASSERT_TRUE(win().PrintCheck("Slip4x8", "W0001", false).toBool());
        const QString d = jobs[0].dump;
        EXPECT_EQ(d.contains("例湯"), c.zeroPartsShown);
        EXPECT_EQ(d.contains("加辣"), c.zeroPartsShown);
        EXPECT_TRUE(d.contains("\" (加麵) \""));
    }
}

// The second print has neither item rows nor guests: the table and guest fields print empty,
// fvTblName is cleared, and the totals fit on one page.
TEST_P(Slip4x8, BillWithoutItemsNamesNoTable)
{
    // The previous bill's last order must not stand on a bill without item rows.
    ASSERT_TRUE(win().PrintCheck("Slip4x8", "W0001", false).toBool());
    EXPECT_EQ(win().fvTblName, "W9-1");
    gADO.gcnHQ.execute("UPDATE ORDERI SET RefCheckNo = '' WHERE RefCheckNo = 'W0001'");
    gADO.gcnHQ.execute("UPDATE OCHECK SET CustTotal = 0 WHERE CheckNo = 'W0001'");
    ASSERT_TRUE(win().PrintCheck("Slip4x8", "W0001", false).toBool());
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(jobs[1].dump.contains("\"桌  次:\" | <1950 \"\" | >800 \"人數:\" | <500 \"\""));
    EXPECT_FALSE(jobs[1].dump.contains("W9-1"));
    EXPECT_EQ(win().fvTblName, "");
    EXPECT_TRUE(jobs[1].dump.contains("\"結帳金額:\""));
    EXPECT_FALSE(jobs[1].dump.contains("PAGE 2"));
}

// The bill printer name is compared case-sensitively, and a refused name leaves the window's
// device as it was.
TEST_P(Slip4x8, WaysOutOfABill)
{
    frmWP4X8 &f = win();
    f.vsp.setDevice("Office");
    EXPECT_FALSE(f.PrintCheck("slip4x8", "W0001", false).toBool());
    EXPECT_EQ(prompt.messages().last().text, "沒有安裝結帳單印表機:slip4x8");
    EXPECT_EQ(prompt.messages().last().style & 0x70, vbExclamation);
    EXPECT_EQ(f.vsp.device(), "Office");
    // A bill that is closed or unknown: false, no message, nothing printed.
    gADO.gcnHQ.execute("UPDATE OCHECK SET OPDate = '2026/11/30' WHERE CheckNo = 'W0001'");
    const int before = prompt.messages().size();
    EXPECT_FALSE(f.PrintCheck("Slip4x8", "W0001", false).toBool());
    EXPECT_FALSE(f.PrintCheck("Slip4x8", "W9999", false).toBool());
    EXPECT_EQ(prompt.messages().size(), before);
    EXPECT_TRUE(jobs.isEmpty());
}

// --- failures and preview -----------------------------------------------------------------

TEST_P(Slip4x8, ARunTimeErrorDropsTheDocument)
{
    frmWP4X8 &f = win();
    f.vsp.setDevice("Office");
    refuse = true;
    EXPECT_FALSE(f.PrintCheck("Slip4x8", "W0001", false).toBool());
    EXPECT_TRUE(errText().contains("PrintCheck"));
    EXPECT_FALSE(f.vsp.isDrawing());
    EXPECT_EQ(f.vsp.pageCount(), 0);
    EXPECT_EQ(f.vsp.device(), "Office");
    EXPECT_FALSE(f.PrintOrder("W8-1", "19:02:00", false).toBool());
    EXPECT_TRUE(errText().contains("PrintOrder"));
    EXPECT_EQ(f.vsp.pageCount(), 0);
    // A failing statement: reported, nothing printed.
    refuse = false;
    // Without the bill table the call fails before any job is sent.
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE OCHECK CASCADE" : "DROP TABLE OCHECK");
    EXPECT_FALSE(f.PrintCheck("Slip4x8", "W0001", false).toBool());
    EXPECT_TRUE(jobs.isEmpty());
}

// A preview shows the window modally with the page and the success status, sends no job, restores
// the device and hides the window again on close.
TEST_P(Slip4x8, PreviewShowsTheWindowModallyAndPutsThePrinterBack)
{
    frmWP4X8 &f = win();
    f.vsp.setDevice("Office");
    closePreviewSoon();
    ASSERT_TRUE(f.PrintOrder("W8-1", "19:02:00", true).toBool());
    EXPECT_TRUE(previewModal);
    EXPECT_TRUE(previewDump.contains("點菜單號 - 0001"));
    EXPECT_EQ(previewStatus, LocalMsg("PrintSlipOK"));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(f.vsp.device(), "Office");
    EXPECT_FALSE(f.isVisible());

    // The window stays loaded with its values: a copy in preview carries the same number.
    closePreviewSoon();
    // The window stayed loaded, so the number 0001 taken by the previewed order is still on it;
    // the bill takes none.
    ASSERT_TRUE(frmWP4X8::instance().PrintCheck("Slip4x8", "W0001", true).toBool());
    EXPECT_TRUE(previewDump.contains("\"W0001(收)\""));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(frmWP4X8::instance().fvTicketNo, "點菜單號 - 0001");
    EXPECT_EQ(frmWP4X8::instance().vsp.device(), "Office");
}

INSTANTIATE_TEST_SUITE_P(DB, Slip4x8, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);

// --- page marks on generated bills --------------------------------------------------------

namespace {

// Every page of a 4 x 8 document but the last carries the continuation mark,
// once; the last carries none; nothing stands past the frame or its foot, and
// the mark does not cover the closing text.
QStringList continuationFaults(const PrintDoc &doc, const QRect &frame, const QString &tail)
{
    // Checks one document against the frame only, since paper and margin checks are turned off. It
    // also requires exactly one full mark on each page but the last, none on the last, no mark
    // over the closing text, and no item except lines and boxes below the frame's foot.
    QStringList out;
    qvtest::LayoutOptions o;
    o.frame = frame;
    o.paper = o.margins = false; // the frame is the form's own bound
    out << qvtest::layoutFaults(doc, o);
    for (int p = 1; p <= doc.pageCount(); ++p) {
        QRect tailBox;
        QList<QRect> marks;
        for (const PrintItem &it : doc.pages()[size_t(p - 1)].items) {
            if (it.kind == PrintItem::Kind::Text && it.text == tail)
                tailBox = QRect(it.x, it.y, it.w, it.h);
            const bool mark = it.kind == PrintItem::Kind::Text ? it.text.contains(QStringLiteral("<續次頁>"))
                              : it.kind == PrintItem::Kind::Row
                                  && it.row->cells.join(QString()).contains(QStringLiteral("<續次頁>"));
            if (mark)
                marks << QRect(it.x, it.y, it.w, it.h);
            // QRect::bottom() is top + height - 1, so the foot is bottom() + 1.
            if (it.kind != PrintItem::Kind::Line && it.kind != PrintItem::Kind::Box && it.y + it.h > frame.bottom() + 1)
                out << QStringLiteral("page %1: an item at y %2-%3 passes the frame's foot %4")
                           .arg(p).arg(it.y).arg(it.y + it.h).arg(frame.bottom() + 1);
        }
        const bool last = p == doc.pageCount();
        // One mark is expected on pages before the last and none on the last, so a missing mark
        // and a stray one are both reported.
        if (marks.size() != (last ? 0 : 1))
            out << QStringLiteral("page %1 of %2: %3 marks").arg(p).arg(doc.pageCount()).arg(marks.size());
        for (const QRect &m : marks)
            if (m.intersects(tailBox))
                out << QStringLiteral("page %1: the mark covers the closing text").arg(p);
    }
    return out;
}

// The page as the window sets it: margins worked out for the 4-inch width.
void set4x8Page(PrintDoc &vsp, const Frame4x8 &f, const QPageSize &paper)
{
    // The right margin is what remains of the 4-inch width after the left margin and the frame, so
    // the frame ends exactly at the right margin; the bottom margin repeats the top.
    vsp.setMarginLeft(f.left);
    vsp.setMarginRight(kPage4x8Width - f.left - f.boxWidth);
    vsp.setMarginTop(f.top);
    vsp.setMarginBottom(f.top);
    vsp.setPaperSize(paper);
}

} // namespace

// Bills of one item of 1 to 15 lines among short rows, before or after them,
// of one order or two, on the 4 x 8 form and on shorter and longer papers,
// at the fixed measure and with the installed fonts: whatever goes on to the
// next page (rows, the lines of an item, the totals), the page it leaves says
// so, inside the frame. The order slip likewise, with a remark of as many lines.
TEST(Slip4x8Marks, EveryPageButTheLastCarriesTheMark)
{
    const QString tail = QStringLiteral("歡迎再度光臨");
    struct Paper {
        const char *name;
        QPageSize size;
    } const papers[] = {
        {"4x8", paper4x8()},
        {"4x11", QPageSize(QSizeF(4, 11), QPageSize::Inch, QStringLiteral("4X11"), QPageSize::ExactMatch)},
        {"4x6.5", QPageSize(QSizeF(4, 6.5), QPageSize::Inch, QStringLiteral("4X6.5"), QPageSize::ExactMatch)},
        {"4x5", QPageSize(QSizeF(4, 5), QPageSize::Inch, QStringLiteral("4X5"), QPageSize::ExactMatch)},
    };
    // Row counts from none up to 24, dense at the low end where the first page break falls.
    const int rowCounts[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 20, 24};
    QStringList faults;
    int docs = 0, multiPage = 0;
    // 4 papers, 2 measures, 15 line counts, 14 row counts, 2 positions and 2 order counts give
    // 6720 bills.
    for (const Paper &paper : papers) {
        for (const bool fonts : {false, true}) {
            for (int lines = 1; lines <= 15; ++lines) {
                for (const int rows : rowCounts) {
                    for (const bool longFirst : {false, true}) {
                        for (const bool twoOrders : {false, true}) {
                            WalkResult walk;
                            const auto item = [](const QString &text) {
                                BillLine l;
                                l.kind = BillLine::Item;
                                l.text = text;
                                l.qty = 1;
                                l.amt = 120;
                                return l;
                            };
                            QStringList parts;
                            for (int k = 1; k <= lines; ++k)
                                parts << QStringLiteral("套餐第%1行").arg(k);
                            // Joined with CR LF, the parts make one item printed over as many
                            // lines.
                            const BillLine longItem = item(parts.join(QStringLiteral("\r\n")));
                            if (longFirst)
                                walk.lines << longItem;
                            for (int r = 1; r <= rows; ++r) {
                                // The second order's marker goes before row rows / 2 + 1: before
                                // row 3 of 5, before the only row when rows is 1, and nowhere when
                                // there are no rows.
                                if (twoOrders && r == rows / 2 + 1) {
                                    BillLine m;
                                    m.kind = BillLine::Marker;
                                    m.orderPID = QStringLiteral("W9-1");
                                    m.custTotal = 2;
                                    walk.lines << m;
                                }
                                walk.lines << item(QStringLiteral("品項%1").arg(r));
                            }
                            if (!longFirst)
                                walk.lines << longItem;
                            BillData bill;
                            // Each of the rows + 1 items costs 120; the service charge is 10% of
                            // that, and the bill total is 132 per item with no discount or tax.
                            bill.bill.orderAmt = 120 * (rows + 1);
                            bill.bill.service = 12 * (rows + 1);
                            bill.bill.discount = 0;
                            bill.bill.tax = 0;
                            bill.bill.checkAmt = 132 * (rows + 1);
                            CheckHead4x8 head;
                            head.custName = QStringLiteral("好味餐廳");
                            head.printTime = QStringLiteral("11/30 19:50");
                            head.checkNo = QStringLiteral("W0001");
                            head.tblName = QStringLiteral("W8-1");
                            head.custTotal = 4;

                            PrintDoc vsp;
                            vsp.setMetrics(fonts ? TextMetrics::fonts() : TextMetrics::fixed());
                            Frame4x8 f;
                            f.tailText = tail;
                            set4x8Page(vsp, f, paper.size);
                            drawBill4x8(vsp, f, bill, walk, head, QStringLiteral("#,##0"));
                            ++docs;
                            multiPage += vsp.pageCount() > 1;
                            // The frame runs from the box's top down to the foot that
                            // bottomOnPaper gives for the box's bottom on this paper.
                            const QRect frame(f.left, f.top, f.boxWidth, vsp.bottomOnPaper(f.top + f.boxHeight) - f.top);
                            const QString where = QStringLiteral("%1, %2, an item of %3 lines %4 %5 rows%6: ")
                                                      .arg(QLatin1String(paper.name), fonts ? QStringLiteral("fonts") : QStringLiteral("fixed"))
                                                      .arg(lines)
                                                      .arg(longFirst ? QStringLiteral("before") : QStringLiteral("after"))
                                                      .arg(rows)
                                                      .arg(twoOrders ? QStringLiteral(", two orders") : QString());
                            for (const QString &fault : continuationFaults(vsp, frame, tail))
                                faults << where + fault;
                        }
                    }
                }
            }
        }
    }
    // The order slip: a remark of 1 to 15 lines among short rows.
    for (const Paper &paper : papers) {
        // 4 papers, 2 measures, 15 line counts, 14 row counts and 2 positions give 3360 order
        // slips.
        for (const bool fonts : {false, true}) {
            for (int lines = 1; lines <= 15; ++lines) {
                for (const int rows : rowCounts) {
                    for (const bool longFirst : {false, true}) {
                        OrderSlip4x8 slip;
                        slip.head.OrderPID = QStringLiteral("W8-1");
                        slip.head.OrderDate = QStringLiteral("2026/11/30");
                        slip.head.CustTotal = QStringLiteral("4");
                        slip.head.UserID = QStringLiteral("U1");
                        slip.ticketNo = QStringLiteral("點菜單號 - 0007");
                        slip.orderTimeHM = QStringLiteral("19:02");
                        // Item rows keyed by lower-case column names, quantity 1, with the given
                        // remark.
                        const auto item = [](int no, const QString &remark) {
                            return DbRow{{"listno", QString::number(no)}, {"itemname", QStringLiteral("品項%1").arg(no)},
                                         {"itemtype", "I"}, {"pricecap", ""}, {"qty", "1"}, {"remark", remark}};
                        };
                        QStringList parts;
                        for (int k = 1; k <= lines; ++k)
                            parts << QStringLiteral("少辣%1").arg(k);
                        const DbRow longItem = item(0, parts.join(QStringLiteral("\r\n")));
                        if (longFirst)
                            slip.items << longItem;
                        for (int r = 1; r <= rows; ++r)
                            slip.items << item(r, QString());
                        if (!longFirst)
                            slip.items << longItem;
                        PrintDoc vsp;
                        vsp.setMetrics(fonts ? TextMetrics::fonts() : TextMetrics::fixed());
                        Frame4x8 f;
                        f.tailText = tail;
                        set4x8Page(vsp, f, paper.size);
                        drawOrderSlip4x8(vsp, f, slip);
                        ++docs;
                        multiPage += vsp.pageCount() > 1;
                        const QRect frame(f.left, f.top, f.boxWidth, vsp.bottomOnPaper(f.top + f.boxHeight) - f.top);
                        const QString where = QStringLiteral("order slip, %1, %2, a remark of %3 lines %4 %5 rows: ")
                                                  .arg(QLatin1String(paper.name), fonts ? QStringLiteral("fonts") : QStringLiteral("fixed"))
                                                  .arg(lines)
                                                  .arg(longFirst ? QStringLiteral("before") : QStringLiteral("after"))
                                                  .arg(rows);
                        for (const QString &fault : continuationFaults(vsp, frame, tail))
                            faults << where + fault;
                    }
                }
            }
        }
    }
    // More than a third of the 10080 documents must break over pages, so the mark checks are not
    // passing on single pages alone.
    EXPECT_GT(multiPage, docs / 3);
    // Only the first 40 faults are printed, to keep the failure output readable.
    EXPECT_EQ(faults.size(), 0) << faults.mid(0, 40).join(u'\n').toStdString();
}
