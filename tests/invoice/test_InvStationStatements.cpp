// The roll, station and store statements of the invoice window and the
// kit under them: the invoice-number check, the open-day forms, the room
// split and the entertainment-tax figures, the roll list's lines and totals,
// the closing block's place; then each report on SQLite and PostgreSQL with
// golden page dumps, its statements as written and its button's checks.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "core/fdQV3.h"
#include "invoice/BillReports.h"
#include "invoice/BillRollReports.h"
#include "invoice/InvStationStatements.h"
#include "invoice/InvStatements.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/StatusPanel.h"
#include "platform/TextMetrics.h"
#include "platform/UserSettings.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Inv;

// --- Kit ---------------------------------------------------------------------------------

TEST(InvoiceReportKitII, InvoiceNumberCheckFirstThenLast)
{
    // The two messages checkInvNoRange can raise, pinned word for word: the first for a number
    // that is not ten characters long, the second for one whose first two characters are not the
    // capitals A to Z.
    const QString len = QStringLiteral("發票號碼長度應該要10碼"), az = QStringLiteral("發票號碼前2碼必需是A-Z");
    struct Case {
        const char *first, *last;
        QString message; // "" when the range passes
    };
    // Length is counted in QString characters, so "發票12345000" passes the length test and fails
    // only on its two leading characters; "A112345000" fails because its second character is a
    // digit. Only the first failing test raises a prompt, and the last number is checked the same
    // way only after the first passed.
    const Case cases[] = {
        {"AB12345000", "AB12345249", {}},
        {"AB12345249", "AB12345000", {}}, // order and tracks are not checked
        {"AB12345000", "CD00000001", {}},
        {"AB1234500", "AB12345249", len},
        {"AB123450000", "AB12345249", len},
        {"ab12345000", "AB12345249", az},
        {"1234567890", "AB12345249", az},
        {"A112345000", "AB12345249", az},
        {"發票12345000", "AB12345249", az},
        // The last number is checked only after the first passed all tests.
        {"AB1234500", "a", len},
        {"ab12345000", "a", az},
        {"AB12345000", "A", len},
        {"AB12345000", "A012345000", az},
    };
    for (const Case &c : cases) {
        // A fresh ScriptedPrompt for each case, so the messages read below are only those this
        // case raised.
        qvtest::ScriptedPrompt prompts;
        // Cleared so the gvMsg comparison below sees only what this call stored.
        gADO.gvMsg.clear();
        // fromUtf8 because some case literals hold Chinese characters.
        const bool ok = inv::checkInvNoRange(QString::fromUtf8(c.first), QString::fromUtf8(c.last));
        // A range passes exactly when its case expects no message.
        EXPECT_EQ(ok, c.message.isEmpty()) << c.first << " " << c.last;
        const auto asked = prompts.messages();
        // A passing range must raise no prompt at all.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << c.first;
            continue;
        }
        // ASSERT ends the test before asked[0] is read when no prompt, or more than one, came.
        ASSERT_EQ(asked.size(), 1) << c.first;
        EXPECT_EQ(asked[0].text, c.message) << c.first << " " << c.last;
        // The failure prompt is an exclamation box with only an OK button.
        EXPECT_EQ(asked[0].style, vbExclamation | vbOKOnly);
        // The same message is also left in gADO.gvMsg.
        EXPECT_EQ(gADO.gvMsg, c.message);
    }
}

// openDayWhere builds the WHERE clause for one business day; the open day is whatever
// gBase.gsToday holds.
TEST(InvoiceReportKitII, OpenDayConditionInItsThreeForms)
{
    // The open day; a day equal to this text also takes rows whose OPDate is still NULL.
    gBase.gsToday = QStringLiteral("2026/11/30");
    // The day is written as a quoted literal with a midnight time appended.
    const QString lit = QStringLiteral("'2026/11/30 00:00:00'"), other = QStringLiteral("'2026/11/29 00:00:00'");
    struct Case {
        const char *day;
        inv::OpenDayForm form;
        QString where;
    };
    // On the open day each form ORs in the NULL business dates: Bare leaves the OR bare, Grouped
    // wraps it in parentheses so an AND appended after it cannot split the OR, and Orders does the
    // same on columns qualified with h. Any other day gets a plain equality with no parentheses in
    // all three forms.
    const Case cases[] = {
        {"2026/11/30", inv::OpenDayForm::Bare, QStringLiteral(" Where OPDate is NULL      OR OPDate  = ") + lit},
        {"2026/11/30", inv::OpenDayForm::Grouped,
         QStringLiteral(" Where ( OPDate is NULL      OR OPDate  = ") + lit + QStringLiteral(" ) ")},
        {"2026/11/30", inv::OpenDayForm::Orders,
         QStringLiteral(" Where ( h.OPDate is NULL      OR h.OPDate  = ") + lit + QStringLiteral(" ) ")},
        {"2026/11/29", inv::OpenDayForm::Bare, QStringLiteral(" Where OPDate = ") + other},
        {"2026/11/29", inv::OpenDayForm::Grouped, QStringLiteral(" Where OPDate = ") + other},
        {"2026/11/29", inv::OpenDayForm::Orders, QStringLiteral(" Where h.OPDate = ") + other},
        // Compared as text: the same day written otherwise is not the open day.
        {"2026/11/30 00:00:00", inv::OpenDayForm::Bare, QStringLiteral(" Where OPDate = ") + lit},
    };
    // The enum class needs the int cast to be streamed into the failure message.
    for (const Case &c : cases)
        EXPECT_EQ(inv::openDayWhere(QString::fromUtf8(c.day), c.form), c.where) << c.day << " " << int(c.form);
}

// The tax and split figures every statement below relies on, each checked on worked numbers.
TEST(InvoiceReportKitII, WorkedFiguresOfTheStatements)
{
    // Entertainment-tax application: 11,000 of net sales.
    const qint64 base = inv::entTaxBase(11000), collected = inv::entTaxCollected(double(base));
    // The reward is taken from the collected tax, not from the sales.
    const qint64 reward = inv::entTaxReward(double(collected));
    // The base is 11,000 / 1.1 = 10,000, and the collected tax is 5% of it, 500.
    EXPECT_EQ(base, 10000);
    EXPECT_EQ(collected, 500);
    EXPECT_EQ(reward, 5);
    // What remains is the collected tax less the reward: 500 − 5 = 495.
    EXPECT_EQ(collected - reward, 495);
    // 450 and 449 sit at the reward's rounding edge: 1% of them is 4.5, which rises to 5, and
    // 4.49, which falls to 4.
    EXPECT_EQ(inv::entTaxReward(450), 5);
    EXPECT_EQ(inv::entTaxReward(449), 4);
    // Daily report: amount -> base, tax, net.
    struct Day {
        // The amount is a double as the report reads it; base, tax and net are whole dollars.
        double amount;
        qint64 base, tax, net;
    } days[] = {{1075, 1000, 25, 1050}, {100, 93, 2, 98}, {1000, 930, 23, 977}};
    // 1,075 / 1.075 gives the base 1,000 and 2.5% of it, 25, as tax; 100 gives 93.02 → 93 and
    // 2.325 → 2; 1,000 gives 930.2 → 930 and 23.25 → 23.
    for (const Day &d : days) {
        const qint64 b = inv::entDayBase(d.amount), t = inv::entDayTax(double(b));
        EXPECT_EQ(b, d.base) << d.amount;
        EXPECT_EQ(t, d.tax) << d.amount;
        // The net is the amount less the tax, not the base: 1,075 − 25 = 1,050.
        EXPECT_EQ(qint64(d.amount) - t, d.net) << d.amount;
    }
    // Room split: food, room and tax always give the amount back; the tax-free
    // part is net sales without tax, taken out of the food fee first.
    struct Room {
        // The amount and the room charge go in; the food fee, the room net and the tax come out.
        double amount, room;
        double food, roomNet;
        double tax;
        // Defaults to 0 so rows without a tax-free part can leave it out.
        double taxFree = 0;
    } rooms[] = {
        {105, 0, 100, 0, 5},
        {-105, 0, 0, -100, -5},   // a negative food fee goes to the room charge
        {105, 210, 0, 100, 5},    // a room charge above the amount takes the whole amount
        {210, 105, 100, 100, 10},
        {1.05, 0.525, 1, 1, -0.95}, // halves up on each part
        {2046, 0, 1960, 0, 86, 240}, // 1,806 taxable: the declaration's tax
        {1050, 525, 510, 500, 40, 210},
        {1050, 840, 210, 810, 30, 420}, // more than the food fee: the rest out of the room charge
        {105, 210, 0, 105, 0, 105},     // wholly tax-free, room charge above the amount
        {105, 0, 105, 0, 0, 105},
        {1050.5, 0, 1000.5, 0, 50, 0.5},
        {105, 0, 100, 0, 5, -50},       // a negative sum frees nothing
        {-5, 0, 0, 0, -5, 100},         // a day of a refund and a tax-free invoice
    };
    // Worked: 1,050 with 525 of room charge and 210 tax-free leaves a food fee of 525, of which
    // 315 is taxable → 300, plus 210 gives 510; the room 525 → 500; the tax is the rest, 1,050 −
    // 510 − 500 = 40. For 1.05 with 0.525, each part of 0.5 rounds up to 1, so the tax comes out
    // at −0.95.
    for (const Room &r : rooms) {
        // Arguments: the day's amount, its room charge and its tax-free sum.
        const inv::RoomSplit s = inv::roomSplit(r.amount, r.room, r.taxFree);
        // EXPECT_DOUBLE_EQ because the parts are doubles such as 1,000.5 and −0.95.
        EXPECT_DOUBLE_EQ(s.foodNet, r.food) << r.amount << "/" << r.room << "/" << r.taxFree;
        EXPECT_DOUBLE_EQ(s.roomNet, r.roomNet) << r.amount << "/" << r.room << "/" << r.taxFree;
        EXPECT_DOUBLE_EQ(s.tax, r.tax) << r.amount << "/" << r.room << "/" << r.taxFree;
    }
    // One invoice's split of the roll list: 100 -> 95 and 5.
    EXPECT_EQ(inv::splitNet(100), 95);
    // Department-store net: halves up.
    EXPECT_EQ(inv::netHalfUp(100), 95);
}

// RollList::line renders one invoice as a roll row and adds it to the counters it is given.
TEST(InvoiceReportKitII, RollLinesOfEachKindAndTheirCounters)
{
    struct Case {
        // RollInvoice in order: number, bno, amount, void mark and an optional tax-free sum.
        inv::RollInvoice inv;
        QString line;
    };
    // A row holds the number's last three digits, the bno, the sales and the tax, closed by ';'.
    // With a bno the amount splits, 1,050 into 1,000 and 50; without one the whole amount is the
    // sales and the tax is 0; a void keeps only the number and the void word. The tax has no
    // thousands separator, as 1000 shows.
    const Case cases[] = {
        {{QStringLiteral("AB12345001"), QStringLiteral("12345678"), 1050, {}}, QStringLiteral("001|12345678|1,000|50;")},
        {{QStringLiteral("AB12345002"), {}, 1050, {}}, QStringLiteral("002||1,050|0;")},
        {{QStringLiteral("AB12345003"), QStringLiteral("12345678"), 1050, QStringLiteral("X")},
         QStringLiteral("003|||作廢;")},
        // Only a capital X voids.
        {{QStringLiteral("AB12345004"), {}, 100, QStringLiteral("x")}, QStringLiteral("004||100|0;")},
        {{QStringLiteral("AB12345005"), QStringLiteral("1"), 100, {}}, QStringLiteral("005|1|95|5;")},
        {{QStringLiteral("AB12345006"), QStringLiteral("1"), 21000, {}}, QStringLiteral("006|1|20,000|1000;")},
        // Tax-free parts are split off first and count as sales without tax: 1,806 splits into 1,720 and 86.
        {{QStringLiteral("AB12345007"), QStringLiteral("1"), 2046, {}, 240}, QStringLiteral("007|1|1,960|86;")},
        {{QStringLiteral("AB12345008"), QStringLiteral("1"), 100, {}, 300}, QStringLiteral("008|1|100|0;")},
        {{QStringLiteral("AB12345009"), {}, 2046, {}, 240}, QStringLiteral("009||2,046|0;")},
        {{QStringLiteral("AB12345010"), {}, 300, QStringLiteral("X"), 240}, QStringLiteral("010|||作廢;")},
    };
    // One set of counters for all rows, as a page would hold them.
    inv::RollCounters page;
    for (const Case &c : cases)
        EXPECT_EQ(inv::RollList::line(c.inv, page), c.line);
    // The five triplicates are 001, 005, 006, 007 and 008; 008's 300 tax-free against an amount of
    // 100 gives 100 of sales and no tax.
    EXPECT_EQ(page.triCount, 5);
    EXPECT_EQ(page.triSales, 1000 + 95 + 20000 + 1960 + 100);
    EXPECT_EQ(page.triTax, 50 + 5 + 1000 + 86);
    // The duplicates are 002, 004 with its lowercase x, and 009; 009's 240 is the only tax-free
    // sum counted, because the void 010's is left out.
    EXPECT_EQ(page.dupCount, 3);
    EXPECT_EQ(page.dupSales, 1150 + 2046);
    EXPECT_EQ(page.dupFree, 240);
    // The voids are 003 and 010.
    EXPECT_EQ(page.voids, 2);
}

// Page summaries, grand totals with and without the split of duplicates, the void line and the
// statistics row.
TEST(InvoiceReportKitII, RollSummariesAndGrandTotals)
{
    // Two duplicate invoices of 1,050: page 2, 2,100, 0; the A4 total splits them into 2,000 and 100.
    inv::RollCounters page;
    inv::RollList::line({QStringLiteral("AB00000001"), {}, 1050, {}}, page);
    inv::RollList::line({QStringLiteral("AB00000002"), {}, 1050, {}}, page);
    inv::RollList::line({QStringLiteral("AB00000003"), QStringLiteral("12345678"), 1050, {}}, page);
    inv::RollList::line({QStringLiteral("AB00000004"), {}, 1050, QStringLiteral("X")}, page);
    // The page summary shows each kind unsplit: one triplicate of 1,000 and 50, and two duplicates
    // of 2,100 with no tax.
    EXPECT_EQ(inv::RollList::pageSummary(page),
              (QStringList{QStringLiteral("三聯式|張數|銷售額|稅 額"), QStringLiteral("|1|1,000|50;"),
                           QStringLiteral("二聯式|張數|銷售額|稅 額"), QStringLiteral("|2|2,100|0;")}));
    // Adding the same page twice doubles every counter: 2 triplicates, 4 duplicates of 4,200 and 2
    // voids.
    inv::RollCounters run;
    run.add(page);
    run.add(page);
    // With true, the duplicates' 4,200 is split into 4,000 and 200, and a combined row adds 2 + 4
    // = 6, 2,000 + 4,000 and 100 + 200.
    EXPECT_EQ(inv::RollList::grandTotal(run, true),
              (QStringList{QStringLiteral("總   計|張數|銷售額 |稅 額"), QStringLiteral("三聯式|2|2,000|100;"),
                           QStringLiteral("二聯式|4|4,000|200;"), QStringLiteral("合   計|6|6,000|300;")}));
    // With false, the duplicates keep 4,200 with no tax, and no combined row follows.
    EXPECT_EQ(inv::RollList::grandTotal(run, false),
              (QStringList{QStringLiteral("總   計|張數|銷售額 |稅 額"), QStringLiteral("三聯式|2|2,000|100;"),
                           QStringLiteral("二聯式|4|4,200|0;")}));
    EXPECT_EQ(inv::RollList::voidLine(run.voids), QStringLiteral("  作廢: 2張;"));
    // Empty counters still give the combined row, all zeros.
    EXPECT_EQ(inv::RollList::grandTotal(inv::RollCounters{}, true).value(3), QStringLiteral("合   計|0|0|0;"));
    // Duplicate sales of 2,046 with 240 tax-free: only 1,806 is split (1,720 and 86).
    inv::RollCounters free;
    inv::RollList::line({QStringLiteral("AB00000005"), {}, 2046, {}, 240}, free);
    // 2,046 − 240 = 1,806 splits into 1,720 and 86; the sales put the 240 back, 1,720 + 240 =
    // 1,960.
    EXPECT_EQ(inv::RollList::grandTotal(free, true).value(2), QStringLiteral("二聯式|1|1,960|86;"));
    EXPECT_EQ(inv::RollList::grandTotal(free, false).value(2), QStringLiteral("二聯式|1|2,046|0;"));
    // The statistics row shows the first seven characters of each number, joined by CR LF in one
    // cell.
    EXPECT_EQ(inv::RollList::statRow(QStringLiteral("AB12345000"), QStringLiteral("AB12345249")),
              QStringLiteral("統計號碼|起:AB12345\r\n迄:AB12345;"));
    // Both the A4 and the old profile hold 50 invoice lines a page.
    EXPECT_EQ(inv::RollProfile::a4().linesPerPage, 50);
    EXPECT_EQ(inv::RollProfile::oldFormat().linesPerPage, 50);
}

// placeClosingBlock moves the current Y to the block's top, begins a new page when needed, and
// returns that top.
TEST(InvoiceReportKitII, ClosingBlockStandsAboveTheBottomMargin)
{
    // A4 portrait: 16838 twips high; bottom margin 1000 puts the block's top at 13238.
    struct Case {
        int lastY;
        int pages, top;
    } cases[] = {{2000, 1, 13238}, {12338, 1, 13238}, {12339, 2, 13238}, {14000, 2, 13238}};
    // 2,600 twips lie between the block's top and the bottom margin. A current Y up to 12,338, 900
    // above the top, keeps one page; from 12,339 on a new page begins, and the block still stands
    // at 13,238.
    for (const Case &c : cases) {
        // A fresh document for each case, so page counts do not carry over.
        PrintDoc vsp;
        vsp.setMetrics(TextMetrics::fixed());
        vsp.setPaperSize(QPageSize(QPageSize::A4));
        vsp.setMarginBottom(1000);
        vsp.startDoc();
        vsp.setCurrentY(c.lastY);
        // The returned top and the current Y must agree.
        EXPECT_EQ(inv::placeClosingBlock(vsp), c.top) << c.lastY;
        EXPECT_EQ(vsp.currentY(), c.top) << c.lastY;
        EXPECT_EQ(vsp.pageCount(), c.pages) << c.lastY;
        vsp.endDoc();
    }
}

// --- Reports on the databases ----------------------------------------------------------------

class StationStatements : public qvtest::InvoiceTest {
protected:
    // Seller parameters and a head-office customer name that the report heads read.
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // Stops when the base setup skipped the test or failed, so no parameter is written after
        // that.
        if (IsSkipped() || HasFatalFailure())
            return;
        sellerParams();
        SetParamValue(QStringLiteral("InvHead1"), QStringLiteral(".12345678"));
        gBase.gsCustName = QStringLiteral("總公司");
    }
    // Resets the globals the tests set, so they do not reach the next test.
    void TearDown() override
    {
        gBase.gsCustName.clear();
        gShop.gsPOSID.clear();
        // Restores any override cursor a handler may have left.
        QApplication::restoreOverrideCursor();
        // Closes the previews the tests opened; the shared frmPrint instance is left open. Those
        // with WA_DeleteOnClose are deleted as well.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<PreviewWindow *>(w) && w != &frmPrint::instance())
                w->close();
        InvoiceTest::TearDown();
    }
    // Adds one invoice, by default on station WS01 and business day 2026/11/05.
    void inv(const QString &no, double amt, const QString &bno = {}, const QString &del = {},
             const QString &pos = QStringLiteral("WS01"), const QVariant &day = QStringLiteral("2026/11/05"),
             const QString &remark = {}, const QString &checkNo = {})
    {
        Inv i;
        i.invNo = no, i.amt = amt, i.bno = bno, i.remark = remark, i.delMark = del, i.posId = pos;
        // The check number defaults to the invoice number, so 'NT' lines added under the invoice
        // number, as with addItem, fall on its check.
        i.checkNo = checkNo.isEmpty() ? no : checkNo;
        // A null day makes an undated invoice: InvDate is 2026/11/30 but OPDate is NULL, which the
        // open day's NULL test takes.
        i.invDate = day.isNull() ? QStringLiteral("2026/11/30") : day.toString();
        i.opDate = day;
        addInvoice(i);
    }
    // Sets the room charge of an invoice already added; before inv() there is no row to update.
    void room(const QString &no, double charge)
    {
        gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET SCharge = ? WHERE InvNo = ?"), {charge, no});
    }
    // An order header and its 'NT' line, joined by OrderPID only; no RefCheckNo ties the line to
    // an invoice's check.
    void nt(const QString &day, const QString &orderPid, const QString &pos, double amt)
    {
        gADO.gcnHQ.execute("INSERT INTO ORDERH (OPDate, OrderPID, POSID) VALUES (?,?,?)", {day, orderPid, pos});
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OPDate, OrderPID, ItemType, Amt) VALUES (?,?,'NT',?)",
                           {day, orderPid, amt});
    }
    // An 'FD' line on a check; kpType is an empty string unless one is given, not NULL.
    void billLine(const QString &checkNo, double price, double amt, const QVariant &kpType = QStringLiteral(""))
    {
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Price, Amt, RefKPType) VALUES "
                           "('2026/11/05',?,'FD',?,?,?)",
                           {checkNo, price, amt, kpType});
    }
    // A check row on 2026/11/05 with its pay type and customer number and an amount of 0.
    void bill(const QString &checkNo, const QString &payType, const QString &custNo)
    {
        gADO.gcnHQ.execute("INSERT INTO OCHECK (OPDate, CheckNo, PayType, CustNo, CheckAmt) VALUES ('2026/11/05',?,?,?,0)",
                           {checkNo, payType, custNo});
    }
    // Fixed metrics and A4 paper, so the page dumps compare with the golden files.
    template <class W> W *fixed(W *w)
    {
        w->vsp().setMetrics(TextMetrics::fixed());
        w->vsp().setPaperSize(QPageSize(QPageSize::A4));
        return w;
    }
    QString dumpOf(PreviewWindow *w, bool csv = true) { return previewDump(w, csv); }
    // Reads the grid below its fixed rows, the first cols cells of each row, drops trailing empty
    // cells and joins the rest with '|', so an all-empty row becomes an empty string.
    static QStringList mirrorRows(const FlexGrid &g, int cols)
    {
        QStringList rows;
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c)
                cells << g.textMatrix(r, c);
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            rows << cells.join(u'|');
        }
        return rows;
    }
    // The statements the run sends, in the order they are sent.
    static QStringList recorded(const std::function<void()> &run) { return InvoiceTest::recorded(run, true); }
    // Builds the A4 roll list of first..last on a fresh preview.
    frmVSPBlank *roll(const QString &first, const QString &last)
    {
        auto *w = fixed(new frmVSPBlank);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->ResetPage(30);
        inv::RollA4Inputs in;
        in.first = first;
        in.last = last;
        // The period of May 2024 gives the title year 113 checked below.
        in.period = QDate(2024, 5, 31);
        in.seller = inv::SellerHead::read(inv::SellerCut::CutThenTrim);
        // Each line the list emits is added to the preview's grid, which mirrorRows reads back.
        inv::InvRollListA4(gADO.gcnHQ, w->vsp(), [w](const QString &l) { w->AddFGLine(l); }).build(in);
        return w;
    }
    // Closes modal previews as soon as they show.
    struct ModalCloser {
        // The timer fires every 10 ms and closes whatever modal widget is active, so a click that
        // opens a modal preview returns; it stops when the closer is destroyed.
        QTimer timer;
        ModalCloser()
        {
            QObject::connect(&timer, &QTimer::timeout, [] {
                if (QWidget *m = QApplication::activeModalWidget())
                    m->close();
            });
            timer.start(10);
        }
    };
};

// An A4 roll over three pages, with tax-free lines on triplicates and a duplicate, checked row by
// row and against its golden dump.
TEST_P(StationStatements, RollListA4PagesOf50With120Invoices)
{
    // Every third invoice, k 0, 3, …, 117, has a bno, giving 40 triplicates of 1,050; k 7 and 60
    // are voids, one duplicate and one triplicate, which leaves 39 and 79 valid.
    for (int k = 0; k < 120; ++k)
        inv(QStringLiteral("AB12345%1").arg(k, 3, 10, QLatin1Char('0')), 1050,
            k % 3 == 0 ? QStringLiteral("12345678") : QString(), k == 7 || k == 60 ? QStringLiteral("X") : QString());
    // Outside the roll, or dated before 2000/01/02: not listed.
    inv(QStringLiteral("AB12345120"), 1);
    // The old invoice has the same number as AB12345050 in the roll; only its date keeps it off
    // the list.
    Inv old;
    old.invNo = QStringLiteral("AB12345050");
    old.invDate = QStringLiteral("2000/01/01");
    old.amt = 999;
    addInvoice(old);
    // Tax-free lines of a triplicate and a duplicate invoice, and of a triplicate one of the
    // day still open (no business date on it nor on its lines): sales without tax.
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB12345000"), QStringLiteral("NT"), 210);
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB12345001"), QStringLiteral("NT"), 105);
    // With its business date gone, AB12345003 still has its NULL-dated 'NT' line counted, as its
    // row 1,010|40 shows below.
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET OPDate = NULL WHERE InvNo = 'AB12345003'"));
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) "
                                      "VALUES (NULL, 'AB12345003', 'NT', 210)"));
    frmVSPBlank *w = roll(QStringLiteral("AB12345000"), QStringLiteral("AB12345119"));
    // 120 rows at 50 a page make three pages.
    EXPECT_EQ(w->vsp().pageCount(), 3);
    const QStringList rows = mirrorRows(w->fgList(), 4);
    // Each page repeats the head; the empty line of the head is mirrored on the first page only.
    EXPECT_EQ(rows.count(QStringLiteral("營業人使用三聯式收銀機發票明細表")), 3);
    EXPECT_EQ(rows.count(QStringLiteral("中華民國113年5月份")), 3);
    EXPECT_EQ(rows.count(QStringLiteral("號碼|統編|銷售額|稅額")), 3);
    EXPECT_EQ(rows.count(QStringLiteral("申報單位")), 3);
    EXPECT_EQ(rows.count(QStringLiteral("三聯式|張數|銷售額|稅 額")), 3);
    EXPECT_EQ(rows.count(QString()), 1);
    // Triplicates: 37 × 1,000 + 2 × 1,010 = 39,020, and 37 × 50 + 2 × 40 = 1,930. Duplicates: 79 ×
    // 1,050 = 82,950, less 105 tax-free is 82,845, split into 78,900 and 3,945; the sales show
    // 78,900 + 105 = 79,005.
    EXPECT_EQ(rows.mid(rows.indexOf(QStringLiteral("總   計|張數|銷售額 |稅 額")), 5),
              (QStringList{QStringLiteral("總   計|張數|銷售額 |稅 額"), QStringLiteral("三聯式|39|39,020|1,930"),
                           QStringLiteral("二聯式|79|79,005|3,945"), QStringLiteral("合   計|118|118,025|5,875"),
                           QStringLiteral("  作廢: 2張")}));
    // 1,050 with 210 tax-free: 840 → 800 and 40, and the sales are 800 + 210 = 1,010.
    EXPECT_TRUE(rows.contains(QStringLiteral("000|12345678|1,010|40"))) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("003|12345678|1,010|40"))) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.value(6), QStringLiteral("統計號碼|起:AB12345\r\n迄:AB12345"));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("roll_a4_120"), dumpOf(w));
}

TEST_P(StationStatements, RollListA4OfAnEmptyRange)
{
    inv(QStringLiteral("AB12345000"), 1050);
    // The first number is above the last, so no invoice is selected.
    frmVSPBlank *w = roll(QStringLiteral("AB12345249"), QStringLiteral("AB12345000"));
    // Even an empty roll prints one page, with no page summary and a void line of 0.
    EXPECT_EQ(w->vsp().pageCount(), 1);
    const QStringList rows = mirrorRows(w->fgList(), 4);
    EXPECT_FALSE(rows.contains(QStringLiteral("三聯式|張數|銷售額|稅 額")));
    EXPECT_TRUE(rows.contains(QStringLiteral("  作廢: 0張")));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("roll_a4_empty"), dumpOf(w));
}

// The bill printer's old form on the same core: filler rows close every summary, the last
// page's too, and the grand total neither splits nor combines.
TEST_P(StationStatements, RollListOldFormClosesEachSummaryWithFillers)
{
    // 51 invoices, one more than a page holds, so the last invoice begins page two.
    for (int k = 0; k < 51; ++k)
        inv(QStringLiteral("QK12345%1").arg(k, 3, 10, QLatin1Char('0')), 1050,
            k == 0 ? QStringLiteral("12345678") : QString());
    PrintDoc vsp;
    vsp.setMetrics(TextMetrics::fixed());
    vsp.startDoc();
    QStringList rows;
    int heads = 0;
    // The old profile takes a head callback, which gets true only for the first page.
    inv::RollList(gADO.gcnHQ, vsp, [&rows](const QString &l) { rows << l; }, inv::RollProfile::oldFormat())
        .build(QStringLiteral("QK12345000"), QStringLiteral("QK12345249"), [&](bool first) {
            ++heads;
            EXPECT_EQ(first, heads == 1);
        });
    // Every page has the head: the list's second page and the one the engine begins for the lines that go on.
    EXPECT_EQ(heads, vsp.pageCount());
    EXPECT_EQ(vsp.pageCount(), 3);
    // Seven filler rows close each of the three summaries, the last page's included.
    EXPECT_EQ(rows.count(QStringLiteral(".")), 3 * 7);
    const qsizetype last = rows.lastIndexOf(QStringLiteral("總   計|張數|銷售額 |稅 額"));
    ASSERT_GT(last, 0);
    // The 13 rows before the grand total: invoice 050, its page's summary with no triplicate and
    // one duplicate, the void line and seven fillers.
    EXPECT_EQ(rows.mid(last - 13, 13),
              (QStringList{QStringLiteral("050||1,050|0;"), QStringLiteral("三聯式|張數|銷售額|稅 額"),
                           QStringLiteral("|0|0|0;"), QStringLiteral("二聯式|張數|銷售額|稅 額"),
                           QStringLiteral("|1|1,050|0;"), QStringLiteral("  作廢: 0張;"), QStringLiteral("."),
                           QStringLiteral("."), QStringLiteral("."), QStringLiteral("."), QStringLiteral("."),
                           QStringLiteral("."), QStringLiteral(".")}));
    // No split and no combined row: 50 duplicates × 1,050 = 52,500 with no tax.
    EXPECT_EQ(rows.mid(last, 4),
              (QStringList{QStringLiteral("總   計|張數|銷售額 |稅 額"), QStringLiteral("三聯式|1|1,000|50;"),
                           QStringLiteral("二聯式|50|52,500|0;"), QStringLiteral("  作廢: 0張;")}));
    // After the grand total, only the seven fillers follow.
    EXPECT_EQ(rows.size(), last + 4 + 7);
    // The old form prints no 申報單位 row.
    EXPECT_FALSE(rows.contains(QStringLiteral("申報單位")));
}

// The monthly entertainment application over stations' business days, with voids, tax-free items
// and three blank ranges.
TEST_P(StationStatements, EntertainmentApplicationWithTwoBlankRanges)
{
    // Day 5: 11,000 of sales with a void of 500 and 'NT' items of 300 on an invoice's
    // check; day 6: one invoice.
    inv(QStringLiteral("AB00000001"), 10000);
    inv(QStringLiteral("AB00000002"), 1300);
    inv(QStringLiteral("AB00000003"), 500, {}, QStringLiteral("X"));
    inv(QStringLiteral("AB00000007"), 200, {}, QStringLiteral("X"));
    inv(QStringLiteral("AB00000008"), 1100, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/06"));
    inv(QStringLiteral("AC00000001"), 9999, {}, {}, QStringLiteral("WS02")); // another station: not shown
    inv(QStringLiteral("AB00000009"), 77, {}, {}, QStringLiteral("WS01"), QVariant()); // no business date: not shown
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000002"), QStringLiteral("NT"), 300);
    // An order's 'NT' lines that no invoice's check holds were never invoiced: they free nothing.
    nt(QStringLiteral("2026/11/05"), QStringLiteral("P1"), QStringLiteral("WS01"), 450);
    frmVSPBlank *w = fixed(new frmVSPBlank);
    w->setAttribute(Qt::WA_DeleteOnClose);
    inv::EntApplicationInputs in;
    in.dateB = QDate(2026, 11, 1);
    in.dateE = QDate(2026, 11, 30);
    in.seller = inv::SellerHead::read(inv::SellerCut::CutThenTrim);
    // The second range has no last number.
    in.blank = {{QStringLiteral("AB00000101"), QStringLiteral("AB00000150")},
                {QStringLiteral("AB00000201"), QString()},
                {QStringLiteral("AB00000301"), QStringLiteral("AB00000400")}};
    inv::InvEntApplication(gADO.gcnHQ, w->vsp()).build(in);
    // Day 5: 12,000 − 700 voided − 300 tax-free = 11,000 → base 10,000; day 6: 1,100 → 1,000.
    const QString dump = dumpOf(w, false);
    // The voided numbers of the day are listed joined by '.'.
    EXPECT_TRUE(dump.contains(QStringLiteral("AB00000003.AB00000007."))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("11,000"))) << dump.toStdString();
    // The other station's invoice stays out of the application.
    EXPECT_FALSE(dump.contains(QStringLiteral("WS02")));
    // A blank range from 101 to 150 counts 50 numbers, both ends included.
    EXPECT_EQ(inv::InvEntApplication::blankRow(QStringLiteral("AB00000101"), QStringLiteral("AB00000150")),
              QStringLiteral("空白發票#AB00000101 - AB00000150#張數#50;"));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("ent_application"), dump);
}

TEST_P(StationStatements, EntertainmentDayReportTwoStationsTotalsOnANewPage)
{
    gBase.gsToday = QStringLiteral("2026/11/05");
    // Station WS01: 40 invoices on checks K1..K40, each of 1,000 except the void k 2 of 1,075; k 3
    // and 4 carry card remarks.
    for (int k = 1; k <= 40; ++k)
        inv(QStringLiteral("AB%1").arg(k, 8, 10, QLatin1Char('0')), k == 2 ? 1075 : 1000, {},
            k == 2 ? QStringLiteral("X") : QString(), QStringLiteral("WS01"), QStringLiteral("2026/11/05"),
            k == 3 ? QStringLiteral("C/N:5678") : k == 4 ? QStringLiteral("C/N:") : QString(),
            QStringLiteral("K%1").arg(k));
    // K3 and K4 are paid with pay type 1 and K5 with 2; of their customer numbers, only K4's 16
    // digits are printed, masked.
    bill(QStringLiteral("K3"), QStringLiteral("1"), QStringLiteral("9999"));
    bill(QStringLiteral("K4"), QStringLiteral("1"), QStringLiteral("4311222233331234"));
    bill(QStringLiteral("K5"), QStringLiteral("2"), QStringLiteral("4321"));
    // Station WS02: 40 triplicates of 100; k 3 is undated, and the open day 2026/11/05 still takes
    // it.
    for (int k = 1; k <= 40; ++k)
        inv(QStringLiteral("AC%1").arg(k, 8, 10, QLatin1Char('0')), 100, QStringLiteral("12345678"), {},
            QStringLiteral("WS02"), k == 3 ? QVariant() : QVariant(QStringLiteral("2026/11/05")));
    frmPrint *w = fixed(new frmPrint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->fvHeader = QStringLiteral("發票明細表");
    w->fvProgID = QStringLiteral("QV0214");
    // The last argument turns the check-number column on; the second build below turns it off.
    inv::InvEntDayReport(gADO.gcnHQ, w->vsp()).build(QStringLiteral("2026/11/05"), true);
    const QString dump = dumpOf(w, false);
    // 39 valid at 1,000 and 40 at 100, the undated one of the open day among them; the
    // void's tax (25) stays out of the total like its amount.
    EXPECT_TRUE(dump.contains(QStringLiteral("43,000"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("977"))) << dump.toStdString(); // 39 × 23 + 40 × 2
    // A whole card number shows only its last four digits.
    EXPECT_TRUE(dump.contains(QStringLiteral("卡號:XXXX-XXXX-XXXX-1234")));
    EXPECT_FALSE(dump.contains(QStringLiteral("2222333")));
    EXPECT_TRUE(dump.contains(QStringLiteral("C/N:5678")));
    EXPECT_FALSE(dump.contains(QStringLiteral("卡號:9999")));
    EXPECT_FALSE(dump.contains(QStringLiteral("4321")));
    // The two stations' rows and the totals on a page of their own make three pages.
    EXPECT_EQ(w->vsp().pageCount(), 3);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("ent_day_two_stations"), dump);
    // Without 列印單號 the third column is headed as the table number and stays empty.
    PrintDoc plain;
    plain.setTableSeparators(QStringLiteral("#;")); // the preview's separators
    inv::InvEntDayReport(gADO.gcnHQ, plain).build(QStringLiteral("2026/11/05"), false);
    const QString bare = plain.dump();
    // The third column's heading, placed at 1350.
    EXPECT_TRUE(bare.contains(QStringLiteral("<1350 \"  桌  號\""))) << bare.toStdString();
    EXPECT_FALSE(bare.contains(QStringLiteral("\"K5\"")));
}

// The monthly room-charge list by station and business day, with a NULL void mark, a negative
// invoice, a void and tax-free items.
TEST_P(StationStatements, RoomChargeMonthListTakesANullVoidMarkAsValid)
{
    inv(QStringLiteral("AB00000001"), 1050);
    room(QStringLiteral("AB00000001"), 525);
    inv(QStringLiteral("AB00000002"), -105);
    inv(QStringLiteral("AB00000003"), 300, {}, QStringLiteral("X"));
    inv(QStringLiteral("AB00000004"), 105);
    room(QStringLiteral("AB00000004"), 210);
    inv(QStringLiteral("AB00000005"), 999);
    // A NULL void mark, which the month list still counts as valid.
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET DelMark = NULL WHERE InvNo = 'AB00000005'"));
    inv(QStringLiteral("AB00000006"), 210, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/06"));
    inv(QStringLiteral("AC00000001"), 105, {}, {}, QStringLiteral("WS02"));
    // Tax-free items: sales without tax, taken out of the food fee; each invoice's
    // part is capped at its amount, and a void or a negative invoice frees nothing.
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000001"), QStringLiteral("NT"), 210);
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000002"), QStringLiteral("NT"), 50);
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AB00000003"), QStringLiteral("NT"), 100);
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("AC00000001"), QStringLiteral("NT"), 200);
    frmPrint *w = fixed(new frmPrint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->fvHeader = QStringLiteral("月發票明細表");
    w->fvProgID = QStringLiteral("QV0214KB");
    // Day 5 on WS01 sums 1,050 − 105 + 105 + 999 = 2,049 without the void's 300; its room charge
    // of 525 + 210 = 735 prints as 700 net.
    inv::InvRoomMonthList(gADO.gcnHQ, w->vsp()).build(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
    const QString dump = dumpOf(w, false);
    EXPECT_TRUE(dump.contains(QStringLiteral("AB00000001-00000005"))) << dump.toStdString();
    // 2,049 with 735 of room charge and 210 tax-free: food 1,104 taxable -> 1,051 + 210.
    EXPECT_TRUE(dump.contains(QStringLiteral(">1000 \"1261\" | >1000 \"700\" | >1100 \"2,049\"")));
    // The WS02 row: 105 with 200 tax-free capped at its 105, so all of it is free food fee, 0 room
    // and 105 in all.
    EXPECT_TRUE(dump.contains(QStringLiteral(">1000 \"105\" | >1000 \"0\" | >1100 \"105\"")));
    EXPECT_EQ(w->vsp().pageCount(), 2);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("room_month"), dump);
}

// The room-charge list of one business day: the open day's undated invoice is in, and another
// day's invoice is out.
TEST_P(StationStatements, RoomChargeDayListSumsOnlyValidInvoices)
{
    gBase.gsToday = QStringLiteral("2026/11/05");
    inv(QStringLiteral("AB00000001"), 105, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/05"),
        QStringLiteral("C/N:"));
    inv(QStringLiteral("AB00000002"), 1050, QStringLiteral("12345678"), QStringLiteral("X"), QStringLiteral("WS01"),
        QStringLiteral("2026/11/05"), QStringLiteral("C/N:4321"));
    // The void carries a room charge, which the day's sums leave out with its amount.
    room(QStringLiteral("AB00000002"), 525);
    inv(QStringLiteral("AB00000003"), 210, {}, {}, QStringLiteral("WS01"), QVariant(), QStringLiteral("現金"));
    room(QStringLiteral("AB00000003"), 105);
    // A day before the open day: not listed.
    inv(QStringLiteral("AB00000004"), 500, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/04"));
    // Tax-free items of the undated bill are found on the open day; those of
    // another business day belong to another bill.
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) "
                                      "VALUES (NULL, 'AB00000003', 'NT', 21)"));
    // This line lies on AB00000001's check but on another business day, so it frees nothing here.
    addItem(QStringLiteral("2026/11/04"), QStringLiteral("AB00000001"), QStringLiteral("NT"), 105);
    frmPrint *w = fixed(new frmPrint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->fvHeader = QStringLiteral("發票明細表");
    w->fvProgID = QStringLiteral("QV0214KA");
    inv::InvRoomDayList(gADO.gcnHQ, w->vsp()).build(QStringLiteral("2026/11/05"));
    const QString dump = dumpOf(w, false);
    EXPECT_FALSE(dump.contains(QStringLiteral("AB00000004")));
    EXPECT_TRUE(dump.contains(QStringLiteral("AB00000003"))); // the open day takes the undated invoice
    // Even a void's card remark is printed.
    EXPECT_TRUE(dump.contains(QStringLiteral("C/N:4321")));
    // A remark without the C/N: mark is not printed.
    EXPECT_FALSE(dump.contains(QStringLiteral("現金")));
    // 210 with 105 of room charge and 21 tax-free: food 84 taxable -> 80 + 21.
    EXPECT_TRUE(dump.contains(QStringLiteral(">900 \"101\" | >900 \"100\" | >700 \"9\" | >1000 \"210\"")))
        << dump.toStdString();
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("room_day"), dump);
}

// The store list of one station over a date range, with the serial column, the transaction counts
// and the discounts of its lines.
TEST_P(StationStatements, StoreListWithALetterLedSerial)
{
    gShop.gsPOSID = QStringLiteral("WS01");
    inv(QStringLiteral("AB00000001"), 1000, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/05"), {},
        QStringLiteral("S01-05A0012"));
    inv(QStringLiteral("AB00000002"), 210, QStringLiteral("1234"), {}, QStringLiteral("WS01"),
        QStringLiteral("2026/11/06"), {}, QStringLiteral("S01-0612345"));
    inv(QStringLiteral("AB00000003"), 99, {}, QStringLiteral("X"));
    inv(QStringLiteral("AB00000004"), 99);
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET DelMark = NULL WHERE InvNo = 'AB00000004'"));
    inv(QStringLiteral("AB00000005"), 99, {}, {}, QStringLiteral("WS02"));
    // Four lines on the first check: the count is 4, the negative prices with an empty kitchen
    // type give a discount of 100, and the −50 kitchen line is left out of it.
    billLine(QStringLiteral("S01-05A0012"), 500, 500);
    billLine(QStringLiteral("S01-05A0012"), 600, 600);
    billLine(QStringLiteral("S01-05A0012"), -100, -100);
    billLine(QStringLiteral("S01-05A0012"), -50, -50, QStringLiteral("K1")); // a kitchen line: no discount
    frmVSPBlank *w = fixed(new frmVSPBlank);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->ResetPage(11);
    // Inputs: the date range, the station, then the terminal ID printed in the second column.
    inv::StoreListInputs in{QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("WS01"), QStringLiteral("T123")};
    inv::InvStoreList(gADO.gcnHQ, w->vsp(), [w](const QString &l) { w->AddFGLine(l); }).build(in);
    EXPECT_EQ(w->vsp().docName(), QStringLiteral("發票明細表"));
    // Sales are the amount plus the discount, 1,000 + 100 = 1,100; the net is 1,000 / 1.05 =
    // 952.38 → 952 and the tax the rest, 48; a bno is left-padded to eight digits, and an empty
    // one prints eight zeros. Totals: 1,409 = 1,100 + 210 + 99.
    EXPECT_EQ(mirrorRows(w->fgList(), 11),
              (QStringList{QStringLiteral("SG發票明細表"), QStringLiteral("營業日:2026/11/01 - 2026/11/30"), QString(),
                           QStringLiteral("營業日期|實體機號|交易序號|發票號碼|統一編號|交易筆數|銷售金額|折扣金額|發票金額|未稅金額|稅金"),
                           QStringLiteral("2026/11/05|T123|50012|AB00000001|00000000|4|1,100|100|1,000|952|48"),
                           QStringLiteral("2026/11/06|T123|612345|AB00000002|00001234|0|210|0|210|200|10"),
                           // A NULL void mark is a valid invoice.
                           QStringLiteral("2026/11/05|T123|50004|AB00000004|00000000|0|99|0|99|94|5"),
                           QStringLiteral("總計|||||4|1,409|100|1,309|1,246|63")}));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("store_list"), dumpOf(w));
}

// The store list's net and tax are those of the taxable part, as the sales
// declaration taxes it; the tax-free part is added to the net whole.
TEST_P(StationStatements, StoreListTaxesOnlyTheTaxablePart)
{
    struct Case {
        const char *invNo;
        double amount;
        std::vector<double> nt; // the 'NT' lines of its check
        const char *net, *tax;
    };
    // 700 with 70 free: 630 → 600 and 30, net 600 + 70 = 670. 2,046 with 240 over two lines: 1,806
    // → 1,720 and 86. 554 exceeds 100, so the whole 100 is free. −30 frees nothing: 1,000 → 952
    // and 48.
    const Case cases[] = {
        {"AB00000001", 700, {70}, "670", "30"},
        {"AB00000002", 2046, {200, 40}, "1,960", "86"},
        {"AB00000003", 105, {}, "100", "5"},
        {"AB00000004", 100, {554}, "100", "0"}, // more than the invoice: all of it is free, no more
        {"AB00000005", 1000, {-30}, "952", "48"}, // a negative sum frees nothing
    };
    for (const Case &c : cases) {
        inv(QString::fromLatin1(c.invNo), c.amount);
        for (double amt : c.nt)
            addItem(QStringLiteral("2026/11/05"), QString::fromLatin1(c.invNo), QStringLiteral("NT"), amt);
    }
    QStringList lines;
    inv::StoreListInputs in{QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("WS01"), QStringLiteral("T1")};
    PrintDoc vsp;
    inv::InvStoreList(gADO.gcnHQ, vsp, [&](const QString &l) { lines << l; }).build(in);
    // Four head lines, one line per invoice and one total line.
    ASSERT_EQ(lines.size(), qsizetype(4 + std::size(cases) + 1));
    for (size_t k = 0; k < std::size(cases); ++k) {
        // chopped drops the row's closing ';' before splitting.
        const QStringList cells = lines[4 + k].chopped(1).split(u'|');
        EXPECT_EQ(cells.value(3), QString::fromLatin1(cases[k].invNo));
        EXPECT_EQ(cells.value(9), QString::fromLatin1(cases[k].net)) << cases[k].invNo;
        EXPECT_EQ(cells.value(10), QString::fromLatin1(cases[k].tax)) << cases[k].invNo;
    }
    // Totals: 3,951 of amounts, 3,782 of net and 169 of tax, each the sum of its column.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("|3,951|3,782|169;"))) << lines.last().toStdString();
}

// The exact SQL each report sends, so a change to any statement text shows up here on both
// backends.
TEST_P(StationStatements, EveryStatementText)
{
    gBase.gsToday = QStringLiteral("2026/11/05");
    inv(QStringLiteral("AB00000001"), 1000, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/05"), {},
        QStringLiteral("S01-0500012"));
    // The literal each lookup of 2026/11/05 uses.
    const QString d5 = QStringLiteral("'2026/11/05 00:00:00'");
    // One document for every case; only the statements are compared, not the pages.
    PrintDoc vsp;
    struct Case {
        const char *report;
        std::function<void()> run;
        QStringList sql;
    };
    // The entertainment day report runs on the open day, so it takes the bare form with NULLs; the
    // room list's 2026/11/04 is not open and gets a plain equality; the month reports follow their
    // grouped query with lookups for each business day and station.
    const Case cases[] = {
        {"roll", [&] {
             inv::RollA4Inputs in{QStringLiteral("AB00000001"), QStringLiteral("AB00000009"), QDate(2026, 11, 5), {}};
             inv::InvRollListA4(gADO.gcnHQ, vsp, [](const QString &) {}).build(in);
         },
         {QStringLiteral("select INVOICE.*, ") + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree From INVOICE  Where InvNo >= 'AB00000001'   and InvNo <= 'AB00000009'   and "
                               "InvDate > '2000/01/01 00:00:00' order by invno ")}},
        {"entertainment day", [&] { inv::InvEntDayReport(gADO.gcnHQ, vsp).build(QStringLiteral("2026/11/05"), false); },
         {QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,   DelMark,  Remark  , POSID, ")
              + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree  From INVOICE  Where OPDate is NULL      OR OPDate  = ") + d5 + QStringLiteral("  Order By COALESCE(POSID, '') , InvNo "),
          QStringLiteral("Select * FROM VIEWOCHECK WHERE CheckNo = 'S01-0500012'")}},
        {"room day", [&] { inv::InvRoomDayList(gADO.gcnHQ, vsp).build(QStringLiteral("2026/11/04")); },
         {QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,   DelMark,  Remark, SCharge, ")
              + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree   From INVOICE  Where OPDate = '2026/11/04 00:00:00'  Order By InvNo ")}},
        {"room month", [&] { inv::InvRoomMonthList(gADO.gcnHQ, vsp).build(QDate(2026, 11, 1), QDate(2026, 11, 30)); },
         {inv::StationDaySql::grouped(inv::StationDayProfile::roomCharge(), QDate(2026, 11, 1), QDate(2026, 11, 30)),
          QStringLiteral("SELECT InvAmt, ") + inv::taxFreeSum() + QStringLiteral(" as TaxFree From INVOICE  WHERE OPDate = ")
              + d5 + QStringLiteral("   AND POSID = 'WS01'   AND (DelMark = '' OR DelMark IS NULL)"),
          QStringLiteral("Select InvNo From INVOICE WHERE InvDate = ") + d5
              + QStringLiteral("   AND POSID = 'WS01'   AND DelMark <> '' ")}},
        {"entertainment month", [&] {
             inv::EntApplicationInputs in;
             in.dateB = QDate(2026, 11, 1);
             in.dateE = QDate(2026, 11, 30);
             inv::InvEntApplication(gADO.gcnHQ, vsp).build(in);
         },
         {inv::StationDaySql::grouped(inv::StationDayProfile::entertainment(), QDate(2026, 11, 1), QDate(2026, 11, 30)),
          QStringLiteral("Select InvNo, InvAmt From INVOICE WHERE InvDate = ") + d5
              + QStringLiteral("   AND POSID = 'WS01'   AND DelMark <> '' "),
          inv::dayTaxFreeSql(QStringLiteral("2026/11/05"), QStringLiteral("WS01")),
          inv::StationDaySql::count(QStringLiteral("2026/11/05"), QStringLiteral("WS01"))}},
        {"store", [&] {
             // The station W'1 is written with its quote doubled, 'W''1'.
             inv::StoreListInputs in{QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("W'1"), {}};
             inv::InvStoreList(gADO.gcnHQ, vsp, [](const QString &) {}).build(in);
         },
         {QStringLiteral("select INVOICE.*, ") + inv::taxFreeSum()
              + QStringLiteral(" as TaxFree from INVOICE  where opdate >='2026/11/01 00:00:00'   and opdate <='2026/11/30 "
                               "00:00:00'   and (delmark <> 'X' OR delmark IS NULL)    and posid = 'W''1' order by invno ")}},
        {"store lookups", [&] {
             inv::StoreListInputs in{QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("WS01"), {}};
             inv::InvStoreList(gADO.gcnHQ, vsp, [](const QString &) {}).build(in);
         },
         {inv::InvStoreList::listSql({QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("WS01"), {}}),
          QStringLiteral("select count(*) as TxnCount from orderi  where refcheckno = 'S01-0500012'"),
          QStringLiteral("select sum(amt) as sumAmt from orderi  where refcheckno = 'S01-0500012'   and (refkptype = '' OR "
                         "refkptype IS NULL)   and price < 0 ")}},
    };
    // Both the statements and their order must match.
    for (const Case &c : cases)
        EXPECT_EQ(recorded(c.run), c.sql) << c.report;
}

// Each button's input checks: a rejected input is reported and touches no INVOICE table, an
// accepted one queries it.
TEST_P(StationStatements, ButtonsCheckTheirInputs)
{
    qvtest::ScriptedPrompt prompts;
    inv(QStringLiteral("AB00000001"), 1000);
    fmQV0214 &f = fmQV0214::instance();
    // Keeps the previews that the accepted cases open from blocking the click.
    ModalCloser closer;
    struct Case {
        QPushButton *button;
        const char *invB, *invE, *dateB, *dateE, *opDate;
        const char *message;
        bool statusPanel;
    };
    // The roll button checks the invoice numbers and reports by prompt; the month and store
    // buttons check the date order, and the list button requires a business date, reporting on the
    // status panel.
    const Case cases[] = {
        {f.cmdSumInv4, "ab00000001", "AB00000009", "2026/11/05", "", "", "發票號碼前2碼必需是A-Z", false},
        {f.cmdSumInv4, "AB00000001", "AB0000009", "2026/11/05", "", "", "發票號碼長度應該要10碼", false},
        {f.cmdSumInv4, "AB00000001", "AB00000009", "2026/11/05", "", "", nullptr, false},
        {f.cmdMonthRpt2, "", "", "2026/11/06", "2026/11/05", "", "結束日期比開始日期大, 請檢查", true},
        {f.cmdMonthRpt2, "", "", "2026/11/05", "2026/11/05", "", nullptr, true},
        {f.cmdSogoMonthRpt, "", "", "2026/11/06", "2026/11/05", "", "結束日期比開始日期大, 請檢查", true},
        {f.cmdSogoMonthRpt, "", "", "2026/11/01", "2026/11/30", "", nullptr, true},
        {f.cmdInvListA, "", "", "", "", "", "請選擇營業日期", true},
        {f.cmdInvListA, "", "", "", "", "2026/11/05", nullptr, true},
    };
    for (const Case &c : cases) {
        f.txtInvNoB->setText(QString::fromUtf8(c.invB));
        f.txtInvNoE->setText(QString::fromUtf8(c.invE));
        f.txtDateB->setText(QString::fromUtf8(c.dateB));
        f.txtDateE->setText(QString::fromUtf8(c.dateE));
        f.txtOpDate->setText(QString::fromUtf8(c.opDate));
        // Cleared so a message left by the previous case is not read as this one's.
        f.elaMsg->setCaption(QString());
        prompts.clear();
        // The statements sent during the click.
        const QStringList sql = recorded([&] { c.button->click(); });
        const std::string where = c.button->objectName().toStdString() + " " + c.invB + c.dateB + c.opDate;
        if (c.message) {
            if (c.statusPanel)
                EXPECT_EQ(f.elaMsg->caption(), QString::fromUtf8(c.message)) << where;
            else
                EXPECT_EQ(prompts.messages().value(0).text, QString::fromUtf8(c.message)) << where;
            // A rejected input stops before any statement naming INVOICE.
            EXPECT_TRUE(sql.filter(QStringLiteral("INVOICE"), Qt::CaseInsensitive).isEmpty()) << where;
        } else {
            EXPECT_FALSE(sql.filter(QStringLiteral("INVOICE"), Qt::CaseInsensitive).isEmpty()) << where;
            EXPECT_TRUE(prompts.messages().isEmpty()) << where;
        }
        // After each click, rejected or not, the form is enabled again, the override cursor is
        // gone and no error is recorded.
        EXPECT_TRUE(f.isEnabled()) << where;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << where;
        EXPECT_EQ(errText(), QString()) << where;
    }
}

// The public list entry points return their previews; once the INVOICE table is gone, failures are
// reported under the handler's name and the form recovers.
TEST_P(StationStatements, PublicListsAndAFailingStoreList)
{
    qvtest::ScriptedPrompt prompts;
    inv(QStringLiteral("AB00000001"), 1000);
    fmQV0214 &f = fmQV0214::instance();
    frmPrint *m = f.PrintKTVMonthList(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->fvHeader, QStringLiteral("月發票明細表"));
    EXPECT_EQ(m->fvProgID, QStringLiteral("QV0214KB"));
    frmPrint *d = f.PrintKTVdetail(QStringLiteral("2026/11/05"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fvProgID, QStringLiteral("QV0214KA"));
    // A failure is reported under the handler's name; the window comes back.
    gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE INVOICE RENAME TO INVOICE_GONE"));
    f.txtDateB->setText(QStringLiteral("2026/11/01"));
    f.txtDateE->setText(QStringLiteral("2026/11/30"));
    f.cmdSogoMonthRpt->click();
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The error text names the handler that failed.
    EXPECT_TRUE(errText().contains(QStringLiteral("fmQV0214_cmdSogoMonthRpt_Click")));
    QApplication::processEvents(); // the next action
    // With the table gone, the detail list returns no window.
    EXPECT_EQ(f.PrintKTVdetail(QStringLiteral("2026/11/05")), nullptr);
    // A roll whose title month is no date: reported, nothing shown.
    f.txtInvNoB->setText(QStringLiteral("AB00000001"));
    f.txtInvNoE->setText(QStringLiteral("AB00000009"));
    // A title date that does not parse is reported as an error.
    f.txtDateB->setText(QStringLiteral("abc"));
    f.cmdSumInv4->click();
    EXPECT_TRUE(errText().contains(QStringLiteral("fmQV0214_cmdSumInv4_Click")));
    EXPECT_TRUE(errText().contains(QStringLiteral("PrintKTVdetail")));
}

// Seller values holding the row separators print whole, in their own cell, on
// every report head that shows them.
TEST_P(StationStatements, SellerValuesWithSeparatorsStayInTheirCell)
{
    const qvtest::ReportPrinters printers;
    // Each value holds '#', '|' or ';', the characters the rows use as separators.
    SetParamValue(QStringLiteral("InvHead0"), QStringLiteral("甲#乙|丙;丁"));
    SetParamValue(QStringLiteral("InvHead1"), QStringLiteral("1234|5678"));
    SetParamValue(QStringLiteral("InvTaxNo"), QStringLiteral("98#7;6"));
    inv(QStringLiteral("AB00000001"), 105);
    const inv::SellerHead split = inv::SellerHead::read(), cut = inv::SellerHead::read(inv::SellerCut::CutThenTrim);
    const QDate b(2026, 11, 1), e(2026, 11, 30);
    const QString first = QStringLiteral("AB00000001"), last = QStringLiteral("AB00000050");
    const auto mirror = [](const QString &) {};
    struct Report {
        const char *name, *device;
        std::function<void(PrintDoc &)> draw;
    };
    const Report reports[] = {
        {"roll list A4", "A4 Office",
         [&](PrintDoc &d) { inv::InvRollListA4(gADO.gcnHQ, d, mirror).build({first, last, b, cut}); }},
        {"entertainment application", "A4 Office",
         [&](PrintDoc &d) { inv::InvEntApplication(gADO.gcnHQ, d).build({b, e, split, {}}); }},
        {"day list on the bill printer", "BILL80",
         [&](PrintDoc &d) {
             inv::InvoiceLines::drawDay(d, gADO.gcnHQ, gShop.gsStoreName, cut, QStringLiteral("2026/11/05"));
         }},
        {"roll list on the bill printer", "BILL80",
         [&](PrintDoc &d) { inv::InvoiceLines::drawRoll(d, gADO.gcnHQ, gShop.gsStoreName, cut, first, last); }},
        {"old triplicate list", "BILL80",
         [&](PrintDoc &d) { inv::drawOldTriplicate(d, gADO.gcnHQ, gShop.gsStoreName, cut, first, last); }},
        {"roll summary", "BILL80",
         [&](PrintDoc &d) { inv::PosSummary::draw(d, gADO.gcnHQ, gShop.gsStoreName, cut, first, last); }},
        {"roll month detail", "BILL80", [&](PrintDoc &d) { inv::MonthDetail::draw(d, gADO.gcnHQ, split, b, e); }},
        {"detail list head", "A4 Office",
         [&](PrintDoc &d) {
             d.setTableSeparators(QStringLiteral("#;")); // as the detail lists set them
             d.startDoc();
             inv::PrintINVdetail_Head(d, mirror, QStringLiteral("收銀機統一發票明細表"), split, 1, b, e);
             d.endDoc();
         }},
        {"two-part month report", "A4 Office",
         [&](PrintDoc &d) {
             inv::MonthReportInputs in;
             in.dateB = b, in.dateE = e, in.seller = split;
             inv::InvMonthReport(gADO.gcnHQ, d, mirror).build(in);
         }},
    };
    for (const Report &r : reports) {
        // drawn renders the report for the named printer and returns its dump.
        const QString dump = drawn(r.draw, QString::fromUtf8(r.device));
        // Each value must appear as one quoted cell, its separators in their full-width forms.
        for (const char *cell : {"\"甲＃乙｜丙；丁\"", "\"1234｜5678\"", "\"98＃7；6\""})
            EXPECT_TRUE(dump.contains(QString::fromUtf8(cell))) << r.name << " " << cell << "\n" << dump.toStdString();
    }
}

// A card remark with separators stays in one cell on both day lists, with the amount in its own
// cell.
TEST_P(StationStatements, CardRemarksWithSeparatorsStayInTheirCell)
{
    gBase.gsToday = QStringLiteral("2026/11/05");
    inv(QStringLiteral("AB00000001"), 1050, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/05"),
        QStringLiteral("C/N:12#34|56;78"), QStringLiteral("K1"));
    room(QStringLiteral("AB00000001"), 525);
    const auto dumpAfter = [&](const std::function<void(PrintDoc &)> &build) {
        frmPrint *w = fixed(new frmPrint);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->fvHeader = QStringLiteral("發票明細表");
        w->fvProgID = QStringLiteral("QV0214");
        build(w->vsp());
        return dumpOf(w, false);
    };
    // Both day lists print the remark, so each is checked.
    for (const QString &dump :
         {dumpAfter([](PrintDoc &d) { inv::InvEntDayReport(gADO.gcnHQ, d).build(QStringLiteral("2026/11/05"), true); }),
          dumpAfter([](PrintDoc &d) { inv::InvRoomDayList(gADO.gcnHQ, d).build(QStringLiteral("2026/11/05")); })}) {
        // The remark in the last cell, whole; the amount keeps its own cell.
        EXPECT_TRUE(dump.contains(QStringLiteral("\"C/N:12＃34｜56；78\""))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("\"1,050\""))) << dump.toStdString();
    }
}

// A card remark shows only the card's last four digits in every list that
// prints it, whatever blanks or dashes (of any width) group its digits, the
// words after it kept; a short reference stays as it is.
TEST_P(StationStatements, CardRemarksShowOnlyTheLastFourDigits)
{
    gBase.gsToday = QStringLiteral("2026/11/05");
    const struct {
        const char *remark, *shown;
    } cases[] = {
        {"C/N:4311222233334444", "C/N:XXXX-XXXX-XXXX-4444"},
        {"C/N:3568 8900 1234 5678", "C/N:XXXX-XXXX-XXXX-5678"},
        {"C/N:4563-1800-2468-1357", "C/N:XXXX-XXXX-XXXX-1357"},
        {"C/N:A1234", "C/N:A1234"},
        {"C/N:４５６３－１８００－２４６８－２４６８", "C/N:XXXX-XXXX-XXXX-２４６８"},
        {"C/N:4563180024682468/公司卡", "C/N:XXXX-XXXX-XXXX-2468/公司卡"},
    };
    // k numbers the invoices 1 to 6 and their checks K1 to K6.
    int k = 0;
    for (const auto &c : cases) {
        ++k;
        inv(QStringLiteral("AB0000000%1").arg(k), 1050, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/05"),
            QString::fromUtf8(c.remark), QStringLiteral("K%1").arg(k));
    }
    // The last cell of the row that begins with the invoice number, its lines joined.
    const auto lastCell = [](const PrintDoc &d, const QString &invNo) {
        for (const PrintPage &page : d.pages())
            for (const PrintItem &it : page.items)
                if (it.kind == PrintItem::Kind::Row && it.row->cells.value(0) == invNo)
                    return QString(it.row->cells.last()).remove(u'\n');
        // A missing row gives a marker that no expected value equals.
        return QStringLiteral("<no row>");
    };
    const std::pair<const char *, std::function<void(PrintDoc &)>> lists[] = {
        {"room-charge day list", [](PrintDoc &d) { inv::InvRoomDayList(gADO.gcnHQ, d).build(QStringLiteral("2026/11/05")); }},
        {"entertainment day report",
         [](PrintDoc &d) { inv::InvEntDayReport(gADO.gcnHQ, d).build(QStringLiteral("2026/11/05"), true); }},
    };
    for (const auto &[name, build] : lists) {
        PrintDoc d;
        d.setMetrics(TextMetrics::fixed());
        d.setTableSeparators(QStringLiteral("#;")); // as their preview sets them
        build(d);
        const QString dump = d.dump();
        // k restarts so the numbers match those added above.
        k = 0;
        for (const auto &c : cases) {
            ++k;
            EXPECT_EQ(lastCell(d, QStringLiteral("AB0000000%1").arg(k)), QString::fromUtf8(c.shown)) << name;
        }
        // None of the masked digit groups, half- or full-width, may appear anywhere in the dump.
        for (const char *digits : {"4311222233334444", "3568 8900", "1800-2468", "2222", "8900", "1800", "１８００"})
            EXPECT_FALSE(dump.contains(QString::fromLatin1(digits))) << name << " " << digits;
    }
}

// Every TEST_P of StationStatements runs once on SQLite and once on PostgreSQL, named by
// backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, StationStatements, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
