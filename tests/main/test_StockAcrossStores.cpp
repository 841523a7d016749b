// The stock queries that visit every store: their statements word for word,
// their arithmetic on small grids, and the three handlers against store
// services with known figures (today is 2026/12/12 in these tests).
#include "DateDialectTest.h"
#include "StoreRoundFixture.h"

#include "core/Globals.h"
#include "core/StoreLink.h"
#include "core/basADODB.h"
#include "dialogs/fmQryProdNow.h"
#include "core/basSOCKET.h"
#include "main/LiveStatusPage.h"
#include "main/StockAcrossStores.h"
#include "main/StockPages.h"
#include "platform/FlexGrid.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"

#include <QLabel>
#include <QPushButton>

using namespace qv;

namespace {

// --- Statements ------------------------------------------------------------------------------

using StockSqlTest = qvtest::DateDialectTest;

} // namespace

// The suite runs once for each date quote; every expected date goes through d(), so one table of
// cases serves both runs, and the spacing inside each expected text has to match exactly.
TEST_P(StockSqlTest, EveryStatementWordForWord)
{
    // Today is the upper bound of the in/out and customer-order windows, which cover every date
    // after the count date up to and including today at midnight.
    const QDate today(2026, 12, 12);
    // "what" names the case in a failure message, "got" is the statement as built and "want" the
    // exact text it must equal.
    struct Case {
        const char *what;
        QString got, want;
    };
    // Edge cases: a date without a year, such as "12/12", or a date that is no date becomes NULL;
    // the item name is trimmed and its apostrophe doubled; with no count date the lower bound
    // drops out; material in/out uses the count time only when there is one, and drops the date
    // condition when there is no count date.
    const Case cases[] = {
        {"menu", StockSql::allStoreMenu(),
         " Select typeno , kptype, itemname from menuitem  Where typeno < 900    and itemno < 900    and kptype <> 'DO' "
         "   and kptype <> 'NI'    and price1 > 0   order by typeno , itemno , itemname  "},
        {"sales", StockSql::dailySales(QStringLiteral("2026/12/12")),
         "Select  ItemName, Sum(Qty) as SumQty    From ORDERI  Where orderdate = " + d("2026/12/12 00:00:00")
             + "  Group By  ItemName "},
        {"opening count", StockSql::openingCount(QStringLiteral("2026/12/12")),
         "SELECT ItemName , PCQty From ProdRPT WHERE ProdDate = ( Select Max(ProdDate) From ProdRPT Where ProdDate < "
             + d("2026/12/12 00:00:00") + " )    and pcqty <> 0  ORDER BY RNo "},
        {"production", StockSql::dailyProduction(QStringLiteral("2026/12/12")),
         "Select ItemName, Sum(Qty) as SumQty from prodI  Where OPDate = " + d("2026/12/12 00:00:00")
             + "   And PriceType  = '1'    and left( remark , 2) <> 'PO'  Group By  ItemName "},
        {"in", StockSql::dailyTransfersIn(QStringLiteral("2026/12/12")),
         "Select ItemName, Sum(Qty) as SumQty from prodI  Where OPDate = " + d("2026/12/12 00:00:00")
             + "   And PriceType  = '2'   Group By  ItemName "},
        {"out", StockSql::dailyTransfersOut(QStringLiteral("2026/12/12")),
         "Select ItemName, Sum(Qty) as SumQty from prodI  Where OPDate = " + d("2026/12/12 00:00:00")
             + "   And PriceType  = '3'   Group By  ItemName "},
        {"no business date", StockSql::dailySales(QStringLiteral("12/12")),
         "Select  ItemName, Sum(Qty) as SumQty    From ORDERI  Where orderdate = NULL  Group By  ItemName "},

        {"product count", StockSql::productCount(QStringLiteral(" 老王's 麵包 "), QStringLiteral("2026/11/01")),
         "Select ProdDate ,  PCQty from ProdRpt  Where itemName = '老王''s 麵包'   and prodDate >= "
             + d("2026/11/01 00:00:00") + " Order by prodDate desc  "},
        {"product in/out", StockSql::productInOut(QStringLiteral("紅豆麵包"), QStringLiteral("2026/12/11"), today),
         "Select PriceType, Remark , Sum(Qty) as SumQty from prodI  Where itemname = '紅豆麵包' And opdate > "
             + d("2026/12/11 00:00:00") + " And opdate <= " + d("2026/12/12 00:00:00")
             + " And left(remark , 2) <> 'PO'  GROUP BY PriceType ,Remark "},
        {"product in/out without count", StockSql::productInOut(QStringLiteral("紅豆麵包"), QString(), today),
         "Select PriceType, Remark , Sum(Qty) as SumQty from prodI  Where itemname = '紅豆麵包' And opdate <= "
             + d("2026/12/12 00:00:00") + " And left(remark , 2) <> 'PO'  GROUP BY PriceType ,Remark "},
        {"customer orders", StockSql::productCustomerOrders(QStringLiteral("紅豆麵包"), QStringLiteral("2026/12/11"), today),
         "Select Sum(Qty) as SumQty from prodI  Where itemname = '紅豆麵包' And opdate > " + d("2026/12/11 00:00:00")
             + " And opdate <= " + d("2026/12/12 00:00:00") + " And left(remark , 2) = 'PO' "},
        {"product sales", StockSql::productSales(QStringLiteral("紅豆麵包"), QStringLiteral("2026/12/11")),
         "Select  sum(Qty) as TQty from orderi  Where ItemName = '紅豆麵包' And orderdate > " + d("2026/12/11 00:00:00")
             + " And KSMark <> 'PO' and KPMark <> 'PO' "},
        {"pick-ups without count", StockSql::productPickUps(QStringLiteral("紅豆麵包"), QString()),
         "Select  sum(Qty) as TQty from orderi  Where ItemName = '紅豆麵包' And ( KSMark = 'PO' or KPMark = 'PO' ) "},
        {"count date that is no date", StockSql::productSales(QStringLiteral("紅豆麵包"), QStringLiteral("昨天")),
         "Select  sum(Qty) as TQty from orderi  Where ItemName = '紅豆麵包' And orderdate > NULL"
         " And KSMark <> 'PO' and KPMark <> 'PO' "},

        {"material count", StockSql::materialCount(QStringLiteral("麵粉"), QStringLiteral("2026/11/01")),
         "Select SCDate , sctime , SCQty from MatRpt  Where MatName = '麵粉'   and SCDate >= " + d("2026/11/01 00:00:00")
             + " Order by SCDate desc , scflag desc "},
        {"material in/out", StockSql::materialInOut(QStringLiteral("麵粉"), QStringLiteral("2027/01/20"), QStringLiteral("1530")),
         "Select sum (inQty + sinqty ) as InQty_T , sum(soutqty) as outQty_T from matio  Where MatName = '麵粉'"
         " And ( ( opdate = " + d("2027/01/20 00:00:00") + " and MatIONo > '1530' )   or opdate > "
             + d("2027/01/20 00:00:00") + ")"},
        {"material in/out, count without time", StockSql::materialInOut(QStringLiteral("麵粉"), QStringLiteral("2027/01/20"), QString()),
         "Select sum (inQty + sinqty ) as InQty_T , sum(soutqty) as outQty_T from matio  Where MatName = '麵粉'"
         " And opdate > " + d("2027/01/20 00:00:00")},
        {"material in/out without count", StockSql::materialInOut(QStringLiteral("麵粉"), QString(), QStringLiteral("1530")),
         "Select sum (inQty + sinqty ) as InQty_T , sum(soutqty) as outQty_T from matio  Where MatName = '麵粉'"},
        {"usage", StockSql::materialUsage(QStringLiteral("麵粉")),
         "Select itemname , UQty1 , UQTy2 , UQty3  from MatUsage  Where MatName = '麵粉'"},
        {"material sales", StockSql::materialSales(QStringLiteral("'a','b'"), QStringLiteral("2027/01/20"), QStringLiteral("1530")),
         "Select itemName , pricetype , sum(Qty) as TQty from orderi  Where ItemName in ('a','b')"
         " And ( ( orderdate = " + d("2027/01/20 00:00:00") + " and ordertime > '1530' )   or orderdate > "
             + d("2027/01/20 00:00:00") + ") Group by ItemName , pricetype "},
    };
    // EXPECT rather than ASSERT, so one run reports every statement that differs.
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// The two parameters are the date quote characters: the single quote and "#".
INSTANTIATE_TEST_SUITE_P(Dialects, StockSqlTest, ::testing::Values("'", "#"));

// --- The all-store grids ------------------------------------------------------------------------

namespace {

// The whole row as text, so a test can compare all the columns of a row in one check.
QStringList rowOf(const FlexGrid &g, int r)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.textMatrix(r, c);
    return out;
}

// A reply grid (no header row) with the given rows.
void fill(FlexGrid &g, const QList<QStringList> &rows)
{
    // Rows left from an earlier reply are dropped first, so one grid can be refilled reply after
    // reply; an empty list leaves zero columns, which is how a store with nothing to return is
    // played.
    g.setRows(0);
    g.setCols(rows.isEmpty() ? 0 : int(rows.first().size()));
    g.appendRows(rows);
}

} // namespace

// The list has three leading columns, then one current-stock column per store, then five figure
// columns per store: two stores give 3 + 2 + 2 × 5 = 15 headings.
TEST(AllStoreStock, HeadingsPerStore)
{
    FlexGrid list(1, 1, 1, 0);
    // Store names come in store-list order, and that order sets the order of the columns.
    AllStoreStock::layOutList(list, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(rowOf(list, 0).join(u'|'), QStringLiteral("類別|廚別|品項名稱|A現存|B現存|A昨存|A生產|A轉入|A轉出|A銷售"
                                                         "|B昨存|B生產|B轉入|B轉出|B銷售"));
    EXPECT_EQ(list.rows(), 1);
    AllStoreStock::layOutList(list, {QStringLiteral("<台|北>")});
    // One store gives 3 + 1 + 5 = 9 columns.
    EXPECT_EQ(list.cols(), 9);
    EXPECT_EQ(list.textMatrix(0, 3), QStringLiteral("<台|北>現存")); // a name is never read as a format
}

// The figures are gathered store by store in the work grid and copied into the result rows; the
// work grid is reused for the next store.
TEST(AllStoreStock, FiguresOfEachStoreLandInTheirColumns)
{
    using namespace AllStoreStock;
    // The reply grid starts empty, and fill() gives it its rows and columns before each use.
    FlexGrid work(1, 9, 1, 0), list(1, 1, 1, 0), reply;
    work.setFormatString(workHeader());
    layOutList(list, {QStringLiteral("A"), QStringLiteral("B")});
    // The menu reply holds type number, kitchen type and item name; the name 紅豆麵包 appears under
    // two types on purpose.
    fill(reply, {{"1", "BK", "紅豆麵包"}, {"1", "BK", "菠蘿麵包"}, {"2", "BK", "紅豆麵包"}});
    // addMenu returns one result row per menu row, with room for two stores.
    QList<QStringList> result = addMenu(reply, work, 2);
    // Item names map to work-grid rows; a repeated name maps to its first row, so the type-2 row
    // of the same name never gets any figures, as the last check shows.
    const QHash<QString, int> at = itemRows(work);
    EXPECT_EQ(at.value(QStringLiteral("紅豆麵包")), 1); // the first row of a name takes its figures

    // Store A: count 10, production 5, in 3, out 2, sales 4 → 12.
    clearFigures(work);
    // Each entry gives the column a reply fills and that reply's rows; 可頌 is not on the menu and
    // is dropped, and of the two count rows for one name the later one wins.
    const struct {
        int col;
        QList<QStringList> rows;
    } a[] = {{ColSold, {{"紅豆麵包", "4"}, {"可頌", "9"}}},
             {ColCount, {{"紅豆麵包", "8"}, {"紅豆麵包", "10"}}}, // the last row of the count stands
             {ColMade, {{"紅豆麵包", "5"}}},
             {ColIn, {{"紅豆麵包", "3"}}},
             {ColOut, {{"紅豆麵包", "2"}, {"菠蘿麵包", "0.5"}}}};
    for (const auto &s : a) {
        fill(reply, s.rows);
        takeQuantities(reply, at, work, s.col);
    }
    // Current stock is count + production + in − out − sales: 10 + 5 + 3 − 2 − 4 = 12 for 紅豆麵包,
    // and 0 − 0.5 = −0.5 for 菠蘿麵包.
    computeNow(work);
    // Store 1 of 2: its current stock goes to column 3 and its five figures to columns 5 to 9;
    // store 2 uses column 4 and columns 10 to 14.
    copyStore(work, result, 1, 2);
    // Store B: sold 2.5 of 菠蘿麵包 only; A's figures never reach B's columns.
    clearFigures(work);
    fill(reply, {{"菠蘿麵包", "2.5"}});
    takeQuantities(reply, at, work, ColSold);
    computeNow(work);
    copyStore(work, result, 2, 2);
    // Appended below the heading row, so list row 1 is the first menu row.
    list.appendRows(result);

    // A's current 12, B's current 0, then A's count, production, in, out and sales, then B's five
    // zeros.
    EXPECT_EQ(rowOf(list, 1), (QStringList{"1", "BK", "紅豆麵包", "12", "0", "10", "5", "3", "2", "4", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(rowOf(list, 2),
              (QStringList{"1", "BK", "菠蘿麵包", "-0.5", "-2.5", "0", "0", "0", "0.5", "0", "0", "0", "0", "0", "2.5"}));
    EXPECT_EQ(rowOf(list, 3), (QStringList{"2", "BK", "紅豆麵包", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
}

// --- One store's product and material figures from given replies ------------------------------

namespace {

// Answers statements by their first words; records what was sent.
struct FakeStore {
    // Answers are tried in order and the first whose prefix matches wins, so a longer prefix has
    // to come before a shorter one that it starts with.
    QList<QPair<QString, QList<QStringList>>> answers; // statement start → reply rows
    QStringList sent;
    StoreStatement runner()
    {
        // The lambda holds a pointer to this FakeStore, so the store has to outlive every call
        // made through the runner.
        return [this](const QString &sql, FlexGrid &g) {
            sent << sql;
            QList<QStringList> rows;
            for (const auto &a : answers)
                if (sql.startsWith(a.first)) {
                    rows = a.second;
                    break;
                }
            // A statement with no matching prefix gets an empty reply, with zero rows and zero
            // columns.
            fill(g, rows);
        };
    }
};

} // namespace

// Current stock is count + goods in − transfers out − sales: 10 + 5 − 2 − 4 = 9; customer orders
// and pick-ups are reported but do not change it.
TEST(ProductFigures, SumsByPriceTypeAndWorksOutTheStock)
{
    FakeStore s;
    // The in/out rows for price types 1 to 5 add up to 7, split here into 5 goods in and 2
    // transfers out, and type 6 adds to neither; the full product-sales prefix comes first, so
    // sales get 4 while pick-ups fall through to the shorter prefix and get 3.
    s.answers = {{"Select ProdDate", {{"2026/12/11", "10"}}},
                 {"Select PriceType", {{"1", "", "4"}, {"2", "x", "1"}, {"3", "", "1"}, {"4", "", "0.5"}, {"5", "", "0.5"}, {"6", "", "99"}}},
                 {"Select Sum(Qty)", {{"3"}}},
                 {"Select  sum(Qty) as TQty from orderi  Where ItemName = '紅豆麵包' And orderdate > '2026/12/11 00:00:00' And KSMark <>", {{"4"}}},
                 {"Select  sum(Qty)", {{"3"}}}};
    FlexGrid tmp(0, 0, 0, 0);
    // The sales prefix contains a date in single quotes, so the global quote is set to match and
    // put back before any check can stop the test.
    const QString old = gBase.gsDateQuote;
    gBase.gsDateQuote = QStringLiteral("'");
    const ProductFigures p = productFigures(s.runner(), tmp, QStringLiteral("紅豆麵包"), QDate(2026, 12, 12));
    gBase.gsDateQuote = old;
    EXPECT_EQ(p.countDate, "2026/12/11");
    EXPECT_EQ(p.counted, 10);
    EXPECT_EQ(p.goodsIn, 5);
    EXPECT_EQ(p.transfersOut, 2);
    EXPECT_EQ(p.customerOrders, 3);
    EXPECT_EQ(p.sales, 4);
    EXPECT_EQ(p.pickUps, 3);
    EXPECT_EQ(p.current(), 9);
    // Five statements: count, in/out by price type, customer orders, sales and pick-ups.
    EXPECT_EQ(s.sent.size(), 5);
    // For today 2026/12/12 the count is searched for from 2026/11/01 on.
    EXPECT_TRUE(s.sent[0].contains(QLatin1String("prodDate >= '2026/11/01 00:00:00'"))) << s.sent[0].toStdString();

    // Nothing counted, goods in 2.5; sales alone give a negative stock; empty sums count 0.
    FakeStore t;
    // With no count reply the count is 0 and its date is empty; a customer-order sum that comes
    // back as an empty string counts as 0, so the stock is 0 + 2.5.
    t.answers = {{"Select PriceType", {{"1", "", "2.5"}}}, {"Select Sum(Qty)", {{""}}}};
    EXPECT_EQ(ToText(productFigures(t.runner(), tmp, QStringLiteral("a"), QDate(2026, 12, 12)).current()), "2.5");
    FakeStore u;
    // The one prefix answers both the sales and the pick-up statements with 4; only sales reduce
    // the stock, so it ends at −4.
    u.answers = {{"Select  sum(Qty)", {{"4"}}}};
    const ProductFigures q = productFigures(u.runner(), tmp, QStringLiteral("a"), QDate(2026, 12, 12));
    EXPECT_EQ(q.pickUps, 4);
    EXPECT_EQ(ToText(q.current()), "-4"); // pick-ups take no part in the stock
}

// The count reply gives date, time and quantity; in/out gives the sums in and out; usage rows give
// an item name and three usage figures; sales rows give item, price type and quantity.
TEST(MaterialFigures, UsageByPriceTypeOfEveryItemSold)
{
    FakeStore s;
    s.answers = {{"Select SCDate", {{"2027/01/20", "1530", "20"}}},
                 {"Select sum (inQty", {{"5", "1"}}},
                 {"Select itemname", {{"紅豆麵包", "0.2", "0.3", "0.5"}, {" ", "9", "9", "9"}, {"紅豆麵包", "7", "7", "7"},
                                      {"Bun", "1", "1", "1"}}},
                 {"Select itemName", {{"紅豆麵包", "1", "10"}, {"紅豆麵包", "2", "4"}, {"紅豆麵包", "3", "2"}, {"紅豆麵包", "4", "5"},
                                      {"bun", "1", "100"}, {"可頌", "1", "100"}}}};
    // Two scratch grids, one for the statement replies and one for the usage rows.
    FlexGrid tmp(0, 0, 0, 0), bom(0, 0, 0, 0);
    const MaterialFigures m = materialFigures(s.runner(), tmp, bom, QStringLiteral("麵粉"), QDate(2027, 2, 3));
    EXPECT_EQ(m.countDate, "2027/01/20");
    EXPECT_EQ(m.countTime, "1530");
    EXPECT_EQ(m.counted, 20);
    EXPECT_EQ(m.goodsIn, 5);
    EXPECT_EQ(m.transfersOut, 1);
    // 10 × 0.2 + 4 × 0.3 + 2 × 0.5 + 5 × 0.2 (price type 4 uses the first); the first usage row
    // of an item counts; "bun" is not "Bun"; an item without usage adds nothing.
    EXPECT_EQ(ToText(m.usedBySales), "5.2");
    // 20 + 5 − 1 − 5.2 = 18.8.
    EXPECT_EQ(ToText(m.current()), "18.8");
    ASSERT_EQ(s.sent.size(), 4);
    // The sales statement lists each item name from the usage reply, repeats included, and leaves
    // out blank names.
    EXPECT_TRUE(s.sent[3].contains(QStringLiteral("ItemName in ('紅豆麵包','紅豆麵包','Bun')"))) << s.sent[3].toStdString();

    // Usage rows with blank names only, or none: no sales statement.
    for (const QList<QStringList> &usage : {QList<QStringList>{{"  ", "1", "1", "1"}}, QList<QStringList>{}}) {
        FakeStore t;
        t.answers = {{"Select itemname", usage}, {"Select itemName", {{"  ", "1", "100"}}}};
        const MaterialFigures n = materialFigures(t.runner(), tmp, bom, QStringLiteral("麵粉"), QDate(2027, 2, 3));
        EXPECT_EQ(n.usedBySales, 0);
        EXPECT_EQ(t.sent.size(), 3);
        EXPECT_EQ(n.countDate, QString());
    }
}

// --- The handlers against store services -------------------------------------------------------

namespace {

// Seed rows for store A. The menu query keeps three items: type 900, kitchen type DO and price 0
// are left out. The opening count is taken from the latest count date before the day. PO remarks
// and the 10:00 line fall outside the daily production. The material rows make the count chosen on
// 12/10 the 1530 one of flag B.
const char *kStoreA = R"SQL(
INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, KPType, Price1) VALUES
 (1,1,'紅豆麵包','BK',30),(1,2,'菠蘿麵包','BK',25),(2,1,'奶茶','DR',40),
 (900,1,'折扣','BK',10),(1,3,'試吃品','DO',10),(1,4,'贈品','BK',0);
INSERT INTO prodrpt (ProdDate, ItemName, PCQty) VALUES
 ('2026/10/31','紅豆麵包',99),('2026/11/20','紅豆麵包',6),('2026/12/11','菠蘿麵包',8),('2026/12/11','菠蘿麵包',9),
 ('2026/12/11','紅豆麵包',10),('2026/12/10','菠蘿麵包',15);
INSERT INTO prodI (OPDate, ItemName, PriceType, Qty, Remark) VALUES
 ('2026/12/11','紅豆麵包',1,100,''),('2026/12/12','紅豆麵包',1,5,''),('2026/12/12','紅豆麵包',2,3,'PO2'),
 ('2026/12/12','紅豆麵包',1,7,'PO1'),('2026/12/12','紅豆麵包',3,2,''),('2026/12/12','紅豆麵包',6,50,''),
 ('2026/12/12 10:00:00','紅豆麵包',1,40,'');
INSERT INTO ORDERI (OrderDate, OrderTime, ItemName, PriceType, Qty, KSMark, KPMark) VALUES
 ('2026/12/12','1100','紅豆麵包',1,3,'',''),('2026/12/12','1130','紅豆麵包',1,1,'PO',''),
 ('2026/12/10','1600','菠蘿麵包',1,10,'',''),('2026/12/10','1200','菠蘿麵包',1,100,'',''),
 ('2026/12/11','0800','菠蘿麵包',2,4,'',''),('2026/12/11','0900','菠蘿麵包',3,2,'','');
INSERT INTO matrpt (SCDate, SCFlag, SCTime, MatName, SCQty) VALUES
 ('2026/12/10','A','0900','麵粉',18),('2026/12/10','B','1530','麵粉',20),('2026/10/30','A','0800','麵粉',77);
INSERT INTO matio (MatIONo, OPDate, MatName, InQty, SInQty, SOutQty) VALUES
 ('1600','2026/12/10','麵粉',3,2,0),('1000','2026/12/10','麵粉',50,0,0),('0100','2026/12/11','麵粉',0,0,1);
INSERT INTO MatUsage (MatName, ItemName, UQty1, UQty2, UQty3) VALUES ('麵粉','菠蘿麵包',0.2,0.3,0.5),('麵粉','  ',1,1,1);
)SQL";

// Store B keeps an older count table without the count time.
const char *kStoreB = R"SQL(
DROP TABLE matrpt;
CREATE TABLE matrpt (RNo INTEGER PRIMARY KEY AUTOINCREMENT, SCDate TEXT COLLATE QVDATE, SCFlag TEXT, MatName TEXT, SCQty REAL);
INSERT INTO ORDERI (OrderDate, OrderTime, ItemName, PriceType, Qty, KSMark, KPMark) VALUES
 ('2026/12/12','1000','奶茶',1,2,'',''),('2026/12/12','1000','可頌',1,5,'',''),('2026/09/01','0900','紅豆麵包',1,1.5,'','');
INSERT INTO prodI (OPDate, ItemName, PriceType, Qty, Remark) VALUES ('2026/10/05','紅豆麵包',1,4,'');
INSERT INTO matio (MatIONo, OPDate, MatName, InQty, SInQty, SOutQty) VALUES ('0001','2026/01/01','麵粉',1,0,0);
)SQL";

// Stores A, C (a closed port), B, and D (A's service with a wrong password of its own).
class StockRounds : public qvtest::StoreRoundTest, public ::testing::WithParamInterface<const char *> {
protected:
    // Both simulated stores load the same schema and then their own seed; each starts with
    // password 8527, and the store list gives D that port with 0000 in the same field.
    void SetUp() override
    {
        StoreRoundTest::SetUp();
        const QString schema = qvtest::sourceText("db/schema_sqlite.sql");
        const QStringList args{"--password", "8527", "--dbkind", GetParam()};
        // A zero port means the simulator did not start, and the fixture stops there.
        portA = startStore(simA, schema + QString::fromUtf8(kStoreA), args);
        portB = startStore(simB, schema + QString::fromUtf8(kStoreB), args);
        ASSERT_NE(portA, 0);
        ASSERT_NE(portB, 0);
        // APID QX99 is the id that select() puts into every expected request.
        dir->writeIni({"APID=QX99"});
        writeStoreList({QStringLiteral("A店,127.0.0.1,8527,,,%1").arg(portA),
                        QStringLiteral("C店,127.0.0.1,8527,,,%1").arg(closedFourDigitPort()),
                        QStringLiteral("B店,127.0.0.1,8527,,,%1").arg(portB),
                        QStringLiteral("D店,127.0.0.1,0000,,,%1").arg(portA)});
        open();
        setTrySec(QStringLiteral("2"));
        // Row 1 of the store list, store A, is the chosen store.
        grid("fgIP").setRow(1);
        find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/12/12"));
        prompt.clear();
        // The date quote follows the store's database kind: "#" for JET, a single quote otherwise,
        // so statements built in the test match the ones sent.
        gBase.gsDateQuote = jet() ? QStringLiteral("#") : QStringLiteral("'");
    }
    bool jet() const { return QString::fromLatin1(GetParam()) == QLatin1String("JET"); }
    // The request bytes of one SELECT as they reach a store, for comparing with the simulator's
    // log.
    QByteArray select(const QString &sql) const { return qvtest::wire("QX99", "SELECT", "00", sql); }
    QList<QByteArray> selects(const QStringList &sql) const
    {
        QList<QByteArray> out;
        for (const QString &s : sql)
            out << select(s);
        return out;
    }
    StockPages &stock() const { return w->stock(); }
    QString panel() const { return w->elaMsg()->caption(); }
    // Checked after every round: the lamps, the link closed, the chosen store-list row restored
    // and the window enabled again.
    void expectAfterRound(int chosenRow)
    {
        EXPECT_EQ(lamps(), "--E");
        EXPECT_FALSE(w->link().isConnected());
        EXPECT_EQ(grid("fgIP").row(), chosenRow);
        EXPECT_TRUE(w->isEnabled());
    }

    qvtest::StoreSimProcess simA, simB;
    quint16 portA = 0, portB = 0;
};

} // namespace

// Each day is checked against a fresh count of the simulators' logs, because the statements from
// both days pile up in the same logs.
TEST_P(StockRounds, EveryStoresCurrentStockOfTheChosenMenu)
{
    // A: production 5 (a PO line and a line at 10:00 are not), in 3 (a PO line is), out 2,
    // sales 4 (pick-ups included). C and D stay empty; B has only what it sold.
    // A day opens with the last count before it: today the one of 12/11; on 12/11
    // the one of 12/10, never that day's own count, which holds its sales already.
    const QStringList zero(6, QStringLiteral("0"));
    const struct {
        const char *day;
        QStringList a1, a2, b3; // A's 紅豆麵包 and 菠蘿麵包, B's 奶茶: 現存, 昨存, 生產, 轉入, 轉出, 銷售
    } days[] = {
        {"2026/12/12", {"12", "10", "5", "3", "2", "4"}, {"9", "9", "0", "0", "0", "0"}, {"-2", "0", "0", "0", "0", "2"}},
        {"2026/12/11", {"100", "0", "100", "0", "0", "0"}, {"9", "15", "0", "0", "0", "6"}, zero},
    };
    for (const auto &x : days) {
        SCOPED_TRACE(x.day);
        const QString D = QString::fromLatin1(x.day);
        find<QLineEdit>("txtOpDate")->setText(D);
        // The log sizes and A's login count taken before the round, so only this round's requests
        // are compared.
        const qsizetype beforeA = statementsOf(simA).size(), beforeB = statementsOf(simB).size(),
                        loginsA = requestsOf(simA).count(qvtest::wire("QX99", "TCPCNT", "00", "****"));
        prompt.clear();
        ASSERT_TRUE(stock().queryAllStores());
        const FlexGrid &list = fmQryProdNow::instance().fgList();
        // 3 leading columns + 6 columns for each of the 4 stores = 27.
        ASSERT_EQ(list.cols(), 3 + 6 * 4);
        // The stores come in store-list order (A, C, B, D), reachable or not.
        EXPECT_EQ(rowOf(list, 0).mid(0, 8), (QStringList{"類別", "廚別", "品項名稱", "A店現存", "C店現存", "B店現存", "D店現存", "A店昨存"}));
        EXPECT_EQ(list.textMatrix(0, 26), "D店銷售");
        // The heading row and the three menu items that pass the menu query.
        ASSERT_EQ(list.rows(), 4);
        // Stores that gave no figures (C unreachable, D refused) have empty cells, while a store
        // that answered but lacks an item shows zeros.
        const QStringList empty(6);
        const struct {
            QStringList lead, a, b;
        } want[] = {
            {{"1", "BK", "紅豆麵包"}, x.a1, zero},
            {{"1", "BK", "菠蘿麵包"}, x.a2, zero},
            {{"2", "DR", "奶茶"}, zero, x.b3},
        };
        for (int r = 1; r <= 3; ++r) {
            SCOPED_TRACE(r);
            const auto &y = want[r - 1];
            const QStringList row = rowOf(list, r);
            EXPECT_EQ(row.mid(0, 3), y.lead);
            // Store k's current stock sits in column 2 + k and its five figures in columns 7 + 5 ×
            // (k − 1) to 11 + 5 × (k − 1).
            EXPECT_EQ((QStringList{row[3]} + row.mid(7, 5)), y.a);
            EXPECT_EQ((QStringList{row[4]} + row.mid(12, 5)), empty);
            EXPECT_EQ((QStringList{row[5]} + row.mid(17, 5)), y.b);
            EXPECT_EQ((QStringList{row[6]} + row.mid(22, 5)), empty);
        }
        // Per-store order: sales, opening count, production, transfers in, transfers out.
        const QStringList perStore{StockSql::dailySales(D), StockSql::openingCount(D), StockSql::dailyProduction(D),
                                   StockSql::dailyTransfersIn(D), StockSql::dailyTransfersOut(D)};
        // Only the chosen store, A, is also asked for the menu, ahead of its figures.
        EXPECT_EQ(statementsOf(simA).mid(beforeA), selects(QStringList{StockSql::allStoreMenu()} + perStore));
        EXPECT_EQ(statementsOf(simB).mid(beforeB), selects(perStore));
        // A is logged in to for its menu and its figures, and D tried it with its own password.
        EXPECT_EQ(requestsOf(simA).count(qvtest::wire("QX99", "TCPCNT", "00", "****")) - loginsA, 3);
        // The unreachable store and the refusing one are named on the panel; the refusal keeps its box.
        EXPECT_EQ(panel(), "D店無法連線.");
        ASSERT_EQ(prompt.messages().size(), 1);
        EXPECT_EQ(prompt.messages()[0].text, "密碼錯誤");
        expectAfterRound(1);
    }
}

// Row 3 is store B, which has no menu rows, so the result window shows the heading only, even
// after every store was visited.
TEST_P(StockRounds, TheButtonShowsTheResultWindowAndComesBack)
{
    grid("fgIP").setRow(3); // store B: its menu is empty
    // The driver handles the next dialog: it reads the row count of its list and then presses
    // cancel.
    qvtest::DialogDriver drv;
    int rows = -1;
    drv.next()
        .check([&](QWidget *d) { rows = qvtest::DialogDriver::find<FlexGridView>(d, "fgList")->grid().rows(); })
        .click("cmdCancel");
    stock().cmdQryAllStore->click();
    EXPECT_EQ(drv.done(), 1);
    EXPECT_EQ(rows, 1); // the heading row only, after every store was visited
    EXPECT_EQ(stock().cmdQryAllStore->text(), "各店即時庫存");
    EXPECT_TRUE(stock().cmdQryAllStore->isVisibleTo(stock().cmdQryAllStore->parentWidget()));
    // A received only its five figure statements, because the menu came from B.
    EXPECT_EQ(statementsOf(simA).size(), 5);
    expectAfterRound(3);

    // A chosen store that cannot be reached: nothing else is contacted.
    grid("fgIP").setRow(2);
    // With the chosen store unreachable the round returns false before any other store is
    // contacted, so A's log stays at five.
    ASSERT_FALSE(stock().queryAllStores());
    EXPECT_EQ(panel(), "無法連線.");
    EXPECT_EQ(statementsOf(simA).size(), 5);
    expectAfterRound(2);
}

TEST_P(StockRounds, OneProductAtEveryStore)
{
    FlexGrid &items = grid("fgMenuItem");
    FlexGrid &out = grid("fgStoreProd");
    // With the heading row only, or with the heading row selected, the handler stops with a panel
    // message and sends nothing.
    items.setRows(1);
    stock().cmdQryProdStock_Click();
    EXPECT_EQ(panel(), "該店未建立MENU");
    items.appendRow({"1", "紅豆麵包"});
    items.setRow(0);
    stock().cmdQryProdStock_Click();
    EXPECT_EQ(panel(), "請先選擇一個品項");
    EXPECT_EQ(out.rows(), 1);
    EXPECT_TRUE(simA.requestLog().isEmpty());

    items.setRow(1);
    stock().cmdQryProdStock->click();
    EXPECT_EQ(find<QLabel>("lblProdName")->text(), "紅豆麵包");
    EXPECT_EQ(stock().cmdQryProdStock->text(), "選取品項查詢");
    ASSERT_EQ(out.rows(), 5);
    EXPECT_EQ(rowOf(out, 1), (QStringList{"A店", "2026/12/11", "10", "5", "10", "2", "3", "1", "10", "連線成功"}));
    EXPECT_EQ(rowOf(out, 2), (QStringList{"C店", "", "", "", "", "", "", "", "", "連線失敗"}));
    // B has no count, so every line on record counts: in 4 and sales 1.5, giving 0 + 4 − 0 − 1.5 =
    // 2.5.
    EXPECT_EQ(rowOf(out, 3), (QStringList{"B店", "", "0", "4", "0", "0", "1.5", "0", "2.5", "連線成功"}));
    EXPECT_EQ(rowOf(out, 4), (QStringList{"D店", "", "", "", "", "", "", "", "", "密碼錯誤"}));
    EXPECT_EQ(panel(), "查詢完成");

    const QDate today(2026, 12, 12);
    const QString item = QStringLiteral("紅豆麵包");
    // A's later statements are bounded by the count date it returned; B's, having none, carry no
    // lower bound.
    EXPECT_EQ(statementsOf(simA),
              selects({StockSql::productCount(item, "2026/11/01"), StockSql::productInOut(item, "2026/12/11", today),
                       StockSql::productCustomerOrders(item, "2026/12/11", today), StockSql::productSales(item, "2026/12/11"),
                       StockSql::productPickUps(item, "2026/12/11")}));
    EXPECT_EQ(statementsOf(simB),
              selects({StockSql::productCount(item, "2026/11/01"), StockSql::productInOut(item, QString(), today),
                       StockSql::productCustomerOrders(item, QString(), today), StockSql::productSales(item, QString()),
                       StockSql::productPickUps(item, QString())}));
    expectAfterRound(1);
}

TEST_P(StockRounds, OneMaterialAtEveryStore)
{
    FlexGrid &mats = grid("fgMATRPT");
    FlexGrid &out = grid("fgStoreSC");
    mats.setRows(1);
    stock().cmdQryStock_Click();
    EXPECT_EQ(panel(), "該店未建立物料主檔");
    mats.appendRow({"M01", "麵粉", "20"});
    mats.setRow(0);
    stock().cmdQryStock_Click();
    EXPECT_EQ(panel(), "請先選擇一個物料");
    EXPECT_TRUE(simA.requestLog().isEmpty());

    mats.setRow(1);
    // The "D" tag on the count-time label hides the count-time column of the results.
    find<QLabel>("lblSCTime")->setProperty("Tag", QStringLiteral("D"));
    stock().cmdQryStock->click();
    EXPECT_TRUE(out.colHidden(2));
    EXPECT_EQ(find<QLabel>("lblMatName")->text(), "麵粉");
    ASSERT_EQ(out.rows(), 5);
    // In 3 + 2 after 1530 on 12/10 and out 1 on 12/11; usage 10 × 0.2 + 4 × 0.3 + 2 × 0.5 = 4.2;
    // current 20 + 5 − 1 − 4.2 = 19.8.
    EXPECT_EQ(rowOf(out, 1), (QStringList{"A店", "2026/12/10", "1530", "20", "5", "1", "4.2", "19.8", "連線成功"}));
    EXPECT_EQ(rowOf(out, 2), (QStringList{"C店", "", "", "", "", "", "", "", "連線失敗"}));
    // B's count table has no count time: its error reply asks for a database update, the count
    // counts as absent and every line on record counts.
    EXPECT_EQ(rowOf(out, 3), (QStringList{"B店", "", "", "0", "1", "0", "0", "1", "連線成功"}));
    EXPECT_EQ(rowOf(out, 4), (QStringList{"D店", "", "", "", "", "", "", "", "密碼錯誤"}));
    EXPECT_EQ(panel(), "查詢完成");
    // Two message boxes, the first of them B's error reply.
    ASSERT_EQ(prompt.messages().size(), 2);
    EXPECT_TRUE(prompt.messages()[0].text.endsWith(QStringLiteral("\r\n店內資料庫需更新!"))) << prompt.messages()[0].text.toStdString();

    const QString mat = QStringLiteral("麵粉");
    EXPECT_EQ(statementsOf(simA),
              selects({StockSql::materialCount(mat, "2026/11/01"), StockSql::materialInOut(mat, "2026/12/10", "1530"),
                       StockSql::materialUsage(mat), StockSql::materialSales("'菠蘿麵包'", "2026/12/10", "1530")}));
    // B's usage table is empty, so it gets no sales statement.
    EXPECT_EQ(statementsOf(simB), selects({StockSql::materialCount(mat, "2026/11/01"),
                                           StockSql::materialInOut(mat, QString(), QString()), StockSql::materialUsage(mat)}));
    expectAfterRound(1);

    // Any other flag shows the count-time column again.
    find<QLabel>("lblSCTime")->setProperty("Tag", QStringLiteral("A"));
    stock().cmdQryStock_Click();
    EXPECT_FALSE(out.colHidden(2));
}

// A store that takes the login but answers none of the statements within the
// wait was not read: empty figures and 查詢失敗, not an empty shelf.
TEST_P(StockRounds, AStoreThatAnswersNoStatementIsAFailedQuery)
{
    qvtest::StoreSimProcess silent;
    // This store accepts the login and then never answers a statement.
    const quint16 port = startStore(silent, qvtest::sourceText("db/schema_sqlite.sql"),
                                    {"--password", "8527", "--dbkind", GetParam(), "--fault", "never-answer"});
    ASSERT_NE(port, 0);
    writeStoreList({QStringLiteral("A店,127.0.0.1,8527,,,%1").arg(portA), QStringLiteral("E店,127.0.0.1,8527,,,%1").arg(port)});
    // The store list is read again from the file just written, so only A and E are visited.
    w->storeList().loadFromFile();
    // Keeps the wait for E's silent replies short.
    gTCP.giConnectTimeOut = 1;

    grid("fgMenuItem").setRows(1);
    grid("fgMenuItem").appendRow({"1", "紅豆麵包"});
    grid("fgMenuItem").setRow(1);
    stock().cmdQryProdStock_Click();
    const FlexGrid &prod = grid("fgStoreProd");
    // The heading row and one row each for A and E.
    ASSERT_EQ(prod.rows(), 3);
    EXPECT_EQ(rowOf(prod, 1), (QStringList{"A店", "2026/12/11", "10", "5", "10", "2", "3", "1", "10", "連線成功"}));
    EXPECT_EQ(rowOf(prod, 2), (QStringList{"E店", "", "", "", "", "", "", "", "", "查詢失敗"}));

    grid("fgMATRPT").setRows(1);
    grid("fgMATRPT").appendRow({"M01", "麵粉", "20"});
    grid("fgMATRPT").setRow(1);
    stock().cmdQryStock_Click();
    const FlexGrid &mat = grid("fgStoreSC");
    ASSERT_EQ(mat.rows(), 3);
    EXPECT_EQ(mat.textMatrix(1, 8), "連線成功");
    EXPECT_EQ(rowOf(mat, 2), (QStringList{"E店", "", "", "", "", "", "", "", "查詢失敗"}));
    EXPECT_EQ(panel(), "查詢完成");
    // A store that does not answer shows its failure in its row and raises no message box.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(StockRounds, AnEmptyStoreList)
{
    // The store list keeps only its heading row.
    grid("fgIP").setRows(1);
    grid("fgMenuItem").appendRow({"1", "紅豆麵包"});
    grid("fgMenuItem").setRow(1);
    // An old result row, which the handler has to clear even when there is no store to visit.
    grid("fgStoreProd").appendRow({"舊的"});
    stock().cmdQryProdStock_Click();
    EXPECT_EQ(grid("fgStoreProd").rows(), 1);
    EXPECT_EQ(panel(), "查詢完成");
    // A round over no stores returns false, says so on the panel and sends nothing.
    EXPECT_FALSE(stock().queryAllStores());
    EXPECT_EQ(panel(), "無法連線.");
    EXPECT_TRUE(simA.requestLog().isEmpty());
}

// The simulated stores run as both database kinds, which also changes the date quote the fixture
// sets.
INSTANTIATE_TEST_SUITE_P(Dialects, StockRounds, ::testing::Values("SQL", "JET"));

namespace {
// The same store fixture without the database-kind parameter.
class StockRoundsDemo : public qvtest::StoreRoundTest {};
} // namespace

// The demo store answers all three queries without an error reply.
TEST_F(StockRoundsDemo, TheDemoStoreAnswersEveryQuery)
{
    qvtest::StoreSimProcess sim;
    // The demo store loads the schema, the base seed and the S01 demo rows.
    const quint16 port = startStore(sim,
                                    qvtest::sourceText("db/schema_sqlite.sql") + qvtest::sourceText("db/seed_base.sql")
                                        + qvtest::sourceText("db/demo_S01.sql"),
                                    {"--password", "8527", "--tag", "S01"});
    ASSERT_NE(port, 0);
    writeStoreList({QStringLiteral("台北信義店,127.0.0.1,8527,,,%1").arg(port)});
    open();
    grid("fgIP").setRow(1);
    // A business day inside the demo data's range.
    find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/11/30"));
    prompt.clear();
    StockPages &stock = w->stock();

    ASSERT_TRUE(stock.queryAllStores());
    const FlexGrid &list = fmQryProdNow::instance().fgList();
    EXPECT_GT(list.rows(), 10);
    // The first menu row of the result window carries a name and a current-stock figure.
    EXPECT_EQ(list.textMatrix(1, 2), "宮保雞丁");
    EXPECT_FALSE(list.textMatrix(1, 3).isEmpty());

    FlexGrid &items = grid("fgMenuItem");
    items.appendRow({"1", "宮保雞丁"});
    items.setRow(items.rows() - 1);
    stock.cmdQryProdStock_Click();
    EXPECT_EQ(grid("fgStoreProd").textMatrix(1, 9), "連線成功");

    FlexGrid &mats = grid("fgMATRPT");
    // A material row with an empty quantity is enough to start the query.
    mats.appendRow({"M001", "雞腿肉", ""});
    mats.setRow(mats.rows() - 1);
    stock.cmdQryStock_Click();
    EXPECT_EQ(grid("fgStoreSC").textMatrix(1, 8), "連線成功");
    // Column 2 of the material results is the count time, the column that the "D" tag hides.
    EXPECT_EQ(grid("fgStoreSC").textMatrix(1, 2), "22:10");
    EXPECT_TRUE(prompt.messages().isEmpty());
}
