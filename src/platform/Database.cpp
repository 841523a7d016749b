#include "Database.h"

#include "Clock.h"
#include "EventTurn.h"
#include "ProgramEnd.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

QString errorText(const QSqlError &e)
{
    QString t = e.text().trimmed();
    if (t.isEmpty())
        t = QStringLiteral("database error");
    return t;
}

// The database's own message: the PostgreSQL driver adds the SQLSTATE in
// brackets and the server quotes the statement ("LINE 1: ..." and a caret
// line, or the statement of a function with its call stack: "QUERY:",
// "CONTEXT:"), which tells a user nothing.
QString serverText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    const QString code = e.nativeErrorCode();
    if (t.endsWith(u'(' + code + u')'))
        t.chop(code.size() + 2);
    QStringList kept;
    bool quoting = false;
    for (const QString &line : t.split(u'\n')) {
        if (line.startsWith(QLatin1String("QUERY:")) || line.startsWith(QLatin1String("CONTEXT:")))
            break; // the last parts of the message
        if (line.startsWith(QLatin1String("LINE "))) {
            quoting = true;
            continue;
        }
        if (quoting && line.trimmed() == QLatin1String("^"))
            continue;
        quoting = false;
        if (!line.trimmed().isEmpty())
            kept << line.simplified();
    }
    return kept.join(u'\n');
}

// What a failure says of the database, from its code: the SQLSTATE's class
// on PostgreSQL, the extended result code on SQLite, ODBC's state on SQL
// Server. None: the statement's own failure.
DbTrouble troubleOf(DbKind kind, const QString &code, const QString &said)
{
    const auto in = [&code](std::initializer_list<const char *> codes) {
        for (const char *c : codes)
            if (code == QLatin1String(c))
                return true;
        return false;
    };
    if (kind == DbKind::PostgreSQL) {
        if (code.startsWith(QLatin1String("08")) || in({"57P01", "57P02", "57P03"}))
            return DbTrouble::Unreachable;
        if (code.startsWith(QLatin1String("28")) || in({"3D000", "53300"}))
            return DbTrouble::Refused;
        if (in({"42P01", "42883", "3F000"}))
            return DbTrouble::Missing;
        if (code == QLatin1String("42501"))
            return DbTrouble::Denied;
        if (code == QLatin1String("25006"))
            return DbTrouble::ReadOnly;
        if (in({"55P03", "40P01"}))
            return DbTrouble::Locked;
        if (code == QLatin1String("53100"))
            return DbTrouble::Full;
        if (in({"58030", "XX001", "XX002"}))
            return DbTrouble::Broken;
        return DbTrouble::None;
    }
    if (kind == DbKind::SQLite) {
        const int extended = code.toInt();
        switch (extended & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return DbTrouble::Locked;
        case SQLITE_READONLY: return extended == SQLITE_READONLY_DBMOVED ? DbTrouble::Moved : DbTrouble::ReadOnly;
        case SQLITE_FULL: return DbTrouble::Full;
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN: return DbTrouble::Broken;
        case SQLITE_ERROR:
            // SQLite's words are its own, in no other language.
            return said.startsWith(QLatin1String("no such table")) ? DbTrouble::Missing : DbTrouble::None;
        default: return DbTrouble::None;
        }
    }
    if (kind == DbKind::SqlServer) {
        // The server's own numbers: a lock past SET LOCK_TIMEOUT, a deadlock.
        if (in({"1222", "1205"}))
            return DbTrouble::Locked;
        if (code.startsWith(QLatin1String("08")))
            return DbTrouble::Unreachable;
        if (code.startsWith(QLatin1String("28")))
            return DbTrouble::Refused;
        if (code.startsWith(QLatin1String("42S02")))
            return DbTrouble::Missing;
    }
    return DbTrouble::None;
}

// The code of a failure: on SQLite the extended result code of the
// connection (the driver keeps only the primary one, which cannot tell a
// file deleted from one made read-only), when it is the same failure.
QString codeOf(const QSqlError &e, DbKind kind, sqlite3 *lite)
{
    const QString code = e.nativeErrorCode();
    if (kind != DbKind::SQLite || !lite)
        return code;
    const int extended = sqlite3_extended_errcode(lite);
    return (extended & 0xff) == code.toInt() ? QString::number(extended) : code;
}

DbError classified(const QSqlError &e, DbKind kind, sqlite3 *lite, const QString &where)
{
    DbError d(errorText(e), serverText(e), codeOf(e, kind, lite));
    if (const DbTrouble t = troubleOf(kind, d.code(), d.serverText()); t != DbTrouble::None)
        d.setTrouble(t, where);
    return d;
}

// Whether a statement changes the database: anything but a read or a
// transaction's control.
bool isChange(const QString &sql)
{
    static const QRegularExpression first(QStringLiteral("^[\\s(]*(\\w+)"));
    static const QStringList reads{"SELECT", "WITH", "SHOW", "PRAGMA", "EXPLAIN", "VALUES", "BEGIN", "START",
                                   "SAVEPOINT", "RELEASE", "ROLLBACK", "COMMIT", "END", "SET"};
    return !reads.contains(first.match(sql).captured(1).toUpper());
}

PGconn *pgHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant h = driver->handle();
    // The driver names the type by its typedef or by its struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.data());
}

PGconn *pgHandle(const QSqlDatabase &db) { return pgHandle(db.driver()); }

sqlite3 *sqliteHandle(const QSqlDriver *driver);
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// --- Statements cut short at the program's end -------------------------------
// The statements running now, so that the signal watcher's thread can cut
// them: an interrupt to SQLite; on PostgreSQL a cancel request, and, when
// the server does not act on it, the link shut down under the statement.
// No lock is held while a cancel request waits on the server.

// How long a cancelled statement may take to end before its link is shut.
constexpr qint64 kCancelGraceMs = 500;

struct Running {
    DbCutHandle link;
    qint64 cutAtMs = -1; // when its cancel request went out
    bool shut = false;
};

std::mutex &runningMutex()
{
    static auto *m = new std::mutex; // never destroyed: the watcher may run at exit
    return *m;
}

std::vector<Running *> &running()
{
    static auto *v = new std::vector<Running *>;
    return *v;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Called again and again while the program ends. The socket stays open while
// its statement's mark is listed (the link is closed only after the
// statement returned), so shutting it down under the lock is safe.
void cutRunning()
{
    std::vector<std::shared_ptr<void>> cancels;
    {
        const std::lock_guard<std::mutex> lock(runningMutex());
        const qint64 now = steadyMs();
        for (Running *r : running()) {
            if (r->link.lite)
                sqlite3_interrupt(static_cast<sqlite3 *>(r->link.lite));
            if (r->cutAtMs < 0) {
                r->cutAtMs = now;
                if (r->link.cancel)
                    cancels.push_back(r->link.cancel);
            } else if (!r->shut && r->link.socket >= 0 && now - r->cutAtMs >= kCancelGraceMs) {
                // A frozen server never acts on the cancel: the statement
                // then ends as on a lost link, and the server rolls back.
                ::shutdown(r->link.socket, SHUT_RDWR);
                r->shut = true;
            }
        }
    }
    // PQcancel waits for the server to close the request's link, which a
    // frozen server never does: each goes out from a thread of its own,
    // which owns its copy of the request.
    for (const std::shared_ptr<void> &cancel : cancels) {
        try {
            std::thread([cancel] {
                char why[256];
                PQcancel(static_cast<PGcancel *>(cancel.get()), why, int(sizeof why));
            }).detach();
        } catch (const std::system_error &) {
        }
    }
}

class RunningMark {
public:
    explicit RunningMark(DbCutHandle link)
    {
        m_r.link = std::move(link);
        if (!m_r.link.cancel && m_r.link.socket < 0 && !m_r.link.lite)
            return;
        static std::once_flag added;
        std::call_once(added, [] { ProgramEnd::addWaitCutter(cutRunning); });
        const std::lock_guard<std::mutex> lock(runningMutex());
        running().push_back(&m_r);
        m_listed = true;
    }
    ~RunningMark()
    {
        if (!m_listed)
            return;
        const std::lock_guard<std::mutex> lock(runningMutex());
        auto &v = running();
        v.erase(std::remove(v.begin(), v.end(), &m_r), v.end());
    }
    RunningMark(const RunningMark &) = delete;
    RunningMark &operator=(const RunningMark &) = delete;

private:
    Running m_r;
    bool m_listed = false;
};

// How a wait on work of a thread of its own ended.
enum class Waited { Done, Ended, OutOfTime };

// Runs work on a thread of its own and waits until it is done, the program
// ends, or (when given) the deadline has passed; in the last two the work
// finishes unwatched, so it must own all it uses. For a wait inside a library
// that no end can reach, or whose own time-out is too coarse to be the bound.
Waited waitBeforeTheEnd(const std::function<void()> &work, QDeadlineTimer deadline = QDeadlineTimer::Forever)
{
    if (ProgramEnd::cutWaits())
        return Waited::Ended;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        work();
        return Waited::Done;
    }
    // The worker closes its end when done; the wait sees that as the pipe's end.
    try {
        std::thread([work, done = fds[1]] {
            work();
            ::close(done);
        }).detach();
    } catch (const std::system_error &) {
        ::close(fds[0]);
        ::close(fds[1]);
        work();
        return Waited::Done;
    }
    pollfd pfd[2] = {{fds[0], POLLIN, 0}, {ProgramEnd::cutFd(), POLLIN, 0}};
    int n;
    do {
        const qint64 left = deadline.remainingTime(); // -1: for ever
        n = ::poll(pfd, 2, left < 0 ? -1 : int(qMin<qint64>(left, std::numeric_limits<int>::max())));
    } while ((n < 0 && errno == EINTR) || (n == 0 && !deadline.hasExpired()));
    const Waited waited = pfd[0].revents != 0 ? Waited::Done : pfd[1].revents != 0 ? Waited::Ended : Waited::OutOfTime;
    ::close(fds[0]);
    return waited;
}

bool doneBeforeTheEnd(const std::function<void()> &work) { return waitBeforeTheEnd(work) == Waited::Done; }

DbError endingError()
{
    DbError e(QStringLiteral("The program is ending: the statement was cut short."));
    e.setTrouble(DbTrouble::Ending, {});
    return e;
}

DbError closedError(const DbParams &p)
{
    DbError e(QStringLiteral("Operation is not allowed when the object is closed."));
    e.setTrouble(DbTrouble::Closed, p.kind == DbKind::None ? QString() : p.where());
    return e;
}

// A link found closed: by the program's end under an action that still
// unwinds, that is the end; else the link was closed.
DbError closedOrEnding(const DbParams &p) { return ProgramEnd::ending() ? endingError() : closedError(p); }

// SQLite's wait for another writer's lock, as its busy time-out, but given up
// at the program's end. arg: the time-out in milliseconds.
int sqliteBusyWait(void *arg, int tries)
{
    constexpr int stepMs = 10;
    const auto limitMs = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
    if (ProgramEnd::cutWaits() || qint64(tries) * stepMs >= limitMs)
        return 0;
    sqlite3_sleep(stepMs);
    return 1;
}

// --- SQL functions registered on SQLite ------------------------------------

QString argText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// left(text, n) / right(text, n) count characters, as the server dialects do.
void sqlLeftRight(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const qint64 n = qMax<qint64>(0, sqlite3_value_int64(argv[1]));
    resultText(ctx, left ? s.left(n) : s.right(n));
}
void sqlLeft(sqlite3_context *c, int n, sqlite3_value **v) { sqlLeftRight(c, n, v, true); }
void sqlRight(sqlite3_context *c, int n, sqlite3_value **v) { sqlLeftRight(c, n, v, false); }

void sqlNow(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, dbNowText()); }

// year/month/day of a stored date text "YYYY/MM/DD[ hh:mm:ss]" (also "-" or ".").
void sqlDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv, int part)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})[/\\-.](\\d{1,2})[/\\-.](\\d{1,2})"));
    const auto m = re.match(argText(argv[0]));
    if (!m.hasMatch()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, m.captured(part).toInt());
}
void sqlYear(sqlite3_context *c, int n, sqlite3_value **v) { sqlDatePart(c, n, v, 1); }
void sqlMonth(sqlite3_context *c, int n, sqlite3_value **v) { sqlDatePart(c, n, v, 2); }
void sqlDay(sqlite3_context *c, int n, sqlite3_value **v) { sqlDatePart(c, n, v, 3); }

// Collation of the date columns: a business date "YYYY/MM/DD" equals the
// same day at "00:00:00", so a column compares alike with date and date-time
// literals, as a server's date type does.
QByteArray dateKey(const char *p, int n)
{
    QByteArray a(p, n);
    if (n == 10 && a[4] == '/' && a[7] == '/')
        a += " 00:00:00";
    return a;
}

int sqlDateCollation(void *, int n1, const void *p1, int n2, const void *p2)
{
    const QByteArray a = dateKey(static_cast<const char *>(p1), n1);
    const QByteArray b = dateKey(static_cast<const char *>(p2), n2);
    const int c = std::memcmp(a.constData(), b.constData(), size_t(qMin(a.size(), b.size())));
    return c != 0 ? c : int(a.size() - b.size());
}

sqlite3 *sqliteHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant h = driver->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

sqlite3 *sqliteHandle(const QSqlDatabase &db) { return sqliteHandle(db.driver()); }

bool registerAll(const QSqlDatabase &db)
{
    sqlite3 *s = sqliteHandle(db);
    if (!s)
        return false;
    struct Fn { const char *name; int argc; void (*f)(sqlite3_context *, int, sqlite3_value **); bool det; };
    const Fn fns[] = {
        {"left", 2, sqlLeft, true},   {"right", 2, sqlRight, true}, {"getdate", 0, sqlNow, false},
        {"now", 0, sqlNow, false},    {"year", 1, sqlYear, true},   {"month", 1, sqlMonth, true},
        {"day", 1, sqlDay, true},
    };
    for (const Fn &f : fns) {
        const int flags = SQLITE_UTF8 | (f.det ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(s, f.name, f.argc, flags, nullptr, f.f, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return sqlite3_create_collation_v2(s, "QVDATE", SQLITE_UTF8, nullptr, sqlDateCollation, nullptr) == SQLITE_OK;
}

// Value of an ODBC connection-string field, braced when it holds ; { or }.
QString odbcValue(const QString &v)
{
    if (v.contains(';') || v.contains('{') || v.contains('}') || v.startsWith(' ') || v.endsWith(' '))
        return '{' + QString(v).replace('}', QStringLiteral("}}")) + '}';
    return v;
}

} // namespace

QString Database::sqliteDialect(const QString &sql)
{
    // SQLite's grammar reserves LEFT and RIGHT for joins; as function names
    // they must be quoted to reach the registered functions.
    QString out;
    out.reserve(sql.size() + 8);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const QChar close = c == '[' ? QChar(']') : c;
            int j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                ++j;
            const QString word = sql.mid(i, j - i);
            int k = j;
            while (k < n && sql[k].isSpace())
                ++k;
            const bool call = k < n && sql[k] == '(';
            if (call && (word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0
                         || word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0))
                out += '"' + word.toLower() + '"';
            else
                out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool Database::registerSqliteFunctions(const QSqlDatabase &db) { return registerAll(db); }

QString DbParams::where() const
{
    if (kind == DbKind::SQLite)
        return file;
    return QStringLiteral("%1 (%2, %3:%4)")
        .arg(name, kind == DbKind::SqlServer ? QStringLiteral("SQL Server") : QStringLiteral("PostgreSQL"), host)
        .arg(port);
}

QString dbNowText() { return Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

// --- DbParams ----------------------------------------------------------------

DbParams DbParams::fromConnectionString(const QString &cs)
{
    // key=value pairs; a value may be braced and then hold ";".
    QHash<QString, QString> kv;
    int i = 0;
    const int n = cs.size();
    while (i < n) {
        int eq = cs.indexOf('=', i);
        if (eq < 0)
            break;
        const QString key = cs.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && cs[j] == ' ')
            ++j;
        QString value;
        if (j < n && cs[j] == '{') {
            ++j;
            while (j < n) {
                if (cs[j] == '}') {
                    if (j + 1 < n && cs[j + 1] == '}') {
                        value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += cs[j++];
            }
            int semi = cs.indexOf(';', j);
            i = semi < 0 ? n : semi + 1;
        } else {
            int semi = cs.indexOf(';', j);
            value = cs.mid(j, (semi < 0 ? n : semi) - j).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty())
            kv.insert(key, value);
    }
    auto get = [&](std::initializer_list<const char *> keys) {
        for (const char *k : keys)
            if (kv.contains(QLatin1String(k)))
                return kv.value(QLatin1String(k));
        return QString();
    };
    DbParams p;
    const QString driver = get({"driver"}).toLower();
    const QString provider = get({"provider"}).toLower();
    if (driver.contains(QLatin1String("postgres")) || provider.contains(QLatin1String("postgres"))
        || provider == QLatin1String("pgsql")) {
        p.kind = DbKind::PostgreSQL;
    } else if (provider.startsWith(QLatin1String("sqloledb")) || provider.startsWith(QLatin1String("sqlncli"))
               || provider.startsWith(QLatin1String("msoledbsql")) || driver.contains(QLatin1String("sql server"))
               || driver.contains(QLatin1String("freetds"))) {
        p.kind = DbKind::SqlServer;
        if (driver.contains(QLatin1String("freetds")))
            p.odbcDriver = get({"driver"});
    } else if (provider.contains(QLatin1String("sqlite")) || driver.contains(QLatin1String("sqlite"))) {
        p.kind = DbKind::SQLite;
    }
    if (p.kind == DbKind::SQLite) {
        p.file = get({"data source", "database", "dbq"});
        return p;
    }
    QString server = get({"server", "data source", "host", "address"});
    const QString portText = get({"port"});
    // SQL Server style "host,port"
    if (server.contains(',')) {
        p.port = server.section(',', 1).trimmed().toInt();
        server = server.section(',', 0, 0).trimmed();
    }
    p.host = server;
    if (!portText.isEmpty())
        p.port = portText.toInt();
    p.name = get({"database", "initial catalog"});
    p.user = get({"uid", "user id", "user"});
    p.password = get({"pwd", "password"});
    return p;
}

// --- Recordset ---------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;
Recordset::~Recordset() = default;

Recordset::Recordset(std::unique_ptr<QSqlQuery> q, DbKind kind, const QString &where, std::shared_ptr<bool> turnSaved,
                     DbCutHandle cut)
    : m_query(std::move(q)), m_kind(kind), m_where(where), m_turnSaved(std::move(turnSaved)), m_cut(std::move(cut))
{
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i) {
        m_names << rec.fieldName(i);
        m_types << rec.field(i).metaType().id();
    }
    // Of two fields with one name the first wins, as a by-name read expects.
    for (int i = rec.count() - 1; i >= 0; --i)
        m_index.insert(rec.fieldName(i).toLower(), i);
    m_eof = !m_query->isSelect() || !next();
}

// A statement can fail after its first rows (PostgreSQL sends them as they
// come; SQLite steps row by row): the driver then only says "no next row".
// That is a failure of the statement, never the end of its rows.
bool Recordset::next()
{
    bool got;
    {
        // The next rows may still be on their way from the server.
        const RunningMark mark(m_cut);
        got = m_query->next();
    }
    if (got)
        return true;
    const QSqlError e = m_query->lastError();
    if (e.type() == QSqlError::NoError)
        return false;
    const QSqlDriver *driver = m_query->driver();
    DbError d = classified(e, m_kind, m_kind == DbKind::SQLite ? sqliteHandle(driver) : nullptr, m_where);
    m_query.reset();
    m_eof = true;
    if (ProgramEnd::cutWaits())
        throw endingError();
    const PGconn *c = pgHandle(driver);
    if (m_kind == DbKind::PostgreSQL && c && PQstatus(c) != CONNECTION_OK)
        d.setLost(m_where);
    // A read: the action's changes are what they were before it.
    d.setSaved(m_turnSaved && *m_turnSaved ? DbSaved::Partly : DbSaved::Unchanged);
    throw d;
}

void Recordset::moveNext()
{
    if (!m_query || m_eof)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    m_eof = !next();
}

void Recordset::close()
{
    m_query.reset();
    m_eof = true;
}

int Recordset::indexOf(const QString &name) const
{
    auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + name);
    return it.value();
}

QVariant Recordset::value(int i) const
{
    if (!m_query || m_eof)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (i < 0 || i >= m_names.size())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + QString::number(i));
    return m_query->value(i);
}

QVariant Recordset::value(const QString &name) const { return value(indexOf(name)); }

QString Recordset::text(int i) const
{
    const QVariant v = value(i);
    if (v.isNull())
        return {};
    // Server date types read in the stored text form of the system's dates.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy/MM/dd"))
                                       : t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    return v.toString();
}

QString Recordset::text(const QString &name) const { return text(indexOf(name)); }

// --- Database ----------------------------------------------------------------

Database::Database() = default;

Database::~Database() { close(); }

namespace {

QString driverName(DbKind kind)
{
    switch (kind) {
    case DbKind::SQLite: return QStringLiteral("QSQLITE");
    case DbKind::PostgreSQL: return QStringLiteral("QPSQL");
    case DbKind::SqlServer: return QStringLiteral("QODBC");
    case DbKind::None: break;
    }
    return {};
}

// The program's own bound on one login, in milliseconds.
int loginDeadlineMs(const DbParams &p) { return qMax(1, p.connectTimeout) * 1000; }

// The drivers' own login time-outs are no bound on a login: libpq counts its
// connect_timeout in whole seconds of the clock (a "9" ends anywhere from 8 to
// 9 s after the start) and afresh for each address it tries, FreeTDS afresh
// for each read. They are given more than the program's own deadline, which
// openServer keeps.
constexpr int kDriverLoginSlackSeconds = 2;

// What the driver is told of the database, before it opens the link.
void configure(QSqlDatabase &db, const DbParams &p)
{
    const int timeout = qMax(1, p.connectTimeout);
    if (p.kind == DbKind::SQLite) {
        db.setDatabaseName(p.file);
    } else if (p.kind == DbKind::PostgreSQL) {
        db.setHostName(p.host);
        if (p.port > 0)
            db.setPort(p.port);
        db.setDatabaseName(p.name);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout + kDriverLoginSlackSeconds));
    } else {
        QString cs = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;TDS_Version=7.4;ClientCharset=UTF-8")
                         .arg(p.odbcDriver, odbcValue(p.host), QString::number(p.port > 0 ? p.port : 1433),
                              odbcValue(p.name), odbcValue(p.user), odbcValue(p.password));
        db.setDatabaseName(cs);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                                 .arg(timeout + kDriverLoginSlackSeconds)
                                 .arg(timeout));
    }
}

// libpq's keywords for a ping of a PostgreSQL server; those left empty take
// libpq's defaults, as they do in the driver's own opening.
class PgKeywords {
public:
    PgKeywords(const DbParams &p, int timeoutSeconds)
    {
        const auto add = [this](const char *key, const QString &value) {
            if (!value.isEmpty())
                m_pairs.emplace_back(key, value.toUtf8());
        };
        add("host", p.host);
        add("port", p.port > 0 ? QString::number(p.port) : QString());
        add("dbname", p.name);
        add("user", p.user);
        add("connect_timeout", QString::number(timeoutSeconds));
        for (const auto &[key, value] : m_pairs) {
            m_keys.push_back(key.constData());
            m_values.push_back(value.constData());
        }
        m_keys.push_back(nullptr);
        m_values.push_back(nullptr);
    }
    PgKeywords(const PgKeywords &) = delete;
    PgKeywords &operator=(const PgKeywords &) = delete;
    const char *const *keys() const { return m_keys.data(); }
    const char *const *values() const { return m_values.data(); }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_pairs;
    std::vector<const char *> m_keys, m_values;
};

// libpq's ping of a PostgreSQL server, after a failed opening: whether
// anything answered, in no language of the messages.
int pingServer(const DbParams &p)
{
    const PgKeywords login(p, qBound(1, p.connectTimeout, 2)); // after a full wait already
    return PQpingParams(login.keys(), login.values(), 0);
}

// The driver's word for a link it could not open, as it says it itself.
QString unableToConnect(DbKind kind)
{
    const QString driver = driverName(kind);
    return driver + QStringLiteral(": ")
         + QCoreApplication::translate(QStringLiteral("%1Driver").arg(driver).toLatin1().constData(), "Unable to connect");
}

// A link of its own, outside Qt's list of named connections: the opening on
// PostgreSQL runs on a thread of its own and hands its link over whole.
class OwnLink : public QSqlDatabase {
public:
    explicit OwnLink(const QString &driver) : QSqlDatabase(driver) {}
};

QSqlError driverMissing(const QString &driver)
{
    return QSqlError(QStringLiteral("database driver %1 is not available").arg(driver), {}, QSqlError::ConnectionError);
}

// An opening the end cut short goes on unwatched inside the driver's code, and
// may come back from it while the program unloads its plugins on the way out:
// that code stays loaded until the process is gone.
void keepLoaded(const QSqlDriver *driver)
{
    static std::once_flag kept;
    std::call_once(kept, [driver] {
        Dl_info info{};
        // The driver's class table lies in the plugin that made it.
        if (::dladdr(*reinterpret_cast<void *const *>(driver), &info) && info.dli_fname)
            ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    });
}

bool serverOutOfReach(const DbParams &p, const QSqlError &e);

// The driver's words for a login that ran out of time: libpq's, with the
// server as it names it; ODBC's state for a login time-out.
QSqlError loginOutOfTime(const DbParams &p)
{
    if (p.kind != DbKind::PostgreSQL)
        return QSqlError(unableToConnect(p.kind), QStringLiteral("Login timeout expired"), QSqlError::ConnectionError,
                         QStringLiteral("HYT00"));
    const int port = p.port > 0 ? p.port : 5432;
    const QString server = p.host.startsWith(u'/')
                               ? QStringLiteral("on socket \"%1/.s.PGSQL.%2\"").arg(p.host).arg(port)
                               : QStringLiteral("at \"%1\", port %2").arg(p.host.isEmpty() ? QStringLiteral("localhost") : p.host).arg(port);
    return QSqlError(unableToConnect(p.kind), QStringLiteral("connection to server %1 failed: timeout expired").arg(server),
                     QSqlError::ConnectionError);
}

// The driver's own login to a server, on a thread of its own: the program's
// deadline (the connection time-out) and the end cut the wait, as a server
// that takes the connection and never answers (or answers a little at a time)
// holds the login as long as the driver lets it. The link it opened is handed
// to the calling thread.
struct ServerOpening {
    bool opened = false;
    QSqlDatabase link;       // opened: belongs to the calling thread
    QSqlError failure;       // else: as the driver gives it
    bool outOfReach = false; // else: no server answered (ping, or not in time), or the end cut it
};

ServerOpening openServer(const DbParams &p, bool checkReach)
{
    struct Try {
        DbParams params;
        std::mutex handOver;
        QThread *home = nullptr; // nullptr once the caller stopped waiting
        bool finished = false;
        bool driverFound = false;
        bool opened = false;
        QSqlDatabase link;
        QSqlError failure;
    };
    const QDeadlineTimer deadline(loginDeadlineMs(p));
    auto t = std::make_shared<Try>();
    t->params = p;
    t->home = QThread::currentThread();
    const Waited waited = waitBeforeTheEnd(
        [t] {
            QSqlDatabase db = OwnLink(driverName(t->params.kind));
            bool opened = false;
            QSqlError failure;
            if (!db.isValid()) {
                failure = driverMissing(driverName(t->params.kind));
            } else {
                keepLoaded(db.driver());
                configure(db, t->params);
                opened = db.open();
                if (!opened)
                    failure = db.lastError();
            }
            const std::lock_guard<std::mutex> lock(t->handOver);
            if (!t->home)
                return; // nobody waits: the link is closed here, after the lock
            if (opened) {
                db.driver()->moveToThread(t->home);
                t->link = db;
                db = QSqlDatabase(); // the caller's alone from now on
            }
            t->driverFound = db.isValid() || opened;
            t->opened = opened;
            t->failure = failure;
            t->finished = true;
        },
        deadline);
    ServerOpening out;
    {
        const std::lock_guard<std::mutex> lock(t->handOver);
        // A login done just as the deadline passed counts.
        if (waited == Waited::Ended || !t->finished) {
            t->home = nullptr;
            out.failure = waited == Waited::OutOfTime
                              ? loginOutOfTime(p)
                              : QSqlError(unableToConnect(p.kind), QStringLiteral("The program is ending: the connection was cut short."),
                                          QSqlError::ConnectionError);
            out.outOfReach = true;
            return out;
        }
        out.opened = t->opened;
        out.link = std::exchange(t->link, QSqlDatabase());
        out.failure = t->failure;
    }
    if (!out.opened && checkReach && t->driverFound)
        out.outOfReach = serverOutOfReach(p, out.failure);
    return out;
}

// Whether a failed opening found no server to talk to (refused, no route,
// no answer in time, or a server starting up or shutting down), rather than
// a server that refused the login or the database.
bool serverOutOfReach(const DbParams &p, const QSqlError &e)
{
    if (p.kind == DbKind::PostgreSQL) {
        // libpq's own verdict, in no language of the messages.
        auto ping = std::make_shared<std::atomic<int>>(PQPING_NO_RESPONSE);
        // A ping the end cut short counts as no answer.
        if (!doneBeforeTheEnd([p, ping] { *ping = pingServer(p); }))
            return true;
        return *ping == PQPING_NO_RESPONSE || *ping == PQPING_REJECT;
    }
    if (p.kind == DbKind::SqlServer) {
        // ODBC's connection classes: 08001 no server, 08S01 link failure, HYT00/HYT01 time-out.
        for (const char *state : {"08001", "08S01", "HYT00", "HYT01"})
            if (e.nativeErrorCode().contains(QLatin1String(state)) || e.databaseText().contains(QLatin1String(state))
                || e.driverText().contains(QLatin1String(state)))
                return true;
    }
    return false;
}

// Opens a link to the database into db (on a server a new one, made by
// openServer). failed: why not; outOfReach (when given): whether no server
// answered.
bool openLink(QSqlDatabase &db, const DbParams &p, QSqlError *failed, bool *outOfReach)
{
    if (p.kind != DbKind::SQLite) {
        ServerOpening opening = openServer(p, outOfReach != nullptr);
        if (!opening.opened) {
            *failed = opening.failure;
            if (outOfReach)
                *outOfReach = opening.outOfReach;
            return false;
        }
        db = std::move(opening.link);
        return true;
    }
    if (!db.isValid())
        db = OwnLink(driverName(p.kind));
    if (!db.isValid()) {
        *failed = driverMissing(driverName(p.kind));
        return false;
    }
    configure(db, p);
    if (db.open())
        return true;
    *failed = db.lastError();
    if (outOfReach)
        *outOfReach = serverOutOfReach(p, *failed);
    return false;
}

} // namespace

bool Database::open(const DbParams &p)
{
    close();
    m_lastError.clear();
    m_lastFailure = QSqlError();
    m_lastOutOfReach = false;
    if (driverName(p.kind).isEmpty()) {
        m_lastError = QStringLiteral("unknown kind of database");
        return false;
    }
    QSqlDatabase db;
    QSqlError failed;
    if (!openLink(db, p, &failed, &m_lastOutOfReach)) {
        m_lastError = errorText(failed);
        m_lastFailure = failed;
        return false;
    }
    m_db = db;
    m_kind = p.kind;
    m_params = p;
    m_down = std::make_shared<bool>(false);
    m_downError.reset();
    if (!afterOpen()) {
        close();
        m_lastError = QStringLiteral("cannot register the SQL functions on SQLite");
        return false;
    }
    return true;
}

void Database::openLater(const DbParams &p, std::function<bool()> whenOpened)
{
    const QSqlError failed = m_lastFailure;
    close();
    const QString driver = driverName(p.kind);
    if (driver.isEmpty())
        return;
    // Not opened: it stands for the link the next statement opens.
    QSqlDatabase db = OwnLink(driver);
    if (!db.isValid())
        return;
    configure(db, p);
    m_db = db;
    m_kind = p.kind;
    m_params = p;
    m_down = std::make_shared<bool>(false);
    m_downError.reset();
    m_broken = true; // no link yet: the next statement opens one
    m_whenOpened = std::move(whenOpened);
    // The opening that just failed counts as this turn's try: the rest of it
    // fails at once (the caller has said why).
    markDown(failed.type() != QSqlError::NoError ? lostError(failed) : closedError(p));
}

// What each new link gets: on SQLite the system's SQL functions and the
// busy wait; on PostgreSQL the cancel request and the client's encoding; on
// the servers the wait for another session's lock.
bool Database::afterOpen()
{
    m_broken = false;
    if (m_kind == DbKind::SQLite) {
        const QSqlDatabase db = handle();
        if (!registerAll(db))
            return false;
        // The busy time-out's wait, given up at the program's end.
        sqlite3_busy_handler(sqliteHandle(db), sqliteBusyWait,
                             reinterpret_cast<void *>(std::intptr_t(qMax(0, m_params.busyTimeoutMs))));
    }
    if (m_kind == DbKind::PostgreSQL) {
        if (PGconn *c = pgHandle(handle()))
            m_cancel = std::shared_ptr<void>(PQgetCancel(c), [](void *cancel) { PQfreeCancel(static_cast<PGcancel *>(cancel)); });
        QSqlQuery q(handle());
        const RunningMark mark(cutHandle());
        q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
    }
    setLockWait();
    // A link opened again after a change was refused as read-only: while it
    // is read-only too, each later action opens another, so that the first
    // one after the database was made writable again can write.
    if (m_readOnlyLink) {
        m_readOnlyLink = linkReadOnly();
        if (m_readOnlyLink)
            raiseForThisTurn(m_readOnlyTurn);
    }
    return true;
}

// Whether the link takes no changes: a session that began read-only (the
// database's or the login's default, a standby server), an SQLite file opened
// read-only.
bool Database::linkReadOnly()
{
    if (m_kind == DbKind::SQLite) {
        sqlite3 *s = sqliteHandle(handle());
        return s && sqlite3_db_readonly(s, "main") == 1;
    }
    if (m_kind != DbKind::PostgreSQL)
        return false;
    QSqlQuery q(handle());
    const RunningMark mark(cutHandle());
    return q.exec(QStringLiteral("SELECT current_setting('transaction_read_only')")) && q.next()
        && q.value(0).toString() == QLatin1String("on");
}

// A statement that waits on another session's lock gives up, as SQLite's busy
// wait does, after DbParams::busyTimeoutMs; the failure is then said as a
// lock. Without it a lock held for long froze the program for as long.
void Database::setLockWait()
{
    const int ms = qMax(1, m_params.busyTimeoutMs); // 0 would wait for ever on a server
    QString sql;
    if (m_kind == DbKind::PostgreSQL)
        sql = QStringLiteral("SET lock_timeout = %1").arg(ms);
    else if (m_kind == DbKind::SqlServer)
        sql = QStringLiteral("SET LOCK_TIMEOUT %1").arg(ms);
    else
        return;
    QSqlQuery q(handle());
    const RunningMark mark(cutHandle());
    q.exec(sql);
}

void Database::close()
{
    if (!m_db.isValid())
        return;
    m_cancel.reset();
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    m_kind = DbKind::None;
    m_inTransaction = false;
    m_txWrote = false;
    m_broken = false;
    m_readOnlyLink = false;
    m_down.reset();
    m_downError.reset();
    m_whenOpened = nullptr;
    m_loginSource = nullptr;
}

void Database::setBusyTimeout(int ms)
{
    const bool changed = ms != m_params.busyTimeoutMs;
    m_params.busyTimeoutMs = ms;
    if (sqlite3 *s = m_kind == DbKind::SQLite ? sqliteHandle(handle()) : nullptr)
        sqlite3_busy_handler(s, sqliteBusyWait, reinterpret_cast<void *>(std::intptr_t(qMax(0, ms))));
    else if (changed && !m_broken && m_db.isOpen())
        setLockWait(); // a new link takes it as it opens
}

bool Database::isOpen() const
{
    if (!m_db.isValid())
        return false;
    // A server link that was lost, or a file to be opened later, is opened
    // again by the next statement.
    return m_kind != DbKind::SQLite || m_broken || m_db.isOpen();
}

QSqlDatabase Database::handle() const { return m_db; }

DbCutHandle Database::cutHandle() const
{
    DbCutHandle h;
    if (m_kind == DbKind::PostgreSQL) {
        h.cancel = m_cancel;
        if (const PGconn *c = pgHandle(handle()))
            h.socket = PQsocket(c);
    } else if (m_kind == DbKind::SQLite) {
        h.lite = sqliteHandle(handle());
    }
    return h;
}

// Whether the link still stands. On PostgreSQL what the server sent while
// the link was idle is read first: a server that ended the session (restart,
// shut down, a dropped connection) has said so, and closed it. On SQLite the
// file must still be the one at its path: one deleted or replaced takes no
// writes (and a reader would read a file nobody else sees).
bool Database::linkAlive()
{
    if (m_kind == DbKind::SqlServer)
        return !m_broken;
    if (m_kind == DbKind::SQLite) {
        sqlite3 *s = sqliteHandle(handle());
        int moved = 0;
        if (s)
            sqlite3_file_control(s, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
        return s && !moved;
    }
    if (m_kind != DbKind::PostgreSQL)
        return true;
    PGconn *c = pgHandle(handle());
    if (!c || PQstatus(c) != CONNECTION_OK)
        return false;
    // A server that ends a session says why and then closes the link: one
    // read takes its message, the next one finds the end.
    for (int reads = 0; reads < 8 && PQtransactionStatus(c) == PQTRANS_IDLE; ++reads) {
        pollfd pfd{PQsocket(c), POLLIN, 0};
        if (::poll(&pfd, 1, 0) <= 0 || !PQconsumeInput(c))
            break;
    }
    return PQstatus(c) == CONNECTION_OK;
}

QString Database::lastErrorWords() const
{
    const QString words = serverText(m_lastFailure);
    return words.isEmpty() ? m_lastError : words;
}

DbError Database::lostError(const QSqlError &e) const
{
    DbError d(errorText(e), serverText(e), e.nativeErrorCode());
    d.setTrouble(m_kind == DbKind::SQLite ? DbTrouble::Moved : DbTrouble::Unreachable, m_params.where());
    d.setSaved(savedAfterFailure(false));
    return d;
}

void Database::reopen()
{
    if (m_down && *m_down && m_downError)
        throw *m_downError;
    m_cancel.reset();
    if (m_kind == DbKind::SQLite && !QFileInfo::exists(m_params.file)) {
        // Never a new empty file where the database was: the program would
        // seem to have lost its data.
        DbError e(QStringLiteral("The database file is not there any more: ") + m_params.file);
        e.setTrouble(DbTrouble::Moved, m_params.where());
        e.setSaved(savedAfterFailure(false));
        markDown(e);
        throw e;
    }
    QSqlError failed;
    bool opened;
    bool outOfReach = false;
    m_db.close();
    if (m_loginSource && m_kind != DbKind::SQLite) {
        // A password changed in the settings since the last link.
        DbParams fresh = m_params;
        m_loginSource(fresh);
        m_params.user = fresh.user;
        m_params.password = fresh.password;
    }
    opened = openLink(m_db, m_params, &failed, &outOfReach);
    // An opening the end cut short says nothing of the server.
    if (!opened && ProgramEnd::cutWaits())
        throw endingError();
    if (opened) {
        if (!afterOpen()) {
            handle().close();
            m_broken = true;
            DbError e(QStringLiteral("cannot register the SQL functions on SQLite"));
            e.setTrouble(DbTrouble::Broken, m_params.where());
            markDown(e);
            throw e;
        }
        // The first link of a database opened later: what the opening
        // would have done then is done now, until it succeeds.
        if (auto work = std::exchange(m_whenOpened, nullptr); work && !work()) {
            if (ProgramEnd::cutWaits())
                throw endingError();
            // whenOpened said why; the rest of this turn's statements fail
            // as a lost link's do, saying nothing more, and the next turn
            // tries again.
            DbError e = closedError(m_params);
            e.setSaved(savedAfterFailure(false));
            if (m_db.isValid()) {
                handle().close();
                m_broken = true;
                m_whenOpened = std::move(work);
                markDown(e);
            }
            throw e;
        }
        return;
    }
    DbError e = lostError(failed);
    // A server that answers and refuses (the login, the database, its
    // connection limit) is not out of reach: it wants something changed.
    if (m_kind == DbKind::SQLite)
        e.setTrouble(DbTrouble::Broken, m_params.where());
    else if (!outOfReach)
        e.setTrouble(DbTrouble::Refused, m_params.where());
    markDown(e);
    throw *m_downError;
}

// No new try until the event loop has turned: the rest of the caller's work
// fails at once instead of waiting out the time-out per statement.
void Database::markDown(const DbError &e)
{
    m_downError = std::make_shared<DbError>(e);
    if (!m_down)
        m_down = std::make_shared<bool>(false);
    raiseForThisTurn(m_down);
}

// What the action that failed left in the database: a change whose link was
// lost under it may be stored or not; else what it stored before stays.
DbSaved Database::savedAfterFailure(bool lostWhileWriting) const
{
    if (lostWhileWriting)
        return DbSaved::Unknown;
    return *m_turnSaved ? DbSaved::Partly : DbSaved::Unchanged;
}

// A change stored: what a failure later in the same action leaves behind.
void Database::noteStored()
{
    if (*m_turnSaved)
        return;
    raiseForThisTurn(m_turnSaved);
}

DbError Database::failureOf(const QSqlError &e, bool wrote)
{
    DbError d = classified(e, m_kind, m_kind == DbKind::SQLite ? sqliteHandle(handle()) : nullptr, m_params.where());
    // A statement the server answered with an error took no effect; one whose
    // link broke with no answer may have.
    d.setSaved(savedAfterFailure(wrote && !m_inTransaction && d.lost() && d.code().isEmpty()));
    switch (d.trouble()) {
    case DbTrouble::Unreachable: // the server ended the session: a new link for the next statement
    case DbTrouble::Moved:       // the file put back is opened again
        m_broken = true;
        break;
    case DbTrouble::ReadOnly:
        // A database made writable again is seen on a new link only, and a
        // link opened while it is still read-only keeps that for good: the
        // next action opens one, not the rest of this one (see afterOpen).
        m_readOnlyLink = true;
        raiseForThisTurn(m_readOnlyTurn);
        break;
    case DbTrouble::Locked:
        // The lock is not waited out again by every statement of the action.
        markDown(d);
        break;
    default:
        break;
    }
    return d;
}

void Database::ensureOpen()
{
    if (m_down && *m_down && m_downError)
        throw *m_downError;
    if (!m_db.isValid() || (m_kind == DbKind::SQLite && !m_broken && !handle().isOpen()))
        throw closedOrEnding(m_params);
    if (ProgramEnd::cutWaits())
        throw endingError();
    sqlite3 *lite = m_kind == DbKind::SQLite ? sqliteHandle(handle()) : nullptr;
    // A later action than the one whose change was refused as read-only, and
    // no transaction open on the link: a new link for it.
    if (m_readOnlyLink && !*m_readOnlyTurn && !m_inTransaction && !(lite && !sqlite3_get_autocommit(lite)))
        m_broken = true;
    if (!m_broken && linkAlive())
        return;
    if (m_inTransaction || (lite && !sqlite3_get_autocommit(lite))) {
        // The transaction died with the link; its caller rolls back.
        DbError e(QStringLiteral("The connection to the database was lost during a transaction."));
        e.setTrouble(m_kind == DbKind::SQLite ? DbTrouble::Moved : DbTrouble::Unreachable, m_params.where());
        e.setSaved(savedAfterFailure(false));
        throw e;
    }
    reopen();
}

// Runs one statement forward-only in this database's dialect; DbError on failure.
void Database::run(QSqlQuery &q, const QString &sql, const QVariantList &binds, bool record)
{
    q.setForwardOnly(true);
    if (m_recorder && record)
        m_recorder(sql, binds);
    const QString text = m_kind == DbKind::SQLite ? sqliteDialect(sql) : sql;
    bool ok;
    {
        const RunningMark mark(cutHandle());
        // A signal that came just before the mark was set is seen here.
        if (ProgramEnd::cutWaits())
            throw endingError();
        if (binds.isEmpty()) {
            ok = q.exec(text);
        } else {
            ok = q.prepare(text);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            ok = ok && q.exec();
        }
    }
    const bool change = isChange(sql);
    if (ok) {
        if (change && m_inTransaction)
            m_txWrote = true;
        else if (change)
            noteStored();
        return;
    }
    const QSqlError e = q.lastError();
    if (ProgramEnd::cutWaits())
        throw endingError();
    if (m_kind == DbKind::SqlServer && e.nativeErrorCode().startsWith(QLatin1String("08")))
        m_broken = true; // a communication failure: the link is opened again next time
    if (m_kind != DbKind::SQLite && !linkAlive()) {
        DbError d = lostError(e);
        d.setSaved(savedAfterFailure(change && !m_inTransaction && e.nativeErrorCode().isEmpty()));
        throw d;
    }
    throw failureOf(e, change);
}

Recordset Database::query(const QString &sql, const QVariantList &binds)
{
    ensureOpen();
    auto q = std::make_unique<QSqlQuery>(handle());
    run(*q, sql, binds);
    // A server's link can be lost while the rows are read.
    return Recordset(std::move(q), m_kind, m_params.where(), m_turnSaved, cutHandle());
}

qint64 Database::execute(const QString &sql, const QVariantList &binds)
{
    ensureOpen();
    QSqlQuery q(handle());
    run(q, sql, binds);
    return q.numRowsAffected();
}

QStringList Database::tables()
{
    ensureOpen();
    QString sql;
    if (m_kind == DbKind::SQLite)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
    else if (m_kind == DbKind::PostgreSQL)
        sql = QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                             " WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f') AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'");
    else {
        const RunningMark mark(cutHandle());
        return handle().tables(QSql::AllTables);
    }
    // The program's own look-up, not one of the caller's statements.
    QSqlQuery q(handle());
    run(q, sql, {}, false);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (q.lastError().type() != QSqlError::NoError) {
        if (ProgramEnd::cutWaits())
            throw endingError();
        throw failureOf(q.lastError(), false);
    }
    return names;
}

bool Database::tableExists(const QString &table)
{
    for (const QString &t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0 || t.section('.', -1).compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Database::begin(bool immediate)
{
    ensureOpen();
    m_txWrote = false;
    if (m_kind == DbKind::SQLite) {
        execute(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else {
        const RunningMark mark(cutHandle());
        if (!handle().transaction()) {
            if (ProgramEnd::cutWaits())
                throw endingError();
            throw failureOf(handle().lastError(), false);
        }
    }
    m_inTransaction = true;
}

void Database::commit()
{
    // A commit that fails has ended the transaction all the same.
    m_inTransaction = false;
    const bool wrote = std::exchange(m_txWrote, false);
    if (!m_db.isValid())
        throw closedOrEnding(m_params);
    if (m_kind == DbKind::SQLite) {
        // On the transaction's own link, whatever became of its file.
        QSqlQuery q(handle());
        try {
            run(q, QStringLiteral("COMMIT"), {});
        } catch (...) {
            // A COMMIT refused while another program reads the file leaves
            // the transaction open: it ends here, as a server's does.
            try {
                rollback();
            } catch (...) {
            }
            throw;
        }
        if (wrote)
            noteStored();
        return;
    }
    // Not sent once the program ends: the server drops the transaction with the link.
    if (ProgramEnd::cutWaits())
        throw endingError();
    if (m_broken || !linkAlive()) {
        // Never on a new link: there the commit would find no transaction and
        // seem to succeed.
        DbError e(QStringLiteral("The connection to the database was lost during a transaction."));
        e.setLost(m_params.where());
        e.setSaved(savedAfterFailure(false));
        throw e;
    }
    bool committed;
    {
        const RunningMark mark(cutHandle());
        committed = handle().commit();
    }
    if (!committed) {
        const QSqlError err = handle().lastError();
        const bool alive = linkAlive();
        if (!alive)
            m_broken = true;
        // A commit the end cut short (its cancel, or the link the program
        // shut under it) is no failure of the server's.
        if (ProgramEnd::cutWaits()) {
            DbError d = endingError();
            d.setSaved(savedAfterFailure(wrote && !alive));
            throw d;
        }
        // A link lost under the commit leaves it unknown whether the server
        // stored the transaction.
        DbError d = alive ? failureOf(err, false) : lostError(err);
        if (d.lost())
            d.setSaved(savedAfterFailure(wrote && err.nativeErrorCode().isEmpty()));
        throw d;
    }
    if (wrote)
        noteStored();
}

// Also at the program's end, and without a word on a lost link: the server
// dropped the transaction with the session. Nor on SQLite when SQLite ended
// the transaction itself (after an I/O error, a full disk): the failure that
// ended it is the one to say.
void Database::rollback()
{
    m_inTransaction = false;
    m_txWrote = false;
    if (!m_db.isValid())
        throw closedError(m_params);
    if (m_kind == DbKind::SQLite) {
        sqlite3 *s = sqliteHandle(handle());
        if (!s || sqlite3_get_autocommit(s))
            return;
        QSqlQuery q(handle());
        if (m_recorder)
            m_recorder(QStringLiteral("ROLLBACK"), {});
        if (!q.exec(QStringLiteral("ROLLBACK")))
            throw failureOf(q.lastError(), false);
        return;
    }
    if (!linkAlive())
        return;
    bool rolledBack;
    {
        const RunningMark mark(cutHandle());
        rolledBack = handle().rollback();
    }
    if (!rolledBack) {
        // The server drops the transaction with the session all the same.
        if (m_broken || !linkAlive() || ProgramEnd::cutWaits())
            return;
        throw failureOf(handle().lastError(), false);
    }
}

Database::ActionStart::ActionStart(Database &db) : m_turnSaved(db.m_turnSaved), m_before(*db.m_turnSaved)
{
    *m_turnSaved = false;
}

Database::ActionStart::~ActionStart()
{
    // Raised again for what is left of the turn (its own lowering may have
    // come in a box's loop meanwhile).
    if (m_before && !*m_turnSaved)
        raiseForThisTurn(m_turnSaved);
}

// Transaction control of the snapshot is not a statement of the caller's, so
// it bypasses the recorder.
Database::ReadSnapshot::ReadSnapshot(Database &db)
{
    if (!db.isOpen() || db.kind() != DbKind::SQLite)
        return;
    sqlite3 *s = sqliteHandle(db.handle());
    if (!s || !sqlite3_get_autocommit(s))
        return;
    QSqlQuery q(db.handle());
    if (q.exec(QStringLiteral("BEGIN")))
        m_db = &db;
}

Database::ReadSnapshot::~ReadSnapshot()
{
    if (!m_db || !m_db->isOpen())
        return;
    sqlite3 *s = sqliteHandle(m_db->handle());
    if (!s || sqlite3_get_autocommit(s))
        return; // ended by the caller already
    QSqlQuery q(m_db->handle());
    if (!q.exec(QStringLiteral("COMMIT")))
        q.exec(QStringLiteral("ROLLBACK"));
}

QStringList Database::splitStatements(const QString &script)
{
    QStringList out;
    QString cur;
    const int n = script.size();
    int i = 0;
    auto flush = [&] {
        const QString s = cur.trimmed();
        if (!s.isEmpty())
            out << s;
        cur.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == '-' && i + 1 < n && script[i + 1] == '-') { // comment to the end of the line
            while (i < n && script[i] != '\n')
                ++i;
            continue;
        }
        if (c == '\'') { // string literal, '' inside
            cur += c;
            ++i;
            while (i < n) {
                cur += script[i];
                if (script[i] == '\'') {
                    if (i + 1 < n && script[i + 1] == '\'') {
                        cur += script[i + 1];
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == '$' && i + 1 < n && script[i + 1] == '$') { // dollar-quoted body
            int end = script.indexOf(QStringLiteral("$$"), i + 2);
            end = end < 0 ? n : end + 2;
            cur += script.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == ';') {
            flush();
            ++i;
            continue;
        }
        cur += c;
        ++i;
    }
    flush();
    return out;
}

void Database::runScript(const QString &script)
{
    ensureOpen();
    const QStringList stmts = splitStatements(script);
    allOrNothing([&] {
        if (m_kind == DbKind::PostgreSQL) {
            // Batches save round trips, but the server answers a batch with its
            // first statement's result: a later statement's failure would show
            // only as a transaction that cannot commit. So each batch runs under
            // a savepoint; when the savepoint cannot be released, the batch runs
            // again one statement at a time, for the failing statement's own error.
            const QString savepoint = QStringLiteral("qv_script");
            for (qsizetype from = 0; from < stmts.size(); from += 200) {
                const QStringList part = stmts.mid(from, 200);
                execute(QStringLiteral("SAVEPOINT ") + savepoint + QStringLiteral(";\n") + part.join(QStringLiteral(";\n"))
                        + QStringLiteral(";\n"));
                try {
                    execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                    continue;
                } catch (const DbError &) {
                }
                execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                for (const QString &s : part)
                    execute(s);
                execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            }
        } else {
            for (const QString &s : stmts)
                execute(s);
        }
    });
}

void Database::allOrNothing(const std::function<void()> &work)
{
    if (m_inTransaction) {
        work();
        return;
    }
    begin(true);
    try {
        work();
        commit();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
        throw;
    }
}

Database::Transaction::Transaction(Database &db) : m_db(db)
{
    if (db.m_inTransaction)
        throw DbError(QStringLiteral("A transaction is already open on this connection."));
    db.begin(true);
}

Database::Transaction::~Transaction() { rollback(); }

void Database::Transaction::rollback()
{
    if (m_stored != Stored::Open)
        return;
    m_stored = Stored::No;
    try {
        m_db.rollback();
    } catch (...) {
    }
}

void Database::Transaction::commit()
{
    if (m_stored != Stored::Open)
        throw DbError(QStringLiteral("No transaction is open."));
    QString xid;
    bool sent = true;
    try {
        // The number the server knows this transaction by, to ask after it
        // should the link be lost while it commits.
        if (m_db.m_kind == DbKind::PostgreSQL) {
            Recordset rs = m_db.query(QStringLiteral("SELECT txid_current()"));
            xid = rs.eof() ? QString() : rs.text(0);
        }
        // A link lost before the commit goes out took the transaction with it.
        sent = m_db.m_kind == DbKind::SQLite || m_db.linkAlive();
    } catch (...) {
        rollback();
        throw;
    }
    try {
        m_db.commit();
        m_stored = Stored::Yes;
    } catch (const std::exception &e) {
        const auto *failed = dynamic_cast<const DbError *>(&e);
        m_stored = sent ? afterFailedCommit(xid, failed) : Stored::No;
        if (m_stored == Stored::Yes) {
            m_db.noteStored();
            return;
        }
        if (!failed)
            throw;
        // The failure says what the asking found.
        DbError said = *failed;
        said.setSaved(m_stored == Stored::Unknown ? DbSaved::Unknown : m_db.savedAfterFailure(false));
        throw said;
    }
}

Database::Transaction::Stored Database::Transaction::afterFailedCommit(const QString &xid, const DbError *failed)
{
    switch (m_db.m_kind) {
    case DbKind::SQLite:
        // A COMMIT that fails has not committed (and commit() ended it).
        return Stored::No;
    case DbKind::PostgreSQL: {
        // The server answered: it refused the commit and rolled back.
        if (m_db.linkAlive())
            return Stored::No;
        bool isNumber = false;
        const qint64 id = xid.toLongLong(&isNumber);
        if (!isNumber)
            return Stored::Unknown;
        try {
            Recordset rs = m_db.query(QStringLiteral("SELECT txid_status(%1)").arg(id));
            const QString status = rs.eof() ? QString() : rs.text(0);
            if (status == QLatin1String("committed"))
                return Stored::Yes;
            if (status == QLatin1String("aborted"))
                return Stored::No;
        } catch (...) {
        }
        return Stored::Unknown;
    }
    default:
        // A communication failure may have come after the server committed.
        return failed && !failed->code().startsWith(QLatin1String("08")) ? Stored::No : Stored::Unknown;
    }
}

} // namespace qv
