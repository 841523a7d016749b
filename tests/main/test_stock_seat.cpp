// Page 12's stock query, sort and reports, and the table click of the seat
// map: the figures as plain functions, the report pages against golden dumps,
// and the exact requests against a store service (qv71-storesim).
#include "OneStoreFixture.h"

#include "core/StoreLink.h"
#include "core/basSOCKET.h"
#include "dialogs/fmOrderI.h"
#include "main/LiveStatusPage.h"
#include "main/ProdOnLine.h"
#include "main/SeatMapPage.h"
#include "main/SeatMapSql.h"
#include "main/StockPages.h"
#include "main/StockReport.h"
#include "platform/Big5.h"
#include "preview/frmPrint.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/StoreSimProcess.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTcpServer>
#include <QTimer>

using namespace qv;
using qv::test::expectGolden;
using qvtest::TestFolder;

namespace {

using qvtest::sourceText;
QString schema() { return sourceText("db/schema_sqlite.sql"); }

// Ten columns as the page's item grid has them: 0 type, 1 name, 2 opening stock, 3 production, 4
// production for customer orders, 5 sales, 6 customer pick-up, 7 stock, 8 the ratio SF and 9
// SortKey; the tests below index cells by these positions.
const QString kItemHeader = QStringLiteral("類別|品項名稱|昨存|生產|生產客訂|銷售|客戶提貨|現存|SF|SortKey");

// An item grid as the page loader leaves it: type, name, opening stock, SortKey.
using GridPtr = std::unique_ptr<FlexGrid>;
// Row 0 is the header, so item i lands in row i + 1. Missing fields of an item come back from
// value() as empty strings, and SortKey is the item's index, which sortByMenu uses to put the menu
// order back after any other sort.
GridPtr itemGrid(const QList<QStringList> &items)
{
    auto p = std::make_unique<FlexGrid>(1, 10, 1, 0);
    FlexGrid &g = *p;
    g.setFormatString(kItemHeader);
    for (int i = 0; i < items.size(); ++i) {
        // Ten empty cells, one per header column, so every column the item does not fill stays
        // empty rather than missing.
        QStringList row(10);
        row[0] = items[i].value(0);
        row[1] = items[i].value(1);
        row[2] = items[i].value(2);
        row[9] = QString::number(i);
        g.appendRow(row);
    }
    return p;
}
// A reply grid of name and quantity rows.
GridPtr reply(const QList<QStringList> &rows)
{
    // No header row: each reply row is a name and a quantity, as applyReply reads them.
    auto g = std::make_unique<FlexGrid>(0, 2, 0, 0);
    for (const QStringList &r : rows)
        g->appendRow(r);
    return g;
}
// Names the back colour of column 0 by comparing it with ProdOnLine's own colours. ratioColor(80)
// stands for any ratio above 70 and ratioColor(10) for any below 40, as the legend says. A colour
// matching none of these reads "none".
QString colourName(const FlexGrid &g, int r)
{
    const QColor c = g.cellBackColor(r, 0);
    if (c == ProdOnLine::ratioColor(80))
        return QStringLiteral("yellow");
    if (c == ProdOnLine::ratioColor(10))
        return QStringLiteral("red");
    if (c == ProdOnLine::white())
        return QStringLiteral("white");
    return QStringLiteral("none");
}

} // namespace

// --- The figures --------------------------------------------------------------------

TEST(ProdOnLine, StockRatioColoursAndBothOrders)
{
    // name, opening, production, sales → stock, SF, colour after "紅黃燈排序"
    const struct {
        // All fields are text as the grid holds them; an empty string means no value. Example A:
        // opening 10 + produced 5 = 15, minus sales 12 gives stock 3; 12 of 15 is 80, above 70, so
        // yellow. E shows that exactly 70 is still white, and G shows the same for exactly 40. I
        // (1 of 3) reads 33, so the ratio is cut down, not rounded.
        const char *name, *opening, *produced, *sales, *stock, *ratio, *colour;
    } cases[] = {
        {"A", "10", "5", "12", "3", "80", "yellow"},
        {"B", "", "20", "5", "15", "25", "red"},
        {"C", "0", "", "5", "", "", "none"},        // no base: stock and ratio stay empty, colour kept
        {"D", "60", "40", "57", "43", "57", "white"}, // 57 of 100 is 57
        {"E", "100", "", "70", "30", "70", "white"},
        {"F", "100", "", "71", "29", "71", "yellow"},
        {"G", "100", "", "40", "60", "40", "white"},
        {"H", "100", "", "39", "61", "39", "red"},
        {"I", "3", "", "1", "2", "33", "red"},
        {"J", "3", "", "2", "1", "66", "white"},
        {"K", "2", "0.5", "3", "-0.5", "120", "yellow"},
    };
    QList<QStringList> items;
    for (const auto &c : cases)
        items << QStringList{"1", c.name, c.opening};
    GridPtr gp = itemGrid(items);
    FlexGrid &g = *gp;
    const QHash<QString, int> rows = ProdOnLine::firstRows(g);
    QList<QStringList> produced, sales;
    for (const auto &c : cases) {
        // Only items with production get a production reply row; the others get no row at all in
        // that reply.
        if (*c.produced)
            produced << QStringList{c.name, c.produced};
        sales << QStringList{c.name, c.sales};
    }
    // Replies are applied before computeStock, which derives columns 7 and 8 from the filled
    // cells.
    ProdOnLine::applyReply(g, rows, *reply(produced), ProdOnLine::ColProduced);
    ProdOnLine::applyReply(g, rows, *reply(sales), ProdOnLine::ColSales);
    ProdOnLine::computeStock(g);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(g.textMatrix(i + 1, 7), cases[i].stock) << cases[i].name;
        EXPECT_EQ(g.textMatrix(i + 1, 8), cases[i].ratio) << cases[i].name;
        // computeStock leaves every row white, whatever its ratio; the yellow and red come only
        // with the ratio sort.
        EXPECT_EQ(colourName(g, i + 1), "white") << cases[i].name;
    }

    // Expected order by ratio: K 120, A 80, F 71, E 70, J 66, D 57, G 40, H 39, I 33, B 25, then
    // C, which has an empty ratio.
    ProdOnLine::sortByRatio(g);
    QStringList order;
    for (int r = 1; r < g.rows(); ++r) {
        order << g.textMatrix(r, 1);
        // Rows have moved, so each row's case is looked up by its name instead of its position.
        const auto &c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const auto &k) { return g.textMatrix(r, 1) == k.name; });
        // C had no colour of its own before the query's white.
        EXPECT_EQ(colourName(g, r), QString::fromLatin1(c.colour) == "none" ? "white" : c.colour) << c.name;
    }
    // Largest first, equal ratios in their earlier order, the empty ratio last.
    EXPECT_EQ(order.join(','), "K,A,F,E,J,D,G,H,I,B,C");

    // The menu sort puts the SortKey order back and paints every row white again.
    ProdOnLine::sortByMenu(g);
    order.clear();
    for (int r = 1; r < g.rows(); ++r) {
        order << g.textMatrix(r, 1);
        EXPECT_EQ(colourName(g, r), "white");
    }
    EXPECT_EQ(order.join(','), "A,B,C,D,E,F,G,H,I,J,K");
}

TEST(ProdOnLine, RepliesFindTheFirstRowOfANameAndEmptyRatiosKeepMenuOrder)
{
    // Two rows share the name 湯圓, so a reply row with that name has two possible targets.
    GridPtr gp = itemGrid({{"1", "湯圓", "5"}, {"2", "湯圓", "7"}, {"3", "豆花", ""}, {"3", "仙草", ""}});
    FlexGrid &g = *gp;
    ProdOnLine::applyReply(g, ProdOnLine::firstRows(g), *reply({{"湯圓", "2.5"}, {"不在菜單", "9"}}),
                           ProdOnLine::ColSales);
    // The reply fills only the first row named 湯圓. 不在菜單 matches no row and is dropped without
    // adding one.
    EXPECT_EQ(g.textMatrix(1, 5), "2.5");
    EXPECT_EQ(g.textMatrix(2, 5), "");
    // Rows without a ratio keep their colour and follow the rated ones in menu order.
    g.setCellBackColor(4, 0, 4, 8, QColor(1, 2, 3));
    // The ratio is set by hand on row 2, the second 湯圓 of type 2, so that row alone sorts to the
    // top. Rows 1, 3 and 4 have no ratio, since computeStock was never run.
    g.setTextMatrix(2, 8, "90");
    ProdOnLine::sortByRatio(g);
    EXPECT_EQ(g.textMatrix(1, 1) + g.textMatrix(1, 0), QStringLiteral("湯圓2"));
    EXPECT_EQ(g.textMatrix(2, 1) + g.textMatrix(3, 1) + g.textMatrix(4, 1), QStringLiteral("湯圓豆花仙草"));
    EXPECT_EQ(g.cellBackColor(4, 0), QColor(1, 2, 3));
    EXPECT_EQ(ProdOnLine::salesRatio(57, 100), 57);
    EXPECT_EQ(ProdOnLine::legend(),
              QStringLiteral("黃色:銷貨量/進貨量>70%-表庫存不足\r\n紅色:銷貨量/進貨量<40%-表庫存過多"));
}

// --- The reports -------------------------------------------------------------------

class StockReports : public ::testing::Test {
protected:
    // The clock is fixed, so anything the reports take from it is the same on each run, and the
    // report pages can match the golden dumps.
    void SetUp() override
    {
        TestFolder::fixClock(QDateTime(QDate(2026, 11, 3), QTime(15, 20, 0)));
        gBase.gsCustName = QStringLiteral("範例餐飲股份有限公司");
    }
    // The item grid after a stock query and "紅黃燈排序".
    static GridPtr stockGrid()
    {
        // After computeStock: 宮保雞丁 has 10 + 5 - 12 = 3 in stock and a ratio of 12 of 15 = 80. 酸辣湯
        // has 8 - 2 = 6 and 2 of 8 = 25. 麻婆|豆腐 has no figures, so it sorts last. The bar in its
        // name is the grid's own column separator, and the CSV below expects it as a full-width
        // bar.
        GridPtr gp = itemGrid({{"1", "宮保雞丁", "10"}, {"1", "麻婆|豆腐", ""}, {"2", "酸辣湯", "8"}});
        FlexGrid &g = *gp;
        g.setTextMatrix(1, 3, "5");
        g.setTextMatrix(1, 5, "12");
        g.setTextMatrix(3, 5, "2");
        ProdOnLine::computeStock(g);
        ProdOnLine::sortByRatio(g);
        return gp;
    }
    static GridPtr productGrid()
    {
        GridPtr gp = std::make_unique<FlexGrid>(1, 10, 1, 0);
        FlexGrid &g = *gp;
        g.setFormatString(QStringLiteral("店名|最後盤點日|盤點庫存|進貨|客戶訂單|轉出|銷貨|客戶提貨|目前庫存|備註"));
        g.appendRow({"台北信義店", "2026/11/01", "10", "5", "0", "1", "6", "0", "8", "盤點後補貨"});
        // A store row that is empty except for its remark: its cells must print empty, not as
        // zeros.
        g.appendRow({"台中公益店", "", "", "", "", "", "", "", "", "無法連線"});
        return gp;
    }
    void build(frmPrint &w, const FlexGrid &g, const QList<int> &widths, const QStringList &headings,
               const StockReport::Kind &kind)
    {
        // Fixed text metrics make the measured widths in the dump independent of the fonts
        // installed on the machine.
        w.vsp().setMetrics(TextMetrics::fixed());
        StockReport::build(w, g, widths, headings, kind);
    }
    TestFolder folder;
};

TEST_F(StockReports, StockReportInRatioOrderWithAnEmptyCellAndAWidenedColumn)
{
    frmPrint w;
    const GridPtr gp = stockGrid();
    const FlexGrid &g = *gp;
    // Column 1 widened on screen; the SortKey column is never printed.
    build(w, g, {600, 2400, 600, 600, 800, 600, 800, 600, 500, 700},
          {QStringLiteral("分店別:台北信義店"), QStringLiteral("最後盤點日:2026/11/01")}, StockReport::stockKind());
    EXPECT_EQ(w.fvHeader, QStringLiteral("即時庫存報表"));
    EXPECT_TRUE(w.fvProgID.endsWith("_PQ21"));
    // The CSV's ten columns end with an empty one: SortKey's title and cells are left blank there.
    expectGolden(QStringLiteral("main"), QStringLiteral("stock_report_PQ21"), w.vsp().dump());
    w.SaveCSV(folder.path(), QStringLiteral("pq21"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("pq21.CSV")),
              Big5::encode(QStringLiteral("即時庫存報表,,,,,,,,,\r\n分店別:台北信義店,,,,,,,,,\r\n"
                                          "最後盤點日:2026/11/01,,,,,,,,,\r\n"
                                          "類別,品項名稱,昨存,生產,生產客訂,銷售,客戶提貨,現存,SF,\r\n"
                                          "1,宮保雞丁,10,5,,12,,3,80,\r\n"
                                          "2,酸辣湯,8,,,2,,6,25,\r\n"
                                          "1,麻婆｜豆腐,,,,,,,,\r\n")));
}

TEST_F(StockReports, ProductReportTooWideForThePageShrinksEveryColumn)
{
    frmPrint w;
    const GridPtr gp = productGrid();
    const FlexGrid &g = *gp;
    // The widths add up to 15300, more than the page holds, so every column is scaled down by the
    // same factor.
    build(w, g, {3000, 1500, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 2400},
          {QStringLiteral("單品名稱:宮保雞丁")}, StockReport::productKind());
    EXPECT_EQ(w.fvHeader, QStringLiteral("單品即時產銷報表"));
    EXPECT_TRUE(w.fvProgID.endsWith("_PQ22"));
    expectGolden(QStringLiteral("main"), QStringLiteral("stock_report_PQ22"), w.vsp().dump());
    w.SaveCSV(folder.path(), QStringLiteral("pq22"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("pq22.CSV")),
              Big5::encode(QStringLiteral("單品即時產銷報表,,,,,,,,,\r\n單品名稱:宮保雞丁,,,,,,,,,\r\n"
                                          "店名,最後盤點日,盤點庫存,進貨,客戶訂單,轉出,銷貨,客戶提貨,目前庫存,備註\r\n"
                                          "台北信義店,2026/11/01,10,5,0,1,6,0,8,盤點後補貨\r\n"
                                          "台中公益店,,,,,,,,,無法連線\r\n")));
}

TEST(StockReportFormat, AlignmentWidthsAndProportionalShrink)
{
    // Columns 0 and 1 are left-aligned ('<') and the rest right-aligned ('>'), with a ';' at the
    // end.
    EXPECT_EQ(StockReport::tableFormat({600, 2400, 800}, 9000), "<600|<2400|>800;");
    // 12000 on a 9000 page: every width × 3/4.
    EXPECT_EQ(StockReport::tableFormat({4000, 4000, 4000}, 9000), "<3000|<3000|>3000;");
    // 7000 on a 5000 page scales each width by 5/7 and drops the fraction: 1000 gives 714, 2000
    // gives 1428 and 4000 gives 2857.
    EXPECT_EQ(StockReport::tableFormat({1000, 2000, 4000}, 5000), "<714|<1428|>2857;");
}

// --- Against a store ----------------------------------------------------------------

namespace {

QByteArray wire(const char *appId, const char *cmd, const char *code, const QString &data)
{
    // One request as the store service sees it: the application id, the command and a
    // two-character code, then the Big5 data, ended by byte 0x03.
    return QByteArray(appId) + cmd + code + Big5::encode(data) + '\x03';
}

class StoreFixture : public qvtest::OneStoreTest {
protected:
    // The exact bytes expected for a SELECT that the program sends under id QX99.
    QByteArray select(const QString &sql) const { return wire("QX99", "SELECT", "00", sql); }
    QString status() const { return w->elaMsg()->caption(); }
};

class StockQuery : public StoreFixture, public ::testing::WithParamInterface<const char *> {
protected:
    // Date literals are quoted per dialect: '#' under JET, single quotes otherwise. For example,
    // d("2026/11/03 00:00:00") under JET gives #2026/11/03 00:00:00#.
    QString d(const char *text) const
    {
        const QString q = QString::fromLatin1(GetParam()) == QLatin1String("JET") ? QStringLiteral("#") : QStringLiteral("'");
        return q + QString::fromLatin1(text) + q;
    }
};

// Expected figures. The latest count before the day is the one of 2026/11/01, so 芒果冰 opens at 24
// and its 21 of 11/03 is not read. On 11/03, sales are 宮保雞丁 7 + 5 = 12, 酸辣湯 2 and 芒果冰 3; 酸辣湯's row
// marked PO counts as pick-up, and 白飯 on 11/02 is outside the day. Production of types 1 and 2
// gives 宮保雞丁 3 + 2 = 5, 白飯 20, and 麻婆豆腐 6 for customer orders because its remark starts with PO.
const char *kStockData =
    "INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, KPType, Price1) VALUES"
    " (1, 1, '宮保雞丁', '', 180), (1, 2, '麻婆豆腐', '', 150), (2, 1, '酸辣湯', '', 60), (2, 2, '白飯', '', 10),"
    " (3, 1, '芒果冰', '', 80);"
    // The business day's own count (芒果冰 21, after its 3 sold) is the latest: the day opens with the one before.
    "INSERT INTO prodrpt (ProdDate, ItemName, PCQty) VALUES ('2026/11/01', '宮保雞丁', 10), ('2026/11/01', '酸辣湯', 8),"
    " ('2026/11/01', '芒果冰', 24), ('2026/11/03', '芒果冰', 21);"
    "INSERT INTO ORDERI (OrderDate, ItemName, Qty, KSMark, KPMark) VALUES"
    " ('2026/11/03', '宮保雞丁', 7, '', ''), ('2026/11/03', '宮保雞丁', 5, '', ''), ('2026/11/03', '酸辣湯', 2, '', ''),"
    " ('2026/11/03', '酸辣湯', 3, '', 'PO'), ('2026/11/02', '白飯', 9, '', ''), ('2026/11/03', '芒果冰', 3, '', '');"
    "INSERT INTO prodI (OPDate, ItemName, PriceType, Qty, Remark) VALUES"
    " ('2026/11/03', '宮保雞丁', 1, 3, ''), ('2026/11/03', '宮保雞丁', 2, 2, ''), ('2026/11/03', '宮保雞丁', 3, 4, ''),"
    " ('2026/11/03', '麻婆豆腐', 1, 6, 'PO123'), ('2026/11/03', '白飯', 1, 20, '');";

} // namespace

TEST_P(StockQuery, TheDaysCountAndFourStatementsFillTheItemGrid)
{
    startStore(schema() + QString::fromUtf8(kStockData), {"--dbkind", GetParam()});
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageProdQuery));
    StockPages &stock = w->stock();
    EXPECT_EQ(stock.cmdProdOnLine->text(), QStringLiteral("即時庫存查詢"));
    EXPECT_FALSE(shown("cmdSort"));
    EXPECT_EQ(stock.cmdSort->text(), QStringLiteral("紅黃燈排序"));
    const qsizetype before = requests().size();
    bool disabledMeanwhile = false;
    // Records, at the moment the login begins, whether the main window has been disabled.
    QObject::connect(&w->link(), &StoreLink::loginStarted, w.get(), [&] { disabledMeanwhile = !w->isEnabled(); });
    stock.cmdProdOnLine->click();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(w->isEnabled());
    // The day queried is the business day the five statements below are expected to carry.
    const QString D = d("2026/11/03 00:00:00");
    EXPECT_EQ(requests().mid(before),
              (QList<QByteArray>{select("SELECT ItemName , PCQty From ProdRPT WHERE ProdDate = ( Select Max(ProdDate) From ProdRPT"
                                        " Where ProdDate < " + D + " )    and pcqty <> 0  ORDER BY RNo "),
                                 select("Select  ItemName, Sum(Qty) as SumQty    From ORDERI  Where orderdate = " + D
                                        + "   and ksmark <> 'PO' and kpmark <> 'PO'   Group By  ItemName "),
                                 select("Select  ItemName, Sum(Qty) as SumQty    From ORDERI  Where orderdate = " + D
                                        + "   and ( ksmark = 'PO' or kpmark = 'PO' )   Group By  ItemName "),
                                 select("Select ItemName, Sum(Qty) as SumQty from prodI  Where OPDate = " + D
                                        + "   And PriceType in ('1', '2')    and left( remark , 2) <> 'PO'  Group By  ItemName "),
                                 select("Select ItemName, Sum(Qty) as SumQty from prodI  Where OPDate = " + D
                                        + "   And PriceType in ('1', '2')    and left( remark , 2) = 'PO'  Group By  ItemName ")}));
    const FlexGrid &g = grid("fgMenuItem");
    ASSERT_EQ(g.rows(), 6);
    // Rows follow menu order with SortKey 0 to 4. Customer figures (columns 4 and 6) are shown but
    // left out of the stock: 酸辣湯 has 8 - 2 = 6, with its 3 picked up shown apart. 芒果冰's 3 of 24
    // reads 12.
    EXPECT_EQ(g.rowText(1, '|'), QStringLiteral("1|宮保雞丁|10|5||12||3|80|0"));
    EXPECT_EQ(g.rowText(2, '|'), QStringLiteral("1|麻婆豆腐|||6|||||1"));
    EXPECT_EQ(g.rowText(3, '|'), QStringLiteral("2|酸辣湯|8|||2|3|6|25|2"));
    EXPECT_EQ(g.rowText(4, '|'), QStringLiteral("2|白飯||20||||20|0|3"));
    EXPECT_EQ(g.rowText(5, '|'), QStringLiteral("3|芒果冰|24|||3||21|12|4"));
    EXPECT_TRUE(shown("cmdSort"));
    EXPECT_TRUE(shown("lblMessage"));
    EXPECT_EQ(text("lblMessage"), ProdOnLine::legend());
    EXPECT_FALSE(w->loggedIn()); // the connection is dropped again

    // Sorting by ratio gives 宮保雞丁 80, 酸辣湯 25, 芒果冰 12, 白飯 0, and 麻婆豆腐 last, since its ratio is
    // empty. The button's caption switches to the other sort, and the current row goes back to the
    // header row.
    stock.cmdSort->click();
    EXPECT_EQ(stock.cmdSort->text(), QStringLiteral("依品項排序"));
    EXPECT_EQ(g.textMatrix(1, 1) + g.textMatrix(2, 1) + g.textMatrix(3, 1) + g.textMatrix(4, 1) + g.textMatrix(5, 1),
              QStringLiteral("宮保雞丁酸辣湯芒果冰白飯麻婆豆腐"));
    EXPECT_EQ(g.row(), 0);
    stock.cmdSort->click();
    EXPECT_EQ(stock.cmdSort->text(), QStringLiteral("紅黃燈排序"));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("麻婆豆腐"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Each StockQuery case runs once per dialect, which changes only how d() quotes dates.
INSTANTIATE_TEST_SUITE_P(Dialects, StockQuery, ::testing::Values("JET", "SQL"));

TEST_F(StoreFixture, StockQueryWhenTheLoginIsRefusedOrUnanswered)
{
    // The third argument makes the login fail, so no SELECT may follow.
    startStore(schema(), {}, QStringLiteral("wrong"));
    // A short try time keeps the wait for an answer brief.
    w->liveStatus().txtTrySec->setText(QStringLiteral("0.5"));
    const qsizetype before = requests().size();
    w->stock().cmdProdOnLine->click();
    EXPECT_EQ(status(), QStringLiteral("無法連線."));
    EXPECT_EQ(requests().size(), before);
    EXPECT_EQ(prompt.messages().size(), 1); // the refusal itself, shown by the reply handler
    EXPECT_FALSE(shown("cmdSort"));
    EXPECT_TRUE(w->isEnabled());

    // Nobody listens on the store's port.
    QTcpServer probe;
    // Port 0 takes any free port. Closing it right away leaves a port on which nobody listens,
    // which then goes into the store line.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 dead = probe.serverPort();
    probe.close();
    // The first window is destroyed before a new one opens on the unreachable store.
    w.reset();
    openWith(QStringLiteral("台中公益店,127.0.0.1,8527,,,%1").arg(dead));
    w->liveStatus().txtTrySec->setText(QStringLiteral("0.3"));
    w->stock().cmdProdOnLine->click();
    EXPECT_EQ(status(), QStringLiteral("無法連線."));
    EXPECT_TRUE(w->isEnabled());
}

// --- The table click ------------------------------------------------------------------

namespace {

// The name A'1 checks the doubling of quotes in the SQL. Its two open orders are entered with
// TblSeq 2 first, so ordering by TblSeq must pick P001. The expected caption adds 950 + 300 =
// 1,250 and 4 + 2 = 6 people. B2 is in state 0 with no order, and C3 is in state -1.
const char *kSeatData =
    "INSERT INTO TBLAREA (AreaNo, AreaName) VALUES (1, 'Hall');"
    "INSERT INTO TBLINFO (TblNo, AreaNo, TblName, DispTop, DispLeft, SeqCount, TblSeat, Remark) VALUES"
    " (1, 1, 'A''1', 0, 0, 2, 4, ''), (2, 1, 'B2', 0, 0, 0, 4, ''), (3, 1, 'C3', 0, 0, -1, 4, '');"
    "INSERT INTO ORDERH (OPDate, OrderPID, TblName, TblSeq, CustTotal, OrderAmt, BillTime, FileDate) VALUES"
    " (NULL, 'P002', 'A''1', 2, 2, 300, '', '2026/11/03 12:40:00'),"
    " (NULL, 'P001', 'A''1', 1, 4, 950, '', '2026/11/03 11:05:30');"
    "INSERT INTO ORDERI (OPDate, OrderPID, OrderTime, ListNo, ItemName, Qty, Amt, FileDate) VALUES"
    " (NULL, 'P001', '11:05', 1, '宮保雞丁', 2, 360, '2026/11/03 11:05:30'),"
    " (NULL, 'P001', '11:06', 2, '酸辣湯', 1, 60, '2026/11/03 11:06:00'),"
    " (NULL, 'P002', '12:40', 1, '白飯', 2, 20, '2026/11/03 12:40:00');";

// Closes the order-items window when it shows and keeps what it showed.
struct OrderWindowWatch {
    // Every 10 ms, checks whether the order-items window is shown. If so, it records order id,
    // people, table, time and the item names of column 2, joined by '|', then hides the window.
    QTimer timer;
    QStringList seen;
    OrderWindowWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fmOrderI &oi = fmOrderI::instance();
            if (!oi.isVisible())
                return;
            QStringList lines;
            for (int r = 1; r < oi.fgOrder().rows(); ++r)
                lines << oi.fgOrder().textMatrix(r, 2);
            seen << oi.txtOrderPID()->text() + "|" + oi.txtCustTotal()->text() + "|" + oi.lblTblName()->text() + "|"
                        + oi.lblOrderTime()->text() + "|" + lines.join(',');
            oi.hide();
        });
        timer.start();
    }
};

} // namespace

TEST_F(StoreFixture, TableClickOpensTheFirstOpenOrder)
{
    startStore(schema() + QString::fromUtf8(kSeatData));
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    SeatMapPage &map = w->seatMap();
    EXPECT_EQ(find<QPushButton>("cmdTBL_0")->text(), QStringLiteral("A'1(2)\n$1,250\n6位"));
    // The pictures of states 2 and -1 are our own 32 × 32 artwork.
    for (int i : {2, 3}) {
        // The pictures for states 2 and -1 sit at indexes 2 and 3, and index 0 has none. So only
        // the buttons of state 2 and state -1 below get an icon.
        EXPECT_EQ(map.imgStatus[size_t(i)]->pixmap().size(), QSize(32, 32)) << i;
    }
    EXPECT_TRUE(map.imgStatus[0]->pixmap().isNull());
    EXPECT_FALSE(find<QPushButton>("cmdTBL_0")->icon().isNull());
    EXPECT_TRUE(find<QPushButton>("cmdTBL_1")->icon().isNull());
    EXPECT_FALSE(find<QPushButton>("cmdTBL_2")->icon().isNull());

    OrderWindowWatch watch;
    const qsizetype before = requests().size();
    find<QPushButton>("cmdTBL_0")->click();
    // One request for the open order headers and one for the items of the first of them.
    ASSERT_EQ(requests().size(), before + 2);
    EXPECT_EQ(requests().at(before),
              select("Select OrderPID, CustTotal, OrderAmt, FileDate, CheckNo From OrderH  Where OPdate is null "
                     "   And TblName = 'A''1'   And BillTime = ''  Order By TblSeq "));
    EXPECT_EQ(requests().at(before + 1), select(SeatMapSql::orderItems("P001")));
    EXPECT_EQ(SeatMapSql::orderItems("P001"),
              "SELECT  OrderTime, ListNo, ItemName, PriceCap, Price  , Qty, Amt, KPort, Remark, KPMark  , KSMark, "
              "ItemType, TypeNo, OrderUserID, POSID , RNo, ServType, DelMark, FileDate, UpdDate  FROM ORDERI WHERE "
              "OPDate is NULL    AND OrderPID = 'P001' ORDER BY OrderTime , ListNo");
    ASSERT_EQ(watch.seen.size(), 1);
    // The time comes from P001's FileDate, and only P001's items are shown, not P002's 白飯.
    EXPECT_EQ(watch.seen.first(), QStringLiteral("P001|4|A'1|11/03 11:05|宮保雞丁,酸辣湯"));

    // A table without an open order.
    find<QPushButton>("cmdTBL_1")->click();
    // B2 has no open order: only the header request goes out, the status says so, and no window
    // opens.
    EXPECT_EQ(status(), QStringLiteral("No OrderH found.."));
    EXPECT_EQ(requests().size(), before + 3);
    EXPECT_EQ(watch.seen.size(), 1);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(StoreFixture, AnUnansweredItemRequestNeverShowsAnotherOrdersItems)
{
    startStore(schema() + QString::fromUtf8(kSeatData));
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    fmOrderI &oi = fmOrderI::instance();
    // The items grid is given a stale row first, so a failed item request that left it in place
    // would show up in the window.
    oi.fgOrder().setRows(1);
    oi.fgOrder().appendRow(QStringList(20, QStringLiteral("舊單")));
    OrderWindowWatch watch;
    // The store goes away once it has answered the order query.
    bool stopped = false;
    // Stops the simulator after the first reply, the order headers, so the item request that
    // follows never gets an answer.
    QObject::connect(&w->link(), &StoreLink::replyReceived, w.get(), [&] {
        if (!stopped) {
            stopped = true;
            sim.stop();
        }
    });
    // Answers with OK the message box that the unanswered request is expected to raise.
    prompt.answerButton(vbOK);
    find<QPushButton>("cmdTBL_0")->click();
    EXPECT_TRUE(stopped);
    ASSERT_EQ(watch.seen.size(), 1);
    EXPECT_FALSE(watch.seen.first().contains(QStringLiteral("舊單"))) << watch.seen.first().toStdString();
}

TEST_F(StoreFixture, ATickOrAClickWhileTheLinkWaitsSendsNothing)
{
    // Every reply is delayed 300 ms, so the single-shot at 100 ms fires while DispTBLInfo still
    // waits.
    startStore(schema() + QString::fromUtf8(kSeatData), {"--delay-ms", "300"});
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    SeatMapPage &map = w->seatMap();
    const qsizetype before = requests().size();
    int countDuringWait = -1;
    QTimer::singleShot(100, w.get(), [&] {
        ASSERT_TRUE(w->link().isWaiting());
        // A tick during the wait must send nothing and leave the count as it was. The click must
        // neither send nor open the order window.
        w->fvTblTimerCnt = 30;
        map.Timer1_Timer();
        countDuringWait = w->fvTblTimerCnt;
        map.cmdTBL_Click(0);
    });
    map.DispTBLInfo();
    EXPECT_EQ(countDuringWait, 30); // skipped, count kept for the next tick
    // Only DispTBLInfo's own request went out.
    EXPECT_EQ(requests().size(), before + 1);
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_FALSE(fmOrderI::instance().isVisible());
}

TEST_F(StoreFixture, SixtyThreeTablesTheirPlacesPicturesAndAnUnknownState)
{
    // Area 1 is named with a bar, so the tab control gets one tab more than there are areas.
    QString init = schema() + "INSERT INTO TBLAREA (AreaNo, AreaName) VALUES (1, 'Hall|East'), (2, 'Patio');";
    for (int t = 0; t < 63; ++t)
        init += QStringLiteral("INSERT INTO TBLINFO (TblNo, AreaNo, TblName, DispTop, DispLeft, SeqCount, TblSeat, Remark)"
                               " VALUES (%1, 1, 'T%1', 0, %2, %3, 4, '');")
                    .arg(t + 10).arg(t == 9 ? 5000 : 0).arg(t == 0 ? 2 : t == 1 ? -1 : 0);
    startStore(init);
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    const double tpp = FlexGrid::twipsPerPixel();
    // Converts twips to the pixel positions the buttons are placed at.
    auto px = [&](int left, int top) { return QPoint(int(std::lround(left / tpp)), int(std::lround(top / tpp))); };
    for (int i = 0; i < SeatMapPage::kTableButtons; ++i)
        EXPECT_TRUE(shown(QStringLiteral("cmdTBL_%1").arg(i))) << i;
    // Index 9 is placed by the grid although it has a left of its own; 62 is the last place.
    EXPECT_EQ(find<QPushButton>("cmdTBL_9")->pos(), px(480, 1690));
    EXPECT_EQ(find<QPushButton>("cmdTBL_62")->pos(), px(13280, 8390));
    EXPECT_EQ(find<QPushButton>("cmdTBL_1")->text(), "T11"); // state -1 without a note: the name only
    EXPECT_TRUE(find<QPushButton>("cmdTBL_1")->styleSheet().contains("#c0c0ff"));
    const QImage pyramid = w->seatMap().imgStatus[2]->pixmap().toImage();
    const QImage clock = w->seatMap().imgStatus[3]->pixmap().toImage();
    EXPECT_NE(pyramid, clock);
    auto iconOf = [&](const char *name) { return find<QPushButton>(name)->icon().pixmap(32, 32).toImage(); };
    EXPECT_EQ(iconOf("cmdTBL_0").convertToFormat(QImage::Format_ARGB32), pyramid.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(iconOf("cmdTBL_1").convertToFormat(QImage::Format_ARGB32), clock.convertToFormat(QImage::Format_ARGB32));

    // A state the map does not know keeps the picture and colour of the last drawing.
    ASSERT_TRUE(UpdateData(w->fvAPID, "UPDATE TBLINFO SET SeqCount = 7 * -1 WHERE TblNo = 10", {}, w->link()));
    w->seatMap().DispTBLInfo();
    QPushButton *b = find<QPushButton>("cmdTBL_0");
    EXPECT_EQ(b->text(), "T10");
    // The expected text, size, colour and picture after the unknown state are the ones of state 2
    // from the drawing before.
    EXPECT_EQ(b->font().pointSize(), 11);
    EXPECT_TRUE(b->styleSheet().contains("#ffc0c0"));
    EXPECT_EQ(iconOf("cmdTBL_0").convertToFormat(QImage::Format_ARGB32), pyramid.convertToFormat(QImage::Format_ARGB32));

    // The tab past the last area row keeps the area drawn before.
    auto *tabs = find<QTabBar>("tabArea");
    ASSERT_EQ(tabs->count(), 3);
    // Tab 1 is area 2. Tab 2 has no area row of its own and leaves fvAreaNo at 2.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(w->fvAreaNo, "2");
    tabs->setCurrentIndex(2);
    EXPECT_EQ(w->fvAreaNo, "2");
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(StoreFixture, PrintButtonsPreviewModallyWithTheWindowDisabled)
{
    openWith(QStringLiteral("台北信義店,127.0.0.1,8527,,,3501"));
    StockPages &stock = w->stock();
    QStringList seen;
    QTimer watch;
    watch.setInterval(10);
    // Each time a preview window is open and modal, records its header, whether the main window is
    // disabled and the preview's row count, then closes it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *p = qobject_cast<frmPrint *>(QApplication::activeModalWidget())) {
            seen << p->fvHeader + "|" + (w->isEnabled() ? "enabled" : "disabled") + "|"
                        + QString::number(p->fgList().rows());
            p->cmdExit_Click();
        }
    });
    watch.start();
    // Only the header row (as page 12's loader leaves a store without items): no preview.
    grid("fgMenuItem").setRows(1);
    stock.cmdPrintPQ21->click();
    stock.cmdPrintPQ22->click();
    EXPECT_TRUE(seen.isEmpty());

    stock.lblProdStore->setText(QStringLiteral("台北信義店"));
    stock.lblProdDate->setText(QStringLiteral("最後盤點日:2026/11/01"));
    // One data row for page 12's stock grid, with SortKey 0 in the last column.
    grid("fgMenuItem").appendRow({"1", "宮保雞丁", "10", "5", "", "12", "", "3", "80", "0"});
    stock.cmdPrintPQ21->click();
    stock.lblProdName->setText(QStringLiteral("宮保雞丁"));
    grid("fgStoreProd").appendRow({"台北信義店", "2026/11/01", "10", "5", "0", "1", "6", "0", "8", ""});
    stock.cmdPrintPQ22->click();
    // Title, heading lines, titles row and one data row each.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("即時庫存報表|disabled|5"), QStringLiteral("單品即時產銷報表|disabled|4")}));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(prompt.messages().isEmpty());
}
