// The live-status page against demo stores served by qv71-storesim on
// loopback: figures and totals, a refused login, a closed port, a store that
// answers a query with an error, a query that gets no answer, cancel, automatic
// repetition, and the messages to the stores.
#include "MainWindowFixture.h"

#include "core/StoreLink.h"
#include "core/basSOCKET.h"
#include "dialogs/fmMsgEdit.h"
#include "main/DayRecordPages.h"
#include "main/LiveStatusPage.h"
#include "platform/Big5.h"
#include "platform/Database.h"
#include "platform/ProgramInfo.h"
#include "support/DialogDriver.h"
#include "support/FileText.h"
#include "support/StoreSimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

using namespace qv;
using namespace qv::LiveStatus;

namespace {

// Business date written into every store's xxPARAM as OPDate; expectedFigures filters every daily
// figure on it, and the page's status column is expected to read it back as "營業日:2026/11/30".
const QString kOpDate = QStringLiteral("2026/11/30");

using qvtest::sourceText;

// A demo store's database: schema, base seed, its month of records, its
// business date, and whatever the test adds.
QString storeSql(const QString &code, const QString &extra = {})
{
    // The script runs in this order: schema, base seed, the store's demo file, the OPDate row,
    // then extra. Extra comes last so a test can change what the seed built, e.g. "DROP TABLE
    // M_CHECK;" to make the month query fail.
    return sourceText("db/schema_sqlite.sql") + sourceText("db/seed_base.sql") + sourceText("db/demo_" + code + ".sql")
           + QStringLiteral("\nINSERT OR REPLACE INTO xxPARAM (ParamID, ParamValue) VALUES ('OPDate', '%1');\n").arg(kOpDate)
           + extra;
}

// Figures of one store worked out from its data with SQL of our own.
struct Expected {
    // One value per figure column of the page, each a sum or count over the business date. Bills
    // is the count of settled checks, used when guests totals 0.
    double guests = 0, bills = 0, settled = 0, expense = 0, unpaid = 0, month = 0;
};

// Builds the store's database a second time in a private in-memory SQLite connection named
// "expected". It registers the same SQL functions the program registers, runs each non-blank
// statement of the script, and then reads each figure with its own query. A statement that fails
// is reported but does not stop the rest.
Expected expectedFigures(const QString &sql)
{
    Expected e;
    {
        // The inner block makes db go out of scope before removeDatabase below, so no QSqlDatabase
        // handle still uses the connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("expected"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open());
        EXPECT_TRUE(Database::registerSqliteFunctions(db));
        for (const QString &stmt : Database::splitStatements(sql))
            if (!stmt.trimmed().isEmpty())
                EXPECT_TRUE(QSqlQuery(db).exec(stmt)) << stmt.left(80).toStdString();
        // Returns column 0 of the first row as a double, or 0.0 when the query fails or returns no
        // row. With tableKept false a failing query is not reported, which suits a table the test
        // dropped on purpose.
        auto one = [&](const QString &q, bool tableKept = true) {
            QSqlQuery r(db);
            const bool ran = r.exec(q);
            if (tableKept)
                EXPECT_TRUE(ran) << q.toStdString();
            return ran && r.next() ? r.value(0).toDouble() : 0.0;
        };
        // Template for a date match, e.g. day.arg("CheckDate") gives "substr(CheckDate, 1, 10) =
        // '2026/11/30'", so a timestamp such as '2026/11/30 00:00:00' still matches on its first
        // ten characters.
        const QString day = QStringLiteral("substr(%1, 1, 10) = '") + kOpDate + u'\'';
        // Only checks with a non-empty BillTime count as settled, for guests, bills and settled
        // alike. SQLite's total() gives 0.0 rather than NULL when no row matches.
        e.guests = one("SELECT total(CustTotal) FROM OCHECK WHERE " + day.arg("CheckDate") + " AND BillTime <> ''");
        e.bills = one("SELECT count(*) FROM OCHECK WHERE " + day.arg("CheckDate") + " AND BillTime <> ''");
        e.settled = one("SELECT total(CheckAmt) FROM OCHECK WHERE " + day.arg("CheckDate") + " AND BillTime <> ''");
        // Expense means order items whose name starts with 支出, on the business date.
        e.expense = one("SELECT total(Amt) FROM ORDERI WHERE " + day.arg("OrderDate") + " AND ItemName LIKE '支出%'");
        // Unpaid means orders of the day with no check number or no bill time.
        e.unpaid = one("SELECT total(OrderAmt) FROM ORDERH WHERE " + day.arg("OrderDate")
                       + " AND (CheckNo = '' OR BillTime = '')");
        // Month figure: every M_CHECK row whose OPDate starts with "2026/11". When the script
        // drops M_CHECK the query is allowed to fail and the figure stays 0.
        e.month = one("SELECT total(OrderAmt) FROM M_CHECK WHERE substr(OPDate, 1, 7) = '2026/11'", sql.contains("DROP TABLE M_CHECK") == false);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("expected"));
    return e;
}

// Picks a random port from 2000 to 9899, so it always has four digits, and keeps it only if a
// local listen succeeds on it. The probe server closes when it leaves scope, so nothing of this
// process listens there afterwards. Returns 0 after 40 failed tries.
quint16 closedFourDigitPort()
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        const quint16 p = quint16(QRandomGenerator::global()->bounded(2000, 9900));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, p))
            return p;
    }
    return 0;
}

// Runs the event loop in slices of at most 20 ms until done() holds or ms milliseconds pass. The
// last done() call decides, so a condition met just as the deadline passes still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class LiveStatusTest : public qvtest::MainWindowTest {
protected:
    // One demo store. sim stays null for a closed store, and sql is kept in both cases for
    // expectedFigures.
    struct Store {
        QString name, code, sql;
        std::unique_ptr<qvtest::StoreSimProcess> sim;
        quint16 port = 0;
    };

    // Starts a store (or, with closed, only takes a port nobody listens on).
    Store &addStore(const QString &name, const QString &code, const QString &extraSql = {},
                    const QStringList &args = {}, bool closed = false)
    {
        // Each Store is heap-held, so the reference returned stays valid when later addStore calls
        // grow the stores vector.
        auto s = std::make_unique<Store>();
        s->name = name;
        s->code = code;
        s->sql = storeSql(code, extraSql);
        if (closed) {
            s->port = closedFourDigitPort();
        } else {
            s->sim = std::make_unique<qvtest::StoreSimProcess>();
            s->sim->setInitSql(s->sql);
            // The password passed here is the same one openWindow writes into each store list row.
            EXPECT_TRUE(
                qvtest::startOnFourDigitPort(*s->sim, QStringList{"--password", "8527", "--tag", code} + args, 9900));
            s->port = s->sim->port();
        }
        stores.push_back(std::move(s));
        return *stores.back();
    }

    // Writes one store list row per added store, in the order they were added, so it must come
    // after every addStore. Store i then appears on row i + 1 of the page.
    void openWindow(const QStringList &iniExtra = {})
    {
        QStringList rows;
        for (const auto &s : stores)
            rows << QStringLiteral("%1,127.0.0.1,8527,,,%2").arg(s->name).arg(s->port);
        writeStoreList(rows);
        dir->writeIni(QStringList{"ConnectTimeOut=5"} + iniExtra);
        open();
        // Every run starts with a repeat interval of 2. Tests that want 1 set it after this call.
        live().txtTrySec->setText("2");
    }

    LiveStatusPage &live() const { return w->liveStatus(); }
    FlexGrid &list() const { return live().fgList->grid(); }
    // Row 0 of the list is the header. Store lines follow, and after a query run a totals row "總計"
    // comes last.
    QString cell(int r, int c) const { return list().textMatrix(r, c); }

    std::vector<std::unique_ptr<Store>> stores;
};

TEST_F(LiveStatusTest, AllStoresOnlineFiguresAndTotals)
{
    addStore(QStringLiteral("台北信義店"), "S01",
             "INSERT INTO ORDERI (OPDate, OrderDate, ItemName, Amt) VALUES ('2026/11/30', '2026/11/30', '支出雜項', 350);\n"
             "INSERT INTO ORDERI (OPDate, OrderDate, ItemName, Amt) VALUES ('2026/11/30', '2026/11/30', '支出瓦斯', 1200.5);\n");
    addStore(QStringLiteral("台中公益店"), "S02");
    addStore(QStringLiteral("高雄夢時代店"), "S03");
    openWindow();

    live().cmdQry_Click();

    // Header, three stores and the totals row.
    ASSERT_EQ(list().rows(), 5);
    double guests = 0, net = 0, unpaid = 0, month = 0, expense = 0;
    for (int i = 0; i < 3; ++i) {
        const Expected e = expectedFigures(stores[size_t(i)]->sql);
        const int r = i + 1;
        SCOPED_TRACE(stores[size_t(i)]->code.toStdString());
        EXPECT_EQ(cell(r, ColName), stores[size_t(i)]->name);
        // The guests column falls back to the bill count when the guest total is 0. The totals
        // below add the same value.
        EXPECT_EQ(cell(r, ColGuests), plainNumber(e.guests == 0 ? e.bills : e.guests));
        // Net is settled minus expense, e.g. S01's expense is lowered by its two added rows.
        EXPECT_EQ(cell(r, ColNet), amount(e.settled - e.expense));
        EXPECT_EQ(cell(r, ColUnpaid), plainNumber(e.unpaid));
        EXPECT_EQ(cell(r, ColMonth), amount(e.month));
        EXPECT_EQ(cell(r, ColExpense), plainNumber(e.expense));
        EXPECT_EQ(cell(r, ColStatus), "營業日:2026/11/30");
        EXPECT_GT(e.settled, 0);
        guests += e.guests == 0 ? e.bills : e.guests;
        net += e.settled - e.expense;
        unpaid += e.unpaid;
        month += e.month;
        expense += e.expense;
    }
    // S01's two added expense rows give 350 + 1200.5 = 1550.5.
    EXPECT_EQ(cell(1, ColExpense), "1550.5");
    EXPECT_GT(unpaid, 0);
    EXPECT_EQ(cell(4, ColName), "總計");
    EXPECT_EQ(cell(4, ColGuests), plainNumber(guests));
    EXPECT_EQ(cell(4, ColNet), amount(net));
    EXPECT_EQ(cell(4, ColUnpaid), plainNumber(unpaid));
    EXPECT_EQ(cell(4, ColMonth), amount(month));
    EXPECT_EQ(cell(4, ColExpense), plainNumber(expense));
    EXPECT_EQ(text("txtDisconnectCnt"), "0");
    EXPECT_EQ(text("txtQryTime"), "2026/12/12  10:00");
    EXPECT_FALSE(shown("cmdCancel"));
    EXPECT_TRUE(live().cmdQry->isEnabled());
    EXPECT_FALSE(w->fbQryRunning());
    EXPECT_FALSE(w->link().isConnected());
    EXPECT_EQ(lamps(), "--E");
    // The interval in use is saved to the settings when the run starts.
    EXPECT_EQ(GetSetting("QV71", ProgramInfo::name(), "TrySec"), "2");
    EXPECT_TRUE(prompt.messages().isEmpty());
    // The business date went to the stores in their dialect.
    EXPECT_TRUE(stores[0]->sim->requestLog().contains("CheckDate = '2026/11/30 00:00:00'"));
}

// Three kinds of failure, each on one store, and a fourth store that answers normally. The run
// must go on past each of them.
TEST_F(LiveStatusTest, RefusedLoginClosedPortAndQueryErrorsDoNotEndTheRun)
{
    addStore(QStringLiteral("台北信義店"), "S01", {}, {"--fault", "refuse-login"});
    addStore(QStringLiteral("台中公益店"), "S02", {}, {}, /*closed*/ true);
    // No month table: query 6 is answered with an error.
    addStore(QStringLiteral("高雄夢時代店"), "S03", "DROP TABLE M_CHECK;\n");
    addStore(QStringLiteral("台南中西店"), "S01");
    openWindow();
    // The fourth store reuses S01's data, so its figures match S01's own demo set.
    live().txtTrySec->setText("1");

    live().cmdQry_Click();

    ASSERT_EQ(list().rows(), 6);
    EXPECT_EQ(cell(1, ColStatus), "密碼錯誤");
    EXPECT_EQ(cell(1, ColGuests), "");
    EXPECT_EQ(cell(2, ColStatus), "連線失敗");
    EXPECT_EQ(cell(2, ColNet), "");
    // A store never reached shows no figure at all: its month stays empty, not "0".
    for (int r : {1, 2})
        for (int c : {ColGuests, ColNet, ColUnpaid, ColMonth, ColExpense})
            EXPECT_EQ(cell(r, c), "") << r << ' ' << c;
    const Expected e3 = expectedFigures(stores[2]->sql);
    // Only the month query of store 3 failed. Its other figures still show, and its status gains
    // the "(部分資料未回覆)" suffix.
    EXPECT_EQ(cell(3, ColMonth), "");
    EXPECT_EQ(cell(3, ColNet), amount(e3.settled - e3.expense));
    EXPECT_EQ(cell(3, ColStatus), "營業日:2026/11/30 (部分資料未回覆)");
    const Expected e4 = expectedFigures(stores[3]->sql);
    EXPECT_EQ(cell(4, ColMonth), amount(e4.month));
    EXPECT_EQ(cell(4, ColStatus), "營業日:2026/11/30");
    EXPECT_EQ(cell(5, ColName), "總計");
    // Totals add only the stores that answered: rows 1 and 2 add nothing.
    EXPECT_EQ(cell(5, ColNet), amount(e3.settled - e3.expense + e4.settled - e4.expense));
    EXPECT_EQ(cell(5, ColMonth), amount(e4.month));
    // The refused login and the closed port both count as disconnects. The query error does not.
    EXPECT_EQ(text("txtDisconnectCnt"), "2");
    EXPECT_FALSE(text("txtQryTime").isEmpty());
    // The operator sees no message box for any of it.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// A store that stops answering: its queries time out and show nothing, never
// the figures of the store asked before it.
TEST_F(LiveStatusTest, TimedOutQueriesShowNothing)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    addStore(QStringLiteral("台中公益店"), "S02", {}, {"--fault", "never-answer"});
    // The timeout is set both in the ini and directly on gTCP after open, so this store's silence
    // ends within a second.
    openWindow({"ConnectTimeOut=1"});
    gTCP.giConnectTimeOut = 1;

    live().cmdQry_Click();

    ASSERT_EQ(list().rows(), 4);
    EXPECT_FALSE(cell(1, ColNet).isEmpty());
    for (int c : {ColGuests, ColNet, ColUnpaid, ColMonth, ColExpense})
        EXPECT_EQ(cell(2, c), "") << c;
    // Its business day unanswered is not today's: said as unanswered.
    EXPECT_EQ(cell(2, ColStatus), businessDayUnanswered() + " (部分資料未回覆)");
    EXPECT_EQ(cell(3, ColName), "總計");
    // Store 2 adds nothing, so the total equals store 1's figure.
    EXPECT_EQ(cell(3, ColNet), cell(1, ColNet));
}

TEST_F(LiveStatusTest, MonthNotCountedHidesTheColumnAndSkipsTheQuery)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    openWindow();
    // Clicking the check box saves its state at once.
    live().chkdNotCalcMonthAmt->click();
    EXPECT_EQ(GetSetting("QV71", ProgramInfo::name(), "chkdNotCalcMonthAmt"), "1");

    live().cmdQry_Click();

    EXPECT_TRUE(list().colHidden(ColMonth));
    EXPECT_EQ(cell(1, ColMonth), "");
    EXPECT_EQ(cell(2, ColMonth), "");
    // The month query is never sent when the month is not counted.
    EXPECT_FALSE(stores[0]->sim->requestLog().contains("M_Check"));
}

TEST_F(LiveStatusTest, SelectedStoresOnly)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    addStore(QStringLiteral("台中公益店"), "S02");
    openWindow();
    // In select mode only the rows chosen in fgStore are asked.
    live().chkSelectStore->click();
    EXPECT_EQ(GetSetting("QV71", ProgramInfo::name(), "chkSelectStore"), "1");

    // None selected: the list is emptied to its header and no totals line is added.
    live().cmdQry_Click();
    EXPECT_EQ(list().rows(), 1);
    EXPECT_TRUE(text("txtQryTime").isEmpty());

    // Row 2 of fgStore is the second store added (row 0 is the header).
    live().fgStore->grid().setIsSelected(2, true);
    live().cmdQry_Click();
    ASSERT_EQ(list().rows(), 3);
    EXPECT_EQ(cell(1, ColName), "台中公益店");
    EXPECT_EQ(cell(2, ColName), "總計");
    // The store that was not chosen gets no request at all.
    EXPECT_TRUE(stores[0]->sim->requestLog().isEmpty());
}

TEST_F(LiveStatusTest, CancelWhileALoginIsAwaited)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    addStore(QStringLiteral("台中公益店"), "S02");
    addStore(QStringLiteral("高雄夢時代店"), "S03");
    openWindow();
    int logins = 0;
    // Cancel is issued when the second login starts. singleShot(0) defers it until the signal
    // handler has returned, so it runs from the event loop while the login is awaited.
    QObject::connect(&w->link(), &StoreLink::loginStarted, w.get(), [&] {
        if (++logins == 2)
            QTimer::singleShot(0, w.get(), [&] { live().cmdCancel_Click(); });
    });

    live().cmdQry_Click();

    EXPECT_EQ(logins, 2);
    // Store 1 finished before cancel, store 2 was in login, store 3 was never reached.
    ASSERT_EQ(list().rows(), 4); // three store lines, no totals line
    EXPECT_EQ(cell(1, ColStatus), "營業日:2026/11/30");
    EXPECT_EQ(cell(2, ColStatus), "");
    EXPECT_EQ(cell(3, ColStatus), "");
    EXPECT_NE(cell(3, ColName), "總計");
    EXPECT_TRUE(text("txtQryTime").isEmpty());
    EXPECT_FALSE(shown("cmdCancel"));
    EXPECT_TRUE(live().cmdQry->isEnabled());
    EXPECT_FALSE(w->fbQryRunning());
    EXPECT_FALSE(w->link().isConnected());
    EXPECT_TRUE(stores[2]->sim->requestLog().isEmpty());
}

TEST_F(LiveStatusTest, AutomaticRepetition)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    openWindow();
    live().txtTrySec->setText("1");

    // Checking the box starts a run at once and arms the timer.
    live().chkAutoQuery->click();
    EXPECT_EQ(live().queryRuns(), 1);
    EXPECT_FALSE(shown("cmdQry"));
    EXPECT_TRUE(live().TimerAutoQuery->isActive());
    ASSERT_TRUE(waitUntil([&] { return live().queryRuns() >= 3; }));
    // Waits for the run in progress to end before the box is unchecked.
    ASSERT_TRUE(waitUntil([&] { return w->isEnabled() && !w->fbQryRunning(); }));
    EXPECT_EQ(cell(2, ColName), "總計");

    live().chkAutoQuery->click();
    EXPECT_FALSE(live().TimerAutoQuery->isActive());
    EXPECT_TRUE(shown("cmdQry"));
    EXPECT_EQ(text("lblMode"), "");
    const int runs = live().queryRuns();
    // The wait is longer than the 1-second interval, so a timer still firing would raise the run
    // count.
    qv::fmQV71SQ::pauseEvents(1500);
    EXPECT_EQ(live().queryRuns(), runs);
}

TEST_F(LiveStatusTest, CancelStopsTheAutomaticRepetition)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    openWindow();
    live().txtTrySec->setText("1");
    live().chkAutoQuery->click();
    // Cancel stops the timer but leaves the box checked.
    live().cmdCancel_Click();
    EXPECT_FALSE(live().TimerAutoQuery->isActive());
    EXPECT_TRUE(live().chkAutoQuery->isChecked());
}

TEST_F(LiveStatusTest, TrySecMustBeANumber)
{
    openWindow();
    live().txtTrySec->setText("abc");
    // A value with letters fails validation and shows "必需為數字". An empty value is accepted.
    EXPECT_FALSE(live().txtTrySec_Validate());
    EXPECT_EQ(w->elaMsg()->caption(), "必需為數字");
    live().txtTrySec->setText("");
    EXPECT_TRUE(live().txtTrySec_Validate());
    // An empty list: the run starts and ends at once with 7 seconds saved.
    live().cmdQry_Click();
    // No store was added, so the run has nothing to ask. The empty interval is saved as 7.
    EXPECT_EQ(GetSetting("QV71", ProgramInfo::name(), "TrySec"), "7");
    EXPECT_EQ(text("txtDisconnectCnt"), "0");
}

// --- Messages ---------------------------------------------------------------------------

QByteArray rtmsgf(const QString &text) { return "QV71RTMSGF00" + Big5::encode(text) + '\x03'; }

TEST_F(LiveStatusTest, MessageToTheStoresOfThePage)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    addStore(QStringLiteral("台中公益店"), "S02", {}, {}, /*closed*/ true);
    addStore(QStringLiteral("高雄夢時代店"), "S03");
    openWindow();
    live().txtTrySec->setText("1");
    const QString msg = QStringLiteral("今日17:00盤點\r\n請準時");

    // Nothing to send yet.
    live().cmdSendMsg1_Click();
    EXPECT_EQ(w->elaMsg()->caption(), "無要傳送的訊息");

    // The driver answers the next dialog that opens, the editor shown by cmdEditMsg1_Click: it
    // fills txtMsg with msg and clicks OK.
    qvtest::DialogDriver drv;
    drv.next()
        .check([&](QWidget *dlg) { qvtest::DialogDriver::find<QPlainTextEdit>(dlg, "txtMsg")->setPlainText(msg); })
        .click("cmdOK");
    live().cmdEditMsg1_Click();
    EXPECT_EQ(w->fvBroadcastMsg, msg);
    EXPECT_TRUE(shown("cmdSendMsg1"));

    live().cmdSendMsg1_Click();

    // A message run shows one line per store and no totals row.
    ASSERT_EQ(list().rows(), 4);
    EXPECT_EQ(cell(1, ColStatus), "訊息傳送成功");
    EXPECT_EQ(cell(2, ColStatus), "連線失敗");
    EXPECT_EQ(cell(3, ColStatus), "訊息傳送成功");
    EXPECT_EQ(text("txtDisconnectCnt"), "1");
    EXPECT_FALSE(text("txtQryTime").isEmpty());
    EXPECT_TRUE(shown("cmdSendMsg1"));
    EXPECT_TRUE(shown("cmdQry"));
    EXPECT_FALSE(shown("cmdCancel"));
    const QByteArray want = rtmsgf(w->fvBroadcastMsg);
    // The framed message must be the last thing the store received.
    EXPECT_TRUE(stores[0]->sim->requestLog().endsWith(want)) << stores[0]->sim->requestLog().toStdString();
    EXPECT_TRUE(stores[2]->sim->requestLog().endsWith(want));
    EXPECT_FALSE(w->link().isConnected());
}

TEST_F(LiveStatusTest, MessageToTheConnectedStore)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    openWindow();
    // Selects the first store of fgIP as the one to connect to.
    grid("fgIP").setRow(1);
    w->cmdConnect_Click();
    ASSERT_TRUE(w->link().waitForLogin(50));
    DayRecordPages &day = w->dayRecords();
    day.txtSendMsg->setText(QStringLiteral("請回電總部"));
    day.cmdSendMsg->click();
    EXPECT_EQ(w->elaMsg()->caption(), "訊息傳送成功");
    EXPECT_TRUE(stores[0]->sim->requestLog().endsWith(rtmsgf(QStringLiteral("請回電總部"))));

    // An empty box sends nothing.
    const QByteArray before = stores[0]->sim->requestLog();
    day.txtSendMsg->clear();
    day.cmdSendMsg->click();
    EXPECT_EQ(stores[0]->sim->requestLog(), before);
}

// A message holding a character Big5 has no form for is refused before anything
// is sent, whichever way it goes out (to every store of the page, to the
// connected store, broadcast): one box in Chinese naming the message (by its
// line, in a message of several) and the character's code; no store hears a thing.
TEST_F(LiveStatusTest, AMessageBig5CannotCarryIsRefusedBeforeAnythingIsSent)
{
    addStore(QStringLiteral("台北信義店"), "S01");
    // Local UDP listener on a free port. The ini points broadcasts at it so a sent datagram can be
    // seen.
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    openWindow({"BroadcastAddr=127.0.0.1", QStringLiteral("KXMENUPort=%1").arg(listener.localPort())});
    live().txtTrySec->setText("1");
    DayRecordPages &day = w->dayRecords();
    qvtest::StoreSimProcess &store = *stores[0]->sim;
    for (const qvtest::Unmappable &u : qvtest::unmappableCharacters()) {
        SCOPED_TRACE(u.kind);
        // Checks for exactly one prompt that names the place and the character's code and contains
        // "Big5 沒有的字". It must contain neither "處理程序", "代碼" nor the character itself. The prompts
        // are then cleared for the next route.
        const auto expectOneRefusal = [&](const QString &place) {
            ASSERT_EQ(prompt.messages().size(), 1);
            const QString msg = prompt.messages().first().text;
            EXPECT_TRUE(msg.contains(place + QStringLiteral(": ") + u.code)) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("Big5 沒有的字"))) << msg.toStdString();
            for (const QString &no : {QStringLiteral("處理程序"), QStringLiteral("代碼"), u.text})
                EXPECT_FALSE(msg.contains(no)) << msg.toStdString();
            prompt.clear();
        };

        // To every store of the page: not even a login.
        w->fvBroadcastMsg = QStringLiteral("今日17:00盤點\r\n請準時") + u.text;
        QByteArray heard = store.requestLog();
        prompt.clear();
        live().cmdSendMsg1_Click();
        expectOneRefusal(QStringLiteral("第 2 行, 訊息"));
        EXPECT_EQ(store.requestLog(), heard);
        // A refusal does not mark the store's line as a failed send.
        EXPECT_NE(cell(1, ColStatus), QStringLiteral("訊息傳送失敗"));

        // To the connected store.
        grid("fgIP").setRow(1);
        w->cmdConnect_Click();
        ASSERT_TRUE(w->link().waitForLogin(50));
        heard = store.requestLog();
        day.txtSendMsg->setText(QStringLiteral("請回電總部") + u.text);
        day.cmdSendMsg->click();
        expectOneRefusal(QStringLiteral("訊息"));
        EXPECT_EQ(store.requestLog(), heard);
        // The refusal leaves the connection open. It is closed below so the next character's loop
        // can connect again.
        EXPECT_TRUE(w->link().isConnected());
        w->cmdClose_Click();

        // Broadcast.
        day.cmdUDP->click();
        expectOneRefusal(QStringLiteral("訊息"));
        // Gives any datagram time to arrive before checking that none did.
        qv::fmQV71SQ::pauseEvents(200);
        EXPECT_FALSE(listener.hasPendingDatagrams());
    }
}

TEST_F(LiveStatusTest, BroadcastGoesToTheConfiguredAddress)
{
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    openWindow({"BroadcastAddr=127.0.0.1", QStringLiteral("KXMENUPort=%1").arg(listener.localPort())});
    EXPECT_EQ(w->fvUDPHost, "127.0.0.1");
    DayRecordPages &day = w->dayRecords();

    // A message of spaces only is not sent. The later message keeps its leading spaces in the
    // datagram.
    day.txtSendMsg->setText(QStringLiteral("   "));
    day.cmdUDP->click();
    day.txtSendMsg->setText(QStringLiteral("  今晚提早打烊"));
    day.cmdUDP->click();

    ASSERT_TRUE(waitUntil([&] { return listener.hasPendingDatagrams(); }, 5000));
    // The buffer is sized to the pending datagram so it is read whole.
    QByteArray got(int(listener.pendingDatagramSize()), '\0');
    listener.readDatagram(got.data(), got.size());
    // Datagram layout: "UMSG", the Big5 text, then 0x03.
    EXPECT_EQ(got, "UMSG" + Big5::encode(QStringLiteral("  今晚提早打烊")) + '\x03');
    qv::fmQV71SQ::pauseEvents(200);
    EXPECT_FALSE(listener.hasPendingDatagrams()); // the blank message was not sent
}

TEST_F(LiveStatusTest, BroadcastAddressDefaultsToTheLimitedBroadcast)
{
    openWindow();
    // Read only: nothing is sent in this test.
    EXPECT_EQ(w->fvUDPHost, "255.255.255.255");
    EXPECT_EQ(w->fvUDPPort, 1001);
}

} // namespace

namespace {

TEST_F(LiveStatusTest, TrySecEnterMovesOnAndALetterKeepsTheFocus)
{
    openWindow();
    // The window is shown and activated so the line edit can actually take keyboard focus.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(w->selectPage(qv::fmQV71SQ::PageLiveStatus));
    QLineEdit *box = live().txtTrySec;
    box->setFocus();
    ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }, 3000));
    box->setText("x9");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    // Enter on a value with a letter shows the message, keeps the focus in the box and selects its
    // text.
    ASSERT_TRUE(waitUntil([&] { return w->elaMsg()->caption() == "必需為數字"; }, 3000));
    ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }, 3000));
    EXPECT_EQ(box->selectedText(), "x9");

    box->setText("5");
    QCoreApplication::sendEvent(box, &enter);
    // A valid number lets Enter move the focus on.
    EXPECT_TRUE(waitUntil([&] { return !box->hasFocus(); }, 3000));
}

} // namespace

namespace {

// One store service on consecutive ports answers as several stores (the bench's set-up).
TEST_F(LiveStatusTest, OneServiceServesSeveralStorePorts)
{
    qvtest::StoreSimProcess sim;
    sim.setInitSql(storeSql("S02"));
    // One simulator process opened three consecutive ports, each answering from the same S02 data.
    ASSERT_TRUE(qvtest::startOnFourDigitPort(sim, {"--password", "8527", "--ports", "3"}, 9900));
    ASSERT_EQ(sim.ports().size(), 3);
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sim.ports().at(i), sim.port() + i);
        rows << QStringLiteral("店%1,127.0.0.1,8527,,,%2").arg(i).arg(sim.ports().at(i));
    }
    writeStoreList(rows);
    dir->writeIni({"ConnectTimeOut=5"});
    open();
    live().cmdQry_Click();
    ASSERT_EQ(list().rows(), 5);
    EXPECT_EQ(text("txtDisconnectCnt"), "0");
    // All three rows read the same data, so their figures match and the unpaid total is three
    // times one store's.
    EXPECT_EQ(cell(1, ColNet), cell(3, ColNet));
    EXPECT_EQ(cell(4, ColUnpaid), plainNumber(3 * Val(cell(1, ColUnpaid))));
}

} // namespace

namespace {

// Two stores of one name are two stores: each line of the run, and of the
// message to the stores, reaches the store at its own row's address and port,
// never the place of the first row of that name, whether the rows differ by
// port or by address, one of them leaves the port to the settings, or only
// the second is chosen.
struct Place {
    const char *name = "甲店";
    const char *host = "127.0.0.1";
    int portOf = -1;        // listens on that place's port, at its own address (-1: a port of its own)
    bool usualPort = false; // its row leaves the port to the settings, whose PORTNO is its port
};
struct SameName {
    std::string name;
    QList<Place> places;
    // Rows are 1-based indices into places.
    QList<int> chosen; // the rows chosen with only the chosen stores asked ({}: every row)
};
// gtest prints a parameter through this, so failures show the case name.
void PrintTo(const SameName &c, std::ostream *os) { *os << c.name; }

std::vector<SameName> sameNames()
{
    const Place second{.host = "127.0.0.2", .portOf = 0};
    return {
        {"TwoPortsOfOneAddress", {{}, {}}},
        {"TwoAddressesOnOnePort", {{}, second}},
        {"TheUsualPortFirst", {{.usualPort = true}, {}}},
        {"TheUsualPortSecond", {{}, {.usualPort = true}}},
        {"OnlyTheSecondChosen", {{}, {}}, {2}},
        {"AnotherNameBetweenAndASecondAddress", {{}, {.name = "乙店"}, {}, second}},
    };
}

class SameNameStores : public LiveStatusTest, public ::testing::WithParamInterface<SameName> {};

TEST_P(SameNameStores, EachRowIsReachedAtItsOwnPlace)
{
    const SameName &c = GetParam();
    const int n = int(c.places.size());
    // Each store's own expense makes its figures its own.
    QStringList sqls, rows;
    std::vector<std::unique_ptr<qvtest::StoreSimProcess>> sims;
    QList<quint16> ports;
    QString usual;
    for (int i = 0; i < n; ++i) {
        const Place &p = c.places[i];
        // Data codes cycle S01, S02, S03 by index, so a fourth place uses S01 again.
        const QString code = QStringLiteral("S0%1").arg(i % 3 + 1);
        // Each store gets its own expense of 100 × (i + 1) + 7, e.g. 107, 207, 307, so each row's
        // figures show which store answered.
        sqls << storeSql(code, QStringLiteral("INSERT INTO ORDERI (OPDate, OrderDate, ItemName, Amt) VALUES "
                                              "('2026/11/30', '2026/11/30', '支出雜項', %1);\n")
                                   .arg(100 * (i + 1) + 7));
        sims.push_back(std::make_unique<qvtest::StoreSimProcess>());
        qvtest::StoreSimProcess &sim = *sims.back();
        sim.setInitSql(sqls.last());
        const QStringList args{"--password", "8527", "--tag", code, "--address", p.host};
        // A place that borrows another's port can only name an earlier place, because ports holds
        // only the stores started so far.
        if (p.portOf < 0)
            ASSERT_TRUE(qvtest::startOnFourDigitPort(sim, args, 9900)) << i;
        else
            ASSERT_TRUE(sim.start(args + QStringList{"--port", QString::number(ports[p.portOf])})) << i;
        ports << sim.port();
        if (p.usualPort)
            usual = QString::number(sim.port());
        // With usualPort the row's port field is left empty, and PORTNO in the ini supplies that
        // store's port.
        rows << QStringLiteral("%1,%2,8527,,,%3")
                    .arg(QString::fromUtf8(p.name), p.host, p.usualPort ? QString() : QString::number(sim.port()));
    }
    writeStoreList(rows);
    dir->writeIni(QStringList{"ConnectTimeOut=5"} + (usual.isEmpty() ? QStringList{} : QStringList{"PORTNO=" + usual}));
    open();
    live().txtTrySec->setText("2");
    // lines holds the rows asked: the chosen ones, or every row 1..n when none are chosen.
    QList<int> lines = c.chosen;
    if (!lines.isEmpty()) {
        live().chkSelectStore->click();
        for (int r : lines)
            live().fgStore->grid().setIsSelected(r, true);
    } else {
        for (int r = 1; r <= n; ++r)
            lines << r;
    }

    live().cmdQry_Click();

    // Rows asked plus header and totals.
    ASSERT_EQ(list().rows(), lines.size() + 2);
    for (int k = 0; k < lines.size(); ++k) {
        const int i = lines[k] - 1;
        SCOPED_TRACE(i);
        const Expected e = expectedFigures(sqls[i]);
        EXPECT_EQ(cell(k + 1, ColName), QString::fromUtf8(c.places[i].name));
        EXPECT_EQ(cell(k + 1, ColStatus), "營業日:2026/11/30");
        EXPECT_EQ(cell(k + 1, ColExpense), plainNumber(e.expense));
        EXPECT_EQ(cell(k + 1, ColNet), amount(e.settled - e.expense));
    }
    EXPECT_EQ(text("txtDisconnectCnt"), "0");
    // A store hears anything only if its row was asked.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(sims[size_t(i)]->requestLog().isEmpty(), !lines.contains(i + 1)) << i;

    w->fvBroadcastMsg = QStringLiteral("今日17:00盤點");
    live().cmdSendMsg1_Click();

    // The message run shows one line per row asked and no totals row.
    ASSERT_EQ(list().rows(), lines.size() + 1);
    const QByteArray want = rtmsgf(w->fvBroadcastMsg);
    for (int k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(cell(k + 1, ColStatus), "訊息傳送成功") << k;
        EXPECT_TRUE(sims[size_t(lines[k] - 1)]->requestLog().endsWith(want)) << lines[k];
    }
    // Each asked store got the message exactly once, and no other store got it.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(sims[size_t(i)]->requestLog().count(want), lines.contains(i + 1) ? 1 : 0) << i;
}

// Each instance is named after its case, e.g.
// SameNameStores.EachRowIsReachedAtItsOwnPlace/TwoPortsOfOneAddress.
INSTANTIATE_TEST_SUITE_P(LiveStatus, SameNameStores, ::testing::ValuesIn(sameNames()),
                         [](const auto &info) { return info.param.name; });

} // namespace
