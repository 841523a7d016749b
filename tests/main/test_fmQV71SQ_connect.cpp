// Connecting to a store service (qv71-storesim on a loopback port): lamps,
// mode label and header, and the page switch around the login.
#include "MainWindowFixture.h"

#include "core/StoreLink.h"
#include "core/basSOCKET.h"
#include "main/LiveStatusPage.h"
#include "main/SeatMapPage.h"
#include "main/StockPages.h"
#include "support/StoreSimProcess.h"

#include "core/basADODB.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>

using namespace qv;
using qvtest::MainWindowTest;

namespace {

using qvtest::startOnFourDigitPort;

// Fixture that opens the main window on a store list pointing at two store simulators. Each test
// starts both simulators itself, with its own options, before calling openWithStores, because the
// store rows are built from the simulators' ports.
class Connect : public MainWindowTest {
protected:
    // One store row per service, the port in the Remark column.
    void openWithStores(const QStringList &iniExtra = {})
    {
        // APID=QV71 is always written first, followed by any settings the test adds, such as
        // AutoQuery=Y or an enciphered TCP_VNC_PWD.
        dir->writeIni(QStringList{"APID=QV71"} + iniExtra);
        writeStoreList({QStringLiteral("一號店,127.0.0.1,right,,,%1").arg(sim.port()),
                        QStringLiteral("二號店,127.0.0.1,right,,,%1").arg(sim2.port())});
        open();
        // Drops the prompts and beeps recorded during start-up, so each test counts only those
        // caused by its own steps.
        prompt.clear();
    }
    // Choosing row 0 of fgIP makes every connect refuse, so rows 1 and 2 are the two stores in
    // list order.
    void chooseRow(int r) { grid("fgIP").setRow(r); }

    // sim serves row 1 and sim2 serves row 2.
    qvtest::StoreSimProcess sim, sim2;
};

} // namespace

TEST_F(Connect, RightPasswordTurnsTheLampGreen)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right", "--dbkind", "JET", "--tag", "T9"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    // Right after the click, before any reply arrives, the window shows the yellow lamp, the login
    // mode and the store name in the header; the green state comes only with the reply.
    find<QPushButton>("cmdConnect")->click();
    EXPECT_EQ(lamps(), "-W-");
    EXPECT_EQ(text("lblMode"), "Login..");
    EXPECT_EQ(text("lblHead_0"), QStringLiteral("一號店"));
    // Returns true here because the simulator accepted the password within the 100 ms allowed.
    EXPECT_TRUE(w->link().waitForLogin(100));
    EXPECT_EQ(lamps(), "G--");
    EXPECT_EQ(text("lblMode"), "Connected.  ");
    EXPECT_EQ(w->fvHostIP, "127.0.0.1");
    EXPECT_EQ(w->fvStoreName, QStringLiteral("一號店"));
    EXPECT_EQ(w->fvLoginPwd, "right");
    // The database kind and tag come from the simulator's options (--dbkind JET, --tag T9), and
    // the JET kind also makes "#" the date quote character.
    EXPECT_EQ(w->fvStoreDBType(), "JET");
    EXPECT_EQ(w->fvStoreTag(), "T9");
    EXPECT_EQ(gBase.gsDateQuote, "#");
    EXPECT_TRUE(prompt.messages().isEmpty());

    // Closing undoes the login: the lamp goes back to disconnected, the header returns to QVSQ and
    // the host address is emptied.
    find<QPushButton>("cmdClose")->click();
    EXPECT_EQ(lamps(), "--E");
    EXPECT_EQ(text("lblMode"), "DisConnect.");
    EXPECT_EQ(text("lblHead_0"), "QVSQ");
    EXPECT_EQ(w->fvHostIP, "");
}

TEST_F(Connect, WrongPasswordKeepsTheYellowLampAndShowsTheReply)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "other"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    w->cmdConnect_Click();
    // A rejected login leaves the lamp yellow instead of returning it to disconnected. The reply's
    // text appears in exactly one prompt, and its code is kept in gsTCPCode.
    EXPECT_FALSE(w->link().waitForLogin(100));
    EXPECT_EQ(lamps(), "-W-");
    EXPECT_EQ(text("lblMode"), "Login..");
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("密碼錯誤"));
    EXPECT_EQ(gTCP.gsTCPCode, "01");
}

TEST_F(Connect, TheCommonPasswordWinsOverTheRow)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "common"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    // The row's password is "right" but the simulator accepts only "common", so a successful login
    // proves the ini password is sent in place of the row's.
    openWithStores({QStringLiteral("TCP_VNC_PWD=") + EncryptForIni("common")});
    chooseRow(1);
    w->cmdConnect_Click();
    EXPECT_TRUE(w->link().waitForLogin(100));
    EXPECT_EQ(w->fvLoginPwd, "common");
}

TEST_F(Connect, NoStoreChosenOnlyTellsSo)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    // With no store row chosen, the click only sets the status caption and beeps twice; no
    // connection is tried, so the lamp stays disconnected.
    chooseRow(0);
    w->cmdConnect_Click();
    EXPECT_EQ(w->elaMsg()->caption(), QStringLiteral("請先選取要連接的分店.."));
    EXPECT_EQ(lamps(), "--E");
    EXPECT_EQ(prompt.beeps(), 2);
}

TEST_F(Connect, AStorePageSwitchLogsInAndStaysConnected)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    // Choosing a store page while on the setup page logs in first, and selectPage returns true
    // only after the login succeeds.
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageChecks);
    EXPECT_EQ(lamps(), "G--");
    EXPECT_EQ(w->elaMsg()->caption(), "");

    // the same store: no new login
    const QByteArray before = sim.requestLog();
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageMonthRevenue));
    EXPECT_EQ(sim.requestLog().count("TCPCNT"), before.count("TCPCNT"));

    // page 0 keeps the connection and resets the header
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    EXPECT_EQ(text("lblHead_0"), "QVSQ");
    EXPECT_EQ(lamps(), "G--");

    // another store on the same address (its own port): the old connection goes,
    // the new one logs in
    chooseRow(2);
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_EQ(lamps(), "G--");
    EXPECT_EQ(w->fvStoreName, QStringLiteral("二號店"));
    EXPECT_NE(sim2.requestLog().indexOf("TCPCNT"), -1);

    // page 2 drops the connection
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageLiveStatus));
    EXPECT_EQ(lamps(), "--E");
    EXPECT_EQ(w->liveStatus().queryRuns(), 0);
}

TEST_F(Connect, AFailedLoginCancelsTheSwitch)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "other"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    // A rejected login makes selectPage return false and keeps the window on page 0.
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup);
    EXPECT_EQ(lamps(), "-W-");
    ASSERT_EQ(prompt.messages().size(), 1); // the reply handler's, none of the switch's own
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("密碼錯誤"));

    // a click on the tab goes through the same switch
    w->show();
    QTabBar *bar = find<QTabWidget>("tabPage")->tabBar();
    const QPoint at = bar->tabRect(fmQV71SQ::PageChecks).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup);
    // The click tried the login again and produced a second rejection prompt, while the page
    // stayed on 0.
    EXPECT_EQ(prompt.messages().size(), 2);
}

TEST_F(Connect, NoAnswerWithinTheLimitCancelsTheSwitch)
{
    // Nothing listens on this port: the connection fails at once.
    qvtest::StoreSimProcess gone;
    // Starting and then stopping a simulator gives a port that was free a moment ago and now has
    // no listener.
    ASSERT_TRUE(startOnFourDigitPort(gone, {"--password", "right"}));
    const quint16 port = gone.port();
    gone.stop();
    dir->writeIni({});
    writeStoreList({QStringLiteral("一號店,127.0.0.1,right,,,%1").arg(port)});
    open();
    chooseRow(1);
    // With an empty ini and a single row whose port refuses connections, the switch returns false
    // and stays on page 0.
    find<QLineEdit>("txtTrySec")->setText("2.5");
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup);
}

TEST_F(Connect, WithoutAChosenStoreEveryStorePageIsRefused)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(0);
    // Store pages need a chosen store and refuse with a different caption from the connect
    // button's; pages 2 and 0 open without one.
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_EQ(w->elaMsg()->caption(), QStringLiteral("請先選擇一家分店.."));
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageLiveStatus));
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
}

TEST_F(Connect, WhileAnAllStoreLoopRunsOnlyPageZeroOpens)
{
    // One table area, so that the seat map opens.
    sim.setInitSql("CREATE TABLE TBLAREA (AreaNo INTEGER, AreaName TEXT); INSERT INTO TBLAREA VALUES (1, 'A');"
                   "CREATE TABLE TBLINFO (TblNo INTEGER, AreaNo INTEGER, TblName TEXT, DispTop INTEGER, DispLeft INTEGER,"
                   " SeqCount INTEGER, TblSeat INTEGER, Remark TEXT);"
                   "CREATE TABLE ORDERH (OPDate TEXT, BillTime TEXT, TblName TEXT, CustTotal INTEGER, OrderAmt REAL);");
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    // Timer1 is started by hand so the test can show that even a refused switch stops it.
    w->seatMap().Timer1->start(1000);
    // While the all-store query flag is set, every page except 0 is refused, including page 2.
    // Page 0 still opens and keeps the connection.
    w->setQryRunning(true);
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageLiveStatus));
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSeatMap);
    // a refused switch still stops the seat-map refresh
    EXPECT_FALSE(w->seatMap().Timer1->isActive());
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    EXPECT_EQ(lamps(), "G--");
    // Clearing the flag lets store pages open again.
    w->setQryRunning(false);
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageChecks));
}

TEST_F(Connect, PageZeroOpensDuringTheQueryThatASwitchToPageTwoStarted)
{
    // The 300 ms reply delay keeps the page 2 query running long enough for the poll timer to fire
    // while it is still going.
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right", "--delay-ms", "300"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right", "--delay-ms", "300"}));
    openWithStores({"AutoQuery=Y"}); // opens on page 2 with its query, from the event loop
    // Lets the queued AutoQuery start run, after which the switch to page 0 gives the test its
    // starting point.
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSetup));
    bool tried = false, opened = false;
    QTimer poll;
    poll.setInterval(10);
    // The timer fires from the event loop that the running query keeps turning. The first tick
    // that sees fbQryRunning asks once for page 0, while the page 2 switch is still inside
    // selectPage.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!tried && w->fbQryRunning()) {
            tried = true;
            opened = w->selectPage(fmQV71SQ::PageSetup);
        }
    });
    poll.start();
    w->selectPage(fmQV71SQ::PageLiveStatus);
    poll.stop();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(opened);
    // After the page 2 switch returns, the page 0 requested during its query is the one shown.
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup); // the later choice stands
    EXPECT_EQ(text("lblHead_0"), "QVSQ");
}

TEST_F(Connect, TheLoginWaitRunsItsWholeLimit)
{
    // A listener that takes the connection and never answers the login.
    QTcpServer silent;
    // Tries random four-digit ports up to 30 times, since any chosen port may already be in use.
    for (int attempt = 0; attempt < 30 && !silent.isListening(); ++attempt)
        silent.listen(QHostAddress::LocalHost, quint16(QRandomGenerator::global()->bounded(2000, 10000)));
    ASSERT_TRUE(silent.isListening());
    dir->writeIni({});
    writeStoreList({QStringLiteral("一號店,127.0.0.1,right,,,%1").arg(silent.serverPort())});
    open();
    chooseRow(1);
    // The 2600 ms bound follows from rounding 2.55 up to 26 steps; rounding down to 25 steps would
    // give only 2500 ms, which the check below rejects.
    find<QLineEdit>("txtTrySec")->setText("2.55"); // 26 steps of 0.1 s
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageChecks));
    // A listener that accepts the connection but never replies keeps the wait going, so the
    // elapsed time covers the whole limit.
    EXPECT_GE(clock.elapsed(), 2600); // never ends early
}

TEST_F(Connect, ThePleaseWaitTextOfASwitchBeeps)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    prompt.clear();
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageChecks));
    // A successful switch leaves its please-wait text in gADO.gvMsg and beeps twice.
    EXPECT_EQ(gADO.gvMsg, QStringLiteral("分店連線查詢作業中, 請稍候.."));
    EXPECT_EQ(prompt.beeps(), 2);
}

TEST_F(Connect, EverySwitchEmptiesTheLegendAndStopsTheSeatMapTimer)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    chooseRow(1);
    // The legend text and the timer are both set before the switch, so the test can see it clear
    // the stock legend and stop the seat-map timer with its interval reset to 0.
    w->stock().lblMessage->setText("legend");
    w->seatMap().Timer1->start(1000);
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageItems));
    EXPECT_EQ(w->stock().lblMessage->text(), "");
    EXPECT_FALSE(w->seatMap().Timer1->isActive());
    EXPECT_EQ(w->seatMap().Timer1->interval(), 0);
}

TEST_F(Connect, AutoQueryRunsTheAllStoreQueryOnPageTwo)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    // AutoQuery opens page 2 once from the event loop. Each later entry to page 2 runs the query
    // again and drops the store connection.
    openWithStores({"AutoQuery=Y"});
    QCoreApplication::processEvents(); // the query starts from the event loop
    EXPECT_EQ(w->liveStatus().queryRuns(), 1);
    chooseRow(1);
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageChecks));
    EXPECT_TRUE(w->selectPage(fmQV71SQ::PageLiveStatus));
    EXPECT_EQ(lamps(), "--E");
    EXPECT_EQ(w->liveStatus().queryRuns(), 2);
}

TEST_F(Connect, DateDoubleClickTakesThePickedDay)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    // setDatePicker replaces the picker dialog with a function that fills in the date and returns
    // whether a day was picked; a false result leaves txtOpDate unchanged.
    fmQV71SQ::setDatePicker([](QDate &d) {
        d = QDate(2026, 1, 5);
        return true;
    });
    w->txtOpDate_DblClick();
    EXPECT_EQ(text("txtOpDate"), "2026/01/05");
    fmQV71SQ::setDatePicker([](QDate &) { return false; });
    w->txtOpDate_DblClick();
    EXPECT_EQ(text("txtOpDate"), "2026/01/05");
    // Restores the real picker so this static replacement does not carry over into other tests.
    fmQV71SQ::setDatePicker(nullptr);
}

TEST_F(Connect, LoadersGetTheBusinessDateAndTheStoreAndPageTenLoadsNothing)
{
    ASSERT_TRUE(startOnFourDigitPort(sim, {"--password", "right"}));
    ASSERT_TRUE(startOnFourDigitPort(sim2, {"--password", "right"}));
    openWithStores();
    QList<QStringList> loads;
    // pageLoading reports the page number, the txtOpDate text and the chosen store's name; here
    // page 13 receives row 2's store.
    QObject::connect(w.get(), &fmQV71SQ::pageLoading, [&](int page, const QString &date, const QString &store) {
        loads.append({QString::number(page), date, store});
    });
    chooseRow(2);
    find<QLineEdit>("txtOpDate")->setText("2026/11/30");
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageCardLog));
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0], (QStringList{"13", "2026/11/30", QStringLiteral("二號店")}));

    // With the lock open, the admin page opens and logs in (green lamp) but emits no pageLoading.
    w->MgtSet("OPEN");
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageAdmin));
    EXPECT_EQ(loads.size(), 1);
    EXPECT_EQ(lamps(), "G--");
    // locking on a locked page goes back to page 0 through the switch
    w->MgtSet("LOCK");
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup);
    EXPECT_EQ(text("lblHead_0"), "QVSQ");
    // a page made unavailable cannot be chosen
    EXPECT_FALSE(w->selectPage(fmQV71SQ::PageOperators));
}
