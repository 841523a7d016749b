// The checks page's sums and statement, and the daily and monthly revenue
// reports as page dumps and as the monthly report's CSV export.
#include "support/LayoutCheck.h"
#include "support/PrintGolden.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include "core/Globals.h"
#include "main/ChecksReports.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/TextMetrics.h"
#include "preview/frmPrint.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QSet>

#include <climits>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::ChecksPage;
using qv::test::expectGolden;

namespace {

const QString kChecksHeader = QStringLiteral("營業日期|帳單日期|班別|帳單號碼|時間|客數|消費額|服務費|加計|折扣額|結帳金額|"
                                             "現金金額|付款別|客戶編號|會員編號|作業人員|備註說明|POSID|建檔時間|更修時間|序號");

// A checks grid as the page loader leaves it.
struct Check {
    QString no, time, guests, ordered, service, surcharge, discount, checkout, cash, payType;
};

void fillChecks(FlexGrid &g, const QList<Check> &checks)
{
    g.setCols(0);
    g.setRows(1);
    g.setFixedRows(1);
    g.setFormatString(kChecksHeader);
    g.setSelectionMode(FlexGrid::SelectionListBox);
    for (const Check &c : checks) {
        QStringList row(21);
        row[0] = row[1] = QStringLiteral("2026/11/03");
        row[3] = c.no;
        row[4] = c.time;
        row[5] = c.guests;
        row[6] = c.ordered;
        row[7] = c.service;
        row[8] = c.surcharge;
        row[9] = c.discount;
        row[10] = c.checkout;
        row[11] = c.cash;
        row[12] = c.payType;
        g.appendRow(row);
    }
}

class ChecksReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::TestFolder::fixClock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
        gBase.gsCustName = QStringLiteral("示範餐飲股份有限公司");
        gBase.gsAmtFmt = QStringLiteral("#,##0");
    }
    qvtest::ScriptedPrompt prompt;
    qvtest::TestFolder folder;
};

} // namespace

TEST_F(ChecksReports, StatusTextsOfTheSumButtons)
{
    FlexGrid g;
    fillChecks(g, {{"A1", "", "2", "", "", "", "", "1000", "300", "1"},
                   {"A2", "", "2", "", "", "", "", "500", "500", ""},
                   {"A3", "", "2", "", "", "", "", "12345.5", "12345", "1"},
                   {"A4", "", "2", "", "", "", "", "1,200", " 7", "9"}});
    // From a row to the last row; "1,200" reads as 1 (the separator ends the number).
    EXPECT_EQ(calcFromRowMsg(g, 2), std::optional<QString>(QStringLiteral("目前結帳總金額:12,847")));
    EXPECT_EQ(calcFromRowMsg(g, 4), std::optional<QString>(QStringLiteral("目前結帳總金額:1")));
    EXPECT_EQ(calcFromRowMsg(g, 0), std::nullopt); // the header row holds no check
    EXPECT_EQ(calcFromRowMsg(g, -1), std::nullopt);

    struct Case {
        QList<int> selected;
        std::optional<QString> msg;
    } const cases[] = {
        {{1, 2}, QStringLiteral("總金額:1,500, 現收:800")},
        {{1}, std::nullopt},
        {{}, std::nullopt},
        // The cash sum is a plain number, the amount carries separators.
        {{3, 4}, QStringLiteral("總金額:12,347, 現收:12352")},
        {{2, 4}, QStringLiteral("總金額:501, 現收:507")},
    };
    for (const Case &c : cases) {
        for (int r = 0; r < g.rows(); ++r)
            g.setIsSelected(r, c.selected.contains(r));
        EXPECT_EQ(calcChecksMsg(g), c.msg) << c.selected.size();
    }

    FlexGrid empty;
    fillChecks(empty, {});
    EXPECT_EQ(calcFromRowMsg(empty, 0), std::nullopt);
    EXPECT_EQ(calcChecksMsg(empty), std::nullopt);
    FlexGrid none;
    EXPECT_EQ(calcChecksMsg(none), std::nullopt);
}

TEST_F(ChecksReports, OrderItemsStatementQuotesTheCheckNumber)
{
    EXPECT_EQ(orderItemsSql(QStringLiteral(" 2611'03 ")),
              QStringLiteral("SELECT  OrderTime, ListNo, ItemName, PriceCap, Price  , Qty, Amt, KPort, Remark, KPMark "
                             " , KSMark, ItemType, TypeNo, OrderUserID, POSID , RNo, ServType, DelMark, FileDate, UpdDate "
                             " FROM ORDERI WHERE refCheckNo = '2611''03' ORDER BY OrderPID, OrderTime ,  ListNo"));
}

TEST_F(ChecksReports, PayTypeCellMarksCashReceived)
{
    EXPECT_EQ(payTypeCell("1", 300), "1+C");
    EXPECT_EQ(payTypeCell("1", 0), "1");
    EXPECT_EQ(payTypeCell("9", -5), "9");
    EXPECT_EQ(payTypeCell("", 300), "");
}

TEST_F(ChecksReports, DailyReportOfOneDay)
{
    FlexGrid g;
    fillChecks(g, {{"26110301", "12:01:00", "2", "900", "90", "0", "0", "1000", "300", "1"},
                   {"26110302", "12:15:30", "3", "400", "40", "10", "50", "400", "0", "2"},
                   {"26110303", "13:00:00", "4", "200", "0", "0", "0", "200", "0", "3"},
                   {"26110304", "18:20:00", "", "1,500", "", "", "", "600", "100", "9"},
                   {"26110305", "19:45:10", "0", "1234", "123", "0", "7", "1350", "1350", ""},
                   {"A#7;|", "20:00:00", "1", "100", "0", "0", "0", "100", "0", "0"}});
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    int asked = 0;
    // A store that names pay types 1 and 3 but has no code 2.
    buildDailyReport(w, g, QStringLiteral("2026/11/03"), QStringLiteral("21:05:09"),
                     [&](QString &p1, QString &, QString &p3) {
                         ++asked;
                         p1 = QStringLiteral("聯合信用卡");
                         p3 = QStringLiteral("招待");
                     });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.vsp().pageCount(), 1);
    EXPECT_EQ(w.fgList().rows(), 0); // drawn only: nothing to save
    expectGolden(QStringLiteral("main"), QStringLiteral("daily_report"), w.vsp().dump());
}

TEST_F(ChecksReports, DailyReportSummaryMovesToANewPage)
{
    // Enough checks that the table ends within 4000 twips of the bottom margin.
    for (int n : {10, 36}) {
        QList<Check> checks;
        for (int i = 1; i <= n; ++i)
            checks.append({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), "12:00:00", "2", "100", "10", "0", "0",
                           "110", i % 2 ? "110" : "0", i % 2 ? "" : "1"});
        FlexGrid g;
        fillChecks(g, checks);
        frmPrint w;
        w.vsp().setMetrics(TextMetrics::fixed());
        buildDailyReport(w, g, QStringLiteral("2026/11/03"), QStringLiteral("21:05:09"), {});
        const int bottom = w.vsp().pageHeight() - w.vsp().marginBottom();
        const QString last = w.vsp().dumpPage(w.vsp().pageCount());
        // The summary stands 3000 twips above the bottom margin on whichever page it lands.
        EXPECT_TRUE(last.contains(QStringLiteral(",%1 ").arg(bottom - 3000))) << n << last.toStdString();
        if (n == 36) {
            EXPECT_EQ(w.vsp().pageCount(), 2);
            EXPECT_FALSE(last.contains(QStringLiteral("C0036")));
            expectGolden(QStringLiteral("main"), QStringLiteral("daily_report_summary_page"), w.vsp().dump());
        } else {
            EXPECT_EQ(w.vsp().pageCount(), 1);
        }
    }
}

// A day of more checks than a page holds: the checks go on over the next pages,
// each under the report's head (the business day and the time) and the column
// headings; the summary's own page has neither.
TEST_F(ChecksReports, DailyReportHeadOnEveryPageOfChecks)
{
    QList<Check> checks;
    for (int i = 1; i <= 130; ++i)
        checks.append({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), "12:00:00", "2", "100", "10", "0", "0",
                       "110", "110", ""});
    FlexGrid g;
    fillChecks(g, checks);
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    buildDailyReport(w, g, QStringLiteral("2026/11/03"), QStringLiteral("21:05:09"), {});
    ASSERT_GE(w.vsp().pageCount(), 3);
    const auto isCheck = [](const QStringList &cells) { return cells.value(0).startsWith(u'C'); };
    EXPECT_EQ(qvtest::pagesWithoutHead(
                  w.vsp(), [](int) { return QStringList{QStringLiteral("  營業日期: 2026/11/03"), QStringLiteral("  統計時間: 21:05:09"), QStringLiteral("帳單號碼")}; },
                  isCheck),
              QStringList());
    const QString last = w.vsp().dumpPage(w.vsp().pageCount());
    if (!last.contains(QStringLiteral("\"C0130\"")))
        EXPECT_FALSE(last.contains(QStringLiteral("營業日期"))) << last.toStdString();
    EXPECT_EQ(qvtest::layoutFaults(w.vsp(), {}), QStringList());
}

// The longest figures of the demo month at the fonts the report prints with:
// 12-digit bill numbers, 7-digit amounts and totals.
TEST_F(ChecksReports, DailyReportLongestDemoFiguresStayReadable)
{
    FlexGrid g;
    fillChecks(g, {{"261103010001", "12:01:00", "12", "1234567", "123457", "9999", "99999", "1268024", "1268024", "1"},
                   {"261103019999", "23:59:59", "120", "98765", "9877", "0", "0", "108642", "0", "2"}});
    frmPrint w;
    buildDailyReport(w, g, QStringLiteral("2026/11/03"), QStringLiteral("23:59:59"), {});
    ASSERT_EQ(w.vsp().metrics().name(), QStringLiteral("font"));
    EXPECT_TRUE(w.vsp().dump().contains(QStringLiteral("\"261103010001\"")));
    EXPECT_EQ(qvtest::layoutFaults(w.vsp(), {}), QStringList());
    // Heading, checks and totals keep one set of columns.
    QList<int> widths;
    for (const PrintItem &it : w.vsp().pages().front().items)
        if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 9)
            widths << it.w;
    ASSERT_EQ(widths.size(), 4);
    EXPECT_EQ(widths, QList<int>(4, widths.front()));
}

namespace {

const QString kMonthHeader = QStringLiteral("序號|營業日期|結帳人員|客/單數|營業淨額|服務費|稅金|折扣額|POS收支合計"
                                            "|現金金額|信用卡|2金額2|公司招待|其它金額|備註|建檔時間|更修時間");

// A month grid as the page loader leaves it: day rows, then the totals row.
void fillMonth(FlexGrid &g, const QList<QStringList> &days)
{
    g.setCols(0);
    g.setRows(1);
    g.setFixedRows(1);
    g.setFormatString(kMonthHeader);
    for (const QStringList &d : days) {
        QStringList row(17);
        for (int c = 0; c < d.size(); ++c)
            row[c] = d[c];
        g.appendRow(row);
    }
    if (!days.isEmpty()) {
        QStringList total(17);
        total[1] = QStringLiteral("總計");
        g.appendRow(total);
    }
}

} // namespace

TEST_F(ChecksReports, MonthlyReportCases)
{
    //                 seq  date           user  guests net   serv tax disc check  cash  pay1  pay2 pay3 other remark
    const QStringList d1{"1", "2024/05/01", "U1", "120", "45000", "4500", "0", "0", "49500", "30000", "19500", "0", "0", "0", ""};
    const QStringList d2{"2", "2024/05/05", "U1", "1114", "1000.5", "0", "0", "0", "1000.5", "1000.25", "0", "0", "0", "0",
                         QStringLiteral("颱風|停電;早收")};
    const QStringList d3{"3", "2024/02/30", "U2", "", "abc", "", "", "", "", "", "", "", "", "", ""};
    struct Case {
        const char *golden;
        QList<QStringList> days;
    } const cases[] = {
        {"month_report_empty", {}},
        {"month_report_one_day", {d1}},
        {"month_report", {d1, d2, d3}},
    };
    for (const Case &c : cases) {
        FlexGrid g;
        fillMonth(g, c.days);
        frmPrint w;
        w.vsp().setMetrics(TextMetrics::fixed());
        buildMonthReport(w, g, QStringLiteral("台北信義店"));
        expectGolden(QStringLiteral("main"), QString::fromLatin1(c.golden), w.vsp().dump());
        // Store line, header and the day rows are mirrored; the totals row is not.
        EXPECT_EQ(w.fgList().rows(), 2 + c.days.size()) << c.golden;
    }
}

// A month of the demo's busiest days: 5-digit days, 7-digit month totals.
TEST_F(ChecksReports, MonthlyReportLongestDemoFiguresStayReadable)
{
    QList<QStringList> days;
    for (int d = 1; d <= 31; ++d)
        days << QStringList{QString::number(d), QStringLiteral("2026/10/%1").arg(d, 2, 10, QLatin1Char('0')), "U1", "1234",
                            "98765", "9877", "4938", "9999", "98765", "65432", "33333", "9999", "2000", "777", ""};
    FlexGrid g;
    fillMonth(g, days);
    frmPrint w;
    buildMonthReport(w, g, QStringLiteral("台北信義店"));
    ASSERT_EQ(w.vsp().metrics().name(), QStringLiteral("font"));
    EXPECT_TRUE(w.vsp().dump().contains(QStringLiteral("\"3,061,715\"")));
    EXPECT_EQ(qvtest::layoutFaults(w.vsp(), {}), QStringList());
    // Heading, days and totals keep one set of columns.
    QSet<int> widths;
    for (const PrintPage &page : w.vsp().pages())
        for (const PrintItem &it : page.items)
            if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 10)
                widths << it.w;
    EXPECT_EQ(widths.size(), 1);
}

TEST_F(ChecksReports, MonthlyReportCsvExport)
{
    FlexGrid g;
    fillMonth(g, {{"1", "2024/05/04", "U1", "120", "45000", "4500", "0", "0", "49500", "30000", "19500", "0", "0", "0", ""},
                  {"2", "2024/05/05", "U1", "80", "1000.5", "0", "0", "0", "1000.5", "1000.5", "0", "0", "0", "0",
                   QStringLiteral("停電|早收")}});
    frmPrint w;
    buildMonthReport(w, g, QStringLiteral("台北信義店"));
    w.SaveCSV(folder.path(), QStringLiteral("月營收"));
    const QByteArray expected = Big5::encode(QStringLiteral(
        "店別 : 台北信義店,,,,,,,,,,,,,,\r\n"
        "營業日期,客/單數,營業淨額,POS收支合計,現金金額,信用卡,2金額2,公司招待,其它金額,備註,,,,,\r\n"
        "05/04(六),120,45000,49500,30000,19500,0,0,0,,,,,,\r\n"
        "05/05(日),80,1000.5,1000.5,1000.5,0,0,0,0,停電｜早收,,,,,\r\n"));
    const QByteArray actual = folder.readBytes(QStringLiteral("月營收.CSV"));
    EXPECT_EQ(QString::fromLatin1(actual.toHex(' ')), QString::fromLatin1(expected.toHex(' ')))
        << Big5::decode(actual).toStdString();
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// The pay-type heads come from the store: a 16-character name in any of the
// three columns, at the fixed measure and with the installed fonts, over the
// demo's busiest month and over 10-digit days. The heads wrap inside their own
// columns: no head's text reaches another's, each name is printed whole, and
// nothing passes the margins or cuts a figure.
TEST_F(ChecksReports, MonthlyReportHeadsOfLongPayTypeNamesStayApart)
{
    const QString names[] = {
        QStringLiteral("聯合信用卡中心國際信用卡收單業務"), QStringLiteral("MASTERCARDWORLD1"),
        QStringLiteral("1234567890123456"), QStringLiteral("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ"),
        QStringLiteral("信用卡VISA/MASTER"), QStringLiteral("悠遊卡1234567890123"),
    };
    const auto month = [](bool long10) {
        QList<QStringList> days;
        for (int d = 1; d <= 31; ++d)
            days << (long10 ? QStringList{QString::number(d), QStringLiteral("2026/10/%1").arg(d, 2, 10, QLatin1Char('0')),
                                          "U1", "1234", "1234567890", "9877", "4938", "-99999", "-1234567890",
                                          "1234567890", "33333", "9999", "2000", "777", ""}
                            : QStringList{QString::number(d), QStringLiteral("2026/10/%1").arg(d, 2, 10, QLatin1Char('0')),
                                          "U1", "1234", "98765", "9877", "4938", "9999", "98765", "65432", "33333",
                                          "9999", "2000", "777", ""});
        return days;
    };
    for (const QString &name : names) {
        for (int col = 10; col <= 12; ++col) {
            for (const bool long10 : {false, true}) {
                for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
                    const std::string at = name.toStdString() + " in column " + std::to_string(col)
                                           + (long10 ? ", 10-digit days, " : ", demo days, ")
                                           + metrics->name().toStdString();
                    FlexGrid g;
                    fillMonth(g, month(long10));
                    g.setTextMatrix(0, col, name);
                    frmPrint w;
                    w.vsp().setMetrics(metrics);
                    buildMonthReport(w, g, QStringLiteral("台北信義店"));
                    const PrintDoc &doc = w.vsp();
                    EXPECT_EQ(qvtest::layoutFaults(doc, {}), QStringList()) << at;
                    int heads = 0;
                    for (int p = 1; p <= doc.pageCount(); ++p) {
                        const auto &items = doc.pages()[size_t(p - 1)].items;
                        QList<PlacedText> placed;
                        for (const PlacedText &t : doc.placedText(p))
                            if (items[size_t(t.item)].kind == PrintItem::Kind::Row
                                && (items[size_t(t.item)].flags & PrintItem::Header) && !t.text.trimmed().isEmpty())
                                placed << t;
                        for (qsizetype i = 0; i < placed.size(); ++i) {
                            EXPECT_TRUE(placed[i].cell.contains(placed[i].box))
                                << at << ": page " << p << " head \"" << placed[i].text.toStdString()
                                << "\" passes its column";
                            for (qsizetype j = i + 1; j < placed.size(); ++j)
                                EXPECT_FALSE(placed[i].box.intersects(placed[j].box))
                                    << at << ": page " << p << " head \"" << placed[i].text.toStdString()
                                    << "\" over \"" << placed[j].text.toStdString() << "\"";
                        }
                        for (const PrintItem &it : items)
                            if (it.kind == PrintItem::Kind::Row && (it.flags & PrintItem::Header)) {
                                ++heads;
                                EXPECT_EQ(QString(it.row->cells.value(5 + col - 10)).remove(u'\n'), name) << at;
                                EXPECT_EQ(QString(it.row->cells.value(0)), QStringLiteral("營業日期")) << at;
                            }
                    }
                    EXPECT_GE(heads, 1) << at;
                }
            }
        }
    }
}

namespace {

// What a reader of the month report's pages would find wrong with its
// headings and figures: a heading line out of its cell or over another
// heading, a heading out of its table, a figure out of its column or broken,
// a table past the page's least margins (360 twips) where margins is set.
QStringList monthReportFaults(const PrintDoc &doc, bool margins)
{
    QStringList out;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        const auto &items = doc.pages()[size_t(p - 1)].items;
        int left = INT_MAX, right = INT_MIN;
        for (const PrintItem &it : items)
            if (it.kind == PrintItem::Kind::Row && !(it.flags & PrintItem::Header)) {
                left = qMin(left, it.x);
                right = qMax(right, it.x + it.w);
            }
        struct Head {
            QRect cell;
            int lo, hi;
            QString text;
        };
        QList<Head> heads;
        for (const PlacedText &t : doc.placedText(p)) {
            const PrintItem &it = items[size_t(t.item)];
            if (it.kind != PrintItem::Kind::Row || t.text.trimmed().isEmpty())
                continue;
            const QString at = QStringLiteral("page %1: \"%2\" at x %3-%4").arg(p).arg(t.text).arg(t.box.left()).arg(t.box.right() + 1);
            if (t.box.left() < t.cell.left() || t.box.right() > t.cell.right())
                out << at + QStringLiteral(" passes its cell %1-%2").arg(t.cell.left()).arg(t.cell.right() + 1);
            if (margins && (it.x < 360 || it.x + it.w > doc.pageWidth() - 360))
                out << at + QStringLiteral(" in a table past the margins");
            if (!(it.flags & PrintItem::Header))
                continue;
            if (left <= right && (t.box.left() < left || t.box.right() >= right))
                out << at + QStringLiteral(" outside the table %1-%2").arg(left).arg(right);
            bool merged = false;
            for (Head &h : heads)
                if (h.cell == t.cell) {
                    h.lo = qMin(h.lo, t.box.left());
                    h.hi = qMax(h.hi, t.box.right() + 1);
                    h.text += t.text;
                    merged = true;
                }
            if (!merged)
                heads.append({t.cell, t.box.left(), t.box.right() + 1, t.text});
        }
        for (qsizetype i = 0; i < heads.size(); ++i)
            for (qsizetype j = i + 1; j < heads.size(); ++j)
                if (heads[i].cell.y() == heads[j].cell.y() && heads[i].lo < heads[j].hi && heads[j].lo < heads[i].hi)
                    out << QStringLiteral("page %1: heading \"%2\" (%3-%4) over \"%5\" (%6-%7)")
                               .arg(p).arg(heads[i].text).arg(heads[i].lo).arg(heads[i].hi)
                               .arg(heads[j].text).arg(heads[j].lo).arg(heads[j].hi);
        // A figure is printed whole, on one line of its column.
        for (const PrintItem &it : items)
            if (it.kind == PrintItem::Kind::Row && !(it.flags & PrintItem::Header))
                for (const QString &cell : it.row->cells)
                    if (cell.contains(u'\n') && isFigureText(QString(cell).remove(u'\n')))
                        out << QStringLiteral("page %1: figure \"%2\" broken").arg(p).arg(cell);
    }
    return out;
}

} // namespace

// Pay-type names the store may give, of every kind a name comes in: digits
// only (a name that reads as a figure, and never wraps), Latin without a
// blank, CJK, full-width, mixed, and far longer than a column; in one of the
// three columns or in all of them, over months of few and many days and of
// short and long figures, on wide and narrow paper, at the fixed measure and
// with the installed fonts. Whatever the names, no heading stands over
// another or outside its cell and its table, no table passes the page's
// margins, and every figure stands whole in its column.
TEST_F(ChecksReports, MonthlyReportHeadingsStayApartWhateverThePayTypeNames)
{
    const QString digits = QStringLiteral("4311222233334444555566667777888899990000");
    const QString latin = QStringLiteral("MASTERCARDWORLDELITEPLATINUMBUSINESS");
    const QString cjk = QStringLiteral("聯合信用卡中心國際信用卡收單業務部門電子支付");
    QList<QStringList> nameSets; // the names of columns 10 to 12 (empty: the grid's own)
    for (int n : {4, 10, 16, 19, 24, 40})
        nameSets << QStringList{digits.left(n), QString(), QString()};
    for (int n : {8, 16, 36})
        nameSets << QStringList{latin.left(n), QString(), QString()};
    for (int n : {4, 8, 16, 24})
        nameSets << QStringList{QString(), cjk.left(n), QString()};
    nameSets << QStringList{QStringLiteral("４３１１２２２２３３３３４４４４"), QString(), QString()}
             << QStringList{QStringLiteral("悠遊卡1234567890123"), QStringLiteral("VISA卡4311222233334444"),
                            QStringLiteral("信用卡VISA/MASTER")}
             << QStringList{digits.left(16), digits.left(19), latin.left(16)}
             << QStringList{cjk.left(16), QStringLiteral("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ"), digits.left(24)}
             << QStringList{digits, digits, digits};
    struct Month {
        int days;
        int figureDigits;
    } const months[] = {{0, 0}, {1, 3}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {31, 5}, {31, 9}};
    const QPageSize papers[] = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter), QPageSize(QPageSize::A5),
                                QPageSize(QPageSize::B5)};
    for (const QStringList &names : nameSets) {
        const bool farTooLong = std::any_of(names.begin(), names.end(), [](const QString &n) { return n.size() > 24; });
        for (const Month &mo : months) {
            QList<QStringList> days;
            const QString big = QString(qMax(1, mo.figureDigits), u'8');
            for (int d = 1; d <= mo.days; ++d)
                days << QStringList{QString::number(d), QStringLiteral("2026/10/%1").arg(d, 2, 10, QLatin1Char('0')), "U1",
                                    big.left(4), big, big, big, big, big, big, big, big, big, big, ""};
            FlexGrid g;
            fillMonth(g, days);
            for (int k = 0; k < 3; ++k)
                if (!names[k].isEmpty())
                    g.setTextMatrix(0, 10 + k, names[k]);
            for (const QPageSize &paper : papers) {
                for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
                    const std::string at = names.join(u',').toStdString() + ", " + std::to_string(mo.days) + " days of "
                                           + std::to_string(mo.figureDigits) + "-digit figures, "
                                           + paper.name().toStdString() + ", " + metrics->name().toStdString();
                    frmPrint w;
                    w.vsp().setMetrics(metrics);
                    w.vsp().setPaperSize(paper);
                    buildMonthReport(w, g, QStringLiteral("台北信義店"));
                    // Names far longer than a column (40 digits) may leave the table too wide
                    // for the paper at the least font; they still stand apart.
                    qvtest::LayoutOptions o;
                    o.margins = o.paper = !farTooLong;
                    EXPECT_EQ(monthReportFaults(w.vsp(), !farTooLong), QStringList()) << at;
                    EXPECT_EQ(qvtest::layoutFaults(w.vsp(), o), QStringList()) << at;
                    // Each name is printed whole in its own heading.
                    for (const PrintPage &page : w.vsp().pages())
                        for (const PrintItem &it : page.items)
                            if (it.kind == PrintItem::Kind::Row && (it.flags & PrintItem::Header))
                                for (int k = 0; k < 3; ++k)
                                    EXPECT_EQ(QString(it.row->cells.value(5 + k)).remove(u'\n'), g.textMatrix(0, 10 + k)) << at;
                }
            }
        }
    }
}
