// Page layout of the print control, compared as page dumps with golden files.
#include "support/LayoutCheck.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"

#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

using namespace qv;
using qv::test::expectGolden;

namespace {

// A document laid out with the fixed width rule, on A4, with no printers.
struct Doc {
    PrintDoc doc;
    Doc()
    {
        doc.setMetrics(TextMetrics::fixed());
        doc.setPaperSize(QPageSize(QPageSize::A4));
    }
    PrintDoc *operator->() { return &doc; }
};

// The page header and footer a report preview stamps on every finished page.
void stampHeaderFooter(PrintDoc &d, const QString &title, const QString &progId, const QString &custName)
{
    for (int n = 1; n <= d.pageCount(); ++n) {
        d.startOverlay(n);
        d.setFontName(QStringLiteral("標楷體"));
        d.setFontSize(12);
        d.setFontBold(false);
        d.setTextAlign(1);
        d.setCurrentY(400);
        d.paragraph(custName);
        d.setFontSize(15);
        d.setFontBold(true);
        d.setTextAlign(7);
        d.setCurrentX(d.marginLeft());
        d.setCurrentY(700);
        d.paragraph(title);
        d.setFontSize(8);
        d.setTextAlign(2);
        d.setCurrentY(d.marginTop() - 300);
        d.text(QStringLiteral("列印時間: 2024/05/06 14:30:00"));
        const int footY = d.pageHeight() - d.marginBottom() + 150;
        d.setTextAlign(6);
        d.setCurrentX(d.marginLeft());
        d.setCurrentY(footY);
        d.text(QStringLiteral("程式編號:") + progId);
        d.setTextAlign(7);
        d.text(custName);
        d.setTextAlign(8);
        d.text(QStringLiteral("頁次:%1/%2").arg(n).arg(d.pageCount()));
        d.endOverlay();
    }
}

} // namespace

// ---- format strings ------------------------------------------------------------------------

TEST(TableFormat, ParsesTheFormatsReportsWrite)
{
    struct Case {
        const char *format;
        const char *seps;
        std::vector<TableColumn> expect;
    };
    const Case cases[] = {
        {"<1500#<2500;", "#;", {{'<', 1500}, {'<', 2500}}},
        {"<1500#>1300   ;", "#;", {{'<', 1500}, {'>', 1300}}},                   // blanks before ;
        {"<2150|^650|>880", "|;", {{'<', 2150}, {'^', 650}, {'>', 880}}},          // no ;
        {"650|2000|^700|^900 ", "|;", {{'<', 650}, {'<', 2000}, {'^', 700}, {'^', 900}}}, // bare widths, trailing blank
        {"^1150#<1#^1800;", "#;", {{'^', 1150}, {'<', 1}, {'^', 1800}}},           // hidden column
        {" < 1200 | > 800 ;", "|;", {{'<', 1200}, {'>', 800}}},                    // blanks around marks
        {"<1000|<2000|;", "|;", {{'<', 1000}, {'<', 2000}}},                       // separator after the last cell
        {"<1000||>500;", "|;", {{'<', 1000}, {'<', 1440}, {'>', 500}}},            // empty cell: default width
        {"^;", "|;", {{'^', 1440}}},                                               // mark without width
        {"<1000;>2000;", "|;", {{'<', 1000}}},                                     // only the first row counts
        {"^500|<~2000|<~700;", "|;", {{'^', 500}, {'<', 2000, true}, {'<', 700, true}}}, // text columns
        {"~1800|>~900;", "|;", {{'<', 1800, true}, {'>', 900, true}}},
        {"<1500#<2500;", "|;", {{'<', 1500}}},                                     // other separators: one cell
        {"", "|;", {}},
    };
    for (const Case &c : cases) {
        const QString seps = QString::fromUtf8(c.seps);
        const TableFormat f = TableFormat::parse(QString::fromUtf8(c.format), seps[0], seps[1]);
        ASSERT_EQ(f.columns.size(), c.expect.size()) << c.format;
        for (size_t i = 0; i < f.columns.size(); ++i) {
            EXPECT_EQ(f.columns[i].align, c.expect[i].align) << c.format << " column " << i;
            EXPECT_EQ(f.columns[i].width, c.expect[i].width) << c.format << " column " << i;
            EXPECT_EQ(f.columns[i].text, c.expect[i].text) << c.format << " column " << i;
        }
    }
    EXPECT_TRUE((TableColumn{'<', 1}).hidden());
    EXPECT_FALSE((TableColumn{'<', 30}).hidden());
}

TEST(TableFormat, SplitsTableText)
{
    struct Case {
        const char *text;
        QList<QStringList> expect;
    };
    const Case cases[] = {
        {"a|b|c;", {{"a", "b", "c"}}},
        {"a|b|c", {{"a", "b", "c"}}},
        {"a|b;c|d;", {{"a", "b"}, {"c", "d"}}},
        {";", {{""}}},
        {"", {}},
        {"x;;", {{"x"}, {""}}},
        {"a|\r\nb;", {{"a", "\r\nb"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitTableText(QString::fromUtf8(c.text), u'|', u';'), c.expect) << c.text;
}

TEST(PrintDoc, RowsGivenCellByCellKeepTheirSeparatorsAsText)
{
    // Plain data: the rows laid out as the same table text would be.
    const auto dumpOf = [](const std::function<void(PrintDoc &)> &draw) {
        Doc d;
        d->startDoc();
        draw(d.doc);
        d->endDoc();
        return d->dump();
    };
    const QString fmt = QStringLiteral("<2000|>800|>900;");
    EXPECT_EQ(dumpOf([&](PrintDoc &d) {
                  d.addTable(fmt, QStringLiteral("品名|數量|金額;"), QStringLiteral("便當|6|600;奶茶|8|400;"));
                  d.addTable(fmt, QStringLiteral("品名|數量|金額;"), QStringLiteral("紅茶|2|60;"), TableOptions::appending());
              }),
              dumpOf([&](PrintDoc &d) {
                  d.addTable(fmt, {{"品名", "數量", "金額"}}, {{"便當", "6", "600"}, {"奶茶", "8", "400"}});
                  d.addTable(fmt, {{"品名", "數量", "金額"}}, {{"紅茶", "2", "60"}}, TableOptions::appending());
              }));
    // A separator in a cell prints as itself, in its cell, under either pair of separators.
    for (const QString seps : {QStringLiteral("|;"), QStringLiteral("#;")}) {
        Doc d;
        d->startDoc();
        d->setTableSeparators(seps);
        const QStringList cells = {QStringLiteral("便當[no ice|less sugar;#2]"), QStringLiteral("6"), QStringLiteral("600")};
        d->addTable(seps == QStringLiteral("|;") ? QStringLiteral("<5000|>800|>900;") : QStringLiteral("<5000#>800#>900;"),
                    {}, {cells});
        d->endDoc();
        ASSERT_EQ(d->pages().size(), 1u) << seps.toStdString();
        const auto &items = d->pages().front().items;
        ASSERT_EQ(items.size(), 1u) << seps.toStdString();
        EXPECT_EQ(items.front().row->cells, cells) << seps.toStdString();
    }
}

// ---- golden page dumps -------------------------------------------------------------------

TEST(PrintDocGolden, TableFormatEdgeCases)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("#;"));
    d->setMarginTop(1200);
    d->setMarginBottom(1000);
    d->startDoc();
    d->paragraph(QStringLiteral("missing ; and blanks before ;"));
    d->addTable(QStringLiteral("<1500#>1300"), {}, QStringLiteral("現金  金額#12,345;"));
    d->addTable(QStringLiteral("<1500#>1300   ;"), {}, QStringLiteral("信用卡金額#678;"));
    d->paragraph(QStringLiteral("bare widths and a trailing blank"));
    d->setTableSeparators(QStringLiteral("|;"));
    d->addTable(QStringLiteral("650|2000|^700|^900 "), {}, QStringLiteral("項次|品   名|數量|備註;"));
    d->paragraph(QStringLiteral("hidden 1-twip column"));
    d->setTableSeparators(QStringLiteral("#;"));
    d->addTable(QStringLiteral("^1150#<1#^1800#>900;"), QStringLiteral("發票號碼##日期#銷售淨額;"),
                QStringLiteral("AB12345678#C0001#2024/05/06#1,000;"));
    d->paragraph(QStringLiteral("two-line cells and a cell that wraps"));
    d->addTable(QStringLiteral("<1200#<1500;"), {},
                QStringLiteral("第一行\r\n第二行#這是一個很長的儲存格文字;"));
    d->paragraph(QStringLiteral("more and fewer cells than columns"));
    d->addTable(QStringLiteral("<1000#<1000;"), {}, QStringLiteral("a#b#c#d;only;"));
    d->paragraph(QStringLiteral("no format"));
    d->addTable(QString(), {}, QStringLiteral("x#y;"));
    d->endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("table_format_edges"), d->dump());
}

// What forms show as numbers is a figure; names, codes, remarks and addresses
// that hold digits are text.
TEST(PrintDoc, FiguresAreWhatFormsShowAsNumbers)
{
    for (const char *yes : {"0", "1,234,567", "-12.50", "202611050001", "AB10000001", " 35 ", "(1,200)", "15%",
                            "-4,321,987元", "-100元", "1234567890", "-1,234,567,890", "$30", "2026/11/01", "115/11/01",
                            "11/05", "2026-11-01", "23:59:59", "9:05", "AB-12345678"})
        EXPECT_TRUE(isFigureText(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"", "abc", "12 34", "本頁總計", "共3筆", "1\n2", "-", "元", "3元5", "C/N:4567",
                           "Coca-Cola-Zero-330ml", "Fanta-Grape-355ml", "VISA-4311-2222-3333-4444", "JCB-3566-0020-2036-0505",
                           "Member:0912345678", "https://dw.tw/r/2026113000012345", "PO:2026110500012345,2026110500012346",
                           "Burger-No.5*(500)", "Event:HALLOWEEN-2026-B2", "30%sugar,no-ice", "1,23,456", "1234,567",
                           "A12345678", "ABC12345678", "2026/11/01/02", "12:3"})
        EXPECT_FALSE(isFigureText(QString::fromUtf8(no))) << no;
}

// Text that holds digits wraps between words or at a separator, never inside a
// run of digits (fixed rule: a Latin character is 100 twips at 10 points).
TEST(PrintDoc, TextWithDigitsWrapsAtSeparators)
{
    struct Case {
        const char *text;
        int width; // the column, padding included
        const char *lines;
    } const cases[] = {
        {"[VISA-4311-2222-3333-4444]", 1500, "[VISA-4311-|2222-3333-|4444]"},
        {"Burger-No.5*(500)", 1300, "Burger-No.5*|(500)"},
        {" -Coca-Cola-Zero-330ml-大", 1000, " -Coca-|Cola-|Zero-|330ml-大"},
        {"PO:2026110500012345,2026110500012346", 2000, "PO:|2026110500012345,|2026110500012346"},
        {"https://dw.tw/r/2026113000012345", 2000, "https://dw.tw/r/|2026113000012345"},
        {"Member:0912345678", 1200, "Member:|0912345678"},
        {"30%sugar,no-ice", 1000, "30%sugar,|no-ice"},
        {"Price 1,234,567 each", 1200, "Price|1,234,567|each"},
        {"Heineken-Draft-Beer-500ml", 1200, "Heineken-|Draft-Beer-|500ml"},
        {"ABCDEFGHIJKLMN", 600, "ABCDE|FGHIJ|KLMN"},
        {"鼎味國際餐飲股份有限公司", 1300, "鼎味國際餐飲|股份有限公司"},
        // Full-width digits and letters are a word too.
        {"經典雙人分享餐１２３４號", 1900, "經典雙人分享餐|１２３４號"},
        {"紅燒牛肉麵２０２６限定版", 1500, "紅燒牛肉麵|２０２６限定版"},
        {"會員ＶＩＰＣＡＲＤ卡", 1500, "會員|ＶＩＰＣＡＲＤ|卡"},
    };
    for (const Case &c : cases) {
        Doc d;
        d->startDoc();
        d->addTable(QStringLiteral("<%1;").arg(c.width), {}, QString::fromUtf8(c.text) + u';');
        d->endDoc();
        const PrintItem &row = d->pages().front().items.front();
        EXPECT_EQ(row.row->cells.front().split(u'\n').join(u'|'), QString::fromUtf8(c.lines)) << c.text;
        EXPECT_EQ(row.row->format->columns.front().width, c.width) << c.text;
        EXPECT_EQ(qvtest::layoutFaults(d.doc), QStringList()) << c.text;
    }
    // Where a line may end, and the widest run of digits a column keeps room for.
    const QString card = QStringLiteral("VISA-4311-2222");
    EXPECT_TRUE(canBreakBefore(card, 5));   // after "VISA-"
    EXPECT_FALSE(canBreakBefore(card, 7));  // inside "4311"
    EXPECT_FALSE(canBreakBefore(QStringLiteral("a 1,234"), 4)); // inside a thousands group
    EXPECT_FALSE(canBreakBefore(QStringLiteral("x -100"), 3));  // after a sign
    EXPECT_FALSE(canBreakBefore(QStringLiteral("100元"), 3));
    EXPECT_FALSE(canBreakBefore(QStringLiteral("餐１２"), 2)); // inside a full-width number
    EXPECT_FALSE(canBreakBefore(QStringLiteral("ＶＩＰ"), 1));
    EXPECT_FALSE(canBreakBefore(QStringLiteral("１,２３４"), 3));
    EXPECT_TRUE(canBreakBefore(QStringLiteral("餐１２"), 1));
    EXPECT_TRUE(canBreakBefore(QStringLiteral("３４號"), 2));
    const FontMeasure &m = TextMetrics::fixed()->measure(PrintFont{});
    EXPECT_EQ(widestDigitRun(m, QStringLiteral("Pay 1,234.50 at 2026/11/01 12:00")), 1000);
    EXPECT_EQ(widestDigitRun(m, QStringLiteral("PO:2026110500012345,20261105")), 1700); // the comma stays on its line
    EXPECT_EQ(widestDigitRun(m, QStringLiteral("no digits")), 0);
    EXPECT_EQ(widestDigitRun(m, QStringLiteral("餐１２３４號")), 800);

    // A text line keeps a full-width number whole as a cell does.
    Doc d;
    d->startDoc();
    d->setMarginRight(11906 - 1440 - 1800);
    d->paragraph(QStringLiteral("經典雙人分享餐１２３４號"));
    d->endDoc();
    QStringList lines;
    for (const PrintItem &it : d->pages().front().items)
        lines << it.text;
    EXPECT_EQ(lines.join(u'|'), QStringLiteral("經典雙人分享餐|１２３４號"));
}

// A text column holds text whatever it holds: a run of digits in a remark is no
// figure, stays whole where it fits a line and breaks at the column's edge where
// it does not; the table keeps its widths. The same run in a plain column still
// takes the room it needs.
TEST(PrintDoc, ATextColumnBreaksARunOfDigitsWiderThanItsLine)
{
    struct Case {
        const char *format;
        const char *remark;
        const char *lines; // of the remark
        int width;         // of the remark column
    } const cases[] = {
        {"^500|<~1000|>800;", "918273645546372819283746556473", "918273645|546372819|283746556|473", 1000},
        {"^500|<~1000|>800;", "少冰 12345678", "少冰|12345678", 1000},
        {"^500|<~1800|>800;", "https://dw.tw/r/2026113000012345", "https://dw.tw/r/|2026113000012345", 1800},
        {"^500|<~1000|>800;", "202611300001", "202611300|001", 1000},
        {"^500|<1000|>800;", "202611300001", "202611300001", 1300}, // a bill number in a plain column
    };
    for (const Case &c : cases) {
        Doc d;
        d->startDoc();
        d->addTable(QString::fromUtf8(c.format), {}, QStringLiteral("1|") + QString::fromUtf8(c.remark) + QStringLiteral("|100;"));
        d->endDoc();
        const PrintItem &row = d->pages().front().items.front();
        EXPECT_EQ(row.row->cells[1].split(u'\n').join(u'|'), QString::fromUtf8(c.lines)) << c.remark;
        EXPECT_EQ(row.row->format->columns[1].width, c.width) << c.remark;
        EXPECT_EQ(d->style(row.style).font.size, 10) << c.remark;
        EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList()) << c.remark;
    }
}

// Before a table widens, a figure takes the spare room of the other columns:
// what they have beyond their widest content.
TEST(PrintDoc, AFigureTakesTheSpareRoomOfTheOtherColumnsFirst)
{
    Doc d;
    d->startDoc();
    d->addTable(QStringLiteral("<1000|>1500|>800;"), {}, QStringLiteral("鼎味國際餐|5|1,234,567,890;"));
    d->endDoc();
    const PrintItem &row = d->pages().front().items.front();
    std::vector<int> widths;
    for (const TableColumn &c : row.row->format->columns)
        widths.push_back(c.width);
    EXPECT_EQ(widths, (std::vector<int>{1000, 900, 1400}));
    EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList());
}

// A table far too wide for its paper reaches the least font size even when the
// first step of the ladder is already below it.
TEST(PrintDoc, TheFontLadderReachesItsLeastSize)
{
    Doc d;
    d->startDoc();
    QString fmt, cells;
    for (int i = 0; i < 60; ++i) {
        fmt += QStringLiteral("<500|");
        cells += QStringLiteral("品名|");
    }
    d->addTable(fmt + u';', {}, cells + u';');
    d->endDoc();
    const PrintItem &row = d->pages().front().items.front();
    EXPECT_EQ(d->style(row.style).font.size, 4);
    EXPECT_LE(row.w, 60 * 200);
}

// A figure that needs more room takes it from the table's wrapping columns first;
// only what they cannot give widens the table.
TEST(PrintDoc, AFigureTakesRoomFromTheWrappingColumns)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("#;"));
    d->startDoc();
    d->addTable(QStringLiteral("<1500#>800;"), QStringLiteral("備註#金額;"),
                QStringLiteral("Event:HALLOWEEN-2026-B2#1,234,567,890;"));
    d->paragraph(QString());
    d->addTable(QStringLiteral("<1000#>800;"), {}, QStringLiteral("#1,234,567,890;")); // nothing to take from
    d->endDoc();
    std::vector<PrintItem> items;
    for (const PrintItem &it : d->pages().front().items)
        if (it.kind == PrintItem::Kind::Row)
            items.push_back(it);
    ASSERT_EQ(items.size(), 3u);
    // 13 characters and the padding: 1400; the remark column gives the 600.
    EXPECT_EQ(items[0].row->format->columns[0].width, 900);
    EXPECT_EQ(items[0].row->format->columns[1].width, 1400);
    EXPECT_EQ(items[1].row->format->columns[0].width, 900); // the heading takes the grid too
    EXPECT_EQ(items[0].w, 2300);
    EXPECT_EQ(items[1].row->cells[0], QStringLiteral("Event:\nHALLOWEE\nN-2026-\nB2"));
    EXPECT_EQ(items[2].row->format->totalWidth(), 1000 + 1400);
    EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList());
}

// A table wider than its paper fits itself to the printable width: its own
// columns may use the margins, then its wrapping columns narrow, then its font.
TEST(PrintDoc, AWideTableFitsThePrintableWidth)
{
    // The report's own columns pass the margins (9,500 on 9,026): the margins narrow.
    {
        Doc d;
        d->startDoc();
        d->setTextAlign(1);
        d->addTable(QStringLiteral("<6000|<3500;"), {}, QStringLiteral("a|b;"));
        d->endDoc();
        const PrintItem &row = d->pages().front().items.front();
        EXPECT_EQ(row.w, 9500);
        EXPECT_EQ(row.x, (11906 - 9500) / 2);
        EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList());
    }
    // The columns fit, ten 13-digit amounts do not: a smaller font for the table.
    {
        Doc d;
        d->startDoc();
        QString fmt, cells;
        for (int i = 0; i < 9; ++i) {
            fmt += QStringLiteral(">1000|");
            cells += QStringLiteral("-1,234,567,890|");
        }
        d->addTable(fmt + u';', {}, cells + u';');
        d->paragraph(QStringLiteral("after the table the document's own font"));
        d->endDoc();
        const auto &items = d->pages().front().items;
        const PrintItem &row = items.front();
        EXPECT_LT(d->style(row.style).font.size, 10);
        EXPECT_LE(row.w, 11906 - 2 * 1440);
        EXPECT_EQ(d->style(items.back().style).font.size, 10);
        EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList());
    }
    // Two 40-digit numbers: the wrapping column gives past its half before the font shrinks.
    {
        Doc d;
        d->startDoc();
        const QString n40 = QStringLiteral("1234567890").repeated(4);
        d->addTable(QStringLiteral("<3000|>3000|>3000;"), {}, QStringLiteral("備註很長的文字|") + n40 + u'|' + n40 + u';');
        d->endDoc();
        const PrintItem &row = d->pages().front().items.front();
        EXPECT_EQ(d->style(row.style).font.size, 10);
        EXPECT_EQ(row.row->format->columns[0].width, 9026 - 2 * 4100);
        EXPECT_EQ(row.x, 1440);
        EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList());
    }
}

// Rows of one block keep one grid: a table of the same widths below a widened
// one (a totals row) takes its columns, and the rows above take a later widening.
TEST(PrintDoc, RowsOfOneBlockKeepOneGrid)
{
    Doc d;
    d->startDoc();
    d->setTextAlign(1);
    const QString fmt = QStringLiteral("<1050|>900|>1200|<800;");
    d->addTable(fmt, QStringLiteral("日期|客數|淨額|備註"), QStringLiteral("11/01|12|45,000|Event:HALLOWEEN-2026-B2;"));
    d->addTable(fmt, {}, QStringLiteral("11/02|3|-1,234,567,890|;"), TableOptions::appending());
    d->addTable(fmt, {}, QStringLiteral("合計|15|-1,234,522,890|;")); // a table of its own
    d->paragraph(QStringLiteral("a text between"));
    d->addTable(fmt, {}, QStringLiteral("x|1,234,567,890|0|;")); // below a text: same block
    d->addTable(QStringLiteral("<2000|>1000;"), {}, QStringLiteral("other|1;")); // other widths: its own
    d->endDoc();
    std::vector<int> x;
    std::vector<std::vector<int>> grids;
    for (const PrintItem &it : d->pages().front().items)
        if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 4) {
            x.push_back(it.x);
            std::vector<int> g;
            for (const TableColumn &c : it.row->format->columns)
                g.push_back(c.width);
            grids.push_back(g);
        }
    ASSERT_EQ(grids.size(), 5u);
    for (size_t i = 1; i < grids.size(); ++i) {
        EXPECT_EQ(grids[i], grids[0]) << i;
        EXPECT_EQ(x[i], x[0]) << i;
    }
    EXPECT_EQ(grids[0][1], 1400); // 13 digits and commas in the count column
    EXPECT_EQ(grids[0][2], 1500);
    EXPECT_EQ(d->pages().front().items.back().row->format->columns[0].width, 2000);
    EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList());
}

// A ruled row keeps its bottom line when rows of another border follow it in
// the same table (filler rows without lines after the last invoice).
TEST(PrintDoc, ARuledRowKeepsItsBottomLine)
{
    for (int border : {7, 9}) {
        Doc d;
        d->startDoc();
        d->setTableBorder(border);
        d->addTable(QStringLiteral("<1000|>800;"), QStringLiteral("a|b"), QStringLiteral("1|2;3|4;"));
        d->setTableBorder(0);
        d->addTable(QStringLiteral("<1000|>800;"), {}, QStringLiteral("|;|;"), TableOptions::appending());
        d->endDoc();
        const auto &items = d->pages().front().items;
        ASSERT_EQ(items.size(), 5u);
        EXPECT_TRUE(items[2].flags & PrintItem::Bottom) << border;
        EXPECT_FALSE(items[1].flags & PrintItem::Bottom) << border; // the next row draws the line between
        EXPECT_EQ(items[4].flags & (PrintItem::Top | PrintItem::Bottom), 0) << border;
    }
}

// A row taller than a page starts where it is and goes on over the next pages:
// every cell's lines in their own column, each line once and in order, each part
// as many lines as its page holds, nothing below the bottom margin, the table's
// heading over each part that follows
// unless it would leave the part no line of room (a heading taller than a page
// goes on like a row). Under a form's page frame every page gets the form's
// head and foot, and the parts end above the frame's bottom in the flow's font.
TEST(PrintDoc, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    QString remark; // 2,800 characters without a blank: it breaks between them
    for (int i = 0; i < 2800; ++i)
        remark += QChar(i % 7 == 6 ? u'，' : QChar(u'一' + i % 50));
    QString ranges, voids; // a day of single-number runs, as the month statements list them
    for (int k = 1; k <= 150; k += 2) {
        ranges += (ranges.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("AB%1-%1").arg(k, 8, 10, QLatin1Char('0'));
        if (k % 3 == 0)
            voids += QStringLiteral("AB%1.").arg(k, 8, 10, QLatin1Char('0'));
    }
    // Lines of text, one per line of a cell.
    const auto lines = [](const QString &lead, int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << lead + QString::number(i);
        return out.join(QStringLiteral("\r\n"));
    };
    struct Case {
        const char *name;
        QString format;
        QStringList cells;
        bool append;   // appended below a heading table, as the month statements add their day rows
        int startY;    // where the row starts
        int minPages;
        int columns = 1; // text columns: a part goes on in the next column first
        QString heading = {}; // the heading row's cells; empty: one short cell per column
        bool repeats = true;  // the heading stands over every part
        int maxPages = 0;     // at most this many pages (0: no bound)
        bool framed = false;  // under a form's page frame
    };
    // A4 at 10 points: 69 lines of 200 twips and a row's padding between the margins.
    constexpr int kFrameBottom = 12000;
    const QString hidden = QStringLiteral("hidden text");
    const std::vector<Case> cases{
        {"remark", QStringLiteral("^550|<3000|>1000;"), {QStringLiteral("05"), remark, QStringLiteral("1,234")}, false,
         9000, 3},
        {"remark appended", QStringLiteral("^550|<3000|>1000;"), {QStringLiteral("05"), remark, QStringLiteral("1,234")},
         true, 9000, 3},
        {"several tall cells", QStringLiteral("^550|^2600|<1|>1200|<2450;"),
         {QStringLiteral("05"), ranges, hidden, QStringLiteral("12,345"), voids}, true, 12000, 2},
        {"at the top of a page", QStringLiteral("^550|^2600|>1200|<2450;"),
         {QStringLiteral("05"), ranges + QStringLiteral("\r\n") + ranges, QStringLiteral("12,345"), voids}, true, 1440, 2},
        {"two text columns", QStringLiteral("^550|<3000|>700;"), {QStringLiteral("05"), remark, QStringLiteral("1,234")},
         true, 9000, 2, 2},
        // A heading of 69 lines fills a page: repeated, it would leave each part one line below the margin.
        {"a heading that leaves no room", QStringLiteral("^550|<3000|>1000;"),
         {QStringLiteral("05"), lines(QStringLiteral("L"), 500), QStringLiteral("1,234")}, false, 1440, 8, 1,
         QStringLiteral("H0|") + lines(QStringLiteral("H"), 69) + QStringLiteral("|H2"), false, 10},
        {"a heading taller than a page", QStringLiteral("^550|<3000|>1000;"),
         {QStringLiteral("05"), lines(QStringLiteral("L"), 300), QStringLiteral("1,234")}, false, 1440, 5, 1,
         QStringLiteral("H0|") + lines(QStringLiteral("H"), 80) + QStringLiteral("|H2"), false, 7},
        {"a form's page frame", QStringLiteral("^550|<3000|>1000;"),
         {QStringLiteral("05"), remark, QStringLiteral("1,234")}, true, 9000, 4, 1, {}, true, 0, true},
    };
    for (const Case &c : cases) {
        Doc d;
        d->setTableSeparators(QStringLiteral("|;"));
        d->setTableBorder(7);
        d->startDoc();
        d->setColumns(c.columns);
        d->setCurrentY(c.startY);
        const int bottom = c.framed ? kFrameBottom : d->pageHeight() - d->marginBottom();
        int headEnd = 0; // where the form's head leaves the flow
        if (c.framed) {
            // The form's head draws in its own settings; the flow keeps its font and border.
            const auto head = [&] {
                d->drawBox(1000, 1000, 10900, kFrameBottom + 400);
                d->setFontSize(14);
                d->setTableBorder(0);
                d->setTextAlign(1);
                d->setCurrentY(1200);
                d->paragraph(QStringLiteral("HEAD %1").arg(d->currentPage()));
                d->setCurrentY(d->currentY() + 300);
                headEnd = d->currentY();
            };
            head();
            d->setFontSize(10);
            d->setTableBorder(7);
            d->setTextAlign(0);
            d->setCurrentY(c.startY);
            d->setPageFrame({head,
                             [&](PageBreak why) {
                                 d->setFontSize(8);
                                 d->setCurrentY(kFrameBottom + 100);
                                 d->text(why == PageBreak::Flow  ? QStringLiteral("FOOT flow")
                                         : why == PageBreak::End ? QStringLiteral("FOOT end")
                                                                 : QStringLiteral("FOOT form"));
                             },
                             kFrameBottom});
        }
        QStringList head;
        for (qsizetype i = 0; i < c.cells.size(); ++i)
            head << QStringLiteral("H%1").arg(i);
        const QString headText = c.heading.isEmpty() ? head.join(u'|') : c.heading;
        if (c.append)
            d->addTable(c.format, {}, headText + u';');
        d->addTable(c.format, headText, c.cells.join(u'|') + u';', c.append ? TableOptions::appending() : TableOptions{});
        d->endDoc();
        EXPECT_GE(d->pageCount(), c.minPages) << c.name;
        if (c.maxPages > 0)
            EXPECT_LE(d->pageCount(), c.maxPages) << c.name;
        EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList()) << c.name;
        // Each column's lines over all parts give the cell back, each character once.
        std::vector<QString> got(size_t(c.cells.size()));
        int parts = 0;
        std::vector<int> partEnds; // below each part, where one more line of it would end
        for (int p = 1; p <= d->pageCount(); ++p) {
            const auto &items = d->pages()[size_t(p - 1)].items;
            ASSERT_FALSE(items.empty()) << c.name << " page " << p;
            const auto firstRow = std::find_if(items.begin(), items.end(),
                                               [](const PrintItem &it) { return it.kind == PrintItem::Kind::Row; });
            ASSERT_NE(firstRow, items.end()) << c.name << " page " << p;
            // Every page after the first opens with the heading, where it is repeated.
            if (p > 1 && c.repeats)
                EXPECT_EQ(firstRow->row->cells.join(u'|'), headText) << c.name << " page " << p;
            if (c.framed) {
                // The head on every page, the foot on every page as the flow leaves it or the
                // document ends, nothing over them.
                QStringList texts;
                for (const PrintItem &it : items)
                    if (it.kind == PrintItem::Kind::Text)
                        texts << it.text;
                EXPECT_TRUE(texts.contains(QStringLiteral("HEAD %1").arg(p))) << c.name << " page " << p;
                EXPECT_TRUE(texts.contains(p < d->pageCount() ? QStringLiteral("FOOT flow") : QStringLiteral("FOOT end")))
                    << c.name << " page " << p;
                EXPECT_EQ(texts.filter(QStringLiteral("FOOT")).size(), 1) << c.name << " page " << p;
                EXPECT_EQ(items.front().kind, PrintItem::Kind::Box) << c.name << " page " << p;
                EXPECT_EQ(firstRow->y, p == 1 ? c.startY : headEnd) << c.name << " page " << p;
            }
            for (const PrintItem &it : items) {
                if (it.kind != PrintItem::Kind::Row)
                    continue;
                EXPECT_LE(it.y + it.h, bottom) << c.name << " page " << p;
                if ((it.flags & PrintItem::Header) || it.row->cells.join(u'|') == headText)
                    continue;
                if (c.framed) {
                    EXPECT_EQ(d->style(it.style).font.size, 10) << c.name << " page " << p;
                    EXPECT_TRUE(it.flags & PrintItem::Left) << c.name << " page " << p; // border 7 kept
                }
                ++parts;
                for (qsizetype i = 0; i < it.row->cells.size(); ++i)
                    got[size_t(i)] += QString(it.row->cells[i]).remove(u'\n');
                partEnds.push_back(it.y + it.h + it.row->lineHeight);
            }
        }
        EXPECT_GE(parts, c.minPages) << c.name;
        // Every part but the last takes as many lines as its page or column holds.
        for (size_t k = 0; k + 1 < partEnds.size(); ++k)
            EXPECT_GT(partEnds[k], bottom) << c.name << " part " << k + 1;
        for (qsizetype i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(got[size_t(i)], QString(c.cells[i]).remove(QStringLiteral("\r\n"))) << c.name << " column " << i;
    }
}

// A form's page frame whose head leaves no room for a line of what goes on (a
// head taller than the room above the frame's bottom): no row and no line of
// text is drawn over the head or the foot. The flow goes on over pages of its
// own between the margins, each line once and in order; the closing foot comes
// once, on a framed page, and the document ends.
TEST(PrintDoc, AFrameWhoseHeadLeavesNoRoomGetsNothingDrawnOverIt)
{
    constexpr int kFrameBottom = 12000;
    const auto lines = [](const QString &lead, int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << lead + QString::number(i);
        return out;
    };
    enum class Flow { TallRow, Rows, Paragraphs };
    struct Case {
        const char *name;
        Flow flow;
        int firstHeadEnd; // where the head leaves the flow on page 1
        int headEnd;      // ... on the pages the engine begins
    };
    const std::vector<Case> cases{
        // 50 twips of room under the head: less than a line of 10 points and its padding.
        {"a tall row under a head that leaves less than a line", Flow::TallRow, 11950, 11950},
        {"a tall row under a head past the frame's bottom", Flow::TallRow, 12600, 12600},
        {"a tall row going on under a taller head", Flow::TallRow, 3000, 11950},
        {"rows moved under a taller head", Flow::Rows, 3000, 11950},
        {"paragraphs going on under a taller head", Flow::Paragraphs, 3000, 12600},
    };
    for (const Case &c : cases) {
        Doc d;
        d->setTableSeparators(QStringLiteral("|;"));
        d->setTableBorder(7);
        d->startDoc();
        const auto head = [&] {
            d->drawBox(1000, 1000, 10900, kFrameBottom + 400);
            d->setCurrentY(1200);
            d->paragraph(QStringLiteral("HEAD %1").arg(d->currentPage()));
            d->setCurrentY(d->currentPage() == 1 ? c.firstHeadEnd : c.headEnd);
        };
        head();
        d->setPageFrame({head,
                         [&](PageBreak why) {
                             d->setCurrentY(kFrameBottom + 100);
                             d->text(why == PageBreak::End ? QStringLiteral("FOOT end") : QStringLiteral("FOOT"));
                         },
                         kFrameBottom});
        QStringList expected;
        if (c.flow == Flow::TallRow) {
            expected = lines(QStringLiteral("L"), 150);
            d->addTable(QStringLiteral("^550|<3000;"), QStringLiteral("H0|H1"),
                        QStringLiteral("05|") + expected.join(QStringLiteral("\r\n")) + u';');
        } else if (c.flow == Flow::Rows) {
            expected = lines(QStringLiteral("R"), 120);
            d->addTable(QStringLiteral("^550|<3000;"), {}, QStringLiteral("H0|H1;"));
            for (const QString &r : expected)
                d->addTable(QStringLiteral("^550|<3000;"), QStringLiteral("H0|H1"), QStringLiteral("05|") + r + u';',
                            TableOptions::appending());
        } else {
            expected = lines(QStringLiteral("P"), 150);
            for (const QString &p : expected)
                d->paragraph(p);
        }
        d->endDoc();
        ASSERT_TRUE(d->isEnded()) << c.name;
        EXPECT_LE(d->pageCount(), 20) << c.name;
        EXPECT_EQ(qvtest::layoutFaults(d.doc, {}), QStringList()) << c.name;
        QStringList got;
        int ends = 0;
        for (int p = 1; p <= d->pageCount(); ++p) {
            const auto &items = d->pages()[size_t(p - 1)].items;
            const bool framed = std::any_of(items.begin(), items.end(), [](const PrintItem &it) {
                return it.kind == PrintItem::Kind::Text && it.text.startsWith(QStringLiteral("HEAD"));
            });
            const int top = !framed ? d->marginTop() : p == 1 ? c.firstHeadEnd : c.headEnd;
            const int bottom = framed ? kFrameBottom : d->pageHeight() - d->marginBottom();
            for (const PrintItem &it : items) {
                if (it.kind == PrintItem::Kind::Text && it.text == QStringLiteral("FOOT end"))
                    ++ends;
                const bool flow = (it.kind == PrintItem::Kind::Row && !(it.flags & PrintItem::Header)
                                   && it.row->cells.value(0) != QStringLiteral("H0"))
                                  || (it.kind == PrintItem::Kind::Text && it.text.startsWith(u'P'));
                if (!flow)
                    continue;
                // Between the head (or the top margin) and the frame's bottom (or the bottom margin).
                EXPECT_GE(it.y, top) << c.name << " page " << p;
                EXPECT_LE(it.y + it.h, bottom) << c.name << " page " << p;
                if (it.kind == PrintItem::Kind::Text)
                    got << it.text;
                else
                    got << QString(it.row->cells.value(1)).split(u'\n', Qt::SkipEmptyParts);
            }
        }
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(ends, 1) << c.name;
        // The foot closes the last page, which carries the frame.
        EXPECT_TRUE(d->dumpPage(d->pageCount()).contains(QStringLiteral("HEAD"))) << c.name;
    }
}

// A figure too wide for its column widens the column instead of wrapping, in
// every row of the table: those drawn before, the later ones, the repeated heading.
TEST(PrintDoc, AFigureWidensItsColumnForTheRestOfTheTable)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("#;"));
    d->setMarginBottom(16838 - 1440 - 800); // room for three rows of 10 points a page
    d->startDoc();
    d->addTable(QStringLiteral("^1200#>800;"), QStringLiteral("帳單號碼#金額;"), QStringLiteral("A01#1,234;"));
    d->addTable(QStringLiteral("^1200#>800;"), QStringLiteral("帳單號碼#金額;"), QStringLiteral("202611050001#1,234,567;"),
                TableOptions::appending());
    d->addTable(QStringLiteral("^1200#>800;"), QStringLiteral("帳單號碼#金額;"), QStringLiteral("B02#5;共2筆#7;"),
                TableOptions::appending());
    d->addTable(QStringLiteral("<2000;"), {}, QStringLiteral("本頁總計;"));
    d->endDoc();
    std::vector<std::pair<int, QString>> widths; // first column's width and its text, in order
    std::vector<int> secondWidths;
    for (int p = 1; p <= d->pageCount(); ++p)
        for (const PrintItem &it : d->pages()[size_t(p - 1)].items)
            if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 2) {
                widths.emplace_back(it.row->format->columns[0].width, it.row->cells.value(0));
                secondWidths.push_back(it.row->format->columns[1].width);
            }
    // 12 digits of 100 twips and 50 of padding each side; 9 characters in the amount column.
    const std::vector<std::pair<int, QString>> expected{
        {1300, QStringLiteral("帳單號碼")}, {1300, QStringLiteral("A01")}, {1300, QStringLiteral("202611050001")},
        {1300, QStringLiteral("帳單號碼")}, {1300, QStringLiteral("B02")}, {1300, QStringLiteral("共2筆")}};
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(secondWidths, (std::vector<int>{1000, 1000, 1000, 1000, 1000, 1000}));
    EXPECT_GE(d->pageCount(), 2);
    // Left-aligned at the margin, all of them.
    for (const PrintPage &page : d->pages())
        for (const PrintItem &it : page.items)
            if (it.kind == PrintItem::Kind::Row)
                EXPECT_EQ(it.x, d->marginLeft());
    // An unrelated table after it keeps its own format.
    const PrintItem &last = d->pages().back().items.back();
    EXPECT_EQ(last.row->format->columns[0].width, 2000);
    EXPECT_EQ(qvtest::layoutFaults(d.doc), QStringList());
}

// The layout check itself: what it reports for overlapping tables, text out of
// its cell and a number broken over two lines.
TEST(LayoutCheck, FindsCoveredCutAndBrokenFigures)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("#;"));
    d->startDoc();
    d->setFontSize(12);
    const int top = d->currentY();
    d->setTextAlign(7);
    d->addTable(QStringLiteral("<2100#>1700;"), {}, QStringLiteral("  開立張數#35;"));
    d->setCurrentY(top);
    d->setTextAlign(8);
    d->addTable(QStringLiteral("<1500#>1300;"), {}, QStringLiteral("現金  金額#1,234;"));
    d->setTextAlign(0);
    d->addTable(QStringLiteral("<1700;"), {}, QStringLiteral("2026110\r\n50001;")); // the twelve digits fit a line
    d->addTable(QStringLiteral("<~700;"), {}, QStringLiteral("918273645546;")); // wider than a line: broken at its edge
    d->addTable(QStringLiteral("<800;"), {}, QStringLiteral("918273645\r\n546;")); // no text column: it widens instead
    d->endDoc();
    const QStringList faults = qvtest::layoutFaults(d.doc);
    EXPECT_EQ(faults.filter(QStringLiteral(": \"35\" and \"現金  金額\" overlap")).size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults.filter(QStringLiteral("the cells of")).size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults.filter(QStringLiteral("a number broken over two lines: \"2026110\" / \"50001\"")).size(), 1)
        << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults.filter(QStringLiteral("\"918273645546\"")).size(), 0);
    EXPECT_EQ(faults.filter(QStringLiteral("a number broken over two lines: \"918273645\" / \"546\"")).size(), 1)
        << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults.filter(QStringLiteral("runs out of its cell")).size(), 0);

    PrintDoc &doc = d.doc;
    doc.startDoc();
    doc.setCurrentX(doc.marginLeft() + 100);
    doc.text(QStringLiteral("上面"));
    doc.setCurrentX(doc.marginLeft());
    doc.text(QStringLiteral("蓋住"));
    doc.endDoc();
    EXPECT_EQ(qvtest::layoutFaults(doc).filter(QStringLiteral("overlap")).size(), 1);
}

// The checks of the options: paper, frame, margins, a row over a text, tables
// side by side too close, and a row that leaves the grid of the rows above it.
TEST(LayoutCheck, FindsWhatPassesThePaperTheMarginsAndTheGrid)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("|;"));
    d->startDoc();
    d->drawLine(11000, 1440, 12500, 1440); // past the paper
    d->setCurrentX(200);
    d->text(QStringLiteral("margin")); // in the left margin
    d->setCurrentY(3000);
    d->addTable(QStringLiteral("<2000|>1000;"), {}, QStringLiteral("a|1;"));
    d->addTable(QStringLiteral("<2000|>1200;"), {}, QStringLiteral("b|2;")); // its own widths, right below
    d->setCurrentY(5000);
    const int top = d->currentY();
    d->addTable(QStringLiteral("<1500;"), {}, QStringLiteral("left;"));
    d->setCurrentY(top);
    d->setTextAlign(2);
    d->addTable(QStringLiteral("<7476;"), {}, QStringLiteral("right;")); // 50 twips right of "left"
    d->setTextAlign(0);
    d->setCurrentY(7000);
    d->text(QStringLiteral("covered"));
    d->setCurrentY(6950);
    d->addTable(QStringLiteral("<1500;"), {}, QStringLiteral("over;"));
    d->endDoc();
    const QStringList legacy = qvtest::layoutFaults(d.doc);
    EXPECT_EQ(legacy, qvtest::layoutFaults(d.doc, qvtest::LayoutOptions::none()));
    qvtest::LayoutOptions o;
    o.frame = QRect(0, 1440, 6000, 8000);
    QStringList faults = qvtest::layoutFaults(d.doc, o);
    for (const QString &f : legacy)
        faults.removeOne(f);
    const QStringList expected{
        "page 1: a line at 11000,1440-12500,1440 passes the paper (11906x16838)",
        "page 1: a line at 11000,1440-12500,1440 passes the frame 0,1440-6000,9440",
        "page 1: text \"margin\" at 200,1440-800,1640 passes the margins (1440-10466)",
        "page 1: the row \"right\" at 2990,5000-10466,5250 passes the frame 0,1440-6000,9440",
        "page 1: the row \"left\" at 1440,5000-2940,5250 touches the row \"right\" at 2990,5000-10466,5250",
        "page 1: the row \"over\" at 1440,6950-2940,7200 covers text \"covered\" at 1440,7000-2140,7200",
        "page 1: the row \"b|2\" at 1440,3250-4640,3500 leaves the grid of the row above: x 1440 columns 2000/1200 under "
        "x 1440 columns 2000/1000",
    };
    EXPECT_EQ(faults, expected);
}

// Rows of the body end above the bottom margin; what is drawn over the finished
// page (a footer) stands in the margin by design.
TEST(LayoutCheck, FindsRowsBelowTheBottomMargin)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("|;"));
    d->startDoc();
    d->setCurrentY(15000);
    d->addTable(QStringLiteral("<2000;"), {}, QStringLiteral("body;"));
    d->endDoc();
    d->startOverlay(1);
    d->setCurrentY(16000);
    d->addTable(QStringLiteral("<2000;"), {}, QStringLiteral("footer;"));
    d->endOverlay();
    d->setMarginBottom(2000); // the body reached 15250, past this margin
    qvtest::LayoutOptions o = qvtest::LayoutOptions::none();
    o.bottom = true;
    EXPECT_EQ(qvtest::layoutFaults(d.doc, o),
              QStringList{"page 1: the row \"body\" at 1440,15000-3440,15250 passes the bottom margin (14838)"});
}

TEST(PrintDocGolden, AppendedRowsRepeatTheHeaderAfterAPageBreak)
{
    Doc d;
    // A small page so that a few rows fill it.
    d->setPaperSize(QPageSize(QSizeF(6, 4), QPageSize::Inch, QStringLiteral("6x4")));
    d->setMarginTop(1200);
    d->setMarginBottom(1000);
    d->setMarginLeft(720);
    d->setMarginRight(720);
    d->setLineSpacing(120);
    d->setTableSeparators(QStringLiteral("|;"));
    d->startDoc();
    d->paragraph(QStringLiteral("店別 : 台北一店"));
    d->setTextAlign(7);
    const QString hfmt = QStringLiteral("^1050|^900|^1200;");
    const QString bfmt = QStringLiteral("<1050|>900|>1200;");
    const QString head = QStringLiteral("營業日期|客/單數|營業淨額");
    TableOptions yellow;
    yellow.headerShade = PrintDoc::bgrColor(0xFFFF);
    d->addTable(hfmt, head, QString(), yellow);
    TableOptions append = yellow;
    append.append = true;
    for (int day = 1; day <= 16; ++day)
        d->addTable(bfmt, head, QStringLiteral("05/%1|%2|%3;").arg(day, 2, 10, QLatin1Char('0')).arg(day * 3).arg(day * 1000),
                    append);
    d->addTable(bfmt, {}, QStringLiteral("合計|408|136,000;"));
    d->endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("table_append_pagebreak"), d->dump());
}

TEST(PrintDocGolden, HeadingRowsAddedWithEveryRowRepeatOnTheNextPage)
{
    // The first table carries the headings as its body; the rows pass them as header.
    Doc d;
    d->setPaperSize(QPageSize(QSizeF(6, 3), QPageSize::Inch, QStringLiteral("6x3")));
    d->setMarginTop(720);
    d->setMarginBottom(720);
    d->setTableSeparators(QStringLiteral("#;"));
    d->setTableBorder(7);
    d->startDoc();
    d->setTextAlign(7);
    const QString fmt = QStringLiteral("^1200#^1000#>800;");
    const QString head = QStringLiteral("帳單號碼#結帳時間#來客數;");
    d->addTable(fmt, {}, head);
    TableOptions append;
    append.append = true;
    for (int i = 1; i <= 14; ++i)
        d->addTable(fmt, head, QStringLiteral("A%1#12:%2#%3;").arg(i).arg(i * 5, 2, 10, QLatin1Char('0')).arg(i), append);
    d->setFontBold(true);
    d->addTable(fmt, head, QStringLiteral("共14筆#總計:#105;"), append);
    d->endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("table_heading_rows"), d->dump());
}

TEST(PrintDocGolden, TwoTextColumnsFillColumnByColumn)
{
    Doc d;
    d->setPaperSize(QPageSize(QSizeF(6, 4), QPageSize::Inch, QStringLiteral("6x4")));
    d->setMarginLeft(500);
    d->setMarginRight(500);
    d->setMarginTop(700);
    d->setMarginBottom(700);
    d->setTableSeparators(QStringLiteral("|;"));
    d->startDoc();
    d->setTextAlign(7);
    d->setFontSize(12);
    d->paragraph(QStringLiteral("發票重號檢查表"));
    d->setTextAlign(6);
    d->setFontSize(10);
    d->setMarginTop(d->currentY());
    d->setColumns(2);
    for (int i = 1; i <= 24; ++i)
        d->addTable(QStringLiteral("<1200|>900;"), {}, QStringLiteral("AB%1|%2;").arg(10000000 + i).arg(i * 105));
    EXPECT_EQ(d->currentColumn(), 2);
    if (d->currentColumn() == 1)
        d->setCurrentColumn(2);
    d->paragraph(QStringLiteral("申報單位"));
    d->setColumns(1);
    d->paragraph(QStringLiteral("end"));
    d->endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("two_columns"), d->dump());
}

TEST(PrintDocGolden, HeaderAndFooterStampedOnEveryFinishedPage)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("#;"));
    d->setMarginTop(1200);
    d->setMarginBottom(1000);
    d->setFontName(QStringLiteral("標楷體"));
    d->setFontSize(10);
    int ended = 0;
    QObject::connect(&d.doc, &PrintDoc::docEnded, [&] {
        ++ended;
        EXPECT_EQ(d->pageCount(), 3); // final when the event comes
        stampHeaderFooter(d.doc, QStringLiteral("月營收金額報表"), QStringLiteral("QV71SQ"), QStringLiteral("範例餐飲股份有限公司"));
    });
    d->startDoc();
    d->paragraph(QStringLiteral("第一頁"));
    d->newPage();
    d->paragraph(QStringLiteral("第二頁"));
    d->newPage();
    d->paragraph(QStringLiteral("第三頁"));
    d->endDoc();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(d->pageCount(), 3);
    EXPECT_TRUE(d->dumpPage(2).contains(QStringLiteral("\"頁次:2/3\"")));
    expectGolden(QStringLiteral("platform"), QStringLiteral("header_footer"), d->dump());
}

TEST(PrintDocGolden, TextAlignmentPositionsLinesBoxesAndPictures)
{
    Doc d;
    d->setMarginLeft(1200);
    d->setMarginRight(1200);
    d->setMarginTop(1000);
    d->startDoc();
    d->setTextAlign(0);
    d->paragraph(QStringLiteral("left top"));
    d->setTextAlign(1);
    d->paragraph(QStringLiteral("centred 置中"));
    d->setTextAlign(2);
    d->paragraph(QStringLiteral("right 靠右"));
    d->setTextAlign(6);
    d->setFontSize(10);
    d->text(QStringLiteral("small "));
    d->setFontSize(20);
    d->text(QStringLiteral("LARGE"));
    d->setFontSize(10);
    d->paragraph(QStringLiteral(" shares the baseline"));
    d->paragraph(QString());
    d->setLineSpacing(110);
    d->setExtraSpacing(50);
    d->setCurrentX(1400);
    d->text(QStringLiteral("桌次:A12\r\n帳單號:0001\r\n"));
    d->setFontBold(true);
    d->setFontItalic(true);
    d->setFontUnderline(true);
    d->paragraph(QStringLiteral("bold italic underline"));
    d->setFontBold(false);
    d->setFontItalic(false);
    d->setFontUnderline(false);
    d->setLineSpacing(100);
    d->setExtraSpacing(0);
    d->paragraph(QStringLiteral("一段很長的中文文字會在右邊界自動換行，一段很長的中文文字會在右邊界自動換行，直到整段文字都印出來為止。"));
    d->paragraph(QStringLiteral("A long English sentence breaks between words when it reaches the right margin of the page, and goes on below."));
    d->drawLine(1200, d->currentY(), 4880, d->currentY());
    d->setBrushColor(PrintDoc::bgrColor(0xC0C0C0));
    d->drawBox(1200, 9000, 3000, 9500);
    d->setBrushColor(QColor());
    d->setPenWidth(20);
    d->drawBox(3200, 9000, 5000, 9500);
    QImage logo(32, 32, QImage::Format_RGB32);
    logo.fill(Qt::red);
    d->drawPicture(logo, 800, 500, 1280, 980);
    d->setTextColor(Qt::blue);
    d->setCurrentY(10000);
    d->paragraph(QStringLiteral("blue"));
    d->endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("text_and_drawing"), d->dump());
}

TEST(PrintDocGolden, TableBorderCodes)
{
    Doc d;
    d->setTableSeparators(QStringLiteral("|;"));
    d->startDoc();
    for (int code = 0; code <= 10; ++code) {
        d->setTableBorder(code);
        d->addTable(QStringLiteral("<1000|^1000|>1000;"), {}, QStringLiteral("code|%1|a;row|2|b;").arg(code));
        d->setCurrentY(d->currentY() + 100);
    }
    d->endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("table_borders"), d->dump());
}

// ---- document behaviour ------------------------------------------------------------------

TEST(PrintDoc, EndingAnEmptyDocumentLeavesNoPages)
{
    Doc d;
    QSignalSpy ended(&d.doc, &PrintDoc::docEnded);
    d->startDoc();
    d->endDoc();
    EXPECT_EQ(d->pageCount(), 0);
    EXPECT_EQ(ended.count(), 1);
    d->startOverlay(1); // nothing to draw over
    d->paragraph(QStringLiteral("x"));
    d->endOverlay();
}

TEST(PrintDoc, PageFinishedComesAsEachPageIsComplete)
{
    Doc d;
    QSignalSpy finished(&d.doc, &PrintDoc::pageFinished);
    d->startDoc();
    for (int i = 0; i < 200; ++i)
        d->paragraph(QStringLiteral("line %1").arg(i));
    ASSERT_GE(d->pageCount(), 2);
    EXPECT_EQ(finished.count(), d->pageCount() - 1);
    d->endDoc();
    EXPECT_EQ(finished.count(), d->pageCount());
    EXPECT_EQ(finished.last().at(0).toInt(), d->pageCount());
}

TEST(PrintDoc, DrawingStartsADocumentWhenNoneIsOpen)
{
    Doc d;
    d->paragraph(QStringLiteral("x"));
    d->endDoc();
    EXPECT_EQ(d->pageCount(), 1);
}

TEST(PrintDoc, OrientationSwapsThePageSides)
{
    Doc d;
    EXPECT_EQ(d->pageWidth(), 11906);
    EXPECT_EQ(d->pageHeight(), 16838);
    d->setOrientation(PageOrientation::Landscape);
    EXPECT_EQ(d->pageWidth(), 16838);
    EXPECT_EQ(d->pageHeight(), 11906);
}

TEST(PrintDoc, CurrentPageAndPositionFollowTheLayout)
{
    Doc d;
    d->setMarginTop(1000);
    d->startDoc();
    EXPECT_EQ(d->currentPage(), 1);
    EXPECT_EQ(d->currentY(), 1000);
    d->text(QStringLiteral("ab"));
    EXPECT_EQ(d->currentY(), 1000); // still on the line
    EXPECT_EQ(d->currentX(), d->marginLeft() + 200);
    d->paragraph(QString());
    EXPECT_EQ(d->currentY(), 1200);
    EXPECT_EQ(d->currentX(), d->marginLeft());
    d->newPage();
    EXPECT_EQ(d->currentPage(), 2);
    EXPECT_EQ(d->currentY(), 1000);
}

// ---- printers ----------------------------------------------------------------------------

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrinterSet set;
        set.names = {QStringLiteral("HP LaserJet"), QStringLiteral("TM-T88II")};
        set.defaultName = QStringLiteral("HP LaserJet");
        set.paper.insert(QStringLiteral("TM-T88II"), QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("Roll 80")));
        PrinterCatalog::setOverride(set);
    }
    void TearDown() override
    {
        PrinterCatalog::setOverride(std::nullopt);
        PrintDoc::setPrintSink({});
    }
};

TEST_F(PrinterTest, ChoosesPrintersByTheirExactName)
{
    PrintDoc d;
    EXPECT_EQ(PrintDoc::printers(), (QStringList{"HP LaserJet", "TM-T88II"}));
    EXPECT_EQ(d.device(), QStringLiteral("HP LaserJet"));
    EXPECT_EQ(d.pageWidth(), 11906);
    EXPECT_FALSE(d.setDevice(QStringLiteral("tm-t88ii")));
    EXPECT_FALSE(d.setDevice(QStringLiteral("TM-T88II ")));
    EXPECT_FALSE(d.setDevice(QString()));
    EXPECT_EQ(d.device(), QStringLiteral("HP LaserJet"));
    EXPECT_TRUE(d.setDevice(QStringLiteral("TM-T88II")));
    EXPECT_EQ(d.device(), QStringLiteral("TM-T88II"));
    EXPECT_EQ(d.pageWidth(), 4535); // the roll's width
    EXPECT_TRUE(PrinterCatalog::contains(QStringLiteral("TM-T88II")));
    EXPECT_FALSE(PrinterCatalog::contains(QStringLiteral("TM-T88")));
}

TEST_F(PrinterTest, EndingADocumentOutsidePreviewPrintsIt)
{
    struct Job { QString device; int from, to, pages; };
    std::vector<Job> jobs;
    PrintDoc::setPrintSink([&](const PrintDoc &doc, const QString &device, int from, int to) {
        jobs.push_back({device, from, to, doc.pageCount()});
        return true;
    });
    PrintDoc d;
    d.setMetrics(TextMetrics::fixed());
    d.setDevice(QStringLiteral("TM-T88II"));
    d.setPreview(false);
    d.startDoc();
    d.paragraph(QStringLiteral("ticket"));
    d.newPage();
    d.paragraph(QStringLiteral("ticket 2"));
    d.endDoc();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].device, QStringLiteral("TM-T88II"));
    EXPECT_EQ(jobs[0].from, 1);
    EXPECT_EQ(jobs[0].to, 2);

    d.setPreview(true);
    d.startDoc();
    d.paragraph(QStringLiteral("preview only"));
    d.endDoc();
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(d.print(1, 1));
    EXPECT_EQ(jobs.size(), 2u);
    EXPECT_FALSE(d.print(3, 3)); // beyond the last page: nothing to print
}

TEST(PrintDoc, PrintingWithoutAPrinterFailsWithAMessage)
{
    PrinterCatalog::setOverride(PrinterSet{});
    PrintDoc d;
    d.setMetrics(TextMetrics::fixed());
    d.startDoc();
    d.paragraph(QStringLiteral("x"));
    d.endDoc();
    EXPECT_FALSE(d.print());
    EXPECT_FALSE(d.lastError().isEmpty());
    PrinterCatalog::setOverride(std::nullopt);
}

// ---- fonts -------------------------------------------------------------------------------

TEST(PrintFonts, ReportFontsMapToInstalledFaces)
{
    struct Case { const char *name; const char *face; };
    const Case cases[] = {
        {"標楷體", "AR PL UKai TW"},
        {"細明體", "AR PL UMing TW"},
        {"新細明體", "AR PL UMing TW"},
        {"微軟正黑體", "Noto Sans CJK TC"},
        {"no such font", "AR PL UMing TW"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fontFamilies(QString::fromUtf8(c.name)).value(0), QString::fromUtf8(c.face)) << c.name;
    EXPECT_TRUE(fontFamilies(QStringLiteral("Arial")).contains(QStringLiteral("Noto Sans CJK TC")));
    const QString arial = fontFamilies(QStringLiteral("Arial")).value(0);
    EXPECT_TRUE(arial == QStringLiteral("Liberation Sans") || arial == QStringLiteral("DejaVu Sans")) << arial.toStdString();
}

TEST(PrintFonts, FixedRuleCountsBig5Widths)
{
    const FontMeasure &m = TextMetrics::fixed()->measure(PrintFont{QStringLiteral("細明體"), 10});
    EXPECT_EQ(m.width(u"AB"), 200);
    EXPECT_EQ(m.width(u"中文"), 400);
    EXPECT_EQ(m.width(u"※─"), 400);
    EXPECT_EQ(m.width(u"ｱ"), 100); // half-width katakana
    EXPECT_EQ(m.height, 200);
}

TEST(PrintFonts, FontMetricsMeasureTheMappedFace)
{
    const FontMeasure &m = TextMetrics::fonts()->measure(PrintFont{QStringLiteral("標楷體"), 10});
    // A Kai or Ming face sets CJK characters one em wide.
    EXPECT_NEAR(m.width(u"中"), 200, 2);
    EXPECT_GT(m.width(u"W"), 0);
    EXPECT_LT(m.width(u"i"), 200);
    EXPECT_GE(m.height, 200);
}

TEST(PrintDocGolden, NarrowBillWithPositionsRulesAndBorderlessRows)
{
    // A bill on an 80 mm roll: text placed at X and Y, CR LF line ends, rules and
    // one-row tables without borders.
    PrintDoc d;
    d.setMetrics(TextMetrics::fixed());
    d.setPaperSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("Roll 80")));
    d.setMarginLeft(90);
    d.setMarginRight(0);
    d.setMarginTop(0);
    d.setMarginBottom(0);
    d.setFontName(QStringLiteral("細明體"));
    d.setTableBorder(10);
    d.startDoc();
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::black);
    d.drawPicture(logo, 100, 100, 1050, 1050);
    d.setLineSpacing(110);
    d.setExtraSpacing(50);
    d.setTextAlign(6);
    d.setCurrentY(200);
    d.setCurrentX(290);
    d.setFontSize(17);
    d.setFontBold(true);
    d.text(QStringLiteral("     範例餐廳:A12\r\n"));
    d.setCurrentY(d.currentY() + 500);
    d.setFontSize(12);
    d.text(QStringLiteral("帳單號:0001\r\n印單時間:14:30   人員:S01   \r\n"));
    d.setFontBold(false);
    d.text(QStringLiteral("客數:4\r\n"));
    d.drawLine(90, d.currentY(), 90 + 3680, d.currentY());
    d.setTableBorder(0);
    d.setTableSeparators(QStringLiteral("|;"));
    d.addTable(QStringLiteral("<2150|^650|>880"), {}, QStringLiteral("      品名|數量|金額;"));
    d.drawLine(90, d.currentY(), 90 + 3680, d.currentY());
    d.setCurrentY(d.currentY() + 100);
    d.addTable(QStringLiteral("<2150|^650|>880"), {}, QStringLiteral("牛肉麵|2|360;大滷麵加蛋加麵加湯|1|150;"));
    d.setTableBorder(6);
    d.addTable(QStringLiteral("650|2000|^700|^900 "), {}, QStringLiteral("項次|品   名|數量|備註;"));
    d.setFontSize(14);
    d.setFontBold(true);
    d.setTableBorder(0);
    d.addTable(QStringLiteral(">1800|<1600;"), {}, QStringLiteral("點單金額:|510元;"));
    d.setTextAlign(0);
    d.setFontSize(10);
    d.setFontBold(false);
    d.paragraph(QStringLiteral("謝謝光臨"));
    EXPECT_EQ(d.currentPage(), 1);
    d.endDoc();
    expectGolden(QStringLiteral("platform"), QStringLiteral("bill_layout"), d.dump());
}

TEST(PrintDoc, OddSettingsAndInputsStillLayOut)
{
    PrintDoc d;
    d.setMetrics(TextMetrics::fixed());
    d.setMarginLeft(8000);
    d.setMarginRight(8000); // no room left between the margins
    d.setMarginTop(20000);  // below the page
    d.setFontSize(0);       // ignored
    d.setTableSeparators(QStringLiteral(";;"));
    d.startDoc();
    d.paragraph(QStringLiteral("文字 text"));
    d.addTable(QStringLiteral("<-100;"), {}, QStringLiteral("a;b"));
    d.setFontSize(500);
    d.paragraph(QStringLiteral("大"));
    d.setMarginLeft(1440);
    d.setMarginRight(1440);
    d.setMarginTop(1440);
    d.setFontSize(10);
    d.setTableSeparators(QStringLiteral("|;"));
    QRandomGenerator rng(7);
    const QString alphabet = QStringLiteral("ab |;\r\n中文#<^>0123456789");
    for (int i = 0; i < 300; ++i) {
        QString s;
        const int len = int(rng.bounded(60));
        for (int k = 0; k < len; ++k)
            s += alphabet[int(rng.bounded(alphabet.size()))];
        switch (i % 3) {
        case 0: d.addTable(s.left(12), s, s, TableOptions{{}, {}, bool(rng.bounded(2))}); break;
        case 1: d.text(s); break;
        default: d.paragraph(s); break;
        }
    }
    d.endDoc();
    EXPECT_GE(d.pageCount(), 1);
    EXPECT_FALSE(d.dump().isEmpty());
}

// A heading drawn on its own before the rows (reports draw their heading row
// first and append the rows): rows that then turn a column into a wrapping one,
// or need room for their figures, never narrow a column below the heading
// already drawn in it. Generated tables: 4 to 16 columns, headings of digits
// only, Latin without blanks and CJK, figures of 3 to 11 digits, wide and
// narrow paper, fixed and real fonts.
TEST(PrintDocTables, AHeadingDrawnFirstKeepsItsCell)
{
    const QString digits = QStringLiteral("4311222233334444555566667777");
    const QString latin = QStringLiteral("MASTERCARDWORLDELITEPLATINUM");
    const QString cjk = QStringLiteral("營業日期客單數營業淨額現金金額其它金額備註說明");
    int tables = 0;
    for (const int cols : {4, 8, 10, 12, 16}) {
        for (const int figure : {3, 5, 7, 9, 11}) {
            for (const int kind : {0, 1, 2}) {
                for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter, QPageSize::A5}) {
                    for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
                        QString headFmt, bodyFmt;
                        QStringList head, body;
                        for (int c = 0; c < cols; ++c) {
                            const int width = c == 0 ? 1050 : 800 + (c * 137) % 500;
                            headFmt += QStringLiteral("^%1|").arg(width);
                            bodyFmt += (c == 0 ? QStringLiteral("<%1|") : QStringLiteral(">%1|")).arg(width);
                            // One heading of the kind under test, long enough to pass its column; the rest CJK.
                            const int len = 4 + (c * 5) % 13;
                            head << (c == cols / 2 ? (kind == 0   ? digits.left(len + 4)
                                                      : kind == 1 ? latin.left(len + 4)
                                                                  : cjk.left(len))
                                                   : cjk.mid(c * 4 % 20, 4));
                            body << (c == 0 ? QStringLiteral("10/01(四)") : QString(figure, QChar(u'0' + (1 + c % 9))));
                        }
                        headFmt.chop(1);
                        bodyFmt.chop(1);
                        PrintDoc doc;
                        doc.setMetrics(metrics);
                        doc.setPaperSize(QPageSize(paper));
                        doc.startDoc();
                        doc.setTextAlign(7);
                        TableOptions opt;
                        doc.addTable(headFmt + u';', head.join(u'|') + u';', QString(), opt);
                        opt.append = true;
                        for (int r = 0; r < 3; ++r)
                            doc.addTable(bodyFmt + u';', head.join(u'|') + u';', body.join(u'|') + u';', opt);
                        doc.endDoc();
                        ++tables;
                        EXPECT_EQ(qvtest::layoutFaults(doc), QStringList())
                            << cols << " columns, " << figure << "-digit figures, heading kind " << kind << ", paper "
                            << int(paper) << ", " << metrics->name().toStdString();
                    }
                }
            }
        }
    }
    EXPECT_EQ(tables, 5 * 5 * 3 * 3 * 2);
}

// A line ends only between characters as a reader sees them: an emoji joined by
// zero-width joiners, a heart with its variation selector, a letter with a
// combining mark, a flag, a skin tone, each at every place against the width,
// in a cell, in a text line and in the font ladder's wrap, fixed and real fonts.
TEST(PrintDoc, LinesBreakOnlyBetweenWholeCharacters)
{
    const QStringList joined = {QStringLiteral("👨‍👩‍👧"), QStringLiteral("❤️"), QStringLiteral("é"),
                                QStringLiteral("🇹🇼"), QStringLiteral("👍🏽"), QStringLiteral("👩🏻‍🍳")};
    const QStringList fillers = {QStringLiteral("中"), QStringLiteral("a"), QStringLiteral(" ")};
    // The lines must be the characters in order, whole, with only blanks dropped at the ends.
    const auto expectWhole = [](const QStringList &chars, const QStringList &lines, const std::string &what) {
        qsizetype c = 0;
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l > 0)
                while (c < chars.size() && chars[c] == QLatin1String(" "))
                    ++c;
            QString rebuilt;
            while (c < chars.size() && rebuilt.size() < lines[l].size())
                rebuilt += chars[c++];
            ASSERT_EQ(rebuilt, lines[l]) << what << " line " << l;
        }
        for (; c < chars.size(); ++c)
            ASSERT_EQ(chars[c], QLatin1String(" ")) << what << " lost a character";
    };
    for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
        const FontMeasure &m = metrics->measure(PrintFont {});
        for (const QString &j : joined) {
            for (const QString &f : fillers) {
                for (int before = 0; before <= 12; ++before) {
                    QStringList chars;
                    for (int i = 0; i < before; ++i)
                        chars << (i % 4 == 3 ? QStringLiteral("x") : f);
                    chars << j << j << QStringLiteral("尾");
                    const QString text = chars.join(QString());
                    for (int width : {200, 300, 400, 500, 700, 900, 1100}) {
                        const std::string what = metrics->name().toStdString() + " " + text.toStdString() + " in "
                                                 + std::to_string(width);
                        const QStringList lines = wrapText(m, text, width);
                        expectWhole(chars, lines, what);
                        for (const QString &l : lines)
                            if (graphemeCount(l) > 1)
                                EXPECT_LE(m.width(l), width + 0.01) << what;
                    }
                }
            }
        }
    }
    // A whole character as a reader sees it is as wide as its first under the fixed rule.
    const FontMeasure &fixed = TextMetrics::fixed()->measure(PrintFont {});
    EXPECT_EQ(fixed.width(u"👨‍👩‍👧"), 200);
    EXPECT_EQ(fixed.width(u"❤️"), 200);
    EXPECT_EQ(fixed.width(u"é"), 100);
    EXPECT_EQ(fixed.width(u"🇹🇼🇯🇵"), 400);

    // The same through a text column and a text line of a page.
    const QString remark = QStringLiteral("生日快樂👨‍👩‍👧❤️🇹🇼少冰👍🏽");
    const QStringList chars = {QStringLiteral("生"), QStringLiteral("日"), QStringLiteral("快"), QStringLiteral("樂"),
                               QStringLiteral("👨‍👩‍👧"), QStringLiteral("❤️"), QStringLiteral("🇹🇼"), QStringLiteral("少"),
                               QStringLiteral("冰"), QStringLiteral("👍🏽")};
    for (int width = 300; width <= 1500; width += 100) {
        Doc d;
        d->startDoc();
        d->addTable(QStringLiteral("<~%1;").arg(width), {}, remark + u';');
        d->setMarginRight(11906 - 1440 - width);
        d->paragraph(remark);
        d->endDoc();
        const auto &items = d->pages().front().items;
        expectWhole(chars, items.front().row->cells.front().split(u'\n'), "cell in " + std::to_string(width));
        QStringList lines;
        for (size_t i = 1; i < items.size(); ++i)
            lines << items[i].text;
        expectWhole(chars, lines, "text in " + std::to_string(width));
    }
}

// The wrap reads a long text a piece at a time: wherever a piece ends (inside
// a joined emoji, a run of flags, a surrogate pair or a CR LF), the characters
// it finds are those of the whole text.
TEST(PrintDoc, ACharacterWalkFindsTheWholeTextsCharacters)
{
    const QStringList pieces = {QStringLiteral("👨‍👩‍👧"), QStringLiteral("❤️"), QStringLiteral("é"),
                                QStringLiteral("🇹🇼"), QStringLiteral("🇯"), QStringLiteral("👍🏽"),
                                QStringLiteral("👩🏻‍🍳"), QStringLiteral("1️⃣"), QStringLiteral("\u200d"),
                                QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("中"),
                                QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\u0301")};
    QRandomGenerator rng(67);
    for (int n = 0; n < 300; ++n) {
        QString text;
        const int count = int(rng.bounded(1, 120));
        for (int i = 0; i < count; ++i)
            text += pieces[rng.bounded(int(pieces.size()))];
        const QList<qsizetype> whole = graphemeBounds(text);
        for (const qsizetype piece : {2, 3, 5, 8, 64}) {
            GraphemeWalk walk(text, piece);
            QList<qsizetype> walked {0};
            while (walked.last() < text.size())
                walked << walk.endOf(walked.last());
            ASSERT_EQ(walked, whole) << text.toStdString() << " in pieces of " << piece;
        }
    }
}
