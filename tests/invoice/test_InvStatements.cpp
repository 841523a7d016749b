// The A4 invoice statements: the daily report, the monthly filing statement,
// the card-paid invoice list and the card-type statement, drawn through the
// invoice window and compared with golden page dumps and exported CSV text.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basADOFG.h"
#include "invoice/BillRollReports.h"
#include "invoice/InvDetailReport.h"
#include "invoice/InvPeriodStatements.h"
#include "invoice/InvStationStatements.h"
#include "invoice/InvStatements.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/PrintDoc.h"
#include "platform/StatusPanel.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"
#include "support/CardCases.h"
#include "support/LayoutCheck.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Inv;

// --- Kit --------------------------------------------------------------------------

TEST(InvoiceStatementKit, RangeTextSplitsAtGapsAndRepeats)
{
    struct Case {
        const char *minNo, *maxNo;
        qint64 count;
        QStringList nos;
        QList<inv::DupNo> dups;
        const char *text;
    };
    // Three lists of AB00000001..AB00000050: `fifty` is complete, `gap` drops 11 (49 numbers), and
    // `dup` repeats 05 (51 entries), so the count and the span disagree in both directions.
    QStringList fifty, gap, dup;
    for (int k = 1; k <= 50; ++k) {
        // The width 8, base 10 and '0' fill pad the number, so k = 7 gives AB00000007, and the
        // numbers sort as text in the same order as by value.
        const QString no = QStringLiteral("AB%1").arg(k, 8, 10, QLatin1Char('0'));
        fifty << no;
        if (k != 11)
            gap << no;
        dup << no;
        if (k == 5)
            dup << no;
    }
    // Each expected run is the full first number, a dash, then the last number's eight digits,
    // with runs joined by CRLF. A count of 50 over a span of 50 is one run. A count of 49 splits
    // at the missing 11. With 51 and 05 repeated, the runs meet at 05 and a duplicate line
    // follows. AB99999999 to AC00000001 is two one-number runs on two tracks.
    const Case cases[] = {
        {"AB00000001", "AB00000050", 50, fifty, {}, "AB00000001-00000050"},
        {"AB00000001", "AB00000050", 49, gap, {}, "AB00000001-00000010\r\nAB00000012-00000050"},
        {"AB00000001", "AB00000050", 51, dup, {{QStringLiteral("AB00000005"), 2}},
         "AB00000001-00000005\r\nAB00000005-00000050\r\n重號:AB00000005X2!!"},
        {"AB99999999", "AC00000001", 2, {QStringLiteral("AB99999999"), QStringLiteral("AC00000001")}, {},
         "AB99999999-99999999\r\nAC00000001-00000001"},
        {"AB00000007", "AB00000007", 1, {}, {}, "AB00000007-00000007"},
        // A gap that a repeat fills keeps the single run: the count equals the span.
        {"AB00000001", "AB00000003", 3, {}, {{QStringLiteral("AB00000001"), 2}},
         "AB00000001-00000003\r\n重號:AB00000001X2!!"},
        {"AB00000001", "AB00000009", 3,
         {QStringLiteral("AB00000001"), QStringLiteral("AB00000005"), QStringLiteral("AB00000009")}, {},
         "AB00000001-00000001\r\nAB00000005-00000005\r\nAB00000009-00000009"},
    };
    for (const Case &c : cases) {
        int asked = 0;
        // The number list is handed over as a callable, not a value, so the test can count how
        // often `rangeText` asks for it; the lambda returns the case's list.
        const QString t = inv::rangeText(QString::fromUtf8(c.minNo), QString::fromUtf8(c.maxNo), c.count, [&] {
            ++asked;
            return c.nos;
        }, c.dups);
        EXPECT_EQ(t, QString::fromUtf8(c.text)) << c.minNo << " " << c.count;
        // The list may be fetched once at most, however many runs the text splits into, so a
        // change must not look numbers up again per run.
        EXPECT_LE(asked, 1);
    }
}

TEST(InvoiceStatementKit, FeeIsTheRoundedRateOfTheDayAmount)
{
    // Worked fees: 1234 × 0.025 = 30.85 → 31; 1010 × 0.015 = 15.15 → 15; 1100 × 0.015 = 16.5 → 17;
    // −500 × 0.02 = −10. The rate is read from the leading number of the description, and spaces
    // around it are allowed. A description with no leading number, or an empty one, gives rate 0
    // and so fee 0.
    struct Case {
        double amount;
        const char *dscp;
        double fee;
    } cases[] = {{1000, "0.02", 20},   {1234, "0.025", 31}, {1010, "0.015", 15}, {-500, "0.02", -10},
                 {1100, "0.015", 17}, {1000, " 0.02 VISA", 20}, {1000, "VISA", 0}, {1000, "", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(inv::CardTypeSum::fee(c.amount, inv::CardTypeSum::rateOf(QString::fromUtf8(c.dscp))), c.fee)
            << c.amount << " " << c.dscp;
}

TEST(InvoiceStatementKit, MonthHeadingAndDayTitle)
{
    // The year is the start date's year in the Minguo count (2024 → 113). The months are the
    // start's and the end's, so a December-to-January period reads 12-1 under the start's year
    // 114.
    EXPECT_EQ(inv::InvMonthReport::periodText(QDate(2024, 1, 1), QDate(2024, 3, 31)), QStringLiteral("中華民國113年1-3月"));
    EXPECT_EQ(inv::InvMonthReport::periodText(QDate(2025, 12, 1), QDate(2026, 1, 31)), QStringLiteral("中華民國114年12-1月"));
    // A null end date gives the day alone as yyyyMMdd. An end date appends a dash and the end's
    // MMdd, so 11/05 to 11/07 gives 20261105-1107.
    EXPECT_EQ(inv::InvDayReport::title(QStringLiteral("2026/11/05"), QVariant()), QStringLiteral("20261105發票日報表"));
    EXPECT_EQ(inv::InvDayReport::title(QStringLiteral("2026/11/05"), QStringLiteral("2026/11/07")),
              QStringLiteral("20261105-1107發票日報表"));
}

TEST(InvoiceStatementKit, CustNameGuardGivesTheTitleBackOnEveryWayOut)
{
    // A known title is set first, so the restore after the throw can be told apart from the
    // guard's own value.
    gBase.gsCustName = QStringLiteral("總公司");
    try {
        inv::CustNameGuard g(QStringLiteral("鼎味"));
        // While the guard lives, the global title is the one it was given.
        EXPECT_EQ(gBase.gsCustName, QStringLiteral("鼎味"));
        throw std::runtime_error("x");
    } catch (const std::exception &) {
    }
    // The guard's destructor ran during stack unwinding and put the earlier title back.
    EXPECT_EQ(gBase.gsCustName, QStringLiteral("總公司"));
    // The global is cleared so later tests start without a title.
    gBase.gsCustName.clear();
}

// --- Reports ------------------------------------------------------------------------------

class Statements : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        // The base setup may skip the test (a backend that isn't there) or fail; nothing else is
        // set up then.
        InvoiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sellerParams();
        // A known head-office title, so the card-list tests can check it comes back after a print
        // changes it.
        gBase.gsCustName = QStringLiteral("總公司");
    }
    void TearDown() override
    {
        // The title is cleared before the base teardown so no other suite sees it.
        gBase.gsCustName.clear();
        InvoiceTest::TearDown();
    }
    QString dumpOf(PreviewWindow *w, bool csv = true)
    {
        // The dump is taken before the window closes, and closing keeps previews from piling up
        // between prints in one test. The `csv` flag is passed to `previewDump`, and the card-type
        // tests pass false.
        const QString out = previewDump(w, csv);
        if (w)
            w->close();
        return out;
    }
    void inv(const QString &no, double amt, const QString &bno = {}, const QString &check = {},
             const QString &remark = {}, const QString &del = {}, const QString &pos = QStringLiteral("WS01"),
             const QString &day = QStringLiteral("2026/11/05"))
    {
        Inv i;
        // An empty check number falls back to the invoice's own number, so each invoice gets a
        // distinct check unless two are given the same one on purpose, as C0007 is below.
        i.invNo = no, i.amt = amt, i.bno = bno, i.checkNo = check.isEmpty() ? no : check, i.remark = remark;
        // The invoice date and the business date are both set to `day`, so the day report, which
        // selects by InvDate, and the month statement, which selects by OPDate, see the same rows.
        i.delMark = del, i.posId = pos, i.invDate = day, i.opDate = day;
        addInvoice(i);
    }
    void bill(const QString &checkNo, const QString &payType, double payAmt1, const QString &custNo)
    {
        // Bills are always dated 2026/11/05. The values are put into the SQL text directly, so
        // they must not contain quotes.
        gADO.gcnHQ.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckNo, PayType, PayAmt1, CustNO) VALUES "
                                          "('2026/11/05', '%1', '%2', %3, '%4')")
                               .arg(checkNo, payType, QString::number(payAmt1), custNo));
    }
    void blankRange(const QString &b, const QString &e, int row = 1)
    {
        // Blank-invoice ranges go into the window's grid, begin in column 0 and end in column 1,
        // at `row` (1 unless given).
        FlexGrid &g = fmQV0214::instance().fgBlankInv->grid();
        g.setTextMatrix(row, 0, b);
        g.setTextMatrix(row, 1, e);
    }
    void dayMix()
    {
        // The day mix: two business invoices of 1050 (C0002 with a tax-free 'NT' line of 210),
        // three 10-dollar cash sales, a void card invoice that also has an 'NT' line, a split
        // check C0007 across two invoices, and a card invoice whose 'NT' line is negative.
        const QString day = QStringLiteral("2026/11/05");
        inv(QStringLiteral("AB10000001"), 1050, QStringLiteral("12345678"), QStringLiteral("C0001"));
        inv(QStringLiteral("AB10000002"), 1050, QStringLiteral("12345678"), QStringLiteral("C0002"),
            QStringLiteral("C/N:4567"));
        addItem(day, QStringLiteral("C0002"), QStringLiteral("NT"), 210);
        for (int k = 3; k <= 5; ++k)
            inv(QStringLiteral("AB1000000%1").arg(k), 10, {}, QStringLiteral("C000%1").arg(k), QStringLiteral("現金"));
        inv(QStringLiteral("AB10000006"), 420, {}, QStringLiteral("C0006"), QStringLiteral("卡"), QStringLiteral("X"));
        addItem(day, QStringLiteral("C0006"), QStringLiteral("NT"), 20);
        // A check paid in several ways over two invoices: its card part counts once.
        inv(QStringLiteral("AB10000007"), 300, {}, QStringLiteral("C0007"), QStringLiteral("複式付款"));
        inv(QStringLiteral("AB10000008"), 500, {}, QStringLiteral("C0007"), QStringLiteral("複式付款"));
        // C0007 is split 600 and 800 between the ways it was paid, while its two invoices are 300
        // and 500.
        addSplitCheck(day, QStringLiteral("C0007"), 600, 800);
        addItem(day, QStringLiteral("C0007"), QStringLiteral("NT"), 1000); // capped at each amount
        inv(QStringLiteral("AB10000009"), 200, {}, QStringLiteral("C0009"), QStringLiteral("信用卡"));
        // A negative tax-free line, to show how the report treats it next to the capped one on
        // C0007.
        addItem(day, QStringLiteral("C0009"), QStringLiteral("NT"), -20);
    }
};

TEST_P(Statements, DayReportOfAnEmptyDay)
{
    // Even with no invoices on the day the report opens a preview, and its page is compared with a
    // golden dump.
    window();
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("day_empty"),
                           dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"))));
}

TEST_P(Statements, DayReportKindsOfInvoicesWithAndWithoutCheckNumbers)
{
    dayMix();
    // The first argument of `window` chooses whether the bill-number column prints. Both layouts
    // of the same mix are compared with their own golden dump.
    window(false);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("day_mix"),
                           dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"))));
    window(true);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("day_mix_checkno"),
                           dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"))));
}

TEST_P(Statements, DayReportPosBreakAndOverflow)
{
    for (int k = 1; k <= 3; ++k)
        inv(QStringLiteral("AB2000000%1").arg(k), 100 * k);
    for (int k = 4; k <= 5; ++k)
        inv(QStringLiteral("AB2000000%1").arg(k), 100 * k, {}, {}, {}, {}, QStringLiteral("WS02"));
    // The second argument decides the station break. The run with false is compared with the
    // "break" dump, where WS01's three and WS02's two invoices are split by station; the run with
    // true is compared with the "nobreak" dump.
    window(false, false);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("day_pos_break"),
                           dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"))));
    window(false, true);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("day_pos_nobreak"),
                           dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"))));
    // Eighty more invoices on WS03 with amounts 10..89. "AB300000" plus a two-digit k keeps each
    // number ten characters long, and the rows are enough to spill past one page.
    for (int k = 10; k < 90; ++k)
        inv(QStringLiteral("AB300000%1").arg(k), k, {}, {}, {}, {}, QStringLiteral("WS03"));
    window(false, true);
    frmVSPBlank *w = fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"));
    ASSERT_NE(w, nullptr);
    // The overflow must reach a second page, or the golden dump would not show how rows go on.
    EXPECT_GE(w->vsp().pageCount(), 2);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("day_overflow"), dumpOf(w));
}

// The longest figures of the demo month, at the fonts the report prints with:
// 35 issued and 3 void invoices, 12-digit bill numbers, 7-digit amounts and totals.
TEST_P(Statements, DayReportLongestDemoFiguresStayReadable)
{
    // Thirty-eight invoices: the first is for 1,234,500, every fifth has a business number, and
    // those past 35 are void, so 35 are issued and 3 are void. Check numbers are 2611050 followed
    // by 10000 + k, so k = 38 gives the twelve-digit 261105010038.
    for (int k = 1; k <= 38; ++k)
        inv(QStringLiteral("AB%1").arg(10000000 + k), k == 1 ? 1234500 : 9876 + k,
            k % 5 == 0 ? QStringLiteral("12345678") : QString(), QStringLiteral("2611050%1").arg(10000 + k),
            k % 2 ? QStringLiteral("C/N:4567") : QStringLiteral("現金"), k > 35 ? QStringLiteral("X") : QString());
    for (const bool withCheckNo : {false, true}) {
        window(withCheckNo);
        frmVSPBlank *w = fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05"));
        ASSERT_NE(w, nullptr);
        // The check expects the preview to measure with the metrics set named "font".
        EXPECT_EQ(w->vsp().metrics().name(), QStringLiteral("font"));
        const QString dump = w->vsp().dump();
        for (const char *figure : {"\"35\"", "\"38\"", "\"1,234,500\""})
            EXPECT_TRUE(dump.contains(QString::fromLatin1(figure))) << figure;
        // The twelve-digit bill number shows only in the layout with the bill-number column.
        EXPECT_EQ(dump.contains(QStringLiteral("\"261105010038\"")), withCheckNo);
        // An empty fault list means no text in the preview ran past its cell.
        EXPECT_EQ(qvtest::layoutFaults(w->vsp(), {}), QStringList()) << withCheckNo;
        w->close();
    }
}

// Cards typed every way in invoice remarks: the day list prints no more of
// any of them than its last four digits.
TEST_P(Statements, DayReportMasksGeneratedCardsInRemarks)
{
    const QList<qvtest::WrittenCard> all = qvtest::writtenCards();
    QList<qvtest::WrittenCard> cards;
    // Only every 61st written card is taken, which keeps the day's invoices few while still
    // covering the ways cards are written.
    for (qsizetype i = 0; i < all.size(); i += 61)
        cards << all[i];
    for (qsizetype i = 0; i < cards.size(); ++i)
        inv(QStringLiteral("AB2%1").arg(i, 7, 10, QLatin1Char('0')), 100, {}, QStringLiteral("C%1").arg(i), cards[i].text);
    window();
    const QString dump = dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05")));
    for (const qvtest::WrittenCard &c : cards) {
        // No card may show more than its last four digits anywhere in the dump, the CSV text
        // included.
        EXPECT_FALSE(qvtest::showsCardDigits(dump, c.digits)) << c.text.toStdString();
        if (c.before.size() <= 4) // a longer text before it may take the card past the column's cut
            EXPECT_TRUE(dump.contains(c.shownMask())) << c.text.toStdString();
    }
}

TEST_P(Statements, DayReportStatementTexts)
{
    dayMix();
    window();
    QStringList sql;
    // The recorder collects the text of every statement the connection runs until it is reset
    // after the print.
    gADO.gcnHQ.setRecorder([&sql](const QString &s, const QVariantList &) { sql << s; });
    dumpOf(fmQV0214::instance().PrintINVDetail2(QStringLiteral("2026/11/05")));
    gADO.gcnHQ.setRecorder({});
    // Each invoice comes with its tax-free part: no look-up of its own per invoice.
    EXPECT_EQ(sql.filter(QStringLiteral("From INVOICE")).value(0),
              QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt, OPDate ,  DelMark,  Remark  , POSID, ")
                  + inv::taxFreeSum()
                  + QStringLiteral(" as TaxFree  From INVOICE  Where InvDate = '2026/11/05 00:00:00'  "
                                   "Order By COALESCE(POSID, '') , InvDate, InvNo "));
    // The split check C0007 is looked up by its business date, its check number and pay type 'X'.
    EXPECT_TRUE(sql.contains(QStringLiteral("select *  from  OCHECK  Where OPDate = '2026/11/05 00:00:00'   and CheckNo "
                                            "= 'C0007'   and paytype = 'X' ")));
    // Only one statement names 'NT', so no invoice gets a tax-free look-up of its own.
    EXPECT_EQ(sql.filter(QStringLiteral("'NT'")).size(), 1);
    // The open day's invoice has no business date: its split payment is looked up on the empty one.
    EXPECT_EQ(inv::InvDayReport::splitSql(QVariant(), QStringLiteral("C1")),
              QStringLiteral("select *  from  OCHECK  Where OPDate IS NULL   and CheckNo = 'C1'   and paytype = 'X' "));
    // The void invoice's check is looked up nowhere.
    EXPECT_TRUE(sql.filter(QStringLiteral("'C0006'")).isEmpty());
}

// The reports that draw their own page head: every page that carries their rows
// has the head (title, date, page number, or the station's head), whether the
// report began the page or the print engine did for a row that goes on. The
// day: 70 invoices with every other number, each seventh void; the last
// invoice of page 1, or the one two before it, gets an 80- or 150-character
// remark. Twelve later days of voids make the month lists' rows go on too; the
// roll lists print on a shorter paper than their 50 lines.
TEST_P(Statements, EveryPageWithRowsHasTheReportsHead)
{
    // `no` joins a track with an eight-digit number, so `no("AB", 2)` is AB00000002.
    const auto no = [](const char *track, int n) { return QStringLiteral("%1%2").arg(QLatin1String(track)).arg(n, 8, 10, QLatin1Char('0')); };
    // Seventy invoices numbered 2, 4, …, 140. Every fifth has a business number, every seventh is
    // void, and all of them start with the remark "現金".
    for (int k = 1; k <= 70; ++k)
        inv(no("AB", 2 * k), 100 + k, k % 5 == 0 ? QStringLiteral("12345678") : QString(), {}, QStringLiteral("現金"),
            k % 7 == 0 ? QStringLiteral("X") : QString());
    // Days 11/10 to 11/21, each with 24 invoices AC(d×100+k) on WS01, of which only the first four
    // are not void. The extra days make the month lists run over pages.
    for (int d = 10; d < 22; ++d)
        for (int k = 1; k <= 24; ++k)
            inv(no("AC", d * 100 + k), 100, {}, {}, {}, k > 4 ? QStringLiteral("X") : QString(), QStringLiteral("WS01"),
                QStringLiteral("2026/11/%1").arg(d));
    const QString day = QStringLiteral("2026/11/05");
    // The mirror sink ignores what it is given, since only the drawn pages are checked.
    const inv::MirrorSink mirror = [](const QString &) {};
    const inv::SellerHead seller = inv::SellerHead::read();
    const auto figures = QRegularExpression(QStringLiteral("^\\d{3}$"));
    // Body rows are recognised per report: invoice rows carry an AB000 number, roll rows have four
    // cells led by a three-digit figure, and month-list rows have a second cell starting with "A".
    const auto invoiceRow = [](const QStringList &cells) { return cells.join(u'|').contains(QStringLiteral("AB000")); };
    const auto rollRow = [figures](const QStringList &cells) { return cells.size() == 4 && figures.match(cells[0]).hasMatch(); };
    const auto dayRow = [](const QStringList &cells) { return cells.value(1).startsWith(QStringLiteral("A")); };
    // `pageNo` turns a '|'-separated head into a function of the page number. A head with %1 gets
    // the page number filled in, and one without stays the same on every page.
    const auto pageNo = [](const char *text) {
        return [text](int p) {
            const QString t = QString::fromUtf8(text);
            return (t.contains(QLatin1String("%1")) ? t.arg(p) : t).split(u'|');
        };
    };
    // A report to check: how to draw it into a document, what head each page must have, which rows
    // count as its body, whether its rows carry the remark, and a paper other than A4.
    struct Report {
        const char *name;
        std::function<void(PrintDoc &)> build;
        std::function<QStringList(int)> heads;
        std::function<bool(const QStringList &)> isBody;
        bool remark = true;         // the rows carry the remark
        std::optional<QPageSize> paper = {};
    };
    const Report reports[] = {
        {"daily invoice report",
         [&](PrintDoc &d) { inv::InvDayReport(gADO.gcnHQ, d, mirror).build({day, {}, false, false, seller}); },
         pageNo("20261105發票日報表|資料期間: 2026/11/05|頁次: %1"), invoiceRow},
        {"daily invoice report with bill numbers",
         [&](PrintDoc &d) { inv::InvDayReport(gADO.gcnHQ, d, mirror).build({day, {}, true, false, seller}); },
         pageNo("20261105發票日報表|資料期間: 2026/11/05|頁次: %1"), invoiceRow},
        {"invoice detail list, period totals",
         [&](PrintDoc &d) {
             inv::InvDetailInputs in;
             in.dateB = day, in.seller = seller;
             inv::InvDetailReport(gADO.gcnHQ, d, mirror).build(inv::InvDetailProfile::period(), in);
         },
         pageNo("收銀機統一發票明細表|資料期間: 2026/11/05|頁次: %1"), invoiceRow},
        {"invoice detail list, daily totals",
         [&](PrintDoc &d) {
             inv::InvDetailInputs in;
             in.dateB = day, in.seller = seller, in.withCheckNo = true;
             inv::InvDetailReport(gADO.gcnHQ, d, mirror).build(inv::InvDetailProfile::daily(), in);
         },
         pageNo("收銀機統一發票明細表|資料期間: 2026/11/05|頁次: %1"), invoiceRow},
        {"triplicate invoice detail list",
         [&](PrintDoc &d) { inv::InvDetailList3(gADO.gcnHQ, d, mirror).build(day, day); },
         pageNo("營業人使用三聯式收銀機統一發票明細表|資料期間: 2026/11/05 ~ 2026/11/05|頁次: %1"), invoiceRow},
        {"monthly invoice list",
         [&](PrintDoc &d) { inv::InvMonthList(gADO.gcnHQ, d, mirror).build({QDate(2026, 11, 1), QDate(2026, 11, 30)}); },
         pageNo("日期: |收銀機編號: WS01"), dayRow, false},
        {"room-charge month list",
         [&](PrintDoc &d) { inv::InvRoomMonthList(gADO.gcnHQ, d).build(QDate(2026, 11, 1), QDate(2026, 11, 30)); },
         pageNo("日期: |收銀機編號: WS01"), dayRow, false},
        {"triplicate roll list",
         [&](PrintDoc &d) {
             // The roll runs from AB00000002 to AB00000140, the whole of the day's even-numbered
             // invoices.
             inv::InvRollListA4(gADO.gcnHQ, d, mirror).build({no("AB", 2), no("AB", 140), QDate(2026, 11, 5), seller});
         },
         pageNo("營業人使用三聯式收銀機發票明細表|統計號碼|號碼"), rollRow, false,
         QPageSize(QSizeF(210, 148), QPageSize::Millimeter)},
        {"triplicate lines on the bill printer",
         [&](PrintDoc &d) { inv::Triplicate::draw(d, gADO.gcnHQ, no("AB", 2), no("AB", 140)); }, pageNo("號碼|發票淨額"),
         rollRow, false, QPageSize(QSizeF(80, 80), QPageSize::Millimeter)},
    };
    const auto build = [](const Report &r) {
        // Each build gets a fresh document, so the pages of one remark case never carry over into
        // the next.
        auto d = std::make_unique<PrintDoc>(); // the fonts' own metrics, as the preview measures
        d->setTableSeparators(QStringLiteral("#;")); // as the statements' previews set them
        // Reports without their own paper print on A4. The two roll lists use the shorter 210×148
        // and 80×80 mm papers, so their rows go on over pages.
        d->setPaperSize(r.paper.value_or(QPageSize(QPageSize::A4)));
        r.build(*d);
        return d;
    };
    // The last invoice on page 1 as the report prints it without a long remark.
    const auto lastOnPageOne = [](const PrintDoc &d) {
        QString last;
        // The last cell on page 1 that starts with AB000. It is the last invoice printed there, as
        // rows are scanned in page order.
        for (const PrintItem &it : d.pages().front().items)
            if (it.kind == PrintItem::Kind::Row)
                for (const QString &cell : it.row->cells)
                    if (cell.startsWith(QStringLiteral("AB000")))
                        last = cell;
        return last;
    };
    const QString text = QStringLiteral("客人要求分開開立發票並註明用途，餐點另開收據，");
    for (const Report &r : reports) {
        const auto plain = build(r);
        EXPECT_EQ(qvtest::pagesWithoutHead(*plain, r.heads, r.isBody), QStringList()) << r.name;
        // Reports whose rows carry no remark are only checked for their head, and for running to
        // at least three pages.
        if (!r.remark) {
            EXPECT_GE(plain->pageCount(), 3) << r.name; // the engine went on over pages
            continue;
        }
        const QString last = lastOnPageOne(*plain);
        ASSERT_FALSE(last.isEmpty()) << r.name;
        for (const int before : {0, 2}) {
            // Numbers step by 2, so `before` = 2 picks the invoice two rows up. A last invoice of
            // AB00000060 gives 60 − 4 = 56, that is AB00000056.
            const QString target = no("AB", last.mid(2).toInt() - 2 * before);
            // A remark of words, and one the lists take for a card's ("C/").
            const std::pair<const char *, int> remarks[] = {{"", 80}, {"", 150}, {"C/", 80}, {"C/", 150}};
            for (const auto &[lead, length] : remarks) {
                // The text is repeated and cut to 80 or 150 characters. A remark led by "C/" goes
                // down the card-masking path instead of the plain one.
                const QString remark = (QString::fromLatin1(lead) + text.repeated(8)).left(length);
                gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET Remark = ? WHERE InvNo = ?"), {remark, target});
                const auto d = build(r);
                const QString what = QStringLiteral("%1, %2 characters on %3: %4")
                                         .arg(QString::fromUtf8(r.name))
                                         .arg(length)
                                         .arg(target, remark.left(4));
                EXPECT_EQ(qvtest::pagesWithoutHead(*d, r.heads, r.isBody), QStringList()) << what.toStdString();
                // The remark is set back to the one the plain build used, so each case changes a
                // single invoice against the same layout.
                gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET Remark = ? WHERE InvNo = ?"),
                                   {QStringLiteral("現金"), target});
            }
        }
    }
}

TEST_P(Statements, MonthStatementTwoStationsWithRunsGapsAndDuplicates)
{
    window();
    // WS01 on 11/05: AB00000001..20 without 11 and 15, 05 twice, one void, one 'NT' sale.
    for (int k = 1; k <= 20; ++k) {
        if (k == 11 || k == 15)
            continue;
        inv(QStringLiteral("AB%1").arg(k, 8, 10, QLatin1Char('0')), 100, {}, QStringLiteral("K%1").arg(k));
    }
    inv(QStringLiteral("AB00000005"), 100, {}, QStringLiteral("K5b"));
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET DelMark = 'X' WHERE InvNo = 'AB00000020'"));
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("K3"), QStringLiteral("NT"), 150); // capped at 100
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("K4"), QStringLiteral("NT"), -20); // counts 0
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("K20"), QStringLiteral("NT"), 50); // void: not looked up
    // WS01 on 11/06: one run.
    for (int k = 21; k <= 25; ++k)
        inv(QStringLiteral("AB%1").arg(k, 8, 10, QLatin1Char('0')), 210, QStringLiteral("12345678"), {}, {}, {},
            QStringLiteral("WS01"), QStringLiteral("2026/11/06"));
    // WS02 on 11/05: the track change.
    inv(QStringLiteral("AB99999999"), 1000, {}, {}, {}, {}, QStringLiteral("WS02"));
    inv(QStringLiteral("AC00000001"), 50, {}, {}, {}, {}, QStringLiteral("WS02"));
    // Blank ranges: a closed range in row 1, one with an empty end in row 2, and a one-number
    // range in row 3.
    blankRange(QStringLiteral("AB00000026"), QStringLiteral("AB00000050"));
    blankRange(QStringLiteral("AC00000100"), QString(), 2);
    blankRange(QStringLiteral("AD00000001"), QStringLiteral("AD00000001"), 3);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("month_two_stations"),
                           dumpOf(fmQV0214::instance().PrintMonthRPT(QDate(2026, 11, 1), QDate(2026, 11, 30))));
    // An empty message caption means the statement raised no warning for these blank ranges.
    EXPECT_EQ(fmQV0214::instance().elaMsg->caption(), QString());
}

TEST_P(Statements, MonthStatementOfAnEmptyPeriod)
{
    window();
    // The period crosses a year end with no invoices, and a blank range still has to print.
    blankRange(QStringLiteral("AB00000001"), QStringLiteral("AB00000010"));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("month_empty"),
                           dumpOf(fmQV0214::instance().PrintMonthRPT(QDate(2025, 12, 1), QDate(2026, 1, 31))));
}

TEST_P(Statements, MonthStatementTexts)
{
    window();
    inv(QStringLiteral("AB00000001"), 100, {}, QStringLiteral("K1"));
    inv(QStringLiteral("AB00000003"), 100, {}, QStringLiteral("K3"));
    QStringList sql;
    gADO.gcnHQ.setRecorder([&sql](const QString &s, const QVariantList &) { sql << s; });
    dumpOf(fmQV0214::instance().PrintMonthRPT(QDate(2026, 11, 1), QDate(2026, 11, 30)));
    gADO.gcnHQ.setRecorder({});
    // The per-station statements compare with the date as it is passed to SQL, midnight included.
    const QString day = QStringLiteral("'2026/11/05 00:00:00'");
    // One grouping select by station and business date. Then, for WS01 on 11/05, come the invoices
    // with their tax-free part, their count, the numbers that occur more than once, and the
    // numbers in order. `rangeText`'s lazy list is the last of these.
    const QStringList want = {
        QStringLiteral("SELECT COALESCE(POSID, '') as POSID, OPDate  , Min(InvNo) as MinNO , Max(InvNo) as MaxNo , "
                       "Sum(InvAmt) as SumInvAmt From "
                       "INVOICE  WHERE OPDate >= '2026/11/01 00:00:00'   AND OPDate <= '2026/11/30 00:00:00'   AND "
                       "OPDate IS NOT NULL  GROUP BY COALESCE(POSID, ''), OPDate  "
                       "Order BY COALESCE(POSID, ''), OPDate "),
        QStringLiteral("Select InvNo, InvAmt, CheckNo , DelMark, ") + inv::taxFreeSum()
            + QStringLiteral(" as TaxFree From INVOICE WHERE OPDate = ") + day + QStringLiteral("   AND POSID = 'WS01'"),
        QStringLiteral("Select Count(*) as CountInv From INVOICE WHERE OPDate = ") + day
            + QStringLiteral("   AND POSID = 'WS01'"),
        QStringLiteral("SELECT OPDate, InvNo , count(InvNo) as CountInv  From INVOICE  WHERE OPDate = ") + day
            + QStringLiteral("   AND POSID = 'WS01' GROUP by OPDate, InvNo  Having Count(InvNo) > 1 "),
        QStringLiteral("Select InvNo From INVOICE WHERE OPDate = ") + day
            + QStringLiteral("   AND POSID = 'WS01' Order By InvNo "),
    };
    // The three settings come first.
    EXPECT_EQ(sql.mid(sql.size() - want.size()), want);
}

TEST_P(Statements, SecondClickDuringTheMonthRunStartsNothing)
{
    inv(QStringLiteral("AB00000001"), 100);
    inv(QStringLiteral("AB00000002"), 100, {}, {}, {}, {}, QStringLiteral("WS01"), QStringLiteral("2026/11/06"));
    fmQV0214 &f = window();
    f.txtDateB->setText(QStringLiteral("2026/11/01"));
    f.txtDateE->setText(QStringLiteral("2026/11/30"));
    int s1Runs = 0;
    bool clicked = false, enabledDuring = true;
    // The recorder acts when the run reaches its first per-station select, pressing the button
    // again both as a click and as a direct call to the slot.
    gADO.gcnHQ.setRecorder([&](const QString &s, const QVariantList &) {
        if (s.startsWith(QLatin1String("SELECT COALESCE(POSID, '') as POSID, OPDate")))
            ++s1Runs;
        if (s.startsWith(QLatin1String("Select InvNo, InvAmt")) && !clicked) {
            clicked = true;
            // Both period buttons must be disabled while a month run is in progress.
            enabledDuring = f.cmdMonthRpt->isEnabled() || f.cmdPrintDetail->isEnabled();
            f.cmdMonthRpt->click();
            // The slot is called directly as well, so the run must refuse to start again even when
            // the disabled button is bypassed.
            f.cmdMonthRpt_Click();
        }
    });
    f.cmdMonthRpt->click();
    gADO.gcnHQ.setRecorder({});
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(enabledDuring);
    // Only one grouping select ran, so neither extra press started a second statement.
    EXPECT_EQ(s1Runs, 1);
    // Both buttons are enabled again once the run ends.
    EXPECT_TRUE(f.cmdMonthRpt->isEnabled());
    EXPECT_TRUE(f.cmdPrintDetail->isEnabled());
    // Previews the run left open are closed so they do not reach the next test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmVSPBlank *>(w))
            w->close();
}

TEST_P(Statements, CardListPayTypesAndTitle)
{
    // The branch head is padded with spaces and led by a dot; the title shown while printing is
    // expected without these.
    SetParamValue(QStringLiteral("InvHead0"), QStringLiteral(" .鼎味信義店 "));
    inv(QStringLiteral("AB10000001"), 1050, QStringLiteral("12345678"), QStringLiteral("B1"));
    // B1 is paid by card in full. B2 is split with 300 on card, and B3 is split with nothing on
    // card. B4 has no bill, B5 is cash, and B6 is a void business invoice with a card number in
    // its remark.
    bill(QStringLiteral("B1"), QStringLiteral("1"), 1050, QStringLiteral("4111222233334111"));
    // Tax-free lines: the business invoice is taxed on 840 only.
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("B1"), QStringLiteral("NT"), 210);
    inv(QStringLiteral("AB10000002"), 500, {}, QStringLiteral("B2"), QStringLiteral("C/N:"));
    bill(QStringLiteral("B2"), QStringLiteral("X"), 300, QStringLiteral("4222"));
    inv(QStringLiteral("AB10000003"), 400, {}, QStringLiteral("B3"));
    bill(QStringLiteral("B3"), QStringLiteral("X"), 0, QStringLiteral("4333")); // no card part
    inv(QStringLiteral("AB10000004"), 300, {}, QStringLiteral("B4")); // bill not found
    inv(QStringLiteral("AB10000005"), 200, {}, QStringLiteral("B5"));
    bill(QStringLiteral("B5"), QStringLiteral("0"), 0, {}); // cash
    inv(QStringLiteral("AB10000006"), 630, QStringLiteral("87654321"), QStringLiteral("B6"),
        QStringLiteral("C/N:5520111122226666"), QStringLiteral("X"));
    bill(QStringLiteral("B6"), QStringLiteral("1"), 630, QStringLiteral("4666"));
    window();
    for (const char *option : {"", "Y"}) {
        // An empty option shows each check's card number, while "Y" shows the card from the
        // invoice remark. Each option has its own golden dump.
        gShop.gvCardTypeSum = QString::fromLatin1(option);
        QString dump, titleDuring;
        // The print opens a modal preview. The zero-delay timer fires inside its event loop, reads
        // the title and the dump there, and closes the preview so `cmdPrintInv_Click` can return.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<frmPrint *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            titleDuring = gBase.gsCustName;
            dump = w->vsp().dump();
            w->close();
        });
        fmQV0214::instance().txtOpDate->setText(QStringLiteral("2026/11/05"));
        fmQV0214::instance().cmdPrintInv_Click();
        EXPECT_EQ(titleDuring, QStringLiteral("鼎味信義店"));
        // After the print the head-office title is back.
        EXPECT_EQ(gBase.gsCustName, QStringLiteral("總公司"));
        // Whole card numbers, the check's and the invoice remark's, show only their last four digits.
        EXPECT_FALSE(dump.contains(QStringLiteral("2222333"))) << option;
        EXPECT_FALSE(dump.contains(QStringLiteral("1111222"))) << option;
        EXPECT_TRUE(dump.contains(*option ? QStringLiteral("C/N:XXXX-XXXX-XXXX-6666") : QStringLiteral("卡號:XXXX-XXXX-XXXX-4111")))
            << option << dump.toStdString();
        qv::test::expectGolden(QStringLiteral("invoice"),
                               *option ? QStringLiteral("cardlist_remark") : QStringLiteral("cardlist"), dump);
    }
}

TEST_P(Statements, CardListFailureGivesTheTitleBack)
{
    window();
    qvtest::ScriptedPrompt prompts;
    // With the bill table renamed, the card list's query fails partway through the print.
    gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE OCHECK RENAME TO OCHECK_GONE"));
    inv(QStringLiteral("AB10000001"), 100);
    // A false return, the title given back, exactly one prompt and an error naming `PrintInvList`
    // together show the failure was caught and reported once.
    EXPECT_FALSE(fmQV0214::instance().PrintInvList(QStringLiteral("2026/11/05")));
    EXPECT_EQ(gBase.gsCustName, QStringLiteral("總公司"));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(errText().contains(QStringLiteral("PrintInvList")));
}

TEST_P(Statements, CardTypeFeesPerKind)
{
    // Card kinds are rows of xxCODE under CodeType 'CardType'. Each description may lead with a
    // rate.
    auto kind = [](const QString &code, const QString &dscp) {
        gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('CardType', '%1', '%2')")
                               .arg(code, dscp));
    };
    auto card = [this](const QString &no, double amt, const QString &type, const QString &day,
                       const QString &pos = QStringLiteral("WS01"), const QString &del = {}) {
        // The kind is set after the insert, since the `inv` helper leaves CardType unset.
        inv(no, amt, {}, {}, {}, del, pos, day);
        gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET CardType = '%1' WHERE InvNo = '%2'").arg(type, no));
    };
    window();
    fmQV0214 &f = fmQV0214::instance();
    // With every card kind removed, the statement has no kinds to list.
    gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxCODE WHERE CodeType = 'CardType'"));
    // No card kinds: the period line alone.
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("cardtype_none"),
                           dumpOf(f.PrintCardTypeSum(QDate(2026, 11, 1), QDate(2026, 11, 30)), false));
    // Kind D has a rate but no invoices, and E's description has no rate, so its fee is 0.
    kind(QStringLiteral("A"), QStringLiteral("0.02 VISA"));
    kind(QStringLiteral("B"), QStringLiteral("0.025"));
    kind(QStringLiteral("C"), QStringLiteral("0.015 JCB"));
    kind(QStringLiteral("D"), QStringLiteral("0.02"));
    kind(QStringLiteral("E"), QStringLiteral("AMEX"));
    // Kind A has 600 on WS01 and 400 on WS02 on 11/05, plus a void 999 and −500 on 11/08. B has
    // 1234 at 0.025, a fee of 31, and C has 1010 at 0.015, a fee of 15.
    card(QStringLiteral("AB00000001"), 600, QStringLiteral("A"), QStringLiteral("2026/11/05"));
    card(QStringLiteral("AB00000002"), 400, QStringLiteral("A"), QStringLiteral("2026/11/05"), QStringLiteral("WS02"));
    card(QStringLiteral("AB00000003"), 999, QStringLiteral("A"), QStringLiteral("2026/11/05"), QStringLiteral("WS01"),
         QStringLiteral("X"));
    card(QStringLiteral("AB00000004"), 1234, QStringLiteral("B"), QStringLiteral("2026/11/06"));
    card(QStringLiteral("AB00000005"), 1010, QStringLiteral("C"), QStringLiteral("2026/11/07"));
    card(QStringLiteral("AB00000006"), -500, QStringLiteral("A"), QStringLiteral("2026/11/08"));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("cardtype_fees"),
                           dumpOf(f.PrintCardTypeSum(QDate(2026, 11, 1), QDate(2026, 11, 30)), false));
    // The statement is limited to station WS02 by checking the box and typing the station.
    f.chkByPOSID->setChecked(true);
    f.txtPOSID->setText(QStringLiteral("WS02"));
    QStringList sql;
    gADO.gcnHQ.setRecorder([&sql](const QString &s, const QVariantList &) { sql << s; });
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("cardtype_bypos"),
                           dumpOf(f.PrintCardTypeSum(QDate(2026, 11, 1), QDate(2026, 11, 30)), false));
    gADO.gcnHQ.setRecorder({});
    // The kinds are read first, in code order, and then one daily select runs per kind.
    EXPECT_EQ(sql.value(0), QStringLiteral("SELECT Code, Dscp   From xxCODE  WHERE CodeType = 'CardType'  Order BY Code "));
    // The daily select for A filters by InvDate, kind and station, and leaves out voids (DelMark
    // 'X'); a null DelMark still counts.
    EXPECT_EQ(sql.value(1),
              QStringLiteral("SELECT InvDate, Count(InvNo) as InvCount, Sum(InvAmt) as InvAmt   From INVOICE  WHERE InvDate "
                             ">= '2026/11/01 00:00:00'   AND InvDate <= '2026/11/30 00:00:00'   AND CardType = 'A'   AND "
                             "POSID = 'WS02'   AND (DelMark <> 'X' OR DelMark IS NULL)  "
                             "GROUP BY InvDate Order BY InvDate"));
}

TEST_P(Statements, PeriodButtonsRefuseAnEndBeforeTheStart)
{
    fmQV0214 &f = window();
    // The end date is earlier than the start.
    f.txtDateB->setText(QStringLiteral("2026/11/30"));
    f.txtDateE->setText(QStringLiteral("2026/11/01"));
    QStringList sql;
    gADO.gcnHQ.setRecorder([&sql](const QString &s, const QVariantList &) { sql << s; });
    qvtest::ScriptedPrompt prompts;
    f.cmdMonthRpt_Click();
    f.cmdCardTypeSum_Click();
    gADO.gcnHQ.setRecorder({});
    // Neither button reached the database; each stopped at the date check and showed the message.
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_EQ(f.elaMsg->caption(), QStringLiteral("結束日期比開始日期大, 請檢查"));
}

// Every test in the suite runs once on SQLite and once on PostgreSQL, named by `backendParamName`.
INSTANTIATE_TEST_SUITE_P(Backends, Statements, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
