// The page loaders against a store service (qv71-storesim with the demo
// store's data or a small data set of its own): the exact requests the store
// received and what the grids and labels show afterwards.
#include "OneStoreFixture.h"

#include "core/StoreLink.h"
#include "core/StoreProtocol.h"
#include "core/basSOCKET.h"
#include "main/ChecksReports.h"
#include "main/DayRecordPages.h"
#include "dialogs/fmOrderI.h"
#include "preview/frmPrint.h"
#include "support/DialogDriver.h"
#include "main/OperatorPages.h"
#include "main/PageLoaderSql.h"
#include "main/SeatMapPage.h"
#include "main/StockPages.h"
#include "platform/Big5.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/StoreSimProcess.h"
#include "core/basADODB.h"
#include "invoice/fmQV0214.h"
#include "preview/frmVSPBlank.h"
#include <QApplication>

#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTcpServer>
#include <QTimer>

#include <cmath>

using namespace qv;

namespace {

using qvtest::sourceText;

// The demo store's data as one SQL script: the schema, the shared seed, then the S01 demo set,
// handed to startStore as the service's starting data.
QString demoStore() { return sourceText("db/schema_sqlite.sql") + sourceText("db/seed_base.sql") + sourceText("db/demo_S01.sql"); }

// The request as it travels: application id, command, code, Big5 data, ETX.
QByteArray wire(const char *appId, const char *cmd, const char *code, const QString &data)
{
    // The bytes the store side receives for one request. For example, wire("QV71", "QSTORE", "00",
    // "2026/11/03") is "QV71QSTORE002026/11/03" followed by the single byte 0x03; non-ASCII data
    // is Big5-encoded first.
    return QByteArray(appId) + cmd + code + Big5::encode(data) + '\x03';
}

// Takes the row-0 text of every column, so a grid's heading can be compared as one '|'-joined
// string.
QStringList headers(const FlexGrid &g)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.textMatrix(0, c);
    return out;
}

class Loaders : public qvtest::OneStoreTest {
protected:
    // Selecting a page runs its loader. The asserts stop the test if the page cannot be selected
    // or a different page ends up current.
    void openPage(int page)
    {
        ASSERT_TRUE(w->selectPage(page));
        ASSERT_EQ(w->currentPage(), page);
    }
    // Loader statements go out as SELECT under the id QX99, normally with code 00; the operator
    // page passes 04.
    QByteArray select(const QString &sql, const char *code = "00") const { return wire("QX99", "SELECT", code, sql); }
};

// Both dialects: the "JET" store gets #dates#, the server-style store 'dates'.
class LoadersBothDialects : public Loaders, public ::testing::WithParamInterface<const char *> {
protected:
    // Starts S01 with --dbkind set to the test parameter, so the same checks run against a
    // JET-style and a SQL-style store.
    void startDemo() { startStore(demoStore(), {"--dbkind", GetParam(), "--tag", "S01"}); }
    // Wraps a date in the dialect's quote: d("2026/11/03 00:00:00") gives "#2026/11/03 00:00:00#"
    // for JET and "'2026/11/03 00:00:00'" for SQL. The loaders must write the same quotes into
    // their statements.
    QString d(const char *text) const
    {
        const QString q = QString::fromLatin1(GetParam()) == QLatin1String("JET") ? QStringLiteral("#") : QStringLiteral("'");
        return q + QString::fromLatin1(text) + q;
    }
};

} // namespace

// The status page sends QSTORE under the id QV71 with the date 2026/11/03 as data, and shows the
// store's reply text unchanged in txtMsg.
TEST_F(Loaders, StoreStatusAsksWithTheToolsOwnId)
{
    startStore(demoStore(), {"--qstore-text", QStringLiteral("營業中 客數 12")});
    openPage(fmQV71SQ::PageStoreStatus);
    EXPECT_EQ(requests(), QList<QByteArray>{wire("QV71", "QSTORE", "00", "2026/11/03")});
    EXPECT_EQ(find<QPlainTextEdit>("txtMsg")->toPlainText(), QStringLiteral("營業中 客數 12"));
}

// The checks page asks for the OCHECK rows of the day, ordered by FileDate. The demo day has 30
// checks, so the grid has 31 rows with the heading.
TEST_P(LoadersBothDialects, BillsOfTheDay)
{
    startDemo();
    openPage(fmQV71SQ::PageChecks);
    EXPECT_EQ(requests(), QList<QByteArray>{select(
                              "SELECT OPDate, CheckDate, ShiftID + '-' + ShiftName as Shift,  CheckNo, BillTime, CustTotal, "
                              "OrderAmt,   Service, Tax, Discount, CheckAmt,   CashAmt, PayType, CustNo, VIPNo,   UserID, "
                              "Remark, POSID, FileDate,   UpdDate, RNo From OCHECK Where CheckDate = "
                              + d("2026/11/03 00:00:00") + "   ORDER BY FileDate")});
    // The 21 headings must line up one for one with the statement's 21 fields, from OPDate to RNo.
    const FlexGrid &g = grid("fg1");
    EXPECT_EQ(headers(g).join('|'), QStringLiteral("營業日期|帳單日期|班別|帳單號碼|時間|客數|消費額|服務費|加計|折扣額|結帳金額|"
                                                   "現金金額|付款別|客戶編號|會員編號|作業人員|備註說明|POSID|建檔時間|更修時間|序號"));
    EXPECT_EQ(g.cols(), 21);
    EXPECT_EQ(g.rows(), 1 + 30);
    EXPECT_EQ(g.textMatrix(1, 1), "2026/11/03");
    // Shift number and name joined with "-".
    EXPECT_TRUE(g.textMatrix(1, 2) == QStringLiteral("1-早班") || g.textMatrix(1, 2) == QStringLiteral("2-晚班"))
        << g.textMatrix(1, 2).toStdString();
    // Column 18 is FileDate. Plain string order works because the dates are written year first.
    EXPECT_LE(g.textMatrix(1, 18), g.textMatrix(2, 18)); // by FileDate
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Each case opens a page, keeps only the requests sent since then, and checks one statement, the
// heading and the row count. It goes back to the setup page before the next case.
TEST_P(LoadersBothDialects, InvoicesItemsSoldProductionAndCardLog)
{
    startDemo();
    struct Case {
        int page;
        const char *grid;
        QString header;
        int rows;
        QString sql;
    } const cases[] = {
        {fmQV71SQ::PageInvoice, "fgINV", QStringLiteral("序號|營業日|作廢|發票號碼|客戶統編|帳單號|發票月份|日期|服務費|發票金額|備註說明|建檔時間|更修時間"),
         30,
         "Select RNo, OPDate, DelMark, InvNo, BNo, CheckNo,  InvMonth, InvDate, SCharge, InvAmt,  Remark, FileDate, UpdDate "
         " From INVOICE  Where InvDate = " + d("2026/11/03 00:00:00") + "   ORDER BY FileDate"},
        // 24 dishes and the day's discount line (折扣, an 'IA' item)
        {fmQV71SQ::PageItems, "fgS1List", QStringLiteral("類別|品項|數量|當日小計"), 25,
         "Select  i.TypeNo, i.ItemName, Sum(Qty) as SumQty , Sum(Amt) as SumAmt   From ORDERI i Where orderdate = "
         + d("2026/11/03 00:00:00") + "  Group By  i.TypeNo,  i.ItemName   Order By  i.TypeNo,  i.ItemName "},
        {fmQV71SQ::PageProdReport, "fgProdRPT",
         QStringLiteral("生產日期|項目名稱|上 期|生產量|轉入|轉出|贈 送|試 吃|下 架|銷售量|庫存量|金額|盤盈虧|備註說明|UpdDate"), 3,
         "SELECT ProdDate, ItemName, BBQty,    Qty, InQty, OutQty, GQty,   TQty, ODQty, SaleQty, PCQty,"
         "   PCAmt, AdjustQty, Remark, UpdDate  From PRODRPT WHERE ProdDate = " + d("2026/11/03 00:00:00") + "   Order By RNo "},
        {fmQV71SQ::PageCardLog, "fgVCardLog", QStringLiteral("店別|交易別|卡號|交易日|交易金額|點數|參考單號|工作站|人員|備註|交易時間"), 3,
         "SELECT TxnDept, TxnType, CardNo,    TxnDate, TxnAmt, TxnPoint, RefCheckNo,   POSID, UserID, Remark, FileDate "
         " FROM VCardLog WHERE TxnDate >= " + d("2026/11/03 00:00:00") + "   and TxnDate < " + d("2026/11/04 00:00:00")
         + "   Order By RNo "},
    };
    for (const Case &c : cases) {
        // requests() keeps growing over the whole test, so the count before the page marks where
        // this page's requests begin.
        const qsizetype before = requests().size();
        openPage(c.page);
        const QList<QByteArray> sent = requests().mid(before);
        EXPECT_EQ(sent, QList<QByteArray>{select(c.sql)}) << c.grid;
        const FlexGrid &g = grid(QString::fromLatin1(c.grid));
        EXPECT_EQ(headers(g).join('|'), c.header) << c.grid;
        EXPECT_EQ(g.rows(), 1 + c.rows) << c.grid;
        ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    }
    // Items sold: the day's sums per item in type order.
    const FlexGrid &items = grid("fgS1List");
    // Column 0 is the type number. The first row's is not above the last's because the statement
    // orders by TypeNo.
    EXPECT_LE(items.valueMatrix(1, 0), items.valueMatrix(items.rows() - 1, 0));
    // Column 3 is the summed amount, so the first item sold something.
    EXPECT_GT(items.valueMatrix(1, 3), 0);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// The invoice page's print button and the invoice window read the head-office
// database only: the store hears nothing of them, whatever its dialect.
TEST_P(LoadersBothDialects, InvoicePageButtonsUseTheHeadOfficeDatabaseOnly)
{
    // An SQLite file in the test folder serves as the head-office database. Whatever the store's
    // dialect, the print button and the invoice window must add no request to the store.
    startDemo();
    DbParams hq;
    hq.kind = DbKind::SQLite;
    hq.file = dir->file(QStringLiteral("hq.db"));
    ASSERT_TRUE(OpenHQWith(hq, true, true));
    openPage(fmQV71SQ::PageInvoice);
    const qsizetype before = requests().size();
    // The count of top-level windows before the clicks; afterwards there must be no fewer.
    const int previews = int(QApplication::topLevelWidgets().size());
    find<QPushButton>("Command1")->click();
    frmVSPBlank *shownPreview = nullptr;
    // The preview opened by Command1 is picked out among the visible top-level frmVSPBlank
    // windows.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<frmVSPBlank *>(t); p && p->isVisible())
            shownPreview = p;
    ASSERT_NE(shownPreview, nullptr);
    EXPECT_EQ(shownPreview->fvHeader, QStringLiteral("收銀機統一發票明細表"));
    EXPECT_TRUE(shownPreview->vsp().dump().contains(QStringLiteral("資料期間: 2026/11/03 ")));
    EXPECT_GT(shownPreview->fgList().rows(), 12);
    // fmQV0214 is a single instance: hidden before cmdInvWindow is clicked, visible after.
    EXPECT_FALSE(fmQV0214::instance().isVisible());
    find<QPushButton>("cmdInvWindow")->click();
    EXPECT_TRUE(fmQV0214::instance().isVisible());
    EXPECT_EQ(requests().size(), before);
    EXPECT_GE(int(QApplication::topLevelWidgets().size()), previews);
    EXPECT_TRUE(prompt.messages().isEmpty());
    // Closing the preview, dropping the invoice window's instance and closing the head-office
    // database keep them out of the next test.
    shownPreview->close();
    fmQV0214::dropInstance();
    CloseHQ();
}

// Every LoadersBothDialects test runs twice, once with JET and once with SQL.
INSTANTIATE_TEST_SUITE_P(Stores, LoadersBothDialects, ::testing::Values("JET", "SQL"));

namespace {

QString schema() { return sourceText("db/schema_sqlite.sql"); }

} // namespace

// The seat map first lists the areas, then asks for the tables of the first area. It keeps that
// area's number in fvAreaNo, makes one tab per area, and starts Timer1 at 1000 ms.
TEST_F(Loaders, SeatMapDrawsTheFirstAreaAndStartsTheRefresh)
{
    startStore(demoStore(), {"--tag", "S01"});
    openPage(fmQV71SQ::PageSeatMap);
    EXPECT_EQ(requests(), (QList<QByteArray>{select("SELECT AreaNo, AreaName FROM TBLAREA  ORDER By AreaNo"),
                                            select(LoaderSql::tableInfo("1"))}));
    EXPECT_EQ(w->fvAreaNo, "1");
    auto *tabs = find<QTabBar>("tabArea");
    ASSERT_EQ(tabs->count(), 3);
    // Tab texts keep the blanks the loader puts around the names; the first tab has only a
    // trailing one.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("一樓大廳 "));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral(" 二樓包廂 "));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral(" 外帶 ")); // the last bar goes, its blank before stays
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Twelve tables in the first area; the open orders of the demo's last day sit at A07, A08 and A10.
    for (int i = 0; i < SeatMapPage::kTableButtons; ++i)
        EXPECT_EQ(shown(QStringLiteral("cmdTBL_%1").arg(i)), i < 12) << i;
    EXPECT_EQ(find<QPushButton>("cmdTBL_0")->text(), "A01");
    // An empty table's button uses 14 points. Occupied ones use 11 points and three lines: name,
    // amount with thousands separator, and guests followed by 位.
    EXPECT_EQ(find<QPushButton>("cmdTBL_0")->font().pointSize(), 14);
    EXPECT_EQ(find<QPushButton>("cmdTBL_6")->text(), QStringLiteral("A07\n$1,140\n4位"));
    EXPECT_EQ(find<QPushButton>("cmdTBL_6")->font().pointSize(), 11);
    EXPECT_EQ(find<QPushButton>("cmdTBL_7")->text(), QStringLiteral("A08\n$1,910\n3位"));
    // A12 has a reservation note, which takes the place of amount and guests on the second line.
    EXPECT_EQ(find<QPushButton>("cmdTBL_11")->text(), QStringLiteral("A12\n訂位 18:30"));
    const double tpp = FlexGrid::twipsPerPixel();
    // Positions are held in twips and turned into pixels with twipsPerPixel, rounded. A01 sits at
    // 480 twips across and 300 down.
    EXPECT_EQ(find<QPushButton>("cmdTBL_0")->pos(), QPoint(int(std::lround(480 / tpp)), int(std::lround(300 / tpp))));
    EXPECT_EQ(w->fsTblName[6], "A07");
    // fsTblName keeps the table names by button index. Index 12 lies past the twelve tables of
    // this area and is expected to hold "X".
    EXPECT_EQ(w->fsTblName[12], "X");
    auto *timer = w->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    // Another area tab: its number from fgArea, its tables.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(w->fvAreaNo, "2");
    EXPECT_EQ(requests().last(), select(LoaderSql::tableInfo("2")));
    for (int i = 0; i < SeatMapPage::kTableButtons; ++i)
        EXPECT_EQ(shown(QStringLiteral("cmdTBL_%1").arg(i)), i < 4) << i;
    EXPECT_EQ(find<QPushButton>("cmdTBL_3")->text(), QStringLiteral("包廂4\n$1,540\n8位"));

    // Leaving the page stops the refresh.
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    // Leaving the page sets the interval to 0 as well as stopping the timer.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 0);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Timer1_Timer counts ticks in fvTblTimerCnt and asks the store again only once the count has
// reached 30. Ticks 1 to 30 send nothing; tick 31 sends tableInfo and resets the count to 0; the
// next request comes at tick 62.
TEST_F(Loaders, SeatMapRedrawsOnEveryThirtyFirstTick)
{
    startStore(demoStore(), {"--tag", "S01"});
    openPage(fmQV71SQ::PageSeatMap);
    // A new guest sits at A01 meanwhile.
    ASSERT_TRUE(UpdateData(w->fvAPID,
                           "INSERT INTO ORDERH (OPDate, OrderDate, TblName, CustTotal, OrderAmt, BillTime) "
                           "VALUES (NULL, '2026/11/30', 'A01', 2, 640, '')",
                           {}, w->link()));
    ASSERT_TRUE(UpdateData(w->fvAPID, "UPDATE TBLINFO SET SeqCount = 1 WHERE TblName = 'A01'", {}, w->link()));
    SeatMapPage &map = w->seatMap();
    // Resetting the counter fixes where the cycle starts, so the tick counts below are exact.
    w->fvTblTimerCnt = 0;
    const qsizetype before = requests().size();
    for (int tick = 1; tick <= 30; ++tick)
        map.Timer1_Timer();
    EXPECT_EQ(requests().size(), before);
    EXPECT_EQ(w->fvTblTimerCnt, 30);
    // After 30 ticks A01 still shows as free: nothing has been asked yet.
    EXPECT_EQ(find<QPushButton>("cmdTBL_0")->text(), "A01");
    map.Timer1_Timer();
    EXPECT_EQ(requests().size(), before + 1);
    EXPECT_EQ(requests().last(), select(LoaderSql::tableInfo("1")));
    EXPECT_EQ(w->fvTblTimerCnt, 0);
    EXPECT_EQ(find<QPushButton>("cmdTBL_0")->text(), QStringLiteral("A01\n$640\n2位"));
    for (int tick = 1; tick <= 30; ++tick)
        map.Timer1_Timer();
    EXPECT_EQ(requests().size(), before + 1);
    map.Timer1_Timer();
    EXPECT_EQ(requests().size(), before + 2);
}

// An area number taken from fgArea that is not a plain number must stop the tab switch before any
// request. The single message must show the bad value.
TEST_F(Loaders, AnAreaNumberThatIsNoNumberNeverReachesTheStore)
{
    startStore(demoStore(), {"--tag", "S01"});
    openPage(fmQV71SQ::PageSeatMap);
    const qsizetype before = requests().size();
    // A store's reply put something else than a number where the area number stands.
    w->seatMap().fgArea.setTextMatrix(1, 0, "2 OR 1=1");
    prompt.clear();
    w->seatMap().tabArea_Switch(1);
    EXPECT_EQ(requests().size(), before);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages().first().text.contains("2 OR 1=1")) << prompt.messages().first().text.toStdString();
}

// With only the schema the store has no areas. The page reports that and then asks whether to
// leave; the queued vbNo answers the question. The area list is the only request.
TEST_F(Loaders, SeatMapWithoutAreasAsksToEndTheProgram)
{
    startStore(schema());
    prompt.answerButton(vbOK);
    prompt.answerButton(vbNo);
    openPage(fmQV71SQ::PageSeatMap);
    ASSERT_EQ(prompt.messages().size(), 2);
    EXPECT_EQ(prompt.messages().at(0).text, QStringLiteral("分區主檔無資料, 無法作業"));
    EXPECT_EQ(prompt.messages().at(1).text, QStringLiteral("確定要離開嗎?"));
    EXPECT_EQ(requests().size(), 1); // no table request
    // With no areas, no tabs are made.
    EXPECT_EQ(find<QTabBar>("tabArea")->count(), 0);
}

TEST_F(Loaders, AnUnansweredRequestLeavesNoRowsOfAnEarlierStore)
{
    // Every later statement goes unanswered, and the one-second connect timeout makes each one
    // fail fast. Each block checks that rows left in a grid are cleared rather than shown as this
    // store's.
    startStore(schema(), {"--fault", "never-answer"}); // only the login is answered
    gTCP.giConnectTimeOut = 1;
    // Rows an earlier store left in the grids.
    FlexGrid &card = grid("fgVCardLog");
    card.setRows(card.fixedRows() + 1);
    card.setTextMatrix(card.fixedRows(), 0, "old");
    openPage(fmQV71SQ::PageCardLog);
    EXPECT_EQ(card.rows(), card.fixedRows());

    // fgTmp holds the last reply. getPayType must not take "old VISA" from it, and returns the
    // default name 信用卡 for the first pay type.
    FlexGrid &tmp = w->fgTmp();
    tmp.setCols(2);
    tmp.setRows(1);
    tmp.setTextMatrix(0, 0, "1");
    tmp.setTextMatrix(0, 1, "old VISA");
    QString p1, p2, p3;
    w->getPayType(p1, p2, p3);
    EXPECT_EQ(p1, QStringLiteral("信用卡"));

    SeatMapPage &map = w->seatMap();
    // After an unanswered table request fgTblINFO has no rows at all, not even the two set here.
    map.fgTblINFO.setCols(9);
    map.fgTblINFO.setRows(2);
    w->fvAreaNo = "1";
    map.DispTBLInfo();
    EXPECT_EQ(map.fgTblINFO.rows(), 0);

    // The two queued answers cover the no-areas message and the leave question that the failed
    // area list brings up; vbNo keeps the test running.
    map.fgArea.setRows(1);
    map.fgArea.setTextMatrix(0, 0, "1");
    map.fgArea.setTextMatrix(0, 1, "old area");
    prompt.clear();
    prompt.answerButton(vbOK);
    prompt.answerButton(vbNo);
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    w->selectPage(fmQV71SQ::PageSeatMap);
    // The old area row is gone: fgArea ends with 0 rows.
    EXPECT_EQ(map.fgArea.rows(), 0);
    QStringList texts;
    for (const auto &m : prompt.messages())
        texts << m.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("分區主檔無資料, 無法作業"))) << texts.join('|').toStdString();
}

TEST_F(Loaders, MonthlyRevenueWithTotalsAndPayTypeNames)
{
    // Three M_CHECK days: two in November and one on 2026/10/31, outside the month. The October
    // row (99 guests, 999) must leave the totals untouched.
    startStore(schema()
               + "INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('PayType', '2', '禮券'), ('PayType', '7', '其他');"
                 "INSERT INTO M_CHECK (OPDate, UserID, CustTotal, OrderAmt, Service, Tax, Discount, CheckAmt, CashAmt,"
                 " CardAmt, SignAmt, PPayAmt, OtherAmt, Remark, FileDate, UpdDate) VALUES"
                 " ('2026/11/02', 'B001', 40, 11000, 1000, 0, 0, 11000, 6000, 3000, 2000, 0, 0, '', '2026/11/02 22:30:00', NULL),"
                 " ('2026/11/15', 'B002', 35, 9350.5, 850, 0, 100, 9250.5, 9250.5, 0, 0, 0, 0, '備', '2026/11/15 22:30:00', NULL),"
                 " ('2026/10/31', 'B002', 99, 999, 99, 0, 0, 999, 999, 0, 0, 0, 0, '', '2026/10/31 22:30:00', NULL);",
               {"--dbkind", "JET"});
    openPage(fmQV71SQ::PageMonthRevenue);
    // The pay-type names are asked for first. The days are then taken from the first to the last
    // day of the business date's month, 2026/11/01 to 2026/11/30, in JET's # quotes.
    EXPECT_EQ(requests(), (QList<QByteArray>{
                              select("Select Code, Dscp   From xxCODE   Where CodeType = 'PayType'   Order BY Code"),
                              select("SELECT RNo, OPDate, UserID, CustTotal,  OrderAmt, Service, Tax, Discount,    CheckAmt, "
                                     "CashAmt, CardAmt, SignAmt,   PPayAmt, OtherAmt, Remark,    FileDate , UpdDate From "
                                     "M_CHECK  Where OPDate >= #2026/11/01 00:00:00#   AND OPDate <= #2026/11/30 00:00:00#"
                                     "   ORDER BY FileDate")}));
    const FlexGrid &g = grid("fg3");
    // Columns 10 to 12 take their names from PayType codes 1 to 3. Code 2 is 禮券 here, while codes
    // 1 and 3 have no entry and keep the placeholders 1金額1 and 3金額3; code 7 appears nowhere.
    EXPECT_EQ(headers(g).join('|'), QStringLiteral("序號|營業日期|結帳人員|客/單數|營業淨額|服務費|稅金|折扣額|POS收支合計|現金金額|"
                                                   "1金額1|禮券|3金額3|其它金額|備註|建檔時間|更修時間"));
    // Column 0 (RNo), 5 (service), 6 (tax) and 7 (discount) are hidden; the others show.
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ(g.colHidden(c), c == 0 || c == 5 || c == 6 || c == 7) << c;
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(1, 1), "2026/11/02");
    EXPECT_EQ(g.textMatrix(2, 4), "9350.5");
    // Totals row: 40 + 35 = 75 guests, 11000 + 9350.5 = 20350.5 net, 1000 + 850 = 1850 service and
    // 11000 + 9250.5 = 20250.5 checked out. Cash is 6000 + 9250.5 = 15250.5.
    const QStringList totals{"", QStringLiteral("總計"), "", "75", "20350.5", "1850", "0", "100", "20250.5", "15250.5",
                             "3000", "2000", "0", "0", "", "", ""};
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ(g.textMatrix(3, c), totals.at(c)) << c;

    // Net of service (a day's 營業淨額 holds its service): every day and so the total.
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    find<QCheckBox>("chkSaleAmtNoService")->setChecked(true);
    openPage(fmQV71SQ::PageMonthRevenue);
    ASSERT_EQ(g.rows(), 4);
    // With chkSaleAmtNoService each day's service is taken off column 4: 11000 − 1000 = 10000 and
    // 9350.5 − 850 = 8500.5. The total follows as 18500.5, while guests stay at 75.
    EXPECT_EQ(g.textMatrix(1, 4), "10000");
    EXPECT_EQ(g.textMatrix(2, 4), "8500.5");
    EXPECT_EQ(g.textMatrix(3, 4), "18500.5");
    EXPECT_EQ(g.textMatrix(3, 3), "75");

    // A month without records: no totals row.
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    // A September business date selects a month with no M_CHECK rows: just the heading, and no
    // totals row.
    find<QLineEdit>("txtOpDate")->setText("2026/09/10");
    openPage(fmQV71SQ::PageMonthRevenue);
    EXPECT_EQ(g.rows(), 1);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Loaders, MonthlyRevenueOfTheDemoStore)
{
    startStore(demoStore(), {"--tag", "S01"});
    openPage(fmQV71SQ::PageMonthRevenue);
    const FlexGrid &g = grid("fg3");
    // The demo month gives 29 day rows, plus the heading and the totals row. The totals row's
    // column 8 must equal the sum of rows 1 to 29.
    ASSERT_EQ(g.rows(), 1 + 29 + 1);
    EXPECT_EQ(g.textMatrix(0, 10), QStringLiteral("信用卡"));
    EXPECT_EQ(g.textMatrix(0, 11), QStringLiteral("簽帳"));
    EXPECT_EQ(g.textMatrix(0, 12), QStringLiteral("公司招待"));
    EXPECT_EQ(g.textMatrix(30, 1), QStringLiteral("總計"));
    EXPECT_EQ(g.valueMatrix(30, 8), g.sum(1, 8, 29, 8));
    EXPECT_GT(g.valueMatrix(30, 8), 0);
}

TEST_F(Loaders, MonthlyRevenueWithABusinessDateThatIsNoDate)
{
    startStore(demoStore(), {"--tag", "S01"});
    // A business date that is not a date must bring up a message and be logged in QV71SQ.ERR under
    // tabPage_Switch.
    find<QLineEdit>("txtOpDate")->setText("2026/13/45");
    w->selectPage(fmQV71SQ::PageMonthRevenue);
    ASSERT_FALSE(prompt.messages().isEmpty());
    EXPECT_TRUE(dir->readBytes(QStringLiteral("QV71SQ.ERR")).contains("tabPage_Switch"));
}

TEST_F(Loaders, MaterialStockOfTheLastCount)
{
    // The stock page looks for the latest count since the first of the month, newest date first
    // and flag D before A. It then reads the material list, and then the quantities of that one
    // count.
    startStore(schema()
               + "INSERT INTO Matlist (MatNo, MatName) VALUES ('M001', '雞腿肉'), ('M002', '豬里肌'), ('M003', '草蝦仁');"
                 "INSERT INTO matrpt (SCDate, SCFlag, SCTime, MatNo, MatName, SCQty) VALUES"
                 " ('2026/11/23', 'A', '22:10', 'M001', '雞腿肉', 10),"
                 " ('2026/11/30', 'A', '22:00', 'M001', '雞腿肉', 11),"
                 " ('2026/11/30', 'D', '21:00', 'M001', '雞腿肉', 12.5),"
                 " ('2026/11/30', 'D', '21:00', 'M009', '鮭魚', 7),"
                 " ('2026/11/30', 'D', '21:00', 'M003', '草蝦仁', 3),"
                 " ('2026/10/20', 'A', '22:10', 'M002', '豬里肌', 5);");
    openPage(fmQV71SQ::PageStock);
    EXPECT_EQ(requests(), (QList<QByteArray>{
                              select("Select distinct SCDate , scflag , sctime from matrpt  where scdate >= "
                                     "'2026/11/01 00:00:00' order by scdate desc , scflag desc "),
                              select(" Select MatNo , MatName from Matlist  order by MatNo "),
                              select("SELECT MatName , SCQty From MATRPT WHERE SCDate = '2026/11/30 00:00:00'   AND "
                                     "SCFlag = 'D' ORDER BY RNo ")}));
    EXPECT_EQ(text("lblStoreName"), QStringLiteral("台北信義店"));
    // 11/23 and the October count are older. On 11/30 the D count at 21:00 is taken over the A
    // count at 22:00 because of the flag order.
    EXPECT_EQ(text("lblSCDate"), QStringLiteral("最後盤點日:2026/11/30"));
    EXPECT_EQ(text("lblSCTime"), "21:00");
    // The chosen count's flag is kept in the label's Tag property. With flag D the time label is
    // hidden, while the tests below show it visible without a count or with the S01 demo count.
    EXPECT_EQ(find<QLabel>("lblSCTime")->property("Tag").toString(), "D");
    EXPECT_FALSE(shown("lblSCTime"));
    const FlexGrid &g = grid("fgMATRPT");
    EXPECT_EQ(headers(g).join('|'), QStringLiteral("編號|物料名稱|庫存量"));
    // One row per Matlist material in MatNo order, with quantities matched by name. M001 gets 12.5
    // from the D count, M002 has no line in it and stays empty, and M003 gets 3. M009 鮭魚 is not in
    // Matlist and gets no row.
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.rowText(1, '|'), QStringLiteral("M001|雞腿肉|12.5"));
    EXPECT_EQ(g.rowText(2, '|'), QStringLiteral("M002|豬里肌|"));
    EXPECT_EQ(g.rowText(3, '|'), QStringLiteral("M003|草蝦仁|3"));
    EXPECT_EQ(g.row(), 1);
    // fgStoreSC is left with its heading rows only.
    EXPECT_EQ(grid("fgStoreSC").rows(), grid("fgStoreSC").fixedRows());
    // The page's all-store query connects by itself: the link is closed.
    EXPECT_EQ(lamps(), "--E");
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Loaders, MaterialStockWithoutACountAndOfTheDemoStore)
{
    startStore(schema() + "INSERT INTO Matlist (MatNo, MatName) VALUES ('M001', '雞腿肉');", {"--dbkind", "JET"});
    openPage(fmQV71SQ::PageStock);
    // With no count found, the quantity statement still goes out, with NULL where the date stands
    // and an empty flag.
    EXPECT_EQ(requests().last(), select("SELECT MatName , SCQty From MATRPT WHERE SCDate = NULL   AND SCFlag = '' ORDER BY RNo "));
    EXPECT_EQ(text("lblSCDate"), QStringLiteral("最後盤點日:"));
    EXPECT_TRUE(shown("lblSCTime"));
    EXPECT_EQ(grid("fgMATRPT").rowText(1, '|'), QStringLiteral("M001|雞腿肉|"));
}

TEST_F(Loaders, MaterialStockOfTheDemoStore)
{
    // In the S01 demo the last count on 11/30 is at 22:10, and the time label stays visible.
    startStore(demoStore(), {"--tag", "S01"});
    openPage(fmQV71SQ::PageStock);
    EXPECT_EQ(text("lblSCDate"), QStringLiteral("最後盤點日:2026/11/30"));
    EXPECT_EQ(text("lblSCTime"), "22:10");
    EXPECT_TRUE(shown("lblSCTime"));
    const FlexGrid &g = grid("fgMATRPT");
    ASSERT_EQ(g.rows(), 1 + 8);
    EXPECT_EQ(g.rowText(1, '|'), QStringLiteral("M001|雞腿肉|13"));
    EXPECT_EQ(g.rowText(8, '|'), QStringLiteral("M008|芒果|14"));
}

TEST_F(Loaders, ProductionAndSalesOfTheDemoStore)
{
    startStore(demoStore(), {"--tag", "S01", "--dbkind", "JET"});
    openPage(fmQV71SQ::PageProdQuery);
    // The production page takes the latest ProdDate of the month, then menu items with type and
    // item number below 900, kitchen type other than DO and NI and a price above 0, then the day's
    // non-zero PCQty lines.
    EXPECT_EQ(requests(), (QList<QByteArray>{
                              select("Select distinct ProdDate from prodrpt  where proddate >= #2026/11/01 00:00:00# "
                                     "order by proddate desc "),
                              select(" Select typeno , itemname from menuitem  Where typeno < 900    and itemno < 900 "
                                     "   and kptype <> 'DO'    and kptype <> 'NI'    and price1 > 0   order by typeno , "
                                     "itemno , itemname  "),
                              select("SELECT ItemName , PCQty From ProdRPT WHERE ProdDate = #2026/11/30 00:00:00#   and "
                                     "pcqty <> 0  ORDER BY RNo ")}));
    EXPECT_EQ(text("lblProdStore"), QStringLiteral("台北信義店"));
    EXPECT_EQ(text("lblProdDate"), QStringLiteral("最後盤點日:2026/11/30"));
    const FlexGrid &g = grid("fgMenuItem");
    EXPECT_EQ(headers(g).join('|'), QStringLiteral("類別|品項名稱|昨存|生產|生產客訂|銷售|客戶提貨|現存|SF|SortKey"));
    // Column 9 SortKey is hidden. It counts from 0 in row order, so row n holds n − 1 (row 22
    // holds 21).
    EXPECT_TRUE(g.colHidden(9));
    ASSERT_EQ(g.rows(), 1 + 24);
    EXPECT_EQ(g.rowText(1, '|'), QStringLiteral("1|宮保雞丁||||||||0"));
    // Column 2 is filled only for items with a line in that day's ProdRPT; the others stay empty.
    EXPECT_EQ(g.rowText(22, '|'), QStringLiteral("5|芒果冰|12|||||||21"));
    EXPECT_EQ(g.rowText(23, '|'), QStringLiteral("5|紅豆湯圓|21|||||||22"));
    EXPECT_EQ(g.rowText(24, '|'), QStringLiteral("5|杏仁豆腐|10|||||||23"));
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(grid("fgStoreProd").rows(), grid("fgStoreProd").fixedRows());
    EXPECT_EQ(lamps(), "--E");
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Loaders, OperatorGroupsOfAStoreWithATag)
{
    // With MgtSet("OPEN") and a tagged store, the page asks for ID_GRP under code 04 and fills
    // fgGroup. fgUser keeps only its heading, and all five buttons are enabled.
    startStore(demoStore(), {"--tag", "S01"});
    w->MgtSet("OPEN");
    openPage(fmQV71SQ::PageOperators);
    EXPECT_EQ(requests(), QList<QByteArray>{select("SELECT GrpID, GrpName From ID_GRP    Order By GrpID ", "04")});
    const FlexGrid &groups = grid("fgGroup");
    EXPECT_EQ(headers(groups).join('|'), QStringLiteral("組別代碼|名稱"));
    ASSERT_EQ(groups.rows(), 1 + 4);
    EXPECT_EQ(groups.rowText(1, '|'), QStringLiteral("01|店長"));
    const FlexGrid &users = grid("fgUser");
    EXPECT_EQ(headers(users).join('|'), QStringLiteral("序號|組別|作業人員代號|姓名|PWD"));
    EXPECT_EQ(users.rows(), 1);
    EXPECT_TRUE(users.colHidden(0));
    EXPECT_EQ(users.colAlignment(1), FlexGrid::AlignLeft);
    EXPECT_EQ(w->operators().fgUserTag(), "");
    for (const char *b : {"cmdQryGroup", "cmdAddUser", "cmdDeleteUser", "cmdUpdateUser", "cmdSetPassword"})
        EXPECT_TRUE(find<QPushButton>(b)->isEnabled()) << b;

    // The query button lists the groups again and forgets the chosen group.
    w->operators().setFgUserTag("02");
    find<QPushButton>("cmdQryGroup")->click();
    EXPECT_EQ(requests().size(), 2);
    EXPECT_EQ(w->operators().fgUserTag(), "");
}

TEST_F(Loaders, OperatorPageOfAStoreWithoutATag)
{
    // Without a tag nothing is sent: the group grid keeps its heading and the five buttons are
    // disabled.
    startStore(demoStore());
    w->MgtSet("OPEN");
    prompt.clear();
    openPage(fmQV71SQ::PageOperators);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(grid("fgGroup").rows(), 1);
    for (const char *b : {"cmdQryGroup", "cmdAddUser", "cmdDeleteUser", "cmdUpdateUser", "cmdSetPassword"})
        EXPECT_FALSE(find<QPushButton>(b)->isEnabled()) << b;
    EXPECT_EQ(prompt.beeps(), 4); // the switch's please-wait text and the page's own message
}

TEST_F(Loaders, TheCentralDemoStoresLastCountIsARecount)
{
    // In the S02 demo the last count on 11/30 has flag D, so the time label is hidden, and every
    // material row has a quantity.
    startStore(schema() + sourceText("db/seed_base.sql") + sourceText("db/demo_S02.sql"), {"--tag", "S02"});
    openPage(fmQV71SQ::PageStock);
    EXPECT_EQ(text("lblSCDate"), QStringLiteral("最後盤點日:2026/11/30"));
    EXPECT_EQ(find<QLabel>("lblSCTime")->property("Tag").toString(), "D");
    EXPECT_FALSE(shown("lblSCTime"));
    const FlexGrid &g = grid("fgMATRPT");
    ASSERT_EQ(g.rows(), 1 + 8);
    for (int r = 1; r < g.rows(); ++r)
        EXPECT_FALSE(g.textMatrix(r, 2).isEmpty()) << r;
}

// Every demo store shows rows on every page for a day of the demo month.
class DemoStores : public Loaders, public ::testing::WithParamInterface<const char *> {};

// For each demo store and 2026/11/14, each listed page must show more than two rows, and the seat
// map's first button must be visible between pages. The card log is tried day by day until a day
// with a transaction turns up.
TEST_P(DemoStores, EveryPageShowsRows)
{
    const QString code = QString::fromLatin1(GetParam());
    startStore(schema() + sourceText("db/seed_base.sql") + sourceText("db/demo_" + code + ".sql"), {"--tag", code});
    w->MgtSet("OPEN");
    find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/11/14"));
    struct Case {
        int page;
        const char *grid;
    } const cases[] = {
        {fmQV71SQ::PageChecks, "fg1"},         {fmQV71SQ::PageMonthRevenue, "fg3"}, {fmQV71SQ::PageInvoice, "fgINV"},
        {fmQV71SQ::PageStock, "fgMATRPT"},     {fmQV71SQ::PageProdReport, "fgProdRPT"},
        {fmQV71SQ::PageOperators, "fgGroup"},  {fmQV71SQ::PageItems, "fgS1List"},
        {fmQV71SQ::PageProdQuery, "fgMenuItem"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(w->selectPage(c.page)) << c.grid;
        EXPECT_GT(grid(QString::fromLatin1(c.grid)).rows(), 2) << c.grid;
        ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap)) << c.grid;
        EXPECT_TRUE(shown("cmdTBL_0")) << c.grid;
        ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    }
    // A card transaction happens on some days only.
    int cardRows = 0;
    // The loop stops at the first day with a card row, or after day 30.
    for (int day = 1; day <= 30 && cardRows == 0; ++day) {
        // The day is padded to two digits, so day 5 gives 2026/11/05.
        find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/11/%1").arg(day, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(w->selectPage(fmQV71SQ::PageCardLog));
        cardRows = grid("fgVCardLog").rows() - 1;
        ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    }
    EXPECT_GT(cardRows, 0);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// One run per demo store: S01, S02 and S03.
INSTANTIATE_TEST_SUITE_P(Demo, DemoStores, ::testing::Values("S01", "S02", "S03"));

TEST_F(Loaders, PayTypeNamesOfTheConnectedStore)
{
    // PayType codes 1, 3 and 5 exist in the store, plus a Shift row with code 2 that must not be
    // taken for pay type 2.
    startStore(schema() + "INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('PayType', '1', 'VISA'), ('PayType', '3', '招待'),"
                          " ('PayType', '5', '點數'), ('Shift', '2', '晚班');");
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageItems)); // logs in
    QString p1, p2, p3, p4;
    // getPayType asks for codes 1 to 4 in one statement and keeps the default name for any code
    // the store lacks. Codes 2 and 4 are missing here, so they read 簽帳 and 其它; code 5 is never
    // asked for.
    EXPECT_TRUE(w->getPayType(p1, p2, p3, &p4));
    EXPECT_EQ(requests().last(), select("SELECT Code, Dscp From XXCODE WHERE CodeType = 'PayType'   AND Code in ('1', '2', '3', '4') ORDER BY Code"));
    EXPECT_EQ(QStringList({p1, p2, p3, p4}), QStringList({"VISA", QStringLiteral("簽帳"), QStringLiteral("招待"), QStringLiteral("其它")}));
    // Without the fourth argument only three are filled.
    EXPECT_TRUE(w->getPayType(p1, p2, p3));
    EXPECT_EQ(p1, "VISA");
}

TEST_F(Loaders, TableStatesOnTheButtons)
{
    // States 0, 1, 2 and more, -1 with and without a note, an unknown state; tables
    // without a position go to the grid of nine a row by their index.
    QString init = schema() + "INSERT INTO TBLAREA (AreaNo, AreaName) VALUES (5, 'Hall');"
                              "INSERT INTO TBLINFO (TblNo, AreaNo, TblName, DispTop, DispLeft, SeqCount, TblSeat, Remark) VALUES"
                              " (1, 5, 'T1', 0, 0, 0, 4, ''), (2, 5, 'T2', 0, 0, 1, 4, ''), (3, 5, 'A3', 0, 0, 2, 4, ''),"
                              " (4, 5, 'T4', 0, 0, -1, 4, '訂位'), (5, 5, 'T5', 0, 0, -1, 4, ''), (6, 5, 'T6', 0, 0, -2, 4, ''),"
                              " (7, 5, 'T7', 0, 0, 0, 4, 'X');"
                              "INSERT INTO ORDERH (OPDate, TblName, CustTotal, OrderAmt, BillTime) VALUES"
                              " (NULL, 'A3', 4, 1000, ''), (NULL, 'A3', 2, 250, ''), (NULL, 'T2', 0, 80, ''),"
                              " ('2026/11/02', 'T1', 3, 300, '12:00:00');";
    // More tables than buttons: only the first 63 are drawn.
    for (int t = 10; t < 80; ++t)
        init += QStringLiteral("INSERT INTO TBLINFO (TblNo, AreaNo, TblName, DispTop, DispLeft, SeqCount, TblSeat, Remark)"
                               " VALUES (%1, 5, 'Z%1', 0, 0, 0, 2, '');").arg(t);
    startStore(init);
    openPage(fmQV71SQ::PageSeatMap);
    EXPECT_EQ(w->fvAreaNo, "5");
    // T1's only order has an OPDate and does not count. T2 has 0 guests, so it shows no guest
    // line. A3 adds its two open orders (1000 + 250 = 1,250, 4 + 2 = 6 guests) and shows its count
    // 2 in brackets. T4's note takes the place of the figures; T5 and T6 show just the name.
    const QStringList want{"T1", "T2\n$80", "A3(2)\n$1,250\n6位", QStringLiteral("T4\n訂位"), "T5", "T6"};
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(find<QPushButton>(QStringLiteral("cmdTBL_%1").arg(i))->text(), want.at(i)) << i;
    const double tpp = FlexGrid::twipsPerPixel();
    // Tables without a position go nine to a row, 1600 twips apart across and 1340 down, starting
    // at 480 and 350. Button 40 is in row 4, column 4: (4·1600 + 480, 4·1340 + 350) = (6880, 5710)
    // twips.
    auto at = [&](int i) {
        return QPoint(int(std::lround(((i % 9) * 1600 + 480) / tpp)), int(std::lround(((i / 9) * 1340 + 350) / tpp)));
    };
    EXPECT_EQ(find<QPushButton>("cmdTBL_2")->pos(), at(2));
    EXPECT_EQ(find<QPushButton>("cmdTBL_40")->pos(), at(40));
    EXPECT_TRUE(find<QPushButton>("cmdTBL_1")->styleSheet().contains("#ffc080"));   // &H80C0FF
    EXPECT_TRUE(find<QPushButton>("cmdTBL_2")->styleSheet().contains("#ffc0c0"));   // &HC0C0FF
    EXPECT_TRUE(find<QPushButton>("cmdTBL_3")->styleSheet().contains("#c0c0ff"));   // &HFFC0C0
    EXPECT_TRUE(find<QPushButton>("cmdTBL_0")->styleSheet().contains("#c0ffff"));   // &HFFFFC0
    EXPECT_TRUE(shown("cmdTBL_62"));
    EXPECT_EQ(w->fsTblName[62], "Z66");
    // No name is kept at index 63.
    EXPECT_EQ(w->fsTblName[63], "");
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// --- Look-ups of the store-status and items pages ----------------------------------------------

namespace {

// Reads the status page's message box of the given window.
QString msgText(const fmQV71SQ &w) { return w.findChild<QPlainTextEdit *>(QStringLiteral("txtMsg"))->toPlainText(); }

} // namespace

// Each look-up button appends a text block to txtMsg under the QSTORE reply: first the sums per
// POS of the open day, then the sums per department with their shares.
TEST_F(Loaders, PerPosAndDepartmentBlocksOfTheOpenDay)
{
    // Checks and order lines of the open business day (OPDate still empty).
    const QString openDay = QStringLiteral(
        "INSERT INTO OCHECK (OPDate, CheckNo, BillTime, CheckAmt, POSID) VALUES (NULL, 'X01', '12:00', 1200, '01'),"
        " (NULL, 'X02', '12:30', 800.5, '01'), (NULL, 'X03', '13:00', 500, '02'), (NULL, 'X04', '', 999, '03');"
        "INSERT INTO ORDERI (RefCheckNo, RefKPType, ItemType, Price, Qty, Amt) VALUES ('X01', 'K1', 'I', 100, 2, 200),"
        " ('X01', 'B1', 'I', 50, 1, 50), ('X02', 'K2', 'I', 300, 1, 300), ('X03', 'NI', 'I', 10, 1, 10),"
        " ('X03', 'Z9', 'I', 75, 1, 75), ('X03', '', 'I', 25, 1, 25), ('X03', 'K1', 'I', -20, 1, -20),"
        " ('X03', 'K2', 'NI', 5, 1, 5), ('X04', 'K1', 'I', 999, 1, 999);");
    startStore(schema() + sourceText("db/seed_base.sql") + openDay, {"--tag", "S01", "--qstore-text", QStringLiteral("營業中")});
    openPage(fmQV71SQ::PageStoreStatus);
    DayRecordPages &day = w->dayRecords();
    qsizetype before = requests().size();
    // POS 01 is 1200 + 800.5 = 2000.5. X04 has no bill time but still counts for 03, because the
    // POS statement has no BillTime condition.
    day.cmdQryByPOS_Click();
    EXPECT_EQ(requests().mid(before),
              QList<QByteArray>{select("select posid, sum(checkamt) as CheckAmt From OCHECK Where OPDate Is Null group by posid "
                                       "order by posid")});
    const QString pos = QStringLiteral("\n----------------------\n  工作站      金  額  \n========== ===========\n"
                                       "  01            2000.5\n  02               500\n  03               999");
    EXPECT_EQ(msgText(*w), QStringLiteral("營業中\n") + pos);
    EXPECT_TRUE(find<QPushButton>("cmdQryByPOS")->isVisibleTo(find<QWidget>("page_1")));
    EXPECT_TRUE(w->isEnabled());

    before = requests().size();
    // The department statement keeps only lines of checks with a bill time, price 0 or more, and
    // neither department nor item type NI. That leaves 200 + 50 + 300 + 75 + 25 = 650.
    day.cmdQryKPType_Click();
    EXPECT_EQ(requests().mid(before),
              (QList<QByteArray>{
                  select("SELECT Code, Dscp From XXCODE WHERE CodeType = 'KPType' ORDER BY Code"),
                  select("SELECT i.RefKPType as KPType, '' as KPTypeDscp, Sum(i.Qty) as SumQty, Sum(i.Amt) as SumAmt   FROM ORDERI i "
                         "Left Join Ocheck c     on i.RefCheckNo = c.CheckNo Where c.OPDate IS NULL    AND c.BillTime <> ''    AND ( "
                         "i.RefKPType is NULL or i.RefKPType <> 'NI' )   AND i.ItemType <> 'NI'    AND i.Price >= 0  GROUP BY "
                         "i.RefKPType Order BY i.RefKPType")}));
    // The codes are stored as "KPTYPE": the store finds them all the same. The
    // line without a department counts in the total (650) but gets no line.
    const QString dept = QStringLiteral("\n------------------------------------------------------\n  部門別        金額      比率  \n"
                                        "==========    ========  ========\n"
                                        "吧台-B1             50       07%\n"
                                        "熱炒區-K1          200       30%\n"
                                        "湯麵區-K2          300       46%\n"
                                        "Z9部門              75       11%");
    // Shares are cut to whole percents with two digits. 50/650 is 7.7% and prints 07%; 200/650 is
    // 30.8% and prints 30%; 75/650 is 11.5% and prints 11%.
    EXPECT_EQ(msgText(*w), QStringLiteral("營業中\n") + pos + QStringLiteral("\n") + dept);

    // A second click appends a second block after an empty line.
    day.cmdQryByPOS_Click();
    EXPECT_EQ(msgText(*w), QStringLiteral("營業中\n") + pos + QStringLiteral("\n") + dept + QStringLiteral("\n") + pos);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Loaders, ALookUpWithoutAnswerShowsNoEarlierRows)
{
    // The store answers after 1.5 s but the connect timeout is 1 s. The POS block must print its
    // heading only, without the 99 row left in fgTmp.
    startStore(demoStore(), {"--tag", "S01", "--delay-ms", "1500"});
    gTCP.giConnectTimeOut = 1;
    openPage(fmQV71SQ::PageStoreStatus);
    find<QPlainTextEdit>("txtMsg")->setPlainText(QStringLiteral("old"));
    FlexGrid &tmp = w->fgTmp();
    tmp.setCols(2);
    tmp.appendRows({{"99", "123"}});
    w->dayRecords().cmdQryByPOS_Click();
    EXPECT_EQ(msgText(*w), QStringLiteral("old\n\n----------------------\n  工作站      金  額  \n========== ==========="));
}

TEST_F(Loaders, OrderLinesOfOneItem)
{
    startStore(demoStore(), {"--tag", "S01"});
    openPage(fmQV71SQ::PageItems);
    FlexGrid &items = grid("fgS1List");
    ASSERT_GT(items.rows(), 1);
    items.setRow(0);
    const qsizetype before = requests().size();
    w->dayRecords().cmdQryItem_Click(); // the heading row: nothing
    EXPECT_EQ(requests().size(), before);

    // Row 1's type and name pick the item. The dialog lists that item's ORDERI lines for the day
    // with OK hidden, and is closed with Cancel.
    items.setRow(1);
    const QString name = items.textMatrix(1, 1);
    int lines = 0;
    qvtest::DialogDriver drv;
    drv.next()
        .check([&](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("單品明細查詢"));
            EXPECT_FALSE(qvtest::DialogDriver::find<QPushButton>(dlg, "cmdOK")->isVisible());
            const FlexGrid &g = qvtest::DialogDriver::find<FlexGridView>(dlg, "fgCode")->grid();
            EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("桌次號"));
            EXPECT_EQ(g.textMatrix(0, 22), QStringLiteral("修改日期"));
            lines = g.rows() - 1;
            if (lines > 0)
                EXPECT_EQ(g.textMatrix(1, 5), name);
        })
        .click("cmdCancel");
    w->dayRecords().cmdQryItem_Click();
    EXPECT_EQ(drv.done(), 1);
    EXPECT_GT(lines, 0);
    // The type number goes into the statement unquoted, the item name in single quotes.
    EXPECT_EQ(requests().mid(before),
              QList<QByteArray>{select(QStringLiteral("SELECT   RNo, OrderPID,    OrderTime, RefCheckNo, TypeNo,   ItemName, ItemType, "
                                                      "Price,   Qty, Amt, PriceType, PriceCap,   RefKPType, KPort, OrderUserID, POSID, "
                                                      "DelMark,   KPMark, KSMark, ServType, Remark, FileDate, UpdDate FROM ORDERI  Where "
                                                      "OrderDate = '2026/11/03 00:00:00'   AND TypeNo = ")
                                       + items.textMatrix(1, 0) + QStringLiteral("   AND ItemName = '") + name
                                       + QStringLiteral("' ORDER BY FileDate "))});
}

namespace {

// Two checks of 2026/11/03, the first with a quote in its number, and their items.
QString checksStore()
{
    // '' inside an SQL string gives one quote, so the first check number is 261103'01. Any
    // statement carrying it must double the quote again. That check's second line is voided
    // (DelMark Y).
    return schema()
           + "INSERT INTO OCHECK (OPDate, CheckDate, ShiftID, ShiftName, CheckNo, BillTime, CustTotal, OrderAmt, Service,"
             " Tax, Discount, CheckAmt, CashAmt, PayType, FileDate) VALUES"
             " ('2026/11/03', '2026/11/03', '1', 'A', '261103''01', '12:10:00', 3, 900, 90, 0, 0, 990, 290, '1', '2026/11/03 12:10:00'),"
             " ('2026/11/03', '2026/11/03', '1', 'A', '26110302', '12:30:00', 2, 500, 50, 0, 0, 550, 550, '', '2026/11/03 12:30:00');"
             "INSERT INTO ORDERI (OrderDate, OrderPID, OrderTime, ListNo, ItemName, Price, Qty, Amt, RefCheckNo, DelMark) VALUES"
             " ('2026/11/03', '1103001', '11:50:00', 1, '牛肉麵', 300, 2, 600, '261103''01', ''),"
             " ('2026/11/03', '1103001', '11:50:00', 2, '滷味', 300, 1, 300, '261103''01', 'Y'),"
             " ('2026/11/03', '1103002', '12:20:00', 1, '白飯', 20, 2, 40, '26110302', '');";
}

// Collects only visible frmPrint windows; hidden ones are ignored.
QList<frmPrint *> openPreviews()
{
    QList<frmPrint *> out;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<frmPrint *>(t); p && p->isVisible())
            out << p;
    return out;
}

void closePreviews()
{
    for (frmPrint *p : openPreviews())
        p->close();
    // Runs the deferred deletes posted so far, so closed previews do not linger into the next
    // openPreviews call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(Loaders, ChecksPageSumsAndTheItemsOfACheck)
{
    startStore(checksStore());
    openPage(fmQV71SQ::PageChecks);
    FlexGrid &g = grid("fg1");
    ASSERT_EQ(g.rows(), 3);
    DayRecordPages &day = w->dayRecords();

    g.setRow(1);
    // fg1_Click shows the check number and keeps it in fvCheckNo. cmdCalc sums CheckAmt over all
    // rows (990 + 550 = 1,540). cmdCalcChecks over the selected rows also gives the cash, 290 +
    // 550 = 840.
    day.fg1_Click();
    EXPECT_EQ(w->elaMsg()->caption(), QStringLiteral("帳單號碼:261103'01"));
    EXPECT_EQ(w->fvCheckNo, QStringLiteral("261103'01"));
    day.cmdCalc_Click();
    EXPECT_EQ(w->elaMsg()->caption(), QStringLiteral("目前結帳總金額:1,540"));
    g.setIsSelected(1, true);
    g.setIsSelected(2, true);
    day.cmdCalcChecks_Click();
    EXPECT_EQ(w->elaMsg()->caption(), QStringLiteral("總金額:1,540, 現收:840"));
    day.cmdBottom_Click();
    EXPECT_EQ(g.row(), 2);

    // The items of the first check: the statement as the store received it, and the window's fields.
    g.setRow(1);
    qvtest::DialogDriver drv;
    drv.next()
        .check([](QWidget *) {
            fmOrderI &oi = fmOrderI::instance();
            EXPECT_EQ(oi.txtOrderPID()->text(), QStringLiteral("261103'01"));
            EXPECT_EQ(oi.txtCustTotal()->text(), "3");
            EXPECT_EQ(oi.lblTblName()->text(), "");
            EXPECT_EQ(oi.lblOrderTime()->text(), "");
            ASSERT_EQ(oi.fgOrder().rows(), 3); // a voided line too
            EXPECT_EQ(oi.fgOrder().textMatrix(1, 2), QStringLiteral("牛肉麵"));
            EXPECT_EQ(oi.fgOrder().textMatrix(2, 17), "Y");
            EXPECT_EQ(oi.txtOrderAmt()->text(), "900");
        })
        .closeBox();
    day.cmdOrderI_Click();
    // orderItemsSql doubles the quote inside the check number, as the contains check shows.
    const QByteArray expected = select(ChecksPage::orderItemsSql(QStringLiteral("261103'01")));
    EXPECT_TRUE(expected.contains("WHERE refCheckNo = '261103''01' ORDER BY"));
    EXPECT_EQ(requests().last(), expected);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Loaders, ItemsOfACheckAfterAnErrorReply)
{
    // With ORDERI dropped the store answers with an error. The window still opens with the
    // selected check's number and without the earlier lines, and one message reports the error.
    startStore(checksStore() + "DROP TABLE ORDERI;");
    openPage(fmQV71SQ::PageChecks);
    grid("fg1").setRow(2);
    // Lines of an earlier check are in the window.
    FlexGrid &order = fmOrderI::instance().fgOrder();
    order.setRows(order.fixedRows());
    order.appendRow({"10:00:00", "1", QStringLiteral("舊品項")});
    int shownRows = -1;
    qvtest::DialogDriver drv;
    drv.next().check([&](QWidget *) { shownRows = fmOrderI::instance().fgOrder().rows(); }).closeBox();
    w->dayRecords().cmdOrderI_Click();
    EXPECT_EQ(shownRows, 1); // the window is shown, without items
    EXPECT_EQ(fmOrderI::instance().txtOrderPID()->text(), "26110302");
    ASSERT_EQ(prompt.messages().size(), 1); // the store's error, from the reply handler
}

TEST_F(Loaders, ItemsAndDailyReportWhenTheStoreNeverAnswers)
{
    // ConnectTimeOut in extraIni lets the loader's statement time out, so fg1 has only its
    // heading. A row is then added by hand: check C9, 4 guests, amount 1000, cash 300, pay type 1.
    extraIni << "ConnectTimeOut=1";
    startStore(checksStore(), {"--fault", "never-answer"});
    openPage(fmQV71SQ::PageChecks); // the loader's statement times out
    FlexGrid &g = grid("fg1");
    ASSERT_EQ(g.rows(), 1);
    QStringList row(21);
    row[1] = "2026/11/03";
    row[3] = "C9";
    row[5] = "4";
    row[10] = "1000";
    row[11] = "300";
    row[12] = "1";
    g.appendRow(row);
    g.setRow(1);

    FlexGrid &order = fmOrderI::instance().fgOrder();
    order.appendRow({"10:00:00", "1", QStringLiteral("舊品項")});
    int shownRows = -1;
    qvtest::DialogDriver drv;
    drv.next().check([&](QWidget *) { shownRows = fmOrderI::instance().fgOrder().rows(); }).closeBox();
    w->dayRecords().cmdOrderI_Click();
    EXPECT_EQ(shownRows, 1);
    EXPECT_EQ(fmOrderI::instance().txtOrderPID()->text(), "C9");

    // The pay-type names of an earlier query must not print after a time-out.
    w->fgTmp().setRows(0);
    // fgTmp holds a pay-type name from an earlier query. The daily report must print the default
    // 信用卡 for pay type 1 instead.
    w->fgTmp().setCols(2);
    w->fgTmp().appendRow({"1", QStringLiteral("舊卡名")});
    closePreviews();
    w->dayRecords().cmdPrint_Click();
    const QList<frmPrint *> shown = openPreviews();
    ASSERT_EQ(shown.size(), 1);
    const QString dump = shown.first()->vsp().dump();
    EXPECT_FALSE(dump.contains(QStringLiteral("舊卡名")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"    信用卡\""))) << dump.toStdString();
    // The day the grid holds, not the day the program started (2026/12/12).
    EXPECT_TRUE(dump.contains(QStringLiteral("營業日期: 2026/11/03")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"1+C\"")));
    closePreviews();
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Loaders, MonthlyReportAsThePageWasLoaded)
{
    // One November day: net 11000 with service 1000, and a remark containing '|'.
    startStore(schema()
               + "INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('PayType', '1', 'VISA');"
                 "INSERT INTO M_CHECK (OPDate, UserID, CustTotal, OrderAmt, Service, Tax, Discount, CheckAmt, CashAmt,"
                 " CardAmt, SignAmt, PPayAmt, OtherAmt, Remark, FileDate, UpdDate) VALUES"
                 " ('2026/11/02', 'B001', 40, 11000, 1000, 0, 0, 11000, 6000, 3000, 2000, 0, 0, '停電|早收', '2026/11/02 22:30:00', NULL);");
    find<QCheckBox>("chkSaleAmtNoService")->setChecked(true);
    openPage(fmQV71SQ::PageMonthRevenue);
    // Cleared after loading: the report stays as the page was loaded.
    find<QCheckBox>("chkSaleAmtNoService")->setChecked(false);
    closePreviews();
    w->dayRecords().cmdPrintDD_Click();
    const QList<frmPrint *> shown = openPreviews();
    ASSERT_EQ(shown.size(), 1);
    frmPrint &p = *shown.first();
    EXPECT_EQ(p.fvHeader, QStringLiteral("月營收金額報表"));
    const FlexGrid &m = p.fgList();
    ASSERT_EQ(m.rows(), 3);
    EXPECT_EQ(m.textMatrix(0, 0), QStringLiteral("店別 : 台北信義店"));
    // Pay type 1 is named VISA from xxCODE; code 2 has no entry and keeps the placeholder 2金額2.
    EXPECT_EQ(m.textMatrix(1, 5), "VISA");
    EXPECT_EQ(m.textMatrix(1, 6), QStringLiteral("2金額2"));
    // The day column shows month/day and the weekday in brackets; 2026/11/02 is a Monday, 一.
    EXPECT_EQ(m.textMatrix(2, 0), QStringLiteral("11/02(一)"));
    EXPECT_EQ(m.textMatrix(2, 2), "10000");
    // A '|' in the remark comes out as the full-width ｜.
    EXPECT_EQ(m.textMatrix(2, 9), QStringLiteral("停電｜早收"));
    EXPECT_TRUE(p.vsp().dump().contains(QStringLiteral("\"合計\" | >900 \"40\" | >1200 \"10,000\"")));
    closePreviews();
    EXPECT_TRUE(prompt.messages().isEmpty());
}
