#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/ProgramEnd.h"
#include "support/SignalEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <csignal>
#include <thread>
#include <utility>
#include <vector>
#include <iostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qv;

namespace {

class SqliteDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = dir.filePath("t.db");
        ASSERT_TRUE(db.open(p)) << db.lastError().toStdString();
    }
    void TearDown() override { Clock::setFixed({}); }
    QString one(const QString &sql)
    {
        Recordset rs = db.query(sql);
        return rs.eof() ? QStringLiteral("<none>") : (rs.value(0).isNull() ? QStringLiteral("<null>") : rs.text(0));
    }
    QTemporaryDir dir;
    Database db;
};

} // namespace

TEST_F(SqliteDb, RegisteredFunctionsAnswerAsTheServerDialectsDo)
{
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(8, 9, 10)));
    const struct { const char *sql; const char *expected; } cases[] = {
        {"SELECT left('支出-瓦斯費', 2)", "支出"},
        {"SELECT right('牛肉麵..', 2)", ".."},
        {"SELECT left('ab', 5)", "ab"},
        {"SELECT left('abc', -1)", ""},
        {"SELECT left(NULL, 2)", "<null>"},
        {"SELECT getDate()", "2024/05/01 08:09:10"},
        {"SELECT GETDATE()", "2024/05/01 08:09:10"},
        {"SELECT now()", "2024/05/01 08:09:10"},
        {"SELECT year('2024/05/31')", "2024"},
        {"SELECT month('2024/05/31 23:59:59')", "5"},
        {"SELECT day('2024/05/31')", "31"},
        {"SELECT Month('2024-12-01')", "12"},
        {"SELECT year('not a date')", "<null>"},
        {"SELECT year(NULL)", "<null>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(one(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

TEST_F(SqliteDb, FieldsAreFoundWithoutRegardToCaseAndNullReadsEmpty)
{
    db.execute("CREATE TABLE xxPARAM (ParamID TEXT, ParamValue TEXT)");
    EXPECT_EQ(db.execute("INSERT INTO xxPARAM VALUES ('A', NULL), ('B', '值')"), 2);
    Recordset rs = db.query("SELECT * FROM xxparam ORDER BY ParamID");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.text("PARAMID"), "A");
    EXPECT_EQ(rs.text("paramvalue"), "");
    EXPECT_TRUE(rs.value("ParamValue").isNull());
    EXPECT_THROW(rs.text("NoSuchField"), DbError);
    rs.moveNext();
    EXPECT_EQ(rs.text("ParamValue"), QStringLiteral("值"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.text("ParamID"), DbError);
    EXPECT_THROW(rs.moveNext(), DbError);
}

TEST_F(SqliteDb, ExecuteCountsRowsAndTablesAreFound)
{
    db.execute("CREATE TABLE t (a INTEGER)");
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (1), (2), (3)"), 3);
    EXPECT_EQ(db.execute("UPDATE t SET a = a + 1 WHERE a >= 2"), 2);
    EXPECT_EQ(db.execute("UPDATE t SET a = 0 WHERE a = 99"), 0);
    EXPECT_EQ(db.execute("DELETE FROM t WHERE a = ?", {QVariant(1)}), 1);
    EXPECT_TRUE(db.tableExists("T"));
    EXPECT_FALSE(db.tableExists("missing"));
    EXPECT_THROW(db.execute("INSERT INTO missing VALUES (1)"), DbError);
    EXPECT_THROW(db.query("SELEC nonsense"), DbError);
}

TEST_F(SqliteDb, TransactionsCommitAndRollBack)
{
    db.execute("CREATE TABLE t (a INTEGER)");
    db.begin();
    db.execute("INSERT INTO t VALUES (1)");
    db.rollback();
    EXPECT_EQ(one("SELECT count(*) FROM t"), "0");
    db.begin(true);
    db.execute("INSERT INTO t VALUES (1)");
    db.commit();
    EXPECT_EQ(one("SELECT count(*) FROM t"), "1");
}

// A transaction that knows what became of it: committed, left (rolled back),
// or refused at its commit because another program reads the file. The
// refused one is rolled back, not left open for the statements after it.
TEST(DatabaseTransaction, ACommitRefusedForAReaderOfTheFileIsRolledBackAndSaidNotStored)
{
    QTemporaryDir dir;
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = dir.filePath("t.db");
    p.busyTimeoutMs = 200;
    Database db;
    ASSERT_TRUE(db.open(p));
    db.execute("CREATE TABLE t (a INTEGER)");
    const auto count = [&db] { return db.query("SELECT count(*) FROM t").text(0); };
    using Stored = Database::Transaction::Stored;
    {
        Database::Transaction t(db);
        db.execute("INSERT INTO t VALUES (1)");
        t.commit();
        EXPECT_EQ(t.stored(), Stored::Yes);
    }
    Stored left = Stored::Open;
    {
        Database::Transaction t(db);
        db.execute("INSERT INTO t VALUES (2)");
        t.rollback();
        left = t.stored();
    }
    EXPECT_EQ(left, Stored::No);
    EXPECT_EQ(count(), "1");

    Database reader;
    ASSERT_TRUE(reader.open(p));
    reader.begin();
    EXPECT_EQ(reader.query("SELECT count(*) FROM t").text(0), "1");
    Stored refused = Stored::Open;
    {
        Database::Transaction t(db);
        db.execute("INSERT INTO t VALUES (3)");
        EXPECT_THROW(t.commit(), DbError);
        refused = t.stored();
    }
    EXPECT_EQ(refused, Stored::No);
    EXPECT_FALSE(db.inTransaction());
    reader.rollback();
    // A lock is said once for the action: what follows is the next one.
    QCoreApplication::processEvents();
    EXPECT_EQ(count(), "1");
    // Nothing was left open: the next one commits on its own.
    Database::Transaction next(db);
    db.execute("INSERT INTO t VALUES (4)");
    next.commit();
    EXPECT_EQ(reader.query("SELECT count(*) FROM t").text(0), "2");
}

TEST_F(SqliteDb, AReadSnapshotSeesOneStateUnrecordedAndLeavesAnOpenTransactionAlone)
{
    db.execute("CREATE TABLE t (a INTEGER)");
    db.execute("INSERT INTO t VALUES (1)");
    QStringList seen;
    db.setRecorder([&](const QString &sql, const QVariantList &) { seen << sql; });
    Database other;
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = dir.filePath("t.db");
    p.busyTimeoutMs = 50;
    ASSERT_TRUE(other.open(p));
    {
        const Database::ReadSnapshot snap(db);
        EXPECT_EQ(one("SELECT count(*) FROM t"), "1");
        // A writer elsewhere waits for the snapshot rather than changing it under the run.
        EXPECT_THROW(other.execute("INSERT INTO t VALUES (2)"), DbError);
        EXPECT_EQ(one("SELECT count(*) FROM t"), "1");
    }
    QCoreApplication::processEvents(); // the writer's next action: its lock wait gave up for this one
    other.execute("INSERT INTO t VALUES (2)");
    EXPECT_EQ(one("SELECT count(*) FROM t"), "2");
    EXPECT_EQ(seen, QStringList({"SELECT count(*) FROM t", "SELECT count(*) FROM t", "SELECT count(*) FROM t"}));

    db.begin();
    db.execute("INSERT INTO t VALUES (3)");
    {
        const Database::ReadSnapshot snap(db);
        EXPECT_EQ(one("SELECT count(*) FROM t"), "3");
    }
    db.rollback();
    EXPECT_EQ(one("SELECT count(*) FROM t"), "2");
}

// A failure says the action stored something only for a change the action
// made: one begun inside a turn whose earlier part stored a change (a
// caller's, a set-up's) counts from its own start; the turn's change counts
// again once it has ended.
TEST_F(SqliteDb, AnActionBegunInsideATurnCountsOnlyItsOwnChanges)
{
    QCoreApplication::processEvents(); // a turn of its own
    db.execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    const auto savedByAFailedRead = [this] {
        try {
            db.query(QStringLiteral("SELECT * FROM qv_no_such_table"));
        } catch (const DbError &e) {
            return e.saved();
        }
        return DbSaved::Saved; // no failure
    };
    EXPECT_EQ(savedByAFailedRead(), DbSaved::Partly) << "the turn stored a change";
    {
        const Database::ActionStart action(db);
        EXPECT_EQ(savedByAFailedRead(), DbSaved::Unchanged) << "the action itself stored nothing";
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        EXPECT_EQ(savedByAFailedRead(), DbSaved::Partly) << "the action stored a change";
    }
    {
        const Database::ActionStart action(db);
        EXPECT_EQ(savedByAFailedRead(), DbSaved::Unchanged);
    }
    EXPECT_EQ(savedByAFailedRead(), DbSaved::Partly) << "the rest of the turn";
    QCoreApplication::processEvents(); // the next action
    EXPECT_EQ(savedByAFailedRead(), DbSaved::Unchanged);
}

TEST_F(SqliteDb, AScriptThatFailsLeavesNothingBehind)
{
    db.execute("CREATE TABLE t (a TEXT)");
    EXPECT_THROW(db.runScript("INSERT INTO t VALUES ('x;y'); INSERT INTO nope VALUES (1);"), DbError);
    EXPECT_EQ(one("SELECT count(*) FROM t"), "0");
    db.runScript("-- comment; with a semicolon\nINSERT INTO t VALUES ('it''s; fine');\nINSERT INTO t VALUES ('2')");
    EXPECT_EQ(one("SELECT count(*) FROM t"), "2");
    EXPECT_EQ(one("SELECT a FROM t ORDER BY a DESC"), "it's; fine");
}

TEST_F(SqliteDb, AClosedConnectionRefusesStatements)
{
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_THROW(db.query("SELECT 1"), DbError);
    EXPECT_THROW(db.execute("SELECT 1"), DbError);
}

TEST(DatabaseScript, StatementsSplitOutsideQuotesBodiesAndComments)
{
    const QString script = QStringLiteral(
        "CREATE TABLE a (x TEXT); -- a; comment\n"
        "INSERT INTO a VALUES ('1;2', 'it''s');\n"
        "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ SELECT 1; $$;\n"
        "  ;\n"
        "SELECT 1");
    const QStringList s = Database::splitStatements(script);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0], "CREATE TABLE a (x TEXT)");
    EXPECT_EQ(s[1], "INSERT INTO a VALUES ('1;2', 'it''s')");
    EXPECT_EQ(s[2], "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ SELECT 1; $$");
    EXPECT_EQ(s[3], "SELECT 1");
}

TEST(DatabaseConnectionString, TheUsualFormsAreRead)
{
    const struct {
        const char *cs;
        DbKind kind;
        const char *host;
        int port;
        const char *name, *user, *pwd;
    } cases[] = {
        {"DRIVER={PostgreSQL Unicode};PORT=5432;SERVER=10.0.0.5;DATABASE=VHQ;UID=KXSA;PWD=abc", DbKind::PostgreSQL, "10.0.0.5",
         5432, "VHQ", "KXSA", "abc"},
        {"Provider=SQLOLEDB;Data Source=hq,1500;Initial Catalog=VHQ;User ID=kxsa;Password={a;b}}c}", DbKind::SqlServer, "hq",
         1500, "VHQ", "kxsa", "a;b}c"},
        {"Provider=SQLite;Data Source=/tmp/x.db", DbKind::SQLite, "", 0, "", "", ""},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.xls", DbKind::None, "a.xls", 0, "", "", ""},
    };
    for (const auto &c : cases) {
        const DbParams p = DbParams::fromConnectionString(QString::fromUtf8(c.cs));
        EXPECT_EQ(p.kind, c.kind) << c.cs;
        if (p.kind == DbKind::SQLite) {
            EXPECT_EQ(p.file, "/tmp/x.db");
            continue;
        }
        EXPECT_EQ(p.host, QString::fromUtf8(c.host)) << c.cs;
        EXPECT_EQ(p.port, c.port) << c.cs;
        EXPECT_EQ(p.name, QString::fromUtf8(c.name)) << c.cs;
        EXPECT_EQ(p.user, QString::fromUtf8(c.user)) << c.cs;
        EXPECT_EQ(p.password, QString::fromUtf8(c.pwd)) << c.cs;
    }
}

TEST(DatabaseOpen, AnUnknownKindOrAMissingFolderFails)
{
    Database db;
    EXPECT_FALSE(db.open(DbParams()));
    EXPECT_FALSE(db.lastError().isEmpty());
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = "/nonexistent-folder/x/y.db";
    EXPECT_FALSE(db.open(p));
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseDialect, LeftAndRightCallsAreQuotedForSqliteOnly)
{
    const struct { const char *in, *out; } cases[] = {
        {"select left(a, 2) from t Left Join u on (t.x = u.x)", "select \"left\"(a, 2) from t Left Join u on (t.x = u.x)"},
        {"WHERE Right (itemname, 2) <> '..'", "WHERE \"right\" (itemname, 2) <> '..'"},
        {"SELECT 'left(x)', \"left\"(a,1), leftover(1)", "SELECT 'left(x)', \"left\"(a,1), leftover(1)"},
        {"select * from a left join (select 1) b", "select * from a left join (select 1) b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Database::sqliteDialect(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(SqliteDb, DateColumnsCompareAlikeWithDateAndDateTimeLiterals)
{
    db.execute("CREATE TABLE t (d TEXT COLLATE QVDATE)");
    db.execute("INSERT INTO t VALUES ('2024/05/01'), ('2024/05/01 13:00:00'), ('2024/05/02')");
    const struct { const char *where; const char *count; } cases[] = {
        {"d = '2024/05/01'", "1"},
        {"d = '2024/05/01 00:00:00'", "1"},
        {"d >= '2024/05/01 00:00:00' AND d < '2024/05/02 00:00:00'", "2"},
        {"d <= '2024/05/02'", "3"},
        {"d > '2024/05/01'", "2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM t WHERE ") + c.where), c.count) << c.where;
    EXPECT_EQ(one("SELECT d FROM t ORDER BY d LIMIT 1"), "2024/05/01");
}

TEST(DatabaseSqlite, FunctionsCanBeRegisteredOnAConnectionOpenedElsewhere)
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "elsewhere");
        db.setDatabaseName(dir.filePath("e.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(Database::registerSqliteFunctions(db));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (d TEXT COLLATE QVDATE)"));
        ASSERT_TRUE(q.exec("CREATE INDEX ix ON t (d)"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES ('2024/05/01')"));
        ASSERT_TRUE(q.exec("SELECT count(*), \"left\"('abc', 1) FROM t WHERE d = '2024/05/01 00:00:00'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), "a");
    }
    QSqlDatabase::removeDatabase("elsewhere");
}

TEST_F(SqliteDb, TheRecorderSeesEachStatementAsWrittenWithItsBinds)
{
    QStringList seen;
    db.setRecorder([&](const QString &sql, const QVariantList &binds) {
        seen << sql + QStringLiteral(" [") + QString::number(binds.size()) + QStringLiteral("]");
    });
    db.execute("CREATE TABLE t (a TEXT)");
    db.execute("INSERT INTO t VALUES (?)", {QStringLiteral("x")});
    db.query("SELECT left(a, 1) FROM t");
    db.setRecorder({});
    db.query("SELECT a FROM t");
    EXPECT_EQ(seen, QStringList({"CREATE TABLE t (a TEXT) [0]", "INSERT INTO t VALUES (?) [1]", "SELECT left(a, 1) FROM t [0]"}));
}

// What the waits below wait on.
namespace {
// An SQLite file, and the PostgreSQL test cluster's own database when test.sh started one.
std::vector<DbParams> sqliteAndPg(const QString &file)
{
    std::vector<DbParams> out(1);
    out[0].kind = DbKind::SQLite;
    out[0].file = file;
    if (!qEnvironmentVariableIsEmpty("QV_TEST_PGHOST")) {
        DbParams p;
        p.kind = DbKind::PostgreSQL;
        p.host = qEnvironmentVariable("QV_TEST_PGHOST");
        p.port = qEnvironmentVariableIntValue("QV_TEST_PGPORT");
        p.user = qEnvironmentVariable("QV_TEST_PGUSER", QStringLiteral("postgres"));
        p.name = QStringLiteral("postgres");
        out.push_back(p);
    }
    return out;
}

// A socket listening on a loopback port the system picks: its port, 0 when
// none could be had (fd is then closed by its owner as usual).
quint16 listenOnLoopback(int &fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// A loopback port that takes every connection and never says a word, as a
// server that hangs after its listener took the connection.
class MuteServer {
public:
    MuteServer() { m_port = listenOnLoopback(m_fd); }
    ~MuteServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DbParams params(DbKind kind = DbKind::PostgreSQL) const { return loopbackParams(kind, m_port); }
    quint16 port() const { return m_port; }

    static DbParams loopbackParams(DbKind kind, quint16 port)
    {
        DbParams p;
        p.kind = kind;
        p.host = QStringLiteral("127.0.0.1");
        p.port = port;
        p.name = QStringLiteral("VHQ");
        p.user = QStringLiteral("KXSA");
        return p;
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A loopback port that answers every connection a byte at a time, one each
// half second, for 10 s, and then closes it: a server (or a link) that barely
// moves. The bytes start a packet as SQL Server's first answer does.
class TrickleServer {
public:
    TrickleServer()
    {
        const quint16 port = listenOnLoopback(m_fd);
        if (port == 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_port = port;
        m_thread = std::thread([this] { run(); });
    }
    ~TrickleServer()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : {m_fd, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    DbParams params(DbKind kind) const { return MuteServer::loopbackParams(kind, m_port); }
    quint16 port() const { return m_port; }

private:
    void run()
    {
        static const char answer[20] = {0x04, 0x01, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00};
        std::vector<std::pair<int, size_t>> clients; // descriptor, bytes sent
        for (;;) {
            pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
            const int n = ::poll(fds, 2, 500);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            if (fds[1].revents & POLLIN) {
                const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                    clients.emplace_back(client, 0);
                continue;
            }
            if (n != 0)
                continue;
            std::vector<std::pair<int, size_t>> kept;
            for (auto [client, sent] : clients) {
                if (sent < sizeof answer && ::send(client, answer + sent, 1, MSG_NOSIGNAL) == 1) {
                    kept.emplace_back(client, sent + 1);
                } else {
                    ::close(client);
                }
            }
            clients = std::move(kept);
        }
        for (const auto &c : clients)
            ::close(c.first);
    }

    int m_fd = -1;
    int m_stop[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};

// Whether SQL Server's driver (ODBC with FreeTDS) is there to log in with.
bool freeTdsAvailable()
{
    QFile registered(QStringLiteral("/etc/odbcinst.ini"));
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) && registered.open(QIODevice::ReadOnly)
        && registered.readAll().contains("[FreeTDS]");
}

// The parent of a process (the server's postmaster, for one of its backends).
pid_t parentOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // "pid (name) state ppid ...": the name may hold spaces.
    return pid_t(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}
} // namespace

// Whatever a statement or an opening waits on, it gives up within 2 s of a
// signal that asks for the program's end: another connection's lock (SQLite:
// another writer; PostgreSQL: a table lock), a server that takes the
// connection and never answers (when the database is opened, or a lost link
// opened again by the next statement), and a cancel request that is never
// acted on (the statement's backend stopped) or never answered (the whole
// server stopped).
TEST(DatabaseWait, AWaitGivesUpWhenASignalAsksForTheEnd)
{
    QTemporaryDir dir;
    const QString table = QStringLiteral("qv_wait_%1").arg(QCoreApplication::applicationPid());
    MuteServer mute;
    ASSERT_NE(mute.port(), 0);
    enum class Wait { Insert, Open, Reopen };
    enum class Freeze { None, Backend, Server };
    struct Case {
        const char *name;
        DbParams params;
        const char *hold; // run by the holder in its transaction (Insert)
        Wait wait = Wait::Insert;
        Freeze freeze = Freeze::None; // stopped once the insert waits
    };
    std::vector<Case> cases;
    for (const DbParams &p : sqliteAndPg(dir.filePath("w.db"))) {
        if (p.kind == DbKind::SQLite) {
            cases.push_back({"SQLite, another writer", p, "INSERT INTO %1 VALUES (0)"});
            continue;
        }
        const char *lock = "LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE";
        cases.push_back({"PostgreSQL, a table lock", p, lock});
        cases.push_back({"PostgreSQL, a table lock, the backend stopped", p, lock, Wait::Insert, Freeze::Backend});
        cases.push_back({"PostgreSQL, a table lock, the server stopped", p, lock, Wait::Insert, Freeze::Server});
    }
    cases.push_back({"PostgreSQL that never answers, opening", mute.params(), nullptr, Wait::Open});
    cases.push_back({"PostgreSQL that never answers, a lost link opened again", mute.params(), nullptr, Wait::Reopen});
    if (freeTdsAvailable()) {
        cases.push_back({"SQL Server that never answers, opening", mute.params(DbKind::SqlServer), nullptr, Wait::Open});
        cases.push_back({"SQL Server that never answers, a lost link opened again", mute.params(DbKind::SqlServer), nullptr,
                         Wait::Reopen});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Database holder;
        if (c.wait == Wait::Insert) {
            ASSERT_TRUE(holder.open(c.params)) << holder.lastError().toStdString();
            holder.execute(QStringLiteral("CREATE TABLE %1 (a INTEGER)").arg(table));
            holder.begin(true);
            holder.execute(QString::fromLatin1(c.hold).arg(table));
        }
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table);

        std::atomic<bool> done{false};
        std::atomic<bool> refused{false};
        std::atomic<qint64> waitedMs{0};
        std::atomic<bool> armed{false};
        std::atomic<bool> nextTurn{false};
        std::thread waiter([&] {
            Database db; // a connection of this thread's own
            QElapsedTimer t;
            t.start();
            if (c.wait == Wait::Open) {
                refused = !db.open(c.params);
            } else if (c.wait == Wait::Reopen) {
                db.openLater(c.params);
                // The turn that left it for later counts as tried: the link
                // is opened again by a statement of the next one.
                armed = true;
                while (!nextTurn)
                    QThread::msleep(5);
                t.restart();
                try {
                    db.execute(QStringLiteral("SELECT 1"));
                } catch (const DbError &) {
                    refused = true;
                }
            } else if (db.open(c.params)) {
                t.restart();
                try {
                    db.execute(insert);
                } catch (const DbError &) {
                    refused = true;
                }
            }
            waitedMs = t.elapsed();
            done = true;
        });
        if (c.wait == Wait::Reopen) {
            while (!armed)
                QThread::msleep(5);
            QCoreApplication::processEvents();
            nextTurn = true;
        }
        QThread::msleep(500); // the waiter waits by now
        EXPECT_FALSE(done.load()) << "the waiter did not wait";
        pid_t stopped = 0;
        if (c.freeze != Freeze::None) {
            const QString backend =
                holder.query("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query = ?", {insert}).text(0);
            ASSERT_FALSE(backend.isEmpty()) << "the insert does not wait on the lock";
            stopped = c.freeze == Freeze::Backend ? pid_t(backend.toInt()) : parentOf(pid_t(backend.toInt()));
            ASSERT_GT(stopped, 1);
            ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        }
        ProgramEnd::endOnSignals([] {});
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::raise(SIGTERM);
        while (!done && sinceSignal.elapsed() < 5000)
            QThread::msleep(10);
        const qint64 tookMs = sinceSignal.elapsed();
        if (stopped)
            ::kill(stopped, SIGCONT);
        if (c.wait == Wait::Insert)
            holder.rollback(); // lets a waiter that did not give up go on
        waiter.join();
        ProgramEnd::endOnSignals(nullptr);
        EXPECT_TRUE(qvtest::takeSignalledEnd()) << "the signal's end never came";
        ProgramEnd::resetForTests();

        EXPECT_LT(tookMs, 2000) << "the wait went on after the signal";
        EXPECT_TRUE(refused.load()) << "waited " << waitedMs << " ms";
        if (c.wait == Wait::Insert)
            holder.execute(QStringLiteral("DROP TABLE %1").arg(table));
    }
}

// A server that takes the connection and never answers the login, or
// answers it a byte at a time: the opening gives up at the connection
// time-out, neither before it (libpq's whole-second count) nor at the
// driver's own later one (libpq's for each try, FreeTDS's for each read), and
// says it as a server that did not answer. So does a lost link opened again
// by the next turn's statement.
TEST(DatabaseWait, ALoginNotAnsweredInTimeEndsAtTheConnectionTimeOut)
{
    MuteServer mute;
    TrickleServer trickle;
    ASSERT_NE(mute.port(), 0);
    ASSERT_NE(trickle.port(), 0);
    struct Case {
        const char *name;
        DbParams params;
    };
    std::vector<Case> cases{{"PostgreSQL that never answers", mute.params()}};
    if (freeTdsAvailable()) {
        cases.push_back({"SQL Server that never answers", mute.params(DbKind::SqlServer)});
        cases.push_back({"SQL Server that answers a byte at a time", trickle.params(DbKind::SqlServer)});
    } else {
        std::cerr << "no FreeTDS: the SQL Server cases are left out\n";
    }
    for (Case &c : cases) {
        c.params.connectTimeout = 2;
        for (bool reopen : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reopen ? ", a lost link opened again" : ", opening"));
            Database db;
            QElapsedTimer clock;
            QString said;
            bool outOfReach = false;
            if (!reopen) {
                clock.start();
                EXPECT_FALSE(db.open(c.params));
                said = db.lastError();
                outOfReach = db.lastOpenOutOfReach();
            } else {
                db.openLater(c.params);
                QCoreApplication::processEvents(); // the next turn opens it again
                clock.start();
                try {
                    db.execute(QStringLiteral("SELECT 1"));
                    ADD_FAILURE() << "opened";
                } catch (const DbError &e) {
                    said = e.message() + u'\n' + e.serverText();
                    outOfReach = e.trouble() == DbTrouble::Unreachable;
                }
            }
            const qint64 tookMs = clock.elapsed();
            EXPECT_GE(tookMs, 2000) << "gave up before the time-out";
            // The driver's own time-out is 2 s longer: anything short of it is the program's bound.
            EXPECT_LT(tookMs, 3900) << "waited for the driver's own time-out";
            EXPECT_TRUE(said.contains(QLatin1String("timeout expired"), Qt::CaseInsensitive)) << said.toStdString();
            EXPECT_TRUE(outOfReach);
        }
    }
}

// A statement that fails after it has given some rows (its link lost, an
// error on a later row) fails where it is read: a report never takes the rows
// it got for all of them.
TEST(DatabaseRead, AStatementThatFailsAfterItsFirstRowsFailsAsItIsRead)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        DbParams params;
        const char *sql; // its second row fails
    };
    std::vector<Case> cases;
    for (const DbParams &p : sqliteAndPg(dir.filePath("r.db")))
        cases.push_back(p.kind == DbKind::SQLite
                            ? Case{"SQLite", p, "SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775807 - 1)"}
                            : Case{"PostgreSQL", p, "SELECT 10 / (2 - x) FROM generate_series(1, 3) AS x"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        ASSERT_TRUE(db.open(c.params)) << db.lastError().toStdString();
        QStringList read;
        bool failed = false;
        try {
            for (Recordset rs = db.query(QString::fromLatin1(c.sql)); !rs.eof(); rs.moveNext())
                read << rs.text(0);
        } catch (const DbError &e) {
            failed = true;
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_TRUE(failed) << "read as complete: " << read.join(u',').toStdString();
        // The connection serves the next statement.
        EXPECT_EQ(db.query(QStringLiteral("SELECT 7")).text(0), QStringLiteral("7"));
    }
}

// A failure says what it tells of the database: a state that fails every
// statement until its cause is gone (which one, by the database's own code),
// or the statement's own failure. A state that a new link mends (a session
// made read-only, one the server ended, a file put back in place) is mended
// by the next statement, whose link then serves the later actions; a lock is
// not waited out again by the rest of the action; a rollback after SQLite ended the transaction itself says nothing
// over the failure that ended it.
TEST(DatabaseTrouble, AFailureSaysWhatItTellsOfTheDatabaseAndTheNextLinkMendsWhatItCan)
{
    QTemporaryDir dir;
    const QString table = QStringLiteral("qv_trouble_%1").arg(QCoreApplication::applicationPid());
    const auto exec = [&table](Database &db, const char *sql) { db.execute(QString::fromLatin1(sql).arg(table)); };
    // A login of this run's own (logins are the cluster's, not one database's).
    const QString role = QStringLiteral("qv_noright_%1").arg(QCoreApplication::applicationPid());
    const auto shell = [](const QString &command) {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    struct Case {
        const char *name;
        DbKind kind;
        // Prepares the failure: db is the connection that fails, other another one.
        std::function<bool(Database &db, Database &other, const DbParams &p)> setUp;
        std::function<void(Database &db)> fails;
        DbTrouble trouble;
        const char *code;
        // Takes the cause away (after the action has ended).
        std::function<void(Database &db, Database &other, const DbParams &p)> mend;
    };
    const std::vector<Case> cases = {
        {"SQLite: a table that is not there", DbKind::SQLite, nullptr,
         [&](Database &db) { db.query(QStringLiteral("SELECT * FROM qv_no_such_table")); }, DbTrouble::Missing, "1", nullptr},
        {"SQLite: the statement's own error", DbKind::SQLite, nullptr,
         [&](Database &db) { db.query(QStringLiteral("SELEC 1")); }, DbTrouble::None, "1", nullptr},
        {"SQLite: another writer holds the file", DbKind::SQLite,
         [&](Database &, Database &other, const DbParams &) {
             other.begin(true);
             exec(other, "INSERT INTO %1 VALUES (9)");
             return true;
         },
         [&](Database &db) { exec(db, "INSERT INTO %1 VALUES (1)"); }, DbTrouble::Locked, "5",
         [&](Database &db, Database &other, const DbParams &) {
             other.rollback();
             // The rest of the action fails as the first statement did,
             // without trying (and waiting) again.
             try {
                 exec(db, "INSERT INTO %1 VALUES (2)");
                 ADD_FAILURE() << "a second statement of the action tried again";
             } catch (const DbError &e) {
                 EXPECT_EQ(e.trouble(), DbTrouble::Locked);
             }
         }},
        {"SQLite: a connection that may only read", DbKind::SQLite,
         [&](Database &db, Database &, const DbParams &) {
             db.execute(QStringLiteral("PRAGMA query_only = 1"));
             return true;
         },
         [&](Database &db) { exec(db, "INSERT INTO %1 VALUES (1)"); }, DbTrouble::ReadOnly, "8", nullptr},
        {"SQLite: the file deleted", DbKind::SQLite,
         [&](Database &, Database &other, const DbParams &p) {
             other.close();
             return QFile::copy(p.file, p.file + QStringLiteral(".kept")) && QFile::remove(p.file);
         },
         [&](Database &db) { exec(db, "INSERT INTO %1 VALUES (1)"); }, DbTrouble::Moved, "",
         [&](Database &db, Database &, const DbParams &p) {
             // Never a new empty file in its place.
             EXPECT_THROW(db.query(QStringLiteral("SELECT count(*) FROM %1").arg(table)), DbError);
             QCoreApplication::processEvents();
             try {
                 db.query(QStringLiteral("SELECT count(*) FROM %1").arg(table));
                 ADD_FAILURE() << "read a file that is not there";
             } catch (const DbError &e) {
                 EXPECT_EQ(e.trouble(), DbTrouble::Moved);
             }
             EXPECT_FALSE(QFile::exists(p.file));
             EXPECT_TRUE(QFile::copy(p.file + QStringLiteral(".kept"), p.file));
         }},
        {"SQLite: the file made immutable before the commit", DbKind::SQLite,
         [&](Database &db, Database &other, const DbParams &p) {
             other.close();
             db.begin(true);
             exec(db, "INSERT INTO %1 VALUES (1)");
             return shell(QStringLiteral("chattr +i '%1'").arg(p.file));
         },
         [&](Database &db) {
             try {
                 db.commit();
             } catch (...) {
                 db.rollback(); // as every caller does: it says nothing over the commit's failure
                 throw;
             }
         },
         DbTrouble::Broken, "778",
         [&](Database &, Database &, const DbParams &p) { EXPECT_TRUE(shell(QStringLiteral("chattr -i '%1'").arg(p.file))); }},
        {"PostgreSQL: a table that is not there", DbKind::PostgreSQL, nullptr,
         [&](Database &db) { db.query(QStringLiteral("SELECT * FROM qv_no_such_table")); }, DbTrouble::Missing, "42P01", nullptr},
        {"PostgreSQL: the statement's own error", DbKind::PostgreSQL, nullptr,
         [&](Database &db) { db.query(QStringLiteral("SELEC 1")); }, DbTrouble::None, "42601", nullptr},
        {"PostgreSQL: a table the login has no rights on", DbKind::PostgreSQL,
         [&](Database &db, Database &other, const DbParams &p) {
             other.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
             other.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Nr-2026-pw'").arg(role));
             DbParams login = p;
             login.user = role;
             login.password = QStringLiteral("Nr-2026-pw");
             db.close();
             const bool opened = db.open(login);
             EXPECT_TRUE(opened) << db.lastError().toStdString();
             return opened;
         },
         [&](Database &db) { db.query(QStringLiteral("SELECT * FROM %1").arg(table)); }, DbTrouble::Denied, "42501",
         [&](Database &, Database &other, const DbParams &) {
             other.execute(QStringLiteral("GRANT ALL ON %1 TO %2").arg(table, role));
         }},
        {"PostgreSQL: a read-only session", DbKind::PostgreSQL,
         [&](Database &db, Database &, const DbParams &) {
             db.execute(QStringLiteral("SET default_transaction_read_only = on"));
             return true;
         },
         [&](Database &db) {
             db.begin();
             try {
                 db.query(QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(table));
             } catch (...) {
                 db.rollback();
                 throw;
             }
         },
         DbTrouble::ReadOnly, "25006", nullptr},
        {"PostgreSQL: a lock past its time-out", DbKind::PostgreSQL,
         [&](Database &db, Database &other, const DbParams &) {
             db.execute(QStringLiteral("SET lock_timeout = 300"));
             other.begin();
             exec(other, "LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE");
             return true;
         },
         [&](Database &db) { db.query(QStringLiteral("SELECT * FROM %1").arg(table)); }, DbTrouble::Locked, "55P03",
         [&](Database &, Database &other, const DbParams &) { other.rollback(); }},
        {"PostgreSQL: the session ended by the server while a statement runs", DbKind::PostgreSQL, nullptr,
         [&](Database &db) {
             const QString pid = db.query(QStringLiteral("SELECT pg_backend_pid()")).text(0);
             std::thread ender([pid, p = db.params()] {
                 QThread::msleep(300);
                 Database admin; // a connection of this thread's own
                 if (admin.open(p))
                     admin.query(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
             });
             try {
                 db.query(QStringLiteral("SELECT pg_sleep(10)"));
             } catch (...) {
                 ender.join();
                 throw;
             }
             ender.join();
         },
         DbTrouble::Unreachable, "57P01", nullptr},
    };
    const std::vector<DbParams> backends = sqliteAndPg({});
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto backend = std::find_if(backends.begin(), backends.end(), [&c](const DbParams &p) { return p.kind == c.kind; });
        if (backend == backends.end())
            continue; // no PostgreSQL test cluster
        DbParams p = *backend;
        if (p.kind == DbKind::SQLite)
            p.file = dir.filePath(QStringLiteral("t%1.db").arg(++n));
        p.busyTimeoutMs = 300;
        Database other;
        ASSERT_TRUE(other.open(p)) << other.lastError().toStdString();
        exec(other, "CREATE TABLE %1 (a INTEGER)");
        Database db;
        ASSERT_TRUE(db.open(p));
        if (c.setUp && !c.setUp(db, other, p)) {
            if (p.kind == DbKind::PostgreSQL)
                exec(other, "DROP TABLE %1");
            continue; // this system cannot make the failure (no chattr)
        }
        try {
            c.fails(db);
            ADD_FAILURE() << "did not fail";
        } catch (const DbError &e) {
            EXPECT_EQ(e.trouble(), c.trouble) << e.message().toStdString();
            EXPECT_EQ(e.code(), QLatin1String(c.code)) << e.message().toStdString();
            if (c.trouble != DbTrouble::None)
                EXPECT_EQ(e.where(), p.where());
            EXPECT_EQ(e.saved(), DbSaved::Unchanged);
        }
        if (c.mend)
            c.mend(db, other, p);
        QCoreApplication::processEvents(); // the next action
        EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM %1").arg(table)).text(0), QStringLiteral("0"))
            << "the next action after the cause is gone";
        EXPECT_NO_THROW(exec(db, "INSERT INTO %1 VALUES (3)"));
        // The mended link serves the actions after it, not a new link each.
        EXPECT_NO_THROW(db.execute(QStringLiteral("CREATE TEMP TABLE qv_link_mark (x INTEGER)")));
        QCoreApplication::processEvents();
        EXPECT_NO_THROW(db.query(QStringLiteral("SELECT count(*) FROM qv_link_mark"))) << "a new link for a later action";
        if (p.kind == DbKind::PostgreSQL) {
            Database admin;
            ASSERT_TRUE(admin.open(p));
            exec(admin, "DROP TABLE %1");
        }
    }
    for (const DbParams &p : backends) {
        Database admin;
        if (p.kind == DbKind::PostgreSQL && admin.open(p))
            admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
}
