// The shared connection's services on SQLite and on PostgreSQL.
#include "DbFixture.h"

#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseCipher.h"
#include "core/fdQV3.h"
#include "platform/ProgramEnd.h"
#include "support/ScriptedPrompt.h"
#include "support/SignalEnd.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qv;
using qvtest::Backend;
using qvtest::HQTest;

class HQServices : public HQTest {};

TEST_P(HQServices, TheDatabaseKindDescribesTheSharedConnection)
{
    EXPECT_EQ(gADO.gsDBType, isPg() ? "PG_SQL" : "SQLITE");
    EXPECT_EQ(gADO.gsDateQuote, "'");
    EXPECT_EQ(gADO.gsDBNow, "getDate()");
    // A Jet store answering a login changes the store dialect only.
    gBase.gsDateQuote = "#";
    gBase.gsDBNow = "now()";
    EXPECT_EQ(gADO.gsDBType, isPg() ? "PG_SQL" : "SQLITE");
    EXPECT_EQ(gADO.gsDBNow, "getDate()");
    EXPECT_TRUE(SetParamValue("AfterLogin", "1"));
    CloseHQ();
    EXPECT_EQ(gADO.gsDBType, "");
}

TEST_P(HQServices, ParameterLookupWritesItsResultOnlyWhenTheRowExists)
{
    gADO.gcnHQ.execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('EmptyOne', '')");
    gADO.gcnHQ.execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('NullOne', NULL)");
    // An empty or NULL value is a value not set, as a missing row is.
    struct Case { const char *id; ParamRead result; const char *value; };
    const Case cases[] = {
        {"InvHead1", ParamRead::Found, "24536806"},
        {"Missing", ParamRead::Absent, "<default>"},
        {"EmptyOne", ParamRead::Absent, "<default>"},
        {"NullOne", ParamRead::Absent, "<default>"},
        {"  InvHead1  ", ParamRead::Found, "24536806"}, // keys travel trimmed
    };
    for (const Case &c : cases) {
        QString v = "<default>";
        EXPECT_EQ(readParam(QString::fromUtf8(c.id), v), c.result) << c.id;
        EXPECT_EQ(v, QString::fromUtf8(c.value)) << c.id;
        EXPECT_EQ(paramValue(QString::fromUtf8(c.id)).value_or("<default>"), QString::fromUtf8(c.value)) << c.id;
    }
    EXPECT_EQ(errText(), "");
}

TEST_P(HQServices, ParameterIdsAreCaseInsensitiveOnPostgreSqlOnly)
{
    QString v = "<default>";
    const bool found = readParam("invtaxno", v) == ParamRead::Found;
    if (isPg()) {
        EXPECT_TRUE(found);
        EXPECT_EQ(v, "331245678");
    } else {
        EXPECT_FALSE(found);
        EXPECT_EQ(v, "<default>");
    }
}

TEST_P(HQServices, SetParamValueInsertsThenUpdatesTrimmedAndQuoted)
{
    EXPECT_TRUE(SetParamValue(" O'Brien ", "  it's  "));
    EXPECT_EQ(scalar("SELECT ParamValue FROM xxPARAM WHERE ParamID = 'O''Brien'"), "it's");
    const QString fileDate = scalar("SELECT FileDate FROM xxPARAM WHERE ParamID = 'O''Brien'");
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(fileDate).hasMatch()) << fileDate.toStdString();
    EXPECT_TRUE(gADO.gcnHQ.query("SELECT UpdDate FROM xxPARAM WHERE ParamID = 'O''Brien'").value(0).isNull());
    if (!isPg())
        EXPECT_EQ(fileDate, "2026/11/30 12:34:56");

    EXPECT_TRUE(SetParamValue("O'Brien", "second"));
    QString v;
    EXPECT_EQ(readParam(" O'Brien", v), ParamRead::Found);
    EXPECT_EQ(v, "second");
    EXPECT_EQ(scalar("SELECT FileDate FROM xxPARAM WHERE ParamID = 'O''Brien'"), fileDate);
    EXPECT_FALSE(gADO.gcnHQ.query("SELECT UpdDate FROM xxPARAM WHERE ParamID = 'O''Brien'").value(0).isNull());
    EXPECT_EQ(scalar("SELECT count(*) FROM xxPARAM WHERE ParamID = 'O''Brien'"), "1");
}

TEST_P(HQServices, SetParamValueOnABrokenTableIsReportedAndFalse)
{
    qvtest::ScriptedPrompt prompt;
    gADO.gcnHQ.execute("DROP TABLE xxPARAM");
    EXPECT_FALSE(SetParamValue("X", "1"));
    EXPECT_TRUE(errText().contains("處理程序: (SetParamValue)"));
    EXPECT_EQ(prompt.messages().size(), 1);
}

TEST_P(HQServices, CodeLookupKeepsTheDefaultsUnlessTheCodeExists)
{
    gADO.gcnHQ.execute("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES ('KPTYPE', 'X9', NULL, '備註')");
    QString d = "<d>", r = "<r>";
    EXPECT_TRUE(getCodeDscp("PayType", "1", d, &r));
    EXPECT_EQ(d, QStringLiteral("信用卡"));
    EXPECT_EQ(r, "");
    d = "<d>";
    r = "<r>";
    EXPECT_FALSE(getCodeDscp("PayType", "9", d, &r));
    EXPECT_EQ(d, "<d>");
    EXPECT_EQ(r, "<r>");
    EXPECT_TRUE(getCodeDscp("KPTYPE", "X9", d, &r)); // an empty description still counts
    EXPECT_EQ(d, "");
    EXPECT_EQ(r, QStringLiteral("備註"));
    d = "<d>";
    EXPECT_EQ(getCodeDscp("paytype", "1", d), isPg());
    // the code itself is compared unchanged
    d = "<d>";
    EXPECT_FALSE(getCodeDscp("KPTYPE", "x9", d));
}

TEST_P(HQServices, MessagesFillTheirPlaceholdersUntilAnArgumentIsLeftOut)
{
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxMSG (MsgID, MsgText) VALUES ('T3', '%%1-%%2-%%3 again %%1')"));
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxMSG (MsgID, MsgText) VALUES ('TNull', NULL)"));
    const QVariant none;
    struct Case { const char *id; QVariant a1, a2, a3; const char *expected; };
    const Case cases[] = {
        {"T3", "a", "b", "c", "a-b-c again a"},
        {"T3", "a", none, "c", "a-%%2-%%3 again a"},
        {"T3", none, "b", "c", "%%1-%%2-%%3 again %%1"},
        {"T3", "a", "b", none, "a-b-%%3 again a"},
        {"T3", "", none, none, "-%%2-%%3 again "},
        {"FileExist", "x.csv", none, none, "檔案 x.csv 已經存在, 請先刪除或改用其它檔名."},
        // numbers become their general text
        {"T3", 12.5, 1e20, 0.1 + 0.2, "12.5-1E+20-0.3 again 12.5"},
        {"T3", true, qint64(7), none, "True-7-%%3 again True"},
        {"NoSuchId", "a", none, none, "NoSuchId"},
        {"TNull", "a", none, none, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KXMSG(QString::fromUtf8(c.id), c.a1, c.a2, c.a3), QString::fromUtf8(c.expected)) << c.id;
        EXPECT_EQ(LocalMsg(QString::fromUtf8(c.id), c.a1, c.a2, c.a3), QString::fromUtf8(c.expected)) << c.id;
    }
    // The id is bound, never spliced into the statement.
    EXPECT_EQ(KXMSG("x' OR '1'='1"), "x' OR '1'='1");
}

TEST_P(HQServices, TheMessagesTheSystemAsksForAreSeeded)
{
    for (const char *id : {"FileExist", "ErrorDate", "ErrorGetOrderH", "ErrorGetOrderI", "PrintSlipOK", "PrintKB_OK"}) {
        const QString t = KXMSG(QString::fromLatin1(id));
        EXPECT_NE(t, QString::fromLatin1(id));
        EXPECT_FALSE(t.isEmpty()) << id;
    }
}

TEST_P(HQServices, SavingAGridOverAnExistingFileShowsTheFileExistText)
{
    qvtest::ScriptedPrompt prompt;
    const QString file = dir->file("a.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    FlexGrid g;
    g.setFormatString("A");
    EXPECT_FALSE(SaveFG2CSV(g, file));
    ASSERT_EQ(prompt.messages().size(), 1);
    // The message names the file.
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("檔案 %1 已經存在, 請先刪除或改用其它檔名.").arg(file));
}

// A table of the program's that is gone fails the action as a whole: said
// once per action, naming the table.
TEST_P(HQServices, AFailingMessageLookupGivesEmptyTextAndIsLogged)
{
    qvtest::ScriptedPrompt prompt;
    gADO.gcnHQ.execute("DROP TABLE xxMSG");
    EXPECT_EQ(KXMSG("FileExist"), "");
    EXPECT_TRUE(errText().contains("處理程序: (KXMSG)"));
    QCoreApplication::processEvents(); // the next action
    EXPECT_EQ(LocalMsg("FileExist"), "");
    EXPECT_TRUE(errText().contains("處理程序: (LocalMsg)"));
    ASSERT_EQ(prompt.messages().size(), 2);
    EXPECT_TRUE(prompt.messages().last().text.contains(QStringLiteral("缺少本程式的資料表: xxMSG")))
        << prompt.messages().last().text.toStdString();
}

TEST_P(HQServices, TheAuditRowCarriesTheTimeEvenBeforeAnyStoreAnswered)
{
    ASSERT_EQ(gBase.gsDBNow, ""); // no store has answered a login
    WriteAPLog("QV71SQ", "getNoMDB", QStringLiteral("編號程序錯誤-NoCode:O/NoBy:A"));
    WriteAPLog("QV71SQ", "Print", "it's", QStringLiteral("備註"));
    Recordset rs = gADO.gcnHQ.query("SELECT * FROM xxAPLOG ORDER BY RNo");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text("UserID"), "A001");
    EXPECT_EQ(rs.text("LoginWS"), "HQ-PC1");
    EXPECT_EQ(rs.text("ProgID"), "QV71SQ");
    EXPECT_EQ(rs.text("ActionID"), "getNoMDB");
    EXPECT_EQ(rs.text("LogMsg"), QStringLiteral("編號程序錯誤-NoCode:O/NoBy:A"));
    EXPECT_TRUE(rs.value("Remark").isNull());
    if (isPg())
        EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(rs.text("FileDate")).hasMatch());
    else
        EXPECT_EQ(rs.text("FileDate"), "2026/11/30 12:34:56");
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text("LogMsg"), "it's");
    EXPECT_EQ(rs.text("Remark"), QStringLiteral("備註"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errText(), "");
}

TEST_P(HQServices, LookupsOnAClosedConnectionFailWithoutTouchingTheirResults)
{
    qvtest::ScriptedPrompt prompt;
    CloseHQ();
    QString v = "<v>";
    // A parameter that cannot be read is no parameter unset: said, as the other lookups' failures are.
    EXPECT_EQ(readParam("InvHead1", v), ParamRead::Failed);
    EXPECT_EQ(v, "<v>");
    EXPECT_TRUE(errText().contains("處理程序: (readParam)"));
    EXPECT_EQ(prompt.messages().size(), 1);
    EXPECT_THROW(paramValue("InvHead1"), DbError);
    // A code that cannot be read is no code without a row: the action that asked says it.
    EXPECT_THROW(getCodeDscp("PayType", "1", v), DbError);
    EXPECT_EQ(v, "<v>");
    EXPECT_EQ(prompt.messages().size(), 1);
    WriteAPLog("P", "A", "M");
    EXPECT_TRUE(errText().contains("處理程序: (WriteAPLog)"));
}

TEST_P(HQServices, ConnectADOOpensItsOwnConnection)
{
    Database cn;
    QString cs;
    if (isPg()) {
        const DbParams p = db->params();
        cs = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=")
                 .arg(p.host).arg(p.port).arg(p.name, p.user);
    } else {
        cs = QStringLiteral("Provider=SQLite;Data Source=") + db->params().file;
    }
    ASSERT_TRUE(ConnectADO(cs, cn, 30));
    Recordset rs = cn.query("select StoreID , IPAddr , Remark from store  order by zoneno , listno ");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text("StoreID"), QStringLiteral("台北信義店"));
}

INSTANTIATE_TEST_SUITE_P(Backends, HQServices, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

TEST(ConnectADO, AnUnreachableServerOrUnknownProviderFailsAndIsLogged)
{
    qvtest::TestFolder dir;
    Database cn;
    // a loopback port nobody listens on
    EXPECT_FALSE(ConnectADO("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=9;DATABASE=VHQ;UID=KXSA;PWD=x", cn));
    EXPECT_FALSE(cn.isOpen());
    EXPECT_TRUE(Big5::decode(dir.readBytes("QV71SQ.ERR")).contains("處理程序: (ConnectADO)"));
    EXPECT_FALSE(ConnectADO("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.xls", cn));
}

// --- Opening from the settings file --------------------------------------------

// What the start-up reads after the opening (the shop options) and could not
// read is not left unread: the first action that needs the database reads it
// again before it goes on; once it was read, no later action reads it again.
TEST(OpenHQ, AReadAfterTheOpeningThatFailedIsDoneAgainByTheFirstAction)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    dir.writeIni({"HQDBDemo=N"});
    int reads = 0;
    // The first read fails (and would have said so); the second succeeds.
    ASSERT_EQ(OpenHQAtStart([&reads] { return ++reads > 1; }), HQOpen::Opened);
    EXPECT_EQ(reads, 1);
    QCoreApplication::processEvents(); // the start-up's turn ends
    EXPECT_EQ(gADO.gcnHQ.query("SELECT count(*) FROM xxPARAM").value(0).toInt() > 0, true);
    EXPECT_EQ(reads, 2) << "read again before the first action's statement";
    QCoreApplication::processEvents();
    EXPECT_FALSE(gADO.gcnHQ.query("SELECT ParamID FROM xxPARAM").eof());
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(prompt.messages().isEmpty());
    CloseHQ();
}

TEST(OpenHQ, TheDefaultIsAnSqliteFileBesideTheProgramCreatedOnFirstStart)
{
    qvtest::TestFolder dir;
    dir.writeIni({"HQDBDemo=N"});
    ASSERT_TRUE(OpenHQ());
    EXPECT_TRUE(QFile::exists(dir.file("QV71HQ.DB")));
    EXPECT_FALSE(QFile::exists(dir.file("QV71HQ.DB.new")));
    EXPECT_EQ(gADO.gsDBType, "SQLITE");
    QString v;
    // A database for real use: the key is there, with no sample shop's name in it.
    EXPECT_EQ(readParam("StoreName", v), ParamRead::Absent);
    EXPECT_EQ(KXMSG("ErrorDate"), QStringLiteral("日期格式錯誤, 請重新輸入!"));
    EXPECT_TRUE(SetParamValue("Mine", "kept"));
    CloseHQ();
    // the second start opens the same file and keeps what was written
    ASSERT_TRUE(OpenHQ());
    EXPECT_EQ(readParam("Mine", v), ParamRead::Found);
    EXPECT_EQ(v, "kept");
    CloseHQ();
}

// A first start killed while it built the SQLite file (SIGKILL) leaves the
// file it built under its process number and SQLite's journal beside it. The
// next start, first or not, removes those of processes that no longer run (a
// journal under its own number too: it is a former process's, and SQLite
// would take it for the new file's), and leaves a running one's alone.
TEST(OpenHQ, WhatAKilledFirstStartLeftIsRemovedByTheNextStart)
{
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString live = QString::number(running.processId()), dead = QString::number(gone),
                  own = QString::number(QCoreApplication::applicationPid());

    for (bool built : {false, true}) {
        SCOPED_TRACE(built ? "a later start" : "the first start");
        qvtest::TestFolder dir;
        dir.writeIni({"HQDBDemo=N"});
        if (built) {
            ASSERT_TRUE(OpenHQ());
            CloseHQ();
        }
        const QStringList left{"QV71HQ.DB." + dead + ".new", "QV71HQ.DB." + dead + ".new-journal",
                               "QV71HQ.DB." + own + ".new-journal"};
        const QStringList kept{"QV71HQ.DB." + live + ".new", "QV71HQ.DB." + live + ".new-journal", "QV71HQ.DB.old.new"};
        for (const QString &name : left + kept)
            dir.writeBytes(name, QByteArray("half a build", 12));
        ASSERT_TRUE(OpenHQ());
        for (const QString &name : left)
            EXPECT_FALSE(QFile::exists(dir.file(name))) << name.toStdString();
        for (const QString &name : kept)
            EXPECT_TRUE(QFile::exists(dir.file(name))) << name.toStdString();
        EXPECT_TRUE(gADO.gcnHQ.tableExists("xxPARAM"));
        CloseHQ();
    }
    running.kill();
    running.waitForFinished();
}

TEST(OpenHQ, TheFirstStartLoadsTheDemoMonthUnlessTurnedOff)
{
    qvtest::TestFolder dir;
    dir.writeIni({"HQDBFile=demo.db"});
    ASSERT_TRUE(OpenHQ());
    Recordset rs = gADO.gcnHQ.query("SELECT count(*) AS n FROM OCHECK");
    EXPECT_GT(rs.text("n").toInt(), 500);
    CloseHQ();
    EXPECT_TRUE(QFile::exists(dir.file("demo.db")));
}

TEST(OpenHQ, TheDemoScriptsMonthReplacesTheBuiltInOne)
{
    qvtest::TestFolder dir;
    dir.writeIni({"HQDBFile=demo.db"});
    QDir().mkpath(dir.file("data"));
    dir.writeBytes(QStringLiteral("data/demo_S01.sql"),
                   "INSERT INTO OCHECK (OPDate, CheckDate, CheckNo) VALUES ('2026/12/12', '2026/12/12', 'D1');\n");
    qputenv("QV71SQ_DEMO_DATA", dir.file("data").toLocal8Bit());
    const bool opened = OpenHQ();
    qunsetenv("QV71SQ_DEMO_DATA");
    ASSERT_TRUE(opened);
    Recordset rs = gADO.gcnHQ.query("SELECT count(*) AS n, max(CheckNo) AS no FROM OCHECK");
    EXPECT_EQ(rs.text("n"), "1");
    EXPECT_EQ(rs.text("no"), "D1");
    CloseHQ();
}

TEST(OpenHQ, ABrokenSettingIsReportedAndNothingOpens)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    dir.writeIni({"HQDBType=ORACLE"});
    EXPECT_FALSE(OpenHQ());
    EXPECT_FALSE(gADO.gcnHQ.isOpen());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains("處理程序: (OpenHQ)"));

    // A file it cannot make: named, with the cause and what to do, and SQLite's own words once.
    dir.writeIni({"HQDBFile=no-such-folder/x.db"});
    EXPECT_FALSE(OpenHQ());
    ASSERT_EQ(prompt.messages().size(), 2);
    for (const QString &part : {dir.file("no-such-folder/x.db"), QStringLiteral("不存在"), QStringLiteral("請建立這個資料夾"),
                                QStringLiteral("HQDBFile=")})
        EXPECT_TRUE(prompt.messages()[1].text.contains(part)) << prompt.messages()[1].text.toStdString();
    EXPECT_EQ(prompt.messages()[1].text.count(QStringLiteral("unable to open database file")), 1);
    // A folder it may not write: as root only a system folder refuses.
    const QString closedFolder = ::geteuid() == 0 ? QStringLiteral("/sys") : dir.file("closed");
    if (::geteuid() != 0) {
        QDir().mkpath(closedFolder);
        QFile::setPermissions(closedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    dir.writeIni({"HQDBFile=" + closedFolder + "/qv71-hq.db"});
    EXPECT_FALSE(OpenHQ());
    ASSERT_EQ(prompt.messages().size(), 3);
    for (const QString &part : {closedFolder + "/qv71-hq.db", QStringLiteral("無法在資料夾 ") + closedFolder + QStringLiteral(" 建立檔案"),
                                QStringLiteral("Permission denied"), QStringLiteral("能寫入這個資料夾"), QStringLiteral("HQDBFile=")})
        EXPECT_TRUE(prompt.messages()[2].text.contains(part)) << prompt.messages()[2].text.toStdString();
    EXPECT_EQ(prompt.messages()[2].text.count(QStringLiteral("unable to open database file")), 1);

    dir.writeIni({"HQDBType=PGSQL", "HQDBPort=54x"});
    EXPECT_FALSE(OpenHQ());
    ASSERT_EQ(prompt.messages().size(), 4);
    EXPECT_TRUE(prompt.messages()[3].text.contains("HQDBPort"));

    // a file that is no database is reported and kept as it was
    dir.writeBytes("junk.db", QByteArray(4096, 'x'));
    dir.writeIni({"HQDBFile=junk.db"});
    EXPECT_FALSE(OpenHQ());
    EXPECT_EQ(prompt.messages().size(), 5);
    EXPECT_EQ(dir.readBytes("junk.db"), QByteArray(4096, 'x'));
}

TEST(OpenHQ, AnEmptySqliteFileGetsTheTables)
{
    qvtest::TestFolder dir;
    dir.writeBytes("empty.db", QByteArray());
    dir.writeIni({"HQDBFile=empty.db", "HQDBDemo=N"});
    ASSERT_TRUE(OpenHQ());
    EXPECT_EQ(KXMSG("ErrorDate"), QStringLiteral("日期格式錯誤, 請重新輸入!"));
    CloseHQ();
}

TEST(OpenHQ, PostgreSqlFromTheSettingsFile)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::TestFolder dir;
    qvtest::ScratchDb scratch(Backend::PG, dir);
    const DbParams p = scratch.params();
    dir.writeIni({"HQDBType=pgsql", "HQDBHost=" + p.host, "HQDBPort=" + QString::number(p.port), "HQDBName=" + p.name,
                  "HQDBUser=" + p.user, "HQDBInit=Y", "HQDBDemo=N"});
    ASSERT_TRUE(OpenHQ());
    EXPECT_EQ(gADO.gsDBType, "PG_SQL");
    QString v;
    EXPECT_EQ(readParam("storename", v), ParamRead::Absent) << "a database for real use has no sample shop name";
    ASSERT_TRUE(SetParamValue("StoreName", QStringLiteral("本店")));
    EXPECT_EQ(readParam("storename", v), ParamRead::Found);
    EXPECT_EQ(v, QStringLiteral("本店"));
    CloseHQ();
}

// How to have the tables built in a new empty server database: the messages
// tell to add HQDBInit=Y only while the settings file does not hold it; once
// it does, a new start (with another HQDBName, for a database that holds some
// of the tables) is what is left to do.
TEST(OpenHQ, TheAdviceToBuildTheTablesFitsTheSettingsFile)
{
    qvtest::TestFolder dir;
    DbParams p;
    p.kind = DbKind::PostgreSQL;
    p.host = QStringLiteral("hq.example");
    p.port = 5432;
    p.name = QStringLiteral("VHQ");
    p.user = QStringLiteral("KXSA");
    const struct {
        const char *name;
        std::function<QString()> message;
    } messages[] = {
        {"a database without the tables", [&] { return noTablesMessage(p, false); }},
        {"a database with some of the tables", [&] { return missingTablesMessage(p, {QStringLiteral("xxNO")}); }},
    };
    const struct {
        const char *init; // HQDBInit in the settings file
        const char *said, *notSaid;
    } settings[] = {
        {nullptr, "加上 HQDBInit=Y", "已有 HQDBInit=Y"},
        {"N", "加上 HQDBInit=Y", "已有 HQDBInit=Y"},
        {"y", "已有 HQDBInit=Y", "加上 HQDBInit=Y"},
    };
    for (const auto &m : messages)
        for (const auto &s : settings) {
            SCOPED_TRACE(std::string(m.name) + ", HQDBInit=" + (s.init ? s.init : "(none)"));
            QStringList ini{"HQDBType=PGSQL"};
            if (s.init)
                ini << QStringLiteral("HQDBInit=") + QLatin1String(s.init);
            dir.writeIni(ini);
            const QString text = m.message();
            EXPECT_TRUE(text.contains(QString::fromUtf8(s.said))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8(s.notSaid))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("重新啟動"))) << text.toStdString();
        }
}

TEST(OpenHQ, SettingsKeysAreRead)
{
    qvtest::TestFolder dir;
    dir.writeIni({"HQDBType=SQL", "HQDBHost=hq.example", "HQDBName=CHAIN", "HQDBUser=reader", "HQDBDriver=FreeTDS"});
    const DbParams p = hqParamsFromIni(gBase.gsIniFile);
    EXPECT_EQ(p.kind, DbKind::SqlServer);
    EXPECT_EQ(p.host, "hq.example");
    EXPECT_EQ(p.port, 1433);
    EXPECT_EQ(p.name, "CHAIN");
    EXPECT_EQ(p.user, "reader");
    for (const QString &plain : {QStringLiteral("s3cret"), QStringLiteral("Q W_Z")}) {
        bool ok = false;
        const QString stored = EncryptForIni(plain, &ok);
        ASSERT_TRUE(ok);
        dir.writeIni({"HQDBType=PGSQL", "HQDBPWD=" + stored});
        EXPECT_EQ(hqParamsFromIni(gBase.gsIniFile).password, plain) << plain.toStdString();
    }
    dir.writeIni({"HQDBType=PGSQL"});
    const DbParams q = hqParamsFromIni(gBase.gsIniFile);
    EXPECT_EQ(q.password, "");
    EXPECT_EQ(q.port, 5432);
    EXPECT_EQ(q.name, "VHQ");
    EXPECT_EQ(q.user, "KXSA");
}

// --- A shared database for real use: what a first start builds, and what it says --

namespace {

// A login of the test cluster with a password, as a server's logins are.
struct PgLogin {
    QString name, password = QStringLiteral("Rl-2026-pw");
    explicit PgLogin(const QString &n) : name(n)
    {
        Database admin;
        if (!admin.open(qvtest::pgParams(QStringLiteral("postgres"))))
            throw DbError(admin.lastError());
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS ") + name);
        admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, password));
    }
    ~PgLogin()
    {
        CloseHQ();
        Database admin;
        if (admin.open(qvtest::pgParams(QStringLiteral("postgres")))) {
            try {
                admin.execute(QStringLiteral("DROP OWNED BY ") + name + QStringLiteral(" CASCADE"));
            } catch (...) {
            }
            try {
                admin.execute(QStringLiteral("DROP ROLE IF EXISTS ") + name);
            } catch (...) {
            }
        }
    }
    QStringList iniLines(const DbParams &db) const
    {
        bool ok = false;
        const QString stored = EncryptForIni(password, &ok);
        return {"HQDBType=PGSQL", "HQDBHost=" + db.host, "HQDBPort=" + QString::number(db.port), "HQDBName=" + db.name,
                "HQDBUser=" + name, "HQDBPWD=" + stored};
    }
};

// Statements on a database as the cluster's administrator.
void asAdmin(const DbParams &db, const QString &sql)
{
    Database admin;
    DbParams p = db;
    p.user = qvtest::pgParams({}).user;
    p.password.clear();
    ASSERT_TRUE(admin.open(p)) << admin.lastError().toStdString();
    admin.runScript(sql);
}

// Every object of the database's own: tables, views, indexes, sequences and
// functions (PostgreSQL: in schema public), sorted.
QStringList objectsOf(const DbParams &db)
{
    Database cn;
    DbParams p = db;
    if (p.kind == DbKind::PostgreSQL) {
        p.user = qvtest::pgParams({}).user;
        p.password.clear();
    }
    if (!cn.open(p))
        return {QStringLiteral("<cannot open: ") + cn.lastError() + u'>'};
    QStringList out;
    Recordset rs = cn.query(p.kind == DbKind::PostgreSQL
                                ? QStringLiteral("SELECT c.relname || ':' || c.relkind::text FROM pg_class c JOIN pg_namespace n ON "
                                                 "n.oid = c.relnamespace WHERE n.nspname = 'public' UNION ALL SELECT "
                                                 "p.proname || ':f' FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                                 "p.pronamespace WHERE n.nspname = 'public'")
                                : QStringLiteral("SELECT type || ':' || name FROM sqlite_master"));
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    out.sort();
    return out;
}

int errorBlocks(const qvtest::TestFolder &dir)
{
    return int(Big5::decode(dir.readBytes("QV71SQ.ERR")).count(QStringLiteral("處理程序:")));
}

// One action on the shared database, as a report makes it: lookups whose
// procedures each report their own failure (two of them silently), then back
// to the event loop. True when every lookup found the sample rows.
bool hqAction()
{
    QString name, pay;
    const bool found = readParam("StoreName", name) == ParamRead::Found;
    bool coded = false;
    try {
        coded = getCodeDscp("PayType", "1", pay);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("hqAction"), e); // as the action's own reporter does
    }
    const QString text = KXMSG("ErrorDate");
    WriteAPLog("QV71SQ", "Test", "action");
    QCoreApplication::processEvents();
    return found && name == QStringLiteral("本店") && coded && pay == QStringLiteral("信用卡")
        && text == QStringLiteral("日期格式錯誤, 請重新輸入!");
}

using qvtest::createDatabases;

// The shared database "hq" on a cluster of the test's own, built with the
// program's tables and opened.
void openOwnHq(qvtest::OwnPgCluster &cluster)
{
    ASSERT_TRUE(cluster.ready());
    ASSERT_NO_FATAL_FAILURE(createDatabases(cluster, {"hq"}));
    ASSERT_TRUE(OpenHQWith(cluster.params("hq"), true, HQSeed::Program));
}

} // namespace

// The shared database on a server that goes away while the program runs (a
// restart, or the server dropping the session) and comes back. While it is
// away, an action that needs it says once that it cannot be reached, with
// the server's words, in one log block, however many of its procedures
// fail; the first action after it is back works, without a new start.
TEST(SharedDbLink, ADatabaseThatGoesAwayIsSaidOncePerActionAndTheFirstActionAfterItsReturnWorks)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::OwnPgCluster cluster;
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(openOwnHq(cluster));
    ASSERT_TRUE(SetParamValue("StoreName", QStringLiteral("本店")));

    const auto action = hqAction;
    const auto dropSessions = [&cluster] {
        Database admin;
        if (!admin.open(cluster.params()))
            return false;
        // Waits until the session is gone, as it is by the time of a later click.
        admin.query("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = 'hq'");
        return true;
    };
    const struct {
        const char *name;
        std::function<bool()> goAway, comeBack;
        int actionsWhileAway;
        const char *serverSays; // in the message of each action while away
    } cases[] = {
        {"server restarted", [&] { return cluster.stop(); }, [&] { return cluster.start(); }, 2, "failed: No such file or directory"},
        {"session dropped by the server", dropSessions, [] { return true; }, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(action());
        const qsizetype messages = prompt.messages().size();
        const int blocks = errorBlocks(dir);
        ASSERT_TRUE(c.goAway());
        for (int i = 1; i <= c.actionsWhileAway; ++i) {
            EXPECT_FALSE(action());
            ASSERT_EQ(prompt.messages().size(), messages + i) << "one message per action";
            const QString text = prompt.messages().last().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("無法連上共用資料庫 hq (PostgreSQL, "))) << text.toStdString();
            EXPECT_EQ(text.count(QLatin1String(c.serverSays)), 1) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("不必重新啟動"))) << text.toStdString();
            EXPECT_EQ(errorBlocks(dir), blocks + i) << "one log block per action";
        }
        ASSERT_TRUE(c.comeBack());
        EXPECT_TRUE(action()) << "the first action after the database is back";
        EXPECT_EQ(prompt.messages().size(), messages + c.actionsWhileAway);
        EXPECT_EQ(errorBlocks(dir), blocks + c.actionsWhileAway) << Big5::decode(dir.readBytes("QV71SQ.ERR")).toStdString();
    }
    EXPECT_TRUE(gADO.gcnHQ.isOpen());
    CloseHQ();
}

// The server ends the program's session (its administrator terminates it)
// just as an action sends a statement: the server still runs, so the action
// says once that the server ended the link, never to check that the server
// was started; the next action links anew without a word.
TEST(SharedDbLink, ASessionTheServerEndsUnderAStatementIsSaidAsAnEndedLinkAndTheNextActionLinksAnew)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::TestFolder dir;
    qvtest::ScratchDb scratch(Backend::PG, dir);
    qvtest::ScriptedPrompt prompt;
    ASSERT_TRUE(OpenHQWith(scratch.params(), true, HQSeed::Program));
    ASSERT_TRUE(SetParamValue("StoreName", QStringLiteral("本店")));
    QCoreApplication::processEvents();
    const QString pid = gADO.gcnHQ.query(QStringLiteral("SELECT pg_backend_pid()")).text(0);
    bool ended = false;
    gADO.gcnHQ.setRecorder([&](const QString &, const QVariantList &) {
        if (std::exchange(ended, true))
            return;
        Database admin;
        ASSERT_TRUE(admin.open(qvtest::pgParams(QStringLiteral("postgres"))));
        admin.query(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid)); // waits until it is gone
    });
    EXPECT_FALSE(hqAction());
    gADO.gcnHQ.setRecorder(nullptr);
    ASSERT_TRUE(ended);
    ASSERT_EQ(prompt.messages().size(), 1);
    const QString text = prompt.messages().last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("共用資料庫 ") + scratch.params().name + QStringLiteral(" (PostgreSQL, ")))
        << text.toStdString();
    for (const char *part : {"結束了這個連線", "資料庫沒有任何變更", "自動重新連線", "不必重新啟動"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
    EXPECT_EQ(text.count(QLatin1String("terminating connection due to administrator command")), 1) << text.toStdString();
    for (const char *never : {"無法連上", "伺服器已啟動"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(never))) << never << " in " << text.toStdString();
    EXPECT_EQ(errorBlocks(dir), 1);

    EXPECT_TRUE(hqAction()) << "the next action links anew";
    EXPECT_EQ(prompt.messages().size(), 1);
    EXPECT_NE(gADO.gcnHQ.query(QStringLiteral("SELECT pg_backend_pid()")).text(0), pid);
    CloseHQ();
}

// The server stops while a statement of the action's write transaction
// waits on a row that another session holds: the action says once, in
// Chinese, that the database cannot be reached and that nothing was stored
// (the server dropped the transaction), with the server's words once and
// never the driver's own text; the first action after the server is back
// works, and the number the cut transaction drew was never taken.
TEST(SharedDbLink, AServerThatStopsWhileAWriteWaitsIsSaidOnceAndNothingIsStored)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::OwnPgCluster cluster;
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(openOwnHq(cluster));
    qint64 no = 0;
    QString noText;
    ASSERT_TRUE(getNoMDB("T", "A", no, &noText));
    ASSERT_EQ(no, 1);
    QCoreApplication::processEvents(); // the next action
    {
        Database holder;
        ASSERT_TRUE(holder.open(cluster.params("hq")));
        holder.begin();
        holder.query(QStringLiteral("SELECT * FROM xxNO WHERE NoCode = 'T' FOR UPDATE"));
        std::thread stopper([&cluster] {
            {
                Database probe; // a connection of this thread's own
                if (probe.open(cluster.params()))
                    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
                        if (probe.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = 'hq'"
                                                       " AND wait_event_type = 'Lock'"))
                                .text(0)
                            != QLatin1String("0"))
                            break;
                        QThread::msleep(50);
                    }
            }
            cluster.stop();
        });
        EXPECT_FALSE(getNoMDB("T", "A", no, &noText));
        stopper.join();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.messages().size(), 1);
    const QString text = prompt.messages().last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("無法連上共用資料庫 hq (PostgreSQL, "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("資料庫沒有任何變更"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("資料庫的訊息")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("QPSQL"))) << text.toStdString();
    EXPECT_EQ(errorBlocks(dir), 1);

    ASSERT_TRUE(cluster.start());
    EXPECT_TRUE(getNoMDB("T", "A", no, &noText)) << "the first action after the server is back";
    EXPECT_EQ(no, 2);
    EXPECT_EQ(prompt.messages().size(), 1);
    CloseHQ();
}

// The server does not answer when the program starts (it is restarting):
// the start-up says so once and that the next action tries again; while it
// is away each action says once that it cannot be reached; the first action
// after it is back opens it, checks it as the start-up does and reads the
// shop options, without a new start.
TEST(SharedDbLink, ADatabaseAwayAtTheStartIsOpenedByTheFirstActionAfterItsReturn)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::OwnPgCluster cluster;
    ASSERT_TRUE(cluster.ready());
    ASSERT_NO_FATAL_FAILURE(createDatabases(cluster, {"hq", "bare"}));
    {
        qvtest::TestFolder dir;
        ASSERT_TRUE(OpenHQWith(cluster.params("hq"), true, HQSeed::Program));
        ASSERT_TRUE(SetParamValue("StoreName", QStringLiteral("本店")));
        CloseHQ();
    }
    const struct {
        const char *name;
        const char *database;
        const char *saidAtItsReturn; // "": the action works
    } cases[] = {
        {"back with the tables", "hq", ""},
        {"back without the tables", "bare", "沒有本程式的資料表"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TestFolder dir;
        qvtest::ScriptedPrompt prompt;
        const DbParams p = cluster.params(QLatin1String(c.database));
        ASSERT_TRUE(cluster.stop());
        dir.writeIni({"HQDBType=PGSQL", "HQDBHost=" + p.host, "HQDBPort=" + QString::number(p.port),
                      "HQDBName=" + p.name, "HQDBUser=" + p.user});
        resetShopOptions();

        ASSERT_EQ(OpenHQAtStart(LoadShopOptions), HQOpen::Later);
        ASSERT_EQ(prompt.messages().size(), 1);
        QString text = prompt.messages().last().text;
        EXPECT_EQ(text.count(QLatin1String("failed: No such file or directory")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("下一個需要共用資料庫的動作會自動連上"))) << text.toStdString();
        // The rest of the start-up says nothing more, and tries no new link.
        QString name;
        EXPECT_EQ(readParam("StoreName", name), ParamRead::Failed);
        EXPECT_EQ(prompt.messages().size(), 1);
        EXPECT_EQ(errorBlocks(dir), 1);
        QCoreApplication::processEvents();

        EXPECT_FALSE(hqAction());
        ASSERT_EQ(prompt.messages().size(), 2) << "one message for the action";
        text = prompt.messages().last().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("無法連上共用資料庫 ") + p.name + QStringLiteral(" (PostgreSQL, ")))
            << text.toStdString();
        EXPECT_EQ(text.count(QLatin1String("failed: No such file or directory")), 1) << text.toStdString();
        EXPECT_EQ(errorBlocks(dir), 2) << "one log block for the action";
        EXPECT_EQ(gShop.gsStoreName, "");

        ASSERT_TRUE(cluster.start());
        if (!*c.saidAtItsReturn) {
            EXPECT_TRUE(hqAction()) << "the first action after the database is back";
            EXPECT_EQ(gShop.gsStoreName, QStringLiteral("本店")) << "the shop options are read on the first opening";
            EXPECT_EQ(prompt.messages().size(), 2);
            EXPECT_EQ(errorBlocks(dir), 2) << Big5::decode(dir.readBytes("QV71SQ.ERR")).toStdString();
            EXPECT_TRUE(gADO.gcnHQ.isOpen());
        } else {
            // Said once per action, as the start-up says it; each action
            // tries again.
            for (int i = 1; i <= 2; ++i) {
                EXPECT_FALSE(hqAction());
                ASSERT_EQ(prompt.messages().size(), 2 + i) << "one message for the action";
                text = prompt.messages().last().text;
                EXPECT_TRUE(text.contains(QString::fromUtf8(c.saidAtItsReturn))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("程式將結束"))) << "the program goes on";
                EXPECT_TRUE(text.contains(QStringLiteral("下一個需要它的動作會再試一次"))) << text.toStdString();
                EXPECT_EQ(errorBlocks(dir), 2 + i);
            }
        }
        CloseHQ();
        resetShopOptions();
    }
}

namespace {

// A loopback port in front of the test cluster's socket that holds back the
// server's first answer on every connection for a while, as a server slow to
// log in does (slow authentication, a busy server, a slow link); afterwards
// it passes everything both ways. Counts the connections made to it.
class SlowLoginProxy {
public:
    SlowLoginProxy(const QString &socketPath, int holdMs) : m_socketPath(QFile::encodeName(socketPath)), m_holdMs(holdMs)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SlowLoginProxy()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }
    // For the connections made from now on.
    void setHoldMs(int holdMs) { m_holdMs = holdMs; }

private:
    struct Pair {
        int client, server;
        qint64 answerFromMs; // the server's bytes are passed on from then
    };
    static qint64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    static bool pass(int from, int to)
    {
        char buf[16384];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0)
            return false;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = ::send(to, buf + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            sent += w;
        }
        return true;
    }
    void run()
    {
        std::vector<Pair> pairs;
        for (;;) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            int timeoutMs = -1;
            const qint64 now = nowMs();
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                const bool answering = now >= p.answerFromMs;
                fds.push_back({p.server, short(answering ? POLLIN : 0), 0});
                if (!answering)
                    timeoutMs = timeoutMs < 0 ? int(p.answerFromMs - now) : qMin(timeoutMs, int(p.answerFromMs - now));
            }
            if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs.size(); ++i) {
                const Pair &p = pairs[i];
                const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[3 + 2 * i].revents;
                const bool open = (!fromClient || pass(p.client, p.server)) && (!fromServer || pass(p.server, p.client));
                if (open) {
                    kept.push_back(p);
                } else {
                    ::close(p.client);
                    ::close(p.server);
                }
            }
            pairs = std::move(kept);
            if (fds[1].revents & POLLIN) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    continue;
                ++m_connections;
                const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un u{};
                u.sun_family = AF_UNIX;
                qstrncpy(u.sun_path, m_socketPath.constData(), sizeof u.sun_path);
                if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&u), sizeof u) != 0) {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                    continue;
                }
                pairs.push_back({client, server, nowMs() + m_holdMs});
            }
        }
        for (const Pair &p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }

    QByteArray m_socketPath;
    std::atomic<int> m_holdMs;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace

// A server that answers a login within the 9 s a connection may take (5 s,
// and just under the time-out, which the driver's whole-second count cut
// short; the hold leaves the rest of the login, the session's start on the
// server, a little time): the start-up opens the shared database, and so does
// the first action after the link was lost, each with one login and without a
// word to the user. One entry per wait and place, so that they run side by side.
class SlowLogin : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    // Late in a second of the clock, where a count of whole seconds from now
    // cuts a wait shortest.
    static void lateInASecond()
    {
        const qint64 into = QDateTime::currentMSecsSinceEpoch() % 1000;
        if (into < 900)
            QThread::msleep(unsigned(900 - into));
    }
};

TEST_P(SlowLogin, AServerSlowToAnswerALoginIsReachedAtTheStartAndOnAnAction)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    const auto [holdMs, onAction] = GetParam();
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    const qvtest::ScratchDb scratch(Backend::PG, dir);
    const DbParams direct = scratch.params();
    ASSERT_TRUE(OpenHQWith(direct, true, HQSeed::Program));
    ASSERT_TRUE(SetParamValue("StoreName", QStringLiteral("本店")));
    CloseHQ();
    SlowLoginProxy proxy(QStringLiteral("%1/.s.PGSQL.%2").arg(direct.host).arg(direct.port), onAction ? 0 : holdMs);
    ASSERT_NE(proxy.port(), 0);
    dir.writeIni({"HQDBType=PGSQL", "HQDBHost=127.0.0.1", "HQDBPort=" + QString::number(proxy.port()), "HQDBName=" + direct.name,
                  "HQDBUser=" + direct.user});

    lateInASecond();
    EXPECT_EQ(OpenHQAtStart(), HQOpen::Opened);
    EXPECT_EQ(proxy.connections(), 1) << "one login for the opening";
    ASSERT_TRUE(hqAction());
    if (!onAction) {
        EXPECT_EQ(proxy.connections(), 1);
        for (const auto &m : prompt.messages())
            ADD_FAILURE() << m.text.toStdString();
        CloseHQ();
        return;
    }
    // The server ends the session (a restart, a dropped link): the next action opens a new one.
    proxy.setHoldMs(holdMs);
    asAdmin(direct, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1'"
                                   " AND pid <> pg_backend_pid()")
                        .arg(direct.name));
    lateInASecond();
    EXPECT_TRUE(hqAction()) << Big5::decode(dir.readBytes("QV71SQ.ERR")).toStdString();
    EXPECT_EQ(proxy.connections(), 2) << "one login for the new link";
    for (const auto &m : prompt.messages())
        ADD_FAILURE() << m.text.toStdString();
    CloseHQ();
}

INSTANTIATE_TEST_SUITE_P(SharedDbLink, SlowLogin, ::testing::Combine(::testing::Values(5000, 8500, 8800), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             return std::to_string(std::get<0>(info.param)) + "ms"
                                  + (std::get<1>(info.param) ? "_OnAnAction" : "_AtTheStart");
                         });

// A first start whose build of the tables fails: the login may not create
// tables in the database (it does not own it), or the database already holds
// some of them (built halfway, early or late in the schema). Or a database
// that holds xxPARAM but not every other table (part of the schema run by
// hand, an older build's): it is not built, and the tables it lacks are
// named. One message with the database's own words (or the missing tables)
// and what to do, nothing opened (a server database is left to the next
// action, which tries again), and the database exactly as it was before the
// start.
TEST(OpenHQ, AFailedBuildSaysTheDatabasesOwnMessageOnceAndLeavesTheDatabaseAsItWas)
{
    const struct {
        const char *name;
        Backend backend;
        bool loginOwnsDatabase;
        const char *before;    // made in the database before the first start
        const char *dbSays;    // the database's own words
        const char *whatToDo;  // part of the advice
    } cases[] = {
        {"login does not own the database", Backend::PG, false, "", "permission denied for schema public",
         "OWNER TO \"qvt_build\""},
        {"built halfway: an early table", Backend::PG, true,
         "CREATE TABLE xxCODE (CodeType varchar(255)); INSERT INTO xxCODE VALUES ('kept');",
         "relation \"xxcode\" already exists", "新的空白資料庫"},
        {"built halfway: a late table", Backend::PG, true, "CREATE TABLE prodI (PNo int); INSERT INTO prodI VALUES (7);",
         "relation \"prodi\" already exists", "新的空白資料庫"},
        {"SQLite file built halfway", Backend::SQLite, true,
         "CREATE TABLE xxCODE (CodeType text); INSERT INTO xxCODE VALUES ('kept');", "table xxCODE already exists",
         "刪除或改名這個檔案"},
        {"xxPARAM and some other tables only", Backend::PG, true,
         "SET ROLE qvt_build; CREATE TABLE xxPARAM (ParamID varchar(255), ParamValue varchar(255)); INSERT INTO xxPARAM VALUES ('kept', '');"
         " CREATE TABLE xxCODE (CodeType varchar(255)); CREATE TABLE OCHECK (CheckNo varchar(20));",
         "缺少本程式的資料表: xxAPLOG, xxNO, xxMSG, store", "補建缺少的資料表"},
        {"SQLite file with xxPARAM only", Backend::SQLite, true,
         "CREATE TABLE xxPARAM (ParamID text, ParamValue text); INSERT INTO xxPARAM VALUES ('kept', '');",
         "缺少本程式的資料表: xxCODE, xxAPLOG", "改名保存"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.backend == Backend::PG && !qvtest::pgAvailable())
            continue;
        qvtest::TestFolder dir;
        qvtest::ScriptedPrompt prompt;
        std::unique_ptr<PgLogin> login; // dropped after the database it may own
        std::unique_ptr<qvtest::ScratchDb> scratch;
        DbParams p;
        if (c.backend == Backend::PG) {
            scratch = std::make_unique<qvtest::ScratchDb>(Backend::PG, dir);
            login = std::make_unique<PgLogin>(QStringLiteral("qvt_build"));
            p = scratch->params();
            if (c.loginOwnsDatabase)
                asAdmin(qvtest::pgParams(QStringLiteral("postgres")),
                        QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(p.name, login->name));
            if (*c.before)
                asAdmin(p, QLatin1String(c.before));
            dir.writeIni(login->iniLines(p) + QStringList{"HQDBInit=Y", "HQDBDemo=N"});
        } else {
            p.kind = DbKind::SQLite;
            p.file = dir.file("half.db");
            Database db;
            ASSERT_TRUE(db.open(p));
            db.runScript(QLatin1String(c.before));
            db.close();
            dir.writeIni({"HQDBFile=half.db"});
        }
        const QStringList before = objectsOf(p);

        EXPECT_FALSE(OpenHQ());
        // A server database is left to the next action, which tries again; a file is closed.
        EXPECT_EQ(gADO.gcnHQ.isOpen(), c.backend == Backend::PG);
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString text = prompt.messages().front().text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.dbSays))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.whatToDo))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("維持原狀"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("無法提交"))) << text.toStdString();
        EXPECT_EQ(errorBlocks(dir), 1);

        EXPECT_EQ(objectsOf(p), before);
        if (*c.before) {
            Database cn;
            DbParams q = p;
            if (q.kind == DbKind::PostgreSQL)
                q.user = qvtest::pgParams({}).user;
            ASSERT_TRUE(cn.open(q));
            const QString table =
                QRegularExpression(QStringLiteral("CREATE TABLE (\\w+)")).match(QString::fromLatin1(c.before)).captured(1);
            EXPECT_EQ(cn.query("SELECT count(*) FROM " + table).text(0), "1") << "the row already there is kept";
        }
        CloseHQ();
        QCoreApplication::processEvents(); // the next start's own action
    }
}

// HQDBDemo=N makes a database for real use: the program's pay-type codes,
// messages and the shop options' keys with empty values, and not one sample
// row in any other table (no store, operator, customer, menu, seat or company).
class RealUseDatabase : public ::testing::TestWithParam<Backend> {};

TEST_P(RealUseDatabase, HoldsOnlyTheProgramsOwnRows)
{
    if (GetParam() == Backend::PG && !qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    std::unique_ptr<qvtest::ScratchDb> scratch;
    if (GetParam() == Backend::PG) {
        scratch = std::make_unique<qvtest::ScratchDb>(Backend::PG, dir);
        const DbParams &p = scratch->params();
        dir.writeIni({"HQDBType=PGSQL", "HQDBHost=" + p.host, "HQDBPort=" + QString::number(p.port), "HQDBName=" + p.name,
                      "HQDBUser=" + p.user, "HQDBInit=Y", "HQDBDemo=N"});
    } else {
        dir.writeIni({"HQDBDemo=N"});
    }
    ASSERT_TRUE(OpenHQ());
    EXPECT_TRUE(prompt.messages().isEmpty());

    const QStringList tables = gADO.gcnHQ.handle().tables(QSql::Tables);
    const QString schema = dbResourceText(GetParam() == Backend::PG ? "schema_pg.sql" : "schema_sqlite.sql");
    ASSERT_GE(tables.size(), schema.count(QStringLiteral("CREATE TABLE "))) << tables.join(u' ').toStdString();
    const QStringList own{"xxparam", "xxcode", "xxmsg"};
    for (const QString &table : tables) {
        const QString name = table.section(u'.', -1).toLower();
        const QString rows = gADO.gcnHQ.query("SELECT count(*) FROM " + table).text(0);
        if (!own.contains(name))
            EXPECT_EQ(rows, "0") << name.toStdString() << " holds sample rows";
        else
            EXPECT_NE(rows, "0") << name.toStdString();
    }
    // Every option's key is there, and no option is set.
    QStringList keys;
    for (Recordset rs = gADO.gcnHQ.query("SELECT ParamID, ParamValue FROM xxPARAM"); !rs.eof(); rs.moveNext()) {
        keys << rs.text(0);
        EXPECT_EQ(rs.text(1), "") << rs.text(0).toStdString();
    }
    for (const QString &key : ShopOptions::keys() + QStringList{"InvHead0", "InvHead1", "InvTaxNo"})
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    // The codes are the pay types the program captions.
    EXPECT_EQ(gADO.gcnHQ.query("SELECT count(*) FROM xxCODE WHERE CodeType <> 'PayType'").text(0), "0");
    QString pay1;
    EXPECT_TRUE(getCodeDscp("PayType", "1", pay1));
    EXPECT_EQ(pay1, QStringLiteral("信用卡"));
    EXPECT_EQ(KXMSG("ErrorDate"), QStringLiteral("日期格式錯誤, 請重新輸入!"));
    CloseHQ();
}

INSTANTIATE_TEST_SUITE_P(Backends, RealUseDatabase, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

// A login that opens the database but has no rights on its tables: said once
// at start-up with the server's words, and the start-up goes on as for a
// database it cannot reach (no options read; the next action tries again).
TEST(OpenHQ, TablesTheLoginCannotReadAreSaidOnceAndLeftToTheNextAction)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    for (bool init : {true, false}) {
        SCOPED_TRACE(init ? "HQDBInit=Y" : "without HQDBInit");
        qvtest::TestFolder dir;
        qvtest::ScriptedPrompt prompt;
        qvtest::ScratchDb scratch(Backend::PG, dir);
        {
            Database owner;
            ASSERT_TRUE(owner.open(scratch.params()));
            InitHQDatabase(owner, HQSeed::Program);
        }
        PgLogin reader(QStringLiteral("qvt_noright"));
        dir.writeIni(reader.iniLines(scratch.params()) + (init ? QStringList{"HQDBInit=Y"} : QStringList{}));
        const QStringList before = objectsOf(scratch.params());

        EXPECT_EQ(OpenHQAtStart(), HQOpen::Later);
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString text = prompt.messages().front().text;
        EXPECT_TRUE(text.contains("permission denied for table xxparam")) << text.toStdString();
        EXPECT_TRUE(text.contains("GRANT")) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("不必重新啟動程式"))) << text.toStdString();
        EXPECT_EQ(errorBlocks(dir), 1);
        EXPECT_TRUE(Big5::decode(dir.readBytes("QV71SQ.ERR")).contains(QStringLiteral("處理程序: (OpenHQ)")));
        EXPECT_EQ(objectsOf(scratch.params()), before);
        CloseHQ();
        QCoreApplication::processEvents(); // the next start's own action
    }
}

// A server that refuses the login, or that no server answers: the server's
// words once, and what to check.
TEST(OpenHQ, ARefusedConnectionSaysTheServersWordsOnceAndWhatToCheck)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::TestFolder dir;
    qvtest::ScratchDb scratch(Backend::PG, dir);
    PgLogin login(QStringLiteral("qvt_refused"));
    const struct {
        const char *name;
        const char *admin;      // run as the cluster's administrator first
        QString password;       // "" the login's own
        int portOffset;
        const char *serverSays; // once in the message
        QStringList whatToCheck;
        HQOpen result;          // the next action tries again, the login read from the settings again
    } cases[] = {
        {"wrong password", "", QStringLiteral("not-the-password"), 0, "password authentication failed for user \"qvt_refused\"",
         {QStringLiteral("HQDBPWD"), QStringLiteral("qv71-cipher"), QStringLiteral("HQDBUser"), QStringLiteral("重新讀取")},
         HQOpen::Later},
        {"connection limit reached", "ALTER ROLE qvt_refused CONNECTION LIMIT 0", {}, 0,
         "too many connections for role \"qvt_refused\"", {QStringLiteral("連線數已達上限"), QStringLiteral("max_connections")},
         HQOpen::Later},
        {"no server on that port", "", {}, 1, "No such file or directory",
         {QStringLiteral("伺服器已啟動"), QStringLiteral("HQDBHost"), QStringLiteral("HQDBPort"), QStringLiteral("不必重新啟動程式")},
         HQOpen::Later},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ScriptedPrompt prompt;
        if (*c.admin)
            asAdmin(qvtest::pgParams(QStringLiteral("postgres")), QLatin1String(c.admin));
        DbParams p = scratch.params();
        p.port += c.portOffset;
        QStringList ini = login.iniLines(p);
        if (!c.password.isEmpty())
            ini.last() = "HQDBPWD=" + EncryptForIni(c.password);
        dir.writeIni(ini);
        EXPECT_EQ(OpenHQAtStart(), c.result);
        EXPECT_EQ(gADO.gcnHQ.isOpen(), c.result == HQOpen::Later);
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString text = prompt.messages().front().text;
        EXPECT_EQ(text.count(QLatin1String(c.serverSays)), 1) << text.toStdString();
        for (const QString &part : c.whatToCheck)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        // The server's words, not the driver's own.
        EXPECT_FALSE(text.contains(QLatin1String("QPSQL"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QCoreApplication::translate("QPSQLDriver", "Unable to connect"))) << text.toStdString();
        CloseHQ();
        QCoreApplication::processEvents(); // the next start's own action
        if (*c.admin)
            asAdmin(qvtest::pgParams(QStringLiteral("postgres")), QStringLiteral("ALTER ROLE qvt_refused CONNECTION LIMIT -1"));
    }
}

// --- A database that fails an action: one message in Chinese, with its cause --

namespace {

// One action that reads and changes the shared database: a lookup, a number
// drawn and an audit row, then back to the event loop. True when the lookup
// found the sample row and the number was drawn.
bool hqChangeAction()
{
    QString name;
    const bool found = readParam("StoreName", name) == ParamRead::Found && name == QStringLiteral("本店");
    qint64 no = 0;
    QString noText;
    const bool numbered = getXXNo("T", "A", no, noText);
    WriteAPLog("QV71SQ", "Test", "change");
    QCoreApplication::processEvents();
    return found && numbered;
}

// Two actions while the cause stays: each fails and says so once (one box,
// one log block after those already there), that nothing was stored, every
// part of said, the database's own words (says) once and none of raw.
void expectEachActionSaysItOnce(const qvtest::ScriptedPrompt &prompt, const qvtest::TestFolder &dir, qsizetype messages,
                                int blocks, const QStringList &said, const char *says, std::initializer_list<const char *> raw)
{
    for (int i = 1; i <= 2; ++i) {
        EXPECT_FALSE(hqChangeAction());
        ASSERT_EQ(prompt.messages().size(), messages + i) << "one message per action";
        EXPECT_EQ(errorBlocks(dir), blocks + i) << "one log block per action";
        const QString text = prompt.messages().last().text;
        EXPECT_TRUE(text.contains(QStringLiteral("資料庫沒有任何變更"))) << text.toStdString();
        for (const QString &part : said)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
        if (*says)
            EXPECT_EQ(text.count(QLatin1String(says)), 1) << text.toStdString();
        for (const char *r : raw)
            EXPECT_FALSE(text.contains(QLatin1String(r))) << text.toStdString();
    }
}

// The program's tables on a server database, built by its login, with the
// shop name the actions look up.
void buildAsLogin(const DbParams &p)
{
    Database owner;
    ASSERT_TRUE(owner.open(p)) << owner.lastError().toStdString();
    InitHQDatabase(owner, HQSeed::Program);
    owner.execute(QStringLiteral("UPDATE xxPARAM SET ParamValue = '本店' WHERE ParamID = 'StoreName'"));
}

// A statement as the cluster's administrator, outside any transaction.
void asAdminAlone(const QString &sql)
{
    Database admin;
    ASSERT_TRUE(admin.open(qvtest::pgParams(QStringLiteral("postgres")))) << admin.lastError().toStdString();
    admin.execute(sql);
}

void endSessions(const DbParams &p)
{
    asAdminAlone(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1'").arg(p.name));
}

} // namespace

// The shared database on a server fails every action, in ways that a server
// coming back does not mend: the password changed on the server, the
// database dropped and made again empty, the database made read-only (while
// the program runs), or a password or tables it refused at the start. Each
// action says it once, in Chinese: what happened, that nothing was stored,
// the server's own words once and what to do, in one block of the error
// log; the first action after the cause is gone works without a new start
// (a new password is read from the settings file again).
TEST(SharedDbTrouble, EachFailureIsSaidOncePerActionAndTheFirstActionAfterItsCauseIsGoneWorks)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    const QString newPassword = QStringLiteral("New-2026-pw");
    struct Case {
        const char *name;
        bool atStart; // broken before the program starts
        std::function<void(const DbParams &, PgLogin &, qvtest::TestFolder &)> breakIt, mend;
        QStringList said;       // each in every message
        const char *serverSays; // once in every message
        const char *notSaid = nullptr;
    };
    const auto rebuild = [](const DbParams &p, PgLogin &login, qvtest::TestFolder &) {
        asAdmin(p, QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public AUTHORIZATION ") + login.name);
        buildAsLogin(p);
    };
    const std::vector<Case> cases = {
        {"the password changed on the server", false,
         [&](const DbParams &p, PgLogin &login, qvtest::TestFolder &) {
             asAdminAlone(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(login.name, newPassword));
             endSessions(p);
         },
         [&](const DbParams &p, PgLogin &login, qvtest::TestFolder &dir) {
             login.password = newPassword;
             dir.writeIni(login.iniLines(p));
         },
         {QStringLiteral("拒絕了連線"), QStringLiteral("HQDBPWD"), QStringLiteral("重新讀取"), QStringLiteral("不必重新啟動")},
         "password authentication failed for user \"qvt_trouble\""},
        {"the database dropped and made again empty", false,
         [&](const DbParams &p, PgLogin &login, qvtest::TestFolder &) {
             asAdminAlone(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(p.name));
             asAdminAlone(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0").arg(p.name, login.name));
         },
         [&](const DbParams &p, PgLogin &, qvtest::TestFolder &) { buildAsLogin(p); },
         {QStringLiteral("沒有本程式的資料表"), QStringLiteral("由備份還原"), QStringLiteral("加上 HQDBInit=Y")}, "does not exist"},
        {"the database dropped and made again empty, the settings asking for the tables", false,
         [&](const DbParams &p, PgLogin &login, qvtest::TestFolder &dir) {
             dir.writeIni(login.iniLines(p) << QStringLiteral("HQDBInit=Y"));
             asAdminAlone(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(p.name));
             asAdminAlone(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0").arg(p.name, login.name));
         },
         [&](const DbParams &p, PgLogin &, qvtest::TestFolder &) { buildAsLogin(p); },
         {QStringLiteral("沒有本程式的資料表"), QStringLiteral("由備份還原"), QStringLiteral("已有 HQDBInit=Y"),
          QStringLiteral("重新啟動程式即可")},
         "does not exist", "加上 HQDBInit=Y"},
        {"the database made read-only", false,
         [&](const DbParams &p, PgLogin &, qvtest::TestFolder &) {
             asAdminAlone(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(p.name));
             endSessions(p);
         },
         [&](const DbParams &p, PgLogin &, qvtest::TestFolder &) {
             asAdminAlone(QStringLiteral("ALTER DATABASE %1 RESET default_transaction_read_only").arg(p.name));
         },
         {QStringLiteral("只能讀取"), QStringLiteral("default_transaction_read_only = off")}, "read-only transaction"},
        {"a wrong password at the start", true,
         [&](const DbParams &p, PgLogin &login, qvtest::TestFolder &dir) {
             QStringList ini = login.iniLines(p);
             ini.last() = "HQDBPWD=" + EncryptForIni(QStringLiteral("not-the-password"));
             dir.writeIni(ini);
         },
         [&](const DbParams &p, PgLogin &login, qvtest::TestFolder &dir) { dir.writeIni(login.iniLines(p)); },
         {QStringLiteral("拒絕了連線"), QStringLiteral("HQDBPWD"), QStringLiteral("重新讀取")},
         "password authentication failed for user \"qvt_trouble\""},
        {"tables missing at the start", true,
         [&](const DbParams &p, PgLogin &, qvtest::TestFolder &) { asAdmin(p, QStringLiteral("DROP TABLE xxNO, xxMSG")); }, rebuild,
         {QStringLiteral("缺少本程式的資料表: xxNO, xxMSG"), QStringLiteral("下一個需要它的動作會再試一次")}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TestFolder dir;
        PgLogin login(QStringLiteral("qvt_trouble")); // dropped after the database it owns
        qvtest::ScratchDb scratch(Backend::PG, dir);
        DbParams p = scratch.params();
        asAdminAlone(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(p.name, login.name));
        asAdmin(p, QStringLiteral("ALTER SCHEMA public OWNER TO ") + login.name);
        p.user = login.name;
        p.password = login.password;
        ASSERT_NO_FATAL_FAILURE(buildAsLogin(p));
        dir.writeIni(login.iniLines(p));
        qvtest::ScriptedPrompt prompt;

        if (c.atStart) {
            c.breakIt(p, login, dir);
            ASSERT_EQ(OpenHQAtStart(), HQOpen::Later);
            ASSERT_EQ(prompt.messages().size(), 1);
            EXPECT_TRUE(prompt.messages().last().text.contains(QStringLiteral("不必重新啟動程式")))
                << prompt.messages().last().text.toStdString();
            QCoreApplication::processEvents();
        } else {
            ASSERT_EQ(OpenHQAtStart(), HQOpen::Opened);
            ASSERT_TRUE(hqChangeAction());
            ASSERT_TRUE(prompt.messages().isEmpty());
            c.breakIt(p, login, dir);
        }
        const qsizetype messages = prompt.messages().size();
        const int blocks = errorBlocks(dir);
        ASSERT_NO_FATAL_FAILURE(expectEachActionSaysItOnce(prompt, dir, messages, blocks, c.said, c.serverSays,
                                                           {"Operation is not allowed", "QPSQL", "處理程序"}));
        if (c.notSaid)
            EXPECT_FALSE(prompt.messages().last().text.contains(QString::fromUtf8(c.notSaid))) << prompt.messages().last().text.toStdString();
        c.mend(p, login, dir);
        EXPECT_TRUE(hqChangeAction()) << "the first action after the cause is gone "
                                      << Big5::decode(dir.readBytes("QV71SQ.ERR")).toStdString();
        EXPECT_EQ(prompt.messages().size(), messages + 2);
        EXPECT_EQ(errorBlocks(dir), blocks + 2);
        CloseHQ();
    }
}

// A database the program could not open at the start (a file in a folder
// that is not there): each action that needs it says once, in Chinese, that
// the program does without the shared database and why, and that a new
// start is needed once the cause is gone.
TEST(SharedDbTrouble, AnActionWithoutTheSharedDatabaseSaysWhyOnce)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    dir.writeIni({"HQDBFile=" + dir.file("no-such-folder/hq.db")});
    ASSERT_EQ(OpenHQAtStart(), HQOpen::Failed);
    ASSERT_EQ(prompt.messages().size(), 1);
    QCoreApplication::processEvents();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_FALSE(hqChangeAction());
        ASSERT_EQ(prompt.messages().size(), 1 + i) << "one message per action";
        EXPECT_EQ(errorBlocks(dir), 1 + i) << "one log block per action";
        const QString text = prompt.messages().last().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("程式沒有使用共用資料庫 (啟動時: 無法開啟共用資料庫檔案 "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("不存在"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("重新啟動程式"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Operation is not allowed"))) << text.toStdString();
    }
    gADO.hqNotOpenWhy.clear();
}

// The shared SQLite file fails every action: deleted (or replaced) while the
// program runs, made immutable, or held locked by another program. Each
// action says it once, as what it is (never "attempt to write a readonly
// database" for a file that is gone, never a failed rollback for a file that
// cannot be written), with what to do; the first action after the cause is
// gone works without a new start.
TEST(SharedDbTrouble, AnSqliteFileThatFailsAnActionIsSaidOncePerActionAsWhatItIs)
{
    const auto shell = [](const QString &command) {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    Database other;
    struct Case {
        const char *name;
        std::function<bool(const QString &file)> breakIt;
        std::function<void(const QString &file)> mend;
        QStringList said;
        const char *sqliteSays; // "" none
    };
    const std::vector<Case> cases = {
        {"the file deleted",
         [](const QString &file) { return QFile::copy(file, file + ".kept") && QFile::remove(file); },
         [](const QString &file) { ASSERT_TRUE(QFile::copy(file + ".kept", file)); },
         {QStringLiteral("已被刪除、移走"), QStringLiteral("放回原處")}, ""},
        {"the file made immutable", [&](const QString &file) { return shell(QStringLiteral("chattr +i '%1'").arg(file)); },
         [&](const QString &file) { ASSERT_TRUE(shell(QStringLiteral("chattr -i '%1'").arg(file))); },
         {QStringLiteral("無法讀寫共用資料庫檔案"), QStringLiteral("Operation not permitted")}, "disk I/O error"},
        {"another program holds the file locked",
         [&](const QString &file) {
             DbParams q;
             q.kind = DbKind::SQLite;
             q.file = file;
             if (!other.open(q))
                 return false;
             other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
             return true;
         },
         [&](const QString &) { other.close(); }, {QStringLiteral("正被其他程式鎖住"), QStringLiteral("等其他程式")},
         "database is locked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TestFolder dir;
        qvtest::ScriptedPrompt prompt;
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = dir.file("hq.db");
        p.busyTimeoutMs = 300;
        ASSERT_TRUE(OpenHQWith(p, true, HQSeed::Program));
        ASSERT_TRUE(SetParamValue("StoreName", QStringLiteral("本店")));
        ASSERT_TRUE(hqChangeAction());
        if (!c.breakIt(p.file)) {
            CloseHQ();
            continue; // this system cannot make the failure (no chattr)
        }
        ASSERT_NO_FATAL_FAILURE(expectEachActionSaysItOnce(prompt, dir, 0, 0, c.said, c.sqliteSays,
                                                           {"readonly database", "cannot rollback", "處理程序"}));
        c.mend(p.file);
        EXPECT_TRUE(hqChangeAction()) << "the first action after the cause is gone "
                                      << Big5::decode(dir.readBytes("QV71SQ.ERR")).toStdString();
        EXPECT_EQ(prompt.messages().size(), 2);
        EXPECT_EQ(errorBlocks(dir), 2);
        CloseHQ();
    }
}

// A statement that waits on another session's lock when a signal asks for
// the program's end is cut short: no failure, so nothing goes to the error
// log and nothing is said, by a procedure that logs its failures or one
// that shows them.
TEST(SharedDbEnd, AStatementCutShortByTheEndIsNoFailure)
{
    for (Backend b : {Backend::SQLite, Backend::PG}) {
        if (b == Backend::PG && !qvtest::pgAvailable())
            continue;
        SCOPED_TRACE(qvtest::backendName(b));
        qvtest::TestFolder dir;
        qvtest::ScratchDb scratch(b, dir);
        qvtest::ScriptedPrompt prompt;
        ASSERT_TRUE(OpenHQWith(scratch.params(), true, HQSeed::Program));
        Database holder;
        ASSERT_TRUE(holder.open(scratch.params()));
        if (b == Backend::SQLite) {
            holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            holder.begin();
            holder.execute(QStringLiteral("LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE"));
        }
        ProgramEnd::endOnSignals([] {});
        std::thread signaller([] {
            QThread::msleep(500); // the lookup waits on the lock by now
            ::raise(SIGTERM);
        });
        QString name;
        EXPECT_EQ(readParam("StoreName", name), ParamRead::Failed);
        EXPECT_FALSE(SetParamValue("StoreName", QStringLiteral("x")));
        signaller.join();
        holder.close();
        ProgramEnd::endOnSignals(nullptr);
        EXPECT_TRUE(qvtest::takeSignalledEnd()) << "the signal's end never came";
        ProgramEnd::resetForTests();
        CloseHQ();
        EXPECT_EQ(Big5::decode(dir.readBytes("QV71SQ.ERR")), QString());
        EXPECT_TRUE(prompt.messages().isEmpty());
    }
}

// A change whose commit waits when a signal asks for the program's end (on
// SQLite for another program's reader; on a server on a check the commit
// runs, whose cancel the server acts on, or not at all when its process is
// stopped and the program shuts the link) is cut short: no failure of the
// database, so nothing goes to the error log and nothing is said.
TEST(SharedDbEnd, AChangeWhoseCommitTheEndCutsIsNoFailure)
{
    const struct {
        const char *name;
        Backend backend;
        bool stopBackend;
    } cases[] = {
        {"SQLite, another program reads the file", Backend::SQLite, false},
        {"PostgreSQL, the commit's check cancelled", Backend::PG, false},
        {"PostgreSQL, the commit's server process stopped", Backend::PG, true},
    };
    for (const auto &c : cases) {
        if (c.backend == Backend::PG && !qvtest::pgAvailable())
            continue;
        SCOPED_TRACE(c.name);
        qvtest::TestFolder dir;
        qvtest::ScratchDb scratch(c.backend, dir);
        qvtest::ScriptedPrompt prompt;
        ASSERT_TRUE(OpenHQWith(scratch.params(), true, HQSeed::Program));
        QCoreApplication::processEvents();
        Database other;
        ASSERT_TRUE(other.open(scratch.params()));
        pid_t backend = 0;
        if (c.backend == Backend::SQLite) {
            other.begin(); // a reader's lock: the commit cannot write the file while it stays
            other.query(QStringLiteral("SELECT count(*) FROM xxPARAM"));
        } else {
            gADO.gcnHQ.execute(QStringLiteral("CREATE FUNCTION qvt_slow() RETURNS trigger LANGUAGE plpgsql AS"
                                              " $$ BEGIN PERFORM pg_sleep(30); RETURN NULL; END $$"));
            gADO.gcnHQ.execute(QStringLiteral("CREATE CONSTRAINT TRIGGER qvt_slow AFTER INSERT ON xxAPLOG DEFERRABLE INITIALLY DEFERRED"
                                              " FOR EACH ROW EXECUTE FUNCTION qvt_slow()"));
            backend = pid_t(gADO.gcnHQ.query(QStringLiteral("SELECT pg_backend_pid()")).text(0).toInt());
        }
        ProgramEnd::endOnSignals([] {});
        std::atomic<bool> waited{false};
        std::thread signaller([&] {
            QElapsedTimer clock;
            clock.start();
            if (c.backend == Backend::SQLite) {
                QThread::msleep(500); // the commit waits on the reader by now
                waited = true;
            } else {
                Database probe; // a connection of this thread's own
                if (probe.open(scratch.params()))
                    while (!waited && clock.elapsed() < 10000) {
                        waited = probe.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1"
                                                            " AND wait_event = 'PgSleep'")
                                                 .arg(backend))
                                     .text(0)
                              == QLatin1String("1");
                        if (!waited)
                            QThread::msleep(20);
                    }
                if (waited && c.stopBackend)
                    ::kill(backend, SIGSTOP);
            }
            ::raise(SIGTERM);
        });
        const StoredChange done = StoreWithAPLog([] {
            gADO.gcnHQ.execute(QStringLiteral("UPDATE xxPARAM SET ParamValue = 'x' WHERE ParamID = 'StoreName'"));
            return std::optional<APLogRow>(APLogRow{QStringLiteral("QV71SQ"), QStringLiteral("Test"), QStringLiteral("change"), {}});
        });
        signaller.join();
        if (c.stopBackend)
            ::kill(backend, SIGCONT);
        other.close();
        EXPECT_TRUE(waited.load()) << "the commit never waited";
        ASSERT_TRUE(done.failure);
        try {
            std::rethrow_exception(done.failure);
        } catch (const std::exception &e) {
            EXPECT_TRUE(Failure::from(e).ending) << e.what();
            // As the edit reports a failed change: said nowhere.
            ShowError(QStringLiteral("StoreWithAPLog"), e);
        }
        ProgramEnd::endOnSignals(nullptr);
        QCoreApplication::processEvents(); // the end the signal asked for, before it is reset
        QCoreApplication::processEvents();
        ProgramEnd::resetForTests();
        CloseHQ();
        EXPECT_EQ(Big5::decode(dir.readBytes("QV71SQ.ERR")), QString());
        EXPECT_TRUE(prompt.messages().isEmpty());
    }
}
