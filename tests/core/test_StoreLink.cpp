// The store link end to end over loopback against qv71-storesim.
#include "core/StoreLink.h"
#include "core/basSOCKET.h"
#include "core/StoreReplyDisplay.h"
#include "core/Globals.h"
#include "platform/Big5.h"
#include "platform/ProgramEnd.h"
#include "support/ScriptedPrompt.h"
#include "support/StoreSimProcess.h"
#include "support/TestFolder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace qv;
using qvtest::StoreSimProcess;

namespace {

// Seed SQL the simulator runs before serving: two OCHECK rows whose table names are Chinese, so
// replies carry Big5 double-byte text, and one id_user row. A select of both OCHECK rows into a
// ReplyTable(1) therefore ends with rowCount 3, row 0 plus two records.
const char *kTables =
    "CREATE TABLE OCHECK (CheckNo TEXT, TblName TEXT, Amt INT);"
    "INSERT INTO OCHECK VALUES ('A001', '靠窗一', 350), ('A002', '包廂', 1200);"
    "CREATE TABLE id_user (UserID TEXT, UserName TEXT);"
    "INSERT INTO id_user VALUES ('01', '王小明');";

// Each test gets its own folder, scripted prompt, simulator process and link. Members are
// destroyed in reverse order, so the link goes before the simulator it talks to. The gTCP reply
// values are globals, so SetUp and TearDown both reset them to keep one test's reply out of the
// next.
class StoreLinkE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetTCPReplyValues();
        sim.setInitSql(QString::fromUtf8(kTables));
    }
    void TearDown() override { resetTCPReplyValues(); }

    // Starts the service with the options and logs in with the password.
    bool startAndLogin(const QStringList &args = {}, const QString &password = QStringLiteral("secret"))
    {
        // The service always expects "secret"; the password argument is only what the link sends,
        // so passing another one makes the login fail on purpose.
        QStringList all{QStringLiteral("--password"), QStringLiteral("secret")};
        all << args;
        if (!sim.start(all))
            return false;
        link.connectToStore(QStringLiteral("127.0.0.1"), sim.port(), QStringLiteral("QV71"), password);
        return link.waitForLogin(100);
    }

    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompt;
    StoreSimProcess sim;
    StoreLink link;
};

// Joins every prompt text with '|', so one comparison checks both how many messages were shown and
// what they said.
QString messagesText(const qvtest::ScriptedPrompt &p)
{
    QStringList all;
    for (const auto &m : p.messages())
        all << m.text;
    return all.join(QLatin1Char('|'));
}

} // namespace

// A login reply that names no JET store leaves the SQL Server dialect: single quotes around dates
// and getDate() for now. The request log must begin with the login itself: app id QV71, command
// TCPCNT, code 00, the masked password and the end byte 0x03.
TEST_F(StoreLinkE2E, LoginAcceptedSetsTheSqlServerDialect)
{
    gBase.gsDBNow.clear();
    QSignalSpy accepted(&link, &StoreLink::loginAccepted);
    ASSERT_TRUE(startAndLogin({"--tag", "T01"}));
    EXPECT_TRUE(link.isLoggedIn());
    EXPECT_EQ(link.mode(), QStringLiteral("Connected.  "));
    EXPECT_EQ(link.storeDBType(), QStringLiteral("SQL"));
    EXPECT_EQ(link.storeTag(), QStringLiteral("T01"));
    EXPECT_EQ(gBase.gsDateQuote, QStringLiteral("'"));
    EXPECT_EQ(gBase.gsDBNow, QStringLiteral("getDate()"));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(prompt.messages().isEmpty());
    // The login went out as the first request; its password is masked in the service's log.
    EXPECT_TRUE(sim.requestLog().startsWith("QV71TCPCNT00******\x03"));
}

TEST_F(StoreLinkE2E, LoginRefusedForAWrongPasswordOrARefusingStore)
{
    // Two stores refuse: one because the link sends "wrong", one given --fault refuse-login
    // although the password is right. Both must leave the link not logged in yet in mode Login..,
    // emit loginRefused once and show one password message.
    for (const QStringList &args : {QStringList{}, QStringList{"--fault", "refuse-login"}}) {
        StoreSimProcess s;
        ASSERT_TRUE(s.start(QStringList{"--password", "secret"} + args));
        StoreLink l;
        QSignalSpy refused(&l, &StoreLink::loginRefused);
        prompt.clear();
        l.connectToStore("127.0.0.1", s.port(), "QV71", args.isEmpty() ? "wrong" : "secret");
        EXPECT_FALSE(l.waitForLogin(100));
        EXPECT_FALSE(l.isLoggedIn());
        EXPECT_EQ(l.mode(), QStringLiteral("Login.."));  // stays yellow until closed
        EXPECT_EQ(refused.count(), 1);
        EXPECT_EQ(messagesText(prompt), QStringLiteral("密碼錯誤"));
    }
}

TEST_F(StoreLinkE2E, JetLoginSwitchesTheDialectAndDateLiteralsWork)
{
    // --dbkind JET switches to # date literals and now(); the query uses both, and three rows
    // means row 0 plus both OCHECK records came back.
    ASSERT_TRUE(startAndLogin({"--dbkind", "JET"}));
    EXPECT_EQ(gBase.gsDateQuote, QStringLiteral("#"));
    EXPECT_EQ(gBase.gsDBNow, QStringLiteral("now()"));
    ReplyTable fg(1);
    ASSERT_TRUE(SelectData("QV71", "SELECT CheckNo FROM OCHECK WHERE #2024/01/31# > '2024/01/01' AND year(" + gBase.gsDBNow + ") > 2000 ORDER BY CheckNo", fg, link, 0));
    EXPECT_EQ(fg.rowCount(), 3);
}

// The grid starts with row 0 and a stale row; a successful select replaces the stale row, so two
// records give rowCount 3 and glTCPCount 2. Passing 1 as the last argument puts a row of column
// names at index 1, so the same select then gives 4.
TEST_F(StoreLinkE2E, SelectLoadsRowsWithAndWithoutTheHeaderRecord)
{
    ASSERT_TRUE(startAndLogin({"--announce-dbtype"}));
    const QString sql = QStringLiteral("SELECT CheckNo, TblName, Amt FROM OCHECK ORDER BY CheckNo");
    ReplyTable fg(1);
    fg.addRow({"stale"});
    ASSERT_TRUE(SelectData("QV71", sql, fg, link, 0));
    EXPECT_EQ(fg.columnCount(), 3);
    ASSERT_EQ(fg.rowCount(), 3);
    EXPECT_EQ(fg.rows()[1], (QStringList{"A001", QStringLiteral("靠窗一"), "350"}));
    EXPECT_EQ(fg.rows()[2], (QStringList{"A002", QStringLiteral("包廂"), "1200"}));
    EXPECT_EQ(gTCP.gsTCPCode, QStringLiteral("00"));
    EXPECT_EQ(gTCP.glTCPCount, 2);
    EXPECT_FALSE(gTCP.gbTCPReply);
    EXPECT_EQ(link.mode(), QStringLiteral("DataRCV"));

    ASSERT_TRUE(SelectData("QV71", sql, fg, link, 1));
    ASSERT_EQ(fg.rowCount(), 4);
    EXPECT_EQ(fg.rows()[1], (QStringList{"CheckNo", "TblName", "Amt"}));

    // Code "04" travels as it is; the request reaches the store byte for byte.
    ASSERT_TRUE(SelectData("QV71", QStringLiteral("SELECT UserName FROM id_user"), fg, link, 0, "04"));
    EXPECT_EQ(fg.text(1, 0), QStringLiteral("王小明"));
    EXPECT_TRUE(sim.requestLog().contains("QV71SELECT04" + Big5::encode("SELECT UserName FROM id_user") + '\x03'));
    EXPECT_TRUE(sim.requestLog().contains("QV71SELECT00" + Big5::encode(sql) + '\x03'));
}

// A failed select leaves the grid as it was and shows the store's text once, in the information
// style. After setQueryRunning(true) the same failure shows nothing, although gsTCPData still
// holds the text.
TEST_F(StoreLinkE2E, ErrorReplyIsShownUnlessAnAllStoreLoopRuns)
{
    ASSERT_TRUE(startAndLogin());
    ReplyTable fg(1);
    fg.addRow({"old"});
    EXPECT_FALSE(SelectData("QV71", "SELECT * FROM nosuch", fg, link, 0));
    EXPECT_EQ(fg.rowCount(), 1);
    EXPECT_EQ(gTCP.gsTCPCode, QStringLiteral("01"));
    EXPECT_TRUE(gTCP.gsTCPData.contains(QLatin1String("nosuch")));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, gTCP.gsTCPData);
    EXPECT_EQ(prompt.messages()[0].style, int(vbInformation));

    // A text with "sctime" asks for a database update.
    prompt.clear();
    EXPECT_FALSE(SelectData("QV71", "SELECT SCTime FROM OCHECK", fg, link, 0));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.endsWith(QStringLiteral("\r\n店內資料庫需更新!")));

    prompt.clear();
    link.setQueryRunning(true);
    EXPECT_FALSE(SelectData("QV71", "SELECT * FROM nosuch", fg, link, 0));
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_TRUE(gTCP.gsTCPData.contains(QLatin1String("nosuch")));
}

// One inserted row brings OCHECK to three. A command the store does not know leaves the reply
// argument untouched, which is why it is preset. UPDPWD changes the password the store expects, as
// the close and login with n3w shows.
TEST_F(StoreLinkE2E, UpdateAndCommandsWithTheirReplies)
{
    ASSERT_TRUE(startAndLogin());
    EXPECT_TRUE(UpdateData("QV71", QStringLiteral("INSERT INTO OCHECK VALUES ('A003', '外帶', 80)"), {}, link));
    EXPECT_EQ(gTCP.glTCPCount, 1);
    EXPECT_FALSE(UpdateData("QV71", "UPDATE nosuch SET x = 1", {}, link));
    ReplyTable fg(1);
    ASSERT_TRUE(SelectData("QV71", "SELECT count(*) AS n FROM OCHECK", fg, link, 0));
    EXPECT_EQ(fg.text(1, 0), QStringLiteral("3"));

    QString reply = QStringLiteral("unchanged");
    EXPECT_TRUE(SEND_TCPCMD("QV71", "QSTORE", "2024/05/01", reply, link));
    EXPECT_EQ(reply, QStringLiteral("營業日 2024/05/01: 營業中"));
    reply = QStringLiteral("unchanged");
    prompt.clear();
    EXPECT_FALSE(SEND_TCPCMD("QV71", "NOSUCH", "", reply, link));
    EXPECT_EQ(reply, QStringLiteral("unchanged"));

    EXPECT_TRUE(SEND_TCPCMD("QV71", "RTMSGF", QStringLiteral("今日盤點"), reply, link));
    EXPECT_TRUE(sim.output("RTMSGF", 5000).contains(QStringLiteral("RTMSGF 今日盤點")));

    // A new connection password holds for the next login.
    EXPECT_TRUE(SEND_TCPCMD("QV71", "UPDPWD", " UpdatePwd n3w", reply, link));
    link.close();
    link.connectToStore("127.0.0.1", sim.port(), "QV71", "n3w");
    EXPECT_TRUE(link.waitForLogin(100));
}

// With never-answer and a time-out of 1, all three request kinds fail without a prompt: the grid
// keeps its two rows and the reply keeps "same".
TEST_F(StoreLinkE2E, NoReplyWithinTheLimitLeavesTheGridAlone)
{
    ASSERT_TRUE(startAndLogin({"--fault", "never-answer"}));
    gTCP.giConnectTimeOut = 1;
    ReplyTable fg(1);
    fg.addRow({"kept"});
    EXPECT_FALSE(SelectData("QV71", "SELECT 1", fg, link, 0));
    EXPECT_EQ(fg.rowCount(), 2);
    QString reply = "same";
    EXPECT_FALSE(SEND_TCPCMD("QV71", "QSTORE", "2024/05/01", reply, link));
    EXPECT_EQ(reply, QStringLiteral("same"));
    EXPECT_FALSE(UpdateData("QV71", "DELETE FROM OCHECK", {}, link));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// One store sends replies a byte at a time, the other cuts them at seeded random places; the Big5
// names must still decode whole when a read ends in the middle of a double-byte character.
TEST_F(StoreLinkE2E, RepliesSplitByteByByteAndAtRandom)
{
    for (const QStringList &args : {QStringList{"--chunk", "1"}, QStringList{"--fault", "split-random", "--seed", "7"}}) {
        StoreSimProcess s;
        s.setInitSql(QString::fromUtf8(kTables));
        ASSERT_TRUE(s.start(QStringList{"--password", "pw"} + args));
        StoreLink l;
        l.connectToStore("127.0.0.1", s.port(), "QV71", "pw");
        ASSERT_TRUE(l.waitForLogin(100));
        ReplyTable fg(1);
        ASSERT_TRUE(SelectData("QV71", "SELECT TblName, Amt FROM OCHECK ORDER BY CheckNo", fg, l, 0));
        ASSERT_EQ(fg.rowCount(), 3);
        EXPECT_EQ(fg.text(1, 0), QStringLiteral("靠窗一"));
        EXPECT_EQ(fg.text(2, 0), QStringLiteral("包廂"));
        EXPECT_EQ(fg.text(2, 1), QStringLiteral("1200"));
    }
}

// A reply header is 18 bytes (QV71, QSTORE, code 00, six digits), so third.left(19) ends after the
// first byte of 營. The first read thus holds a one-record select, the close notice and a cut
// reply: the select must load one row, the notice must emit storeClosing and show its message, and
// the held byte must join the rest sent later.
TEST_F(StoreLinkE2E, TwoRepliesInOneReadAndTheStartOfAThird)
{
    ASSERT_TRUE(startAndLogin({"--fault", "never-answer"}));
    QSignalSpy closing(&link, &StoreLink::storeClosing);
    const QByteArray select = "QV71SELECT00000001N;" + Big5::encode(QStringLiteral("甲")) + ";RECORD_1\x03";
    const QByteArray notice = "QV71TCPCLS00000000\x03";
    const QByteArray third = "QV71QSTORE00000000" + Big5::encode(QStringLiteral("營業中")) + '\x03';
    // Everything up to the middle of the third reply's double-byte text in one write.
    QTimer::singleShot(100, [&] { sim.sendRaw(select + notice + third.left(19)); });
    ReplyTable fg(1);
    ASSERT_TRUE(SelectData("QV71", "SELECT N", fg, link, 0));
    ASSERT_EQ(fg.rowCount(), 2);
    EXPECT_EQ(fg.text(1, 0), QStringLiteral("甲"));
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(messagesText(prompt), QStringLiteral("遠端TCP通訊服務程式已關閉"));

    // The rest of the third reply answers the next request.
    QTimer::singleShot(100, [&] { sim.sendRaw(third.mid(19)); });
    QString reply;
    ASSERT_TRUE(SEND_TCPCMD("QV71", "QSTORE", "2024/05/01", reply, link));
    EXPECT_EQ(reply, QStringLiteral("營業中"));
}

// 20000 rows of 50 digits plus one Big5 character pass a megabyte. The six digits after code 00 in
// the kept header, 020000, match the record count, and row 20000 must still hold the last record
// intact.
TEST_F(StoreLinkE2E, OneMegabyteReply)
{
    sim.setInitSql("CREATE TABLE big (n INT, t TEXT);"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000)"
                   " INSERT INTO big SELECT x, printf('%050d', x) || '乙' FROM c;");
    ASSERT_TRUE(startAndLogin());
    ReplyTable fg(1);
    ASSERT_TRUE(SelectData("QV71", "SELECT n, t FROM big ORDER BY n", fg, link, 0));
    EXPECT_GT(gTCP.gsTCPData.size(), 1000000);
    EXPECT_EQ(gTCP.gsTCPBuffer, QStringLiteral("QV71SELECT00020000"));
    ASSERT_EQ(fg.rowCount(), 20001);
    EXPECT_EQ(fg.text(20000, 0), QStringLiteral("20000"));
    EXPECT_EQ(fg.text(20000, 1), QStringLiteral("%1乙").arg(20000, 50, 10, QLatin1Char('0')));
}

// The store delays each answer by 300 ms and the second select starts 50 ms into the first wait.
// It must fail at once with the not-yet-answered message, be written to QV71SQ.ERR under
// basSOCKET_SelectData and never reach the store, while the first still gets its answer.
TEST_F(StoreLinkE2E, SecondRequestWhileOneWaitsIsRefused)
{
    ASSERT_TRUE(startAndLogin({"--delay-ms", "300"}));
    ReplyTable first(1), second(1);
    bool secondResult = true;
    QTimer::singleShot(50, [&] { secondResult = SelectData("QV71", "SELECT 2 AS b", second, link, 0); });
    ASSERT_TRUE(SelectData("QV71", "SELECT 1 AS a", first, link, 0));
    EXPECT_EQ(first.text(1, 0), QStringLiteral("1"));
    EXPECT_FALSE(secondResult);
    EXPECT_EQ(second.rowCount(), 1);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("分店尚未回覆前一個要求")));
    EXPECT_TRUE(folder.readBytes("QV71SQ.ERR").contains(Big5::encode("basSOCKET_SelectData")));
    // Only the first request reached the store.
    EXPECT_FALSE(sim.requestLog().contains("SELECT 2"));
}

// The first select asks the store to run qv_sleep(1500) while the time-out is 1, so that wait ends
// empty. With the time-out back at 10 the second select succeeds; column names were asked for, so
// row 1 holds "fast" and row 2 the value B, and two TCPCNT entries show the second request logged
// in again.
TEST_F(StoreLinkE2E, LateReplyIsDiscardedNotTakenAsTheNextAnswer)
{
    ASSERT_TRUE(startAndLogin());
    QSignalSpy late(&link, &StoreLink::lateReplyDiscarded);
    gTCP.giConnectTimeOut = 1;
    ReplyTable fg(1);
    EXPECT_FALSE(SelectData("QV71", "SELECT qv_sleep(1500) AS slow", fg, link, 0));
    gTCP.giConnectTimeOut = 10;
    ASSERT_TRUE(SelectData("QV71", "SELECT 'B' AS fast", fg, link, 1));
    EXPECT_EQ(fg.text(1, 0), QStringLiteral("fast"));
    EXPECT_EQ(fg.text(2, 0), QStringLiteral("B"));
    // The connection went with the time-out, so the late answer never came in;
    // the second request went out after a login of its own.
    EXPECT_EQ(late.count(), 0);
    EXPECT_EQ(sim.requestLog().count("QV71TCPCNT00"), 2);
}

namespace {
// Requests 0..n-1 on the link, each of which must get its own answer.
void expectEachAnswerItsOwn(StoreLink &link, const QString &appId, int n)
{
    // Each request asks for its own number i, so an answer left over from an earlier request would
    // show up here as the wrong number.
    for (int i = 0; i < n; ++i) {
        ReplyTable fg(1);
        ASSERT_TRUE(SelectData(appId, QStringLiteral("SELECT '%1' AS n").arg(i), fg, link, 0)) << i;
        EXPECT_EQ(fg.text(1, 0), QString::number(i));
        EXPECT_EQ(gTCP.gsTCPCmd, QStringLiteral("SELECT"));
    }
}
} // namespace

TEST_F(StoreLinkE2E, AfterTimeOutsEveryLaterAnswerGoesToItsOwnRequest)
{
    // A store that skips a request and the request after it; one that never
    // answers QSTORE after one unanswered request; and one that ignores QSTORE.
    struct Case { const char *faults; bool qstoreFirst; int waits; } cases[] = {
        {"skip-two", false, 2},
        {"skip-one,ignore-qstore", false, 1},
        {"ignore-qstore", true, 1},
    };
    // c.waits counts the failed waits; with qstoreFirst the QSTORE is the first of them, so for
    // ignore-qstore with one wait the select loop runs zero times. Afterwards five selects must
    // each get their own answer, each wait must have added one login no one saw (1 + waits TCPCNT
    // entries, one loginAccepted), and replyReceived must count 1 + 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.faults);
        StoreSimProcess s;
        s.setInitSql(QString::fromUtf8(kTables));
        ASSERT_TRUE(s.start({"--password", "secret", "--fault", c.faults}));
        StoreLink l;
        QSignalSpy late(&l, &StoreLink::lateReplyDiscarded);
        QSignalSpy replies(&l, &StoreLink::replyReceived);
        QSignalSpy logins(&l, &StoreLink::loginAccepted);
        l.connectToStore("127.0.0.1", s.port(), "AP01", "secret");
        ASSERT_TRUE(l.waitForLogin(100));
        gTCP.giConnectTimeOut = 1;
        QString status = QStringLiteral("kept");
        if (c.qstoreFirst)
            EXPECT_FALSE(SEND_TCPCMD("QV71", "QSTORE", "2024/05/01", status, l));
        for (int i = c.qstoreFirst ? 1 : 0; i < c.waits; ++i) {
            ReplyTable fg(1);
            EXPECT_FALSE(SelectData("AP01", "SELECT 'skipped' AS s", fg, l, 0)) << i;
        }
        EXPECT_EQ(status, QStringLiteral("kept"));
        expectEachAnswerItsOwn(l, QStringLiteral("AP01"), 5);
        EXPECT_TRUE(l.isConnected());
        EXPECT_EQ(late.count(), 0);
        // Each wait cost one login of the link's own, which nobody saw.
        EXPECT_EQ(s.requestLog().count("AP01TCPCNT00"), 1 + c.waits);
        EXPECT_EQ(logins.count(), 1);
        EXPECT_EQ(replies.count(), 1 + 5);
        // The only QSTORE that went out is the caller's, with the fixed id.
        EXPECT_EQ(s.requestLog().count("QSTORE"), c.qstoreFirst ? 1 : 0);
        // The QSTORE goes out under id QV71 while the link logged in as AP01, so an AP01QSTORE
        // entry would mean the link sent a QSTORE of its own.
        EXPECT_FALSE(s.requestLog().contains("AP01QSTORE"));
        EXPECT_TRUE(prompt.messages().isEmpty());
        gTCP.giConnectTimeOut = 60;
    }
}

// After the skipped request times out the link still counts as connected and logs in again on the
// next request. With the simulator stopped that login fails, so the link closes once, shows
// DisConnect. and leaves the grid's two rows; the Big5 log must name the port but not the address.
TEST_F(StoreLinkE2E, AStoreGoneAfterATimeOutClosesTheLink)
{
    ASSERT_TRUE(startAndLogin({"--fault", "skip-one"}));
    QSignalSpy closed(&link, &StoreLink::closed);
    gTCP.giConnectTimeOut = 1;
    ReplyTable fg(1);
    EXPECT_FALSE(SelectData("QV71", "SELECT 1", fg, link, 0));
    EXPECT_TRUE(link.isConnected()); // to be opened again by the next request
    const quint16 port = sim.port();
    sim.stop();
    fg.addRow({"kept"});
    EXPECT_FALSE(SelectData("QV71", "SELECT 2", fg, link, 0));
    EXPECT_EQ(fg.rowCount(), 2);
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(link.isLoggedIn());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(link.mode(), QStringLiteral("DisConnect."));
    // The log names the store by its port; the address stays out of it.
    const QString log = Big5::decode(folder.readBytes("QV71SQ.LOG"));
    EXPECT_TRUE(log.contains(QStringLiteral("逾時後重新登入分店失敗: 埠 %1").arg(port))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("127.0.0.1"))) << log.toStdString();
}

// Only the skipped request may time out; seven later selects must each get the number they asked
// for, with no late reply discarded and no prompt.
TEST_F(StoreLinkE2E, OneUnansweredRequestCostsOneWaitAndEveryLaterAnswerIsTaken)
{
    ASSERT_TRUE(startAndLogin({"--fault", "skip-one"}));
    QSignalSpy late(&link, &StoreLink::lateReplyDiscarded);
    gTCP.giConnectTimeOut = 1;
    ReplyTable fg(1);
    EXPECT_FALSE(SelectData("QV71", "SELECT 'skipped' AS s", fg, link, 0));
    for (int i = 0; i < 7; ++i) {
        const QString sql = QStringLiteral("SELECT '%1' AS n").arg(i);
        ASSERT_TRUE(SelectData("QV71", sql, fg, link, 0)) << i;
        EXPECT_EQ(fg.text(1, 0), QString::number(i));
        EXPECT_EQ(gTCP.gsTCPCmd, QStringLiteral("SELECT"));
    }
    // Only the skipped request waited: every later one was answered in time.
    EXPECT_EQ(late.count(), 0);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// close-mid-reply drops the connection partway through the answer, which must end the select as a
// failure with the grid untouched. A new connection to a good store must then parse its first
// reply with nothing left over.
TEST_F(StoreLinkE2E, ConnectionClosedMidReplyEndsTheWaitAndLeavesNothingHeld)
{
    ASSERT_TRUE(startAndLogin({"--fault", "close-mid-reply"}));
    ReplyTable fg(1);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SelectData("QV71", "SELECT CheckNo FROM OCHECK", fg, link, 0));
    EXPECT_EQ(fg.rowCount(), 1);

    // A fresh connection starts from an empty held text.
    StoreSimProcess good;
    good.setInitSql(QString::fromUtf8(kTables));
    ASSERT_TRUE(good.start({"--password", "secret"}));
    link.close();
    link.connectToStore("127.0.0.1", good.port(), "QV71", "secret");
    ASSERT_TRUE(link.waitForLogin(100));
    ASSERT_TRUE(SelectData("QV71", "SELECT CheckNo FROM OCHECK ORDER BY CheckNo", fg, link, 0));
    EXPECT_EQ(fg.text(1, 0), QStringLiteral("A001"));
}

// The seeded garbage store may answer anything; setQueryRunning(true) keeps failures silent, each
// result may add at most ten rows to the one the grid started with, and the connection must still
// be open after twenty requests.
TEST_F(StoreLinkE2E, GarbageRepliesAreFailuresNotCrashes)
{
    ASSERT_TRUE(startAndLogin({"--fault", "garbage", "--seed", "3"}));
    link.setQueryRunning(true);
    for (int i = 0; i < 20; ++i) {
        ReplyTable fg(1);
        SelectData("QV71", "SELECT 1", fg, link, 0);
        EXPECT_LE(fg.rowCount(), 1 + 10);
    }
    EXPECT_TRUE(link.isConnected());
}

// Without a connection the select shows one message. Once logged in, a time-out of 3277 is refused
// before anything is sent: one message and no trace in the request log.
TEST_F(StoreLinkE2E, RequestsNeedAConnectionAndASaneTimeOut)
{
    ReplyTable fg(1);
    EXPECT_FALSE(SelectData("QV71", "SELECT 1", fg, link, 0));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("尚未連線到分店")));

    ASSERT_TRUE(startAndLogin());
    prompt.clear();
    gTCP.giConnectTimeOut = 3277;
    EXPECT_FALSE(SelectData("QV71", "SELECT 'never sent'", fg, link, 0));
    EXPECT_EQ(prompt.messages().size(), 1);
    EXPECT_FALSE(sim.requestLog().contains("never sent"));
}

// Listening on port 0 takes a free port; closing the listener leaves nothing there, so the connect
// fails. The failure must emit socketError once and write a WinsockERROR line to the event log,
// with no prompt.
TEST_F(StoreLinkE2E, SocketErrorsGoToTheEventLog)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    QSignalSpy errors(&link, &StoreLink::socketError);
    link.connectToStore("127.0.0.1", closedPort, "QV71", "x");
    EXPECT_FALSE(link.waitForLogin(50));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(folder.readBytes("QV71SQ.LOG").contains("WinsockERROR: "));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// --udp-port 0 lets the simulator pick its UDP port. The datagram from buildBroadcast must arrive
// byte for byte, and the simulator must report the message text.
TEST_F(StoreLinkE2E, BroadcastReachesTheService)
{
    ASSERT_TRUE(sim.start({"--udp-port", "0"}));
    QUdpSocket udp;
    const QByteArray datagram = StoreProtocol::buildBroadcast(QStringLiteral("今晚提早打烊"));
    ASSERT_EQ(udp.writeDatagram(datagram, QHostAddress::LocalHost, sim.udpPort()), datagram.size());
    EXPECT_TRUE(sim.output("UMSG", 5000).contains(QStringLiteral("UMSG 今晚提早打烊")));
    EXPECT_EQ(sim.requestLog(), datagram);
}

TEST(StoreLinkPort, FourDigitRemarkOrTheDefault)
{
    // Only a remark of exactly four digits after trimming blanks gives the port; three or five
    // digits, letters, an empty remark and "-400" all fall back to the default 3501.
    const std::pair<QString, quint16> cases[] = {
        {"4000", 4000}, {" 4000 ", 4000}, {"400", 3501}, {"abcd", 3501}, {"", 3501}, {"40000", 3501}, {"-400", 3501},
    };
    for (const auto &[remark, port] : cases)
        EXPECT_EQ(StoreLink::portFor(remark, "3501"), port) << remark.toStdString();
}

// The reply handler on bytes alone, without a connection.
class StoreLinkHandler : public ::testing::Test {
protected:
    // This fixture feeds bytes straight to receiveBytes, so reply parsing is tested with no socket
    // and no simulator.
    void SetUp() override { resetTCPReplyValues(); }
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompt;
    StoreLink link;
};

TEST_F(StoreLinkHandler, LoginDataChoosesDialectAndTag)
{
    // The login data names the database kind and tag: JET_S12_b gives type JET (its first three
    // characters) and tag S12_b (after the first underscore), MSSQL_X gives MSS and X, and no data
    // keeps the single quote and getDate(). A lower-case command word still counts as the login.
    struct Case { QByteArray reply; QString quote, now, type, tag; } cases[] = {
        {"QV71TCPCNT00000000JET\x03", "#", "now()", "JET", ""},
        {"QV71tcpcnt00000000JET_S12_b\x03", "#", "now()", "JET", "S12_b"},
        {"QV71TCPCNT00000000MSSQL_X\x03", "'", "getDate()", "MSS", "X"},
        {"QV71TCPCNT00000000\x03", "'", "getDate()", "", ""},
    };
    for (const Case &c : cases) {
        link.receiveBytes(c.reply);
        EXPECT_TRUE(link.isLoggedIn());
        EXPECT_EQ(gBase.gsDateQuote, c.quote);
        EXPECT_EQ(gBase.gsDBNow, c.now);
        EXPECT_EQ(link.storeDBType(), c.type);
        EXPECT_EQ(link.storeTag(), c.tag);
    }
}

TEST_F(StoreLinkHandler, ErrorReplyTexts)
{
    // An empty, blank or too-short error reply shows the no-data text; SCTIME in the text adds the
    // database-update line; TCPCLS with code 01 is an error, not the close notice; tabs and line
    // ends are not blanks and are shown as they are. Each reply must also set gbTCPReply.
    const std::pair<QByteArray, QString> cases[] = {
        {"QV71SELECT01000000\x03", QStringLiteral("無資料")},
        {"QV71SELECT01000000   \x03", QStringLiteral("無資料")},
        {"QV71SELECT0\x03", QStringLiteral("無資料")},
        {"QV71SELECT99000000bad\x03", QStringLiteral("bad")},
        {"QV71SELECT01000000no SCTIME\x03", QStringLiteral("no SCTIME\r\n店內資料庫需更新!")},
        {"QV71TCPCLS01000000\x03", QStringLiteral("無資料")},  // not the close notice
        {"QV71SELECT01000000\t\r\n\x03", QStringLiteral("\t\r\n")},  // not only blanks
    };
    for (const auto &[bytes, text] : cases) {
        prompt.clear();
        link.receiveBytes(bytes);
        ASSERT_EQ(prompt.messages().size(), 1) << bytes.constData();
        EXPECT_EQ(prompt.messages()[0].text, text);
        EXPECT_TRUE(gTCP.gbTCPReply);
    }
}

// The listener answers every read with a SELECT reply coded 00. Only a TCPCNT reply counts as the
// login, so the link neither logs in nor refuses, and moves to DataRCV as it does for data.
TEST_F(StoreLinkE2E, AnAcceptedLoginAnsweredWithAnotherCommandIsDataReceived)
{
    // A listener that answers the login with "00" under another command word.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("QV71SELECT00000000MSSQL\x03");
        });
    });
    QSignalSpy refused(&link, &StoreLink::loginRefused);
    link.connectToStore(QStringLiteral("127.0.0.1"), server.serverPort(), QStringLiteral("QV71"), QStringLiteral("pw"));
    EXPECT_FALSE(link.waitForLogin(50));
    EXPECT_EQ(link.mode(), QStringLiteral("DataRCV"));
    EXPECT_EQ(refused.count(), 0);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(StoreLinkHandler, CloseDropsAPartialReply)
{
    // These bytes lack the end byte 0x03, so the link holds them; close() must drop them, so the
    // complete QSTORE reply that follows is parsed on its own.
    link.receiveBytes("QV71SELECT00000000half of a rep");
    link.close();
    link.receiveBytes("QV71QSTORE00000000ok\x03");
    EXPECT_EQ(gTCP.gsTCPCmd, QStringLiteral("QSTORE"));
    EXPECT_EQ(gTCP.gsTCPData, QStringLiteral("ok"));
    EXPECT_EQ(link.mode(), QStringLiteral("DataRCV"));
}

TEST_F(StoreLinkE2E, SelectLoadsTheGridControl)
{
    ASSERT_TRUE(startAndLogin({"--announce-dbtype"}));
    // Row 0 holds a title, which the test's own note calls the fixed row, and row 1 a stale value.
    // A select keeps row 0 and replaces the rest, a failed select cuts the grid back to row 0
    // alone, and DataDisp reads records ended by 0x03 with tab-separated fields, so two records
    // give three rows.
    FlexGrid fg(3, 1, 1, 0);
    fg.setTextMatrix(0, 0, QStringLiteral("標題"));
    fg.setTextMatrix(1, 0, QStringLiteral("stale"));
    ASSERT_TRUE(SelectData("QV71", "SELECT CheckNo, TblName, Amt FROM OCHECK ORDER BY CheckNo", fg, link, 0));
    EXPECT_EQ(fg.cols(), 3);
    ASSERT_EQ(fg.rows(), 3);
    EXPECT_EQ(fg.textMatrix(0, 0), QStringLiteral("標題"));  // fixed row kept
    EXPECT_EQ(fg.textMatrix(1, 1), QStringLiteral("靠窗一"));
    EXPECT_EQ(fg.textMatrix(2, 2), QStringLiteral("1200"));
    ASSERT_TRUE(SelectData("QV71", "SELECT CheckNo, TblName, Amt FROM OCHECK ORDER BY CheckNo", fg, link, 1));
    ASSERT_EQ(fg.rows(), 4);
    EXPECT_EQ(fg.textMatrix(1, 0), QStringLiteral("CheckNo"));
    EXPECT_FALSE(SelectData("QV71", "SELECT * FROM nosuch", fg, link, 0));
    EXPECT_EQ(fg.rows(), 1);

    ASSERT_TRUE(DataDisp(QStringLiteral("1\ta\x03" "2\tb\x03"), fg));
    EXPECT_EQ(fg.rows(), 3);
    EXPECT_EQ(fg.textMatrix(2, 1), QStringLiteral("b"));
}

TEST_F(StoreLinkE2E, ShortRepliesAreJudgedByTheirCode)
{
    ASSERT_TRUE(startAndLogin({"--fault", "never-answer"}));
    link.setQueryRunning(true);
    // A 15-character reply has code 00 and empty data: an update counts that as success but a
    // select does not. At 10 characters the code is empty, so both fail. A full one-record select
    // reply satisfies both.
    struct Case { QByteArray reply; bool update, select; } cases[] = {
        {"QV71SERVER00123\x03", true, false},  // 15 characters: "00", empty data
        {"QV71SERVER\x03", false, false},      // 10 characters: empty code
        {"QV71SELECT00000000A;RECORD_0\x03", true, true},
    };
    for (const Case &c : cases) {
        QTimer::singleShot(50, [&] { sim.sendRaw(c.reply); });
        EXPECT_EQ(UpdateData("QV71", "UPDATE OCHECK SET Amt = 1", {}, link), c.update) << c.reply.constData();
        QTimer::singleShot(50, [&] { sim.sendRaw(c.reply); });
        ReplyTable fg(1);
        EXPECT_EQ(SelectData("QV71", "SELECT 1", fg, link, 0), c.select) << c.reply.constData();
    }
}

// The program ends while the link waits: the wait ends at once and says it
// was cancelled, neither an answer nor a time-out, and nothing is written to
// the error file or shown. From then on no request goes out, no store is
// reached and no login waits. A table of where the end comes: in a login
// wait, in a reply wait, and in the link's own login again after a time-out.
TEST_F(StoreLinkE2E, TheProgramsEndCancelsEveryWaitAndSendsNothingMore)
{
    // Resets ProgramEnd in a destructor so the flag is cleared even when an ASSERT leaves the test
    // early, and later tests can still send.
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    const struct {
        const char *name;
        const char *fault;
        bool loggedIn;      // the link logs in first
        bool afterTimeOut;  // a request timed out first: the next one logs in again
    } cases[] = {
        {"login wait", "silent", false, false},
        {"reply wait", "never-answer", true, false},
        {"login again after a time-out", "never-answer", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramEnd::resetForTests();
        StoreSimProcess store, silentAfter;
        StoreLink l;
        ASSERT_TRUE(store.start({"--password", "secret", "--fault", c.fault}));
        l.connectToStore("127.0.0.1", store.port(), "QV71", "secret");
        if (c.loggedIn)
            ASSERT_TRUE(l.waitForLogin(100));
        // The first request times out against never-answer; then a silent store takes over the
        // same port, so the link's login again connects but gets no answer and waits.
        if (c.afterTimeOut) {
            ASSERT_EQ(l.request("QV71", "SELECT", "00", "SELECT 1", 2), StoreLink::Outcome::TimedOut);
            // The store answers no login any more: the login again waits.
            const quint16 port = store.port();
            store.stop();
            ASSERT_TRUE(silentAfter.start({"--port", QString::number(port), "--fault", "silent"}));
            ASSERT_EQ(silentAfter.port(), port);
        }
        // ProgramEnd::begin fires 300 ms in, during the wait below, which must then end as
        // Cancelled rather than as an answer or a time-out.
        QTimer::singleShot(300, [] { ProgramEnd::begin(); });
        if (c.loggedIn)
            EXPECT_EQ(l.request("QV71", "SELECT", "00", "SELECT 1", 600), StoreLink::Outcome::Cancelled);
        else
            EXPECT_FALSE(l.waitForLogin(600));
        EXPECT_TRUE(l.cancelled());
        const QByteArray sent = store.requestLog();
        // Nothing more: no request, no connection, no login wait.
        EXPECT_EQ(l.request("QV71", "SELECT", "00", "SELECT 3", 600), StoreLink::Outcome::Cancelled);
        ReplyTable g(1);
        EXPECT_FALSE(SelectData("QV71", "SELECT 4", g, l, 0));
        l.connectToStore("127.0.0.1", store.port(), "QV71", "secret");
        EXPECT_FALSE(l.waitForLogin(600));
        EXPECT_TRUE(l.cancelled());
        EXPECT_FALSE(l.isConnected());
        QTest::qWait(100);
        // The store's log taken right after the cancel must not grow over the next 100 ms, so the
        // later request, select and connect sent nothing.
        EXPECT_EQ(store.requestLog(), sent);
        if (c.afterTimeOut) // the login again went out, and nothing after it
            EXPECT_EQ(silentAfter.requestLog(), QByteArray("QV71TCPCNT00******\x03"));
    }
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file("QV71SQ.ERR")));
}
