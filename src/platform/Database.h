#pragma once
// A database connection over QtSql with the few operations the system uses:
// forward-only row sets read by field name, statements that report the rows
// they touched, table tests, transactions and SQL scripts. On SQLite the
// functions the system's SQL relies on (left, right, getDate, now, year,
// month, day) are registered on the connection.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

class QSqlQuery;

namespace qv {

// What a failure says of the database: a statement's own failure (None), or
// a state of the database that fails every statement until its cause is gone,
// which is said once per action with what to do.
enum class DbTrouble {
    None,        // the statement's own failure
    Unreachable, // the link was lost, or no server answers a new one
    Refused,     // the server answers but refuses the login or the database
    Missing,     // a table or function the statement names is not there
    Denied,      // the login lacks the rights on a table the statement names
    ReadOnly,    // the database takes no writes
    Locked,      // another session or program holds a lock past the wait
    Full,        // no room left on the disk the database writes to
    Broken,      // the file cannot be read or written (an I/O error, a damaged file)
    Moved,       // SQLite: the file was deleted or replaced while it was open
    Closed,      // nothing is open
    Ending,      // the program is ending: the statement was cut short
};

// What the database holds of the action that failed.
enum class DbSaved {
    Unchanged, // nothing of it: the failed statement and its transaction left no change
    Partly,    // what it stored before the failure stays; the rest was not stored
    Unknown,   // the link was lost while a change or its commit was under way
    Saved,     // its change was stored; a later step failed (set by the caller)
};

// A statement or connection the database refused.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &serverText = {}, const QString &code = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_serverText(serverText), m_code(code) {}
    const QString &message() const { return m_message; }
    // The database's own words for the failure, without the statement's
    // position in it; "" when the failure was the driver's alone.
    const QString &serverText() const { return m_serverText; }
    // The database's code for it: the SQLSTATE on PostgreSQL ("42501"), the
    // extended result code on SQLite ("1032"), the native error number
    // elsewhere; "" when there is none.
    const QString &code() const { return m_code; }

    DbTrouble trouble() const { return m_trouble; }
    // The database named for a person (DbParams::where) when trouble() is
    // not None; "" when none was open.
    const QString &where() const { return m_where; }
    void setTrouble(DbTrouble trouble, const QString &where)
    {
        m_trouble = trouble;
        m_where = where;
    }
    DbSaved saved() const { return m_saved; }
    void setSaved(DbSaved saved) { m_saved = saved; }

    // The connection to the database was lost, or could not be opened again:
    // the database named by where (DbParams::where) is out of reach.
    bool lost() const { return m_trouble == DbTrouble::Unreachable; }
    const QString &lostWhere() const { return m_where; }
    void setLost(const QString &where) { setTrouble(DbTrouble::Unreachable, where); }

private:
    QString m_message;
    QString m_serverText;
    QString m_code;
    DbTrouble m_trouble = DbTrouble::None;
    QString m_where;
    DbSaved m_saved = DbSaved::Unchanged;
};

enum class DbKind { None, SQLite, PostgreSQL, SqlServer };

// What cuts a statement of one link short when the program ends.
struct DbCutHandle {
    std::shared_ptr<void> cancel; // PostgreSQL: the link's cancel request
    int socket = -1;              // PostgreSQL: the link's socket
    void *lite = nullptr;         // SQLite: the connection
};

struct DbParams {
    DbKind kind = DbKind::None;
    QString file;     // SQLite
    QString host;     // server, or the socket folder for PostgreSQL
    int port = 0;     // 0: the driver's default
    QString name;     // database / catalog
    QString user;
    QString password;
    QString odbcDriver = QStringLiteral("FreeTDS"); // SQL Server through ODBC
    int connectTimeout = 9;   // seconds, for the one login of each new link
    // How long a statement waits for a lock that another program or session
    // holds (SQLite's busy time-out, the servers' lock time-out); then it
    // fails as Locked.
    int busyTimeoutMs = 10000;

    // Reads a connection string in the ADO / ODBC "key=value;..." form:
    // "DRIVER={PostgreSQL Unicode};SERVER=..;PORT=..;DATABASE=..;UID=..;PWD=..",
    // "Provider=SQLOLEDB;Data Source=..;Initial Catalog=..;User ID=..;Password=..",
    // "Provider=SQLite;Data Source=<file>". Anything else gives kind None.
    static DbParams fromConnectionString(const QString &cs);
    // The database named for a person: the file, or "name (PostgreSQL, host:port)".
    QString where() const;
};

// A forward-only row set. Field names are matched without regard to case;
// a Null value reads as "" through text().
class Recordset {
public:
    Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    ~Recordset();

    bool isOpen() const { return m_query != nullptr; }
    bool eof() const { return m_eof; }
    void moveNext();
    void close();

    int fieldCount() const { return m_names.size(); }
    QString fieldName(int i) const { return m_names.value(i); }
    // The field's value type as the driver reports it (QMetaType id).
    int fieldMetaType(int i) const { return m_types.value(i); }
    bool hasField(const QString &name) const { return m_index.contains(name.toLower()); }
    // DbError when there is no such field or no current row.
    QVariant value(const QString &name) const;
    QVariant value(int i) const;
    QString text(const QString &name) const;
    QString text(int i) const;

private:
    friend class Database;
    // kind and where: the database the rows come from, named in a DbError
    // of a trouble; turnSaved: whether its action stored a change already;
    // cut: what cuts a wait for the next row short.
    Recordset(std::unique_ptr<QSqlQuery> q, DbKind kind, const QString &where, std::shared_ptr<bool> turnSaved,
              DbCutHandle cut);
    // The next row; false at the end, DbError when the statement failed.
    bool next();
    int indexOf(const QString &name) const;

    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_names;
    QList<int> m_types;
    QHash<QString, int> m_index;
    DbKind m_kind = DbKind::None;
    QString m_where;
    std::shared_ptr<bool> m_turnSaved;
    DbCutHandle m_cut;
    bool m_eof = true;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // False with lastError() when the connection cannot be opened. A
    // connection belongs to the thread that opened it.
    //
    // On a server, a connection that was lost (the server restarted, the
    // network dropped it) is opened again by the next statement outside a
    // transaction, within the connection time-out; while that fails, the
    // statements throw a DbError that is lost(), without a new try until the
    // event loop has turned. A statement that the loss cut is not run again:
    // it may have been carried out. A statement waiting on the database gives
    // up when the program is asked to end (ProgramEnd::cutWaits); so does
    // the opening of a link on PostgreSQL, whether it opens the database or
    // opens a lost link again. Each new link logs in once, with the whole
    // connection time-out.
    //
    // A change refused because the database takes no writes keeps the link
    // for the rest of the action; the next action outside a transaction gets
    // a new link, which sees the database as it is by then (a session keeps
    // the read-only default it began with), and so does each later one
    // while the new link is read-only too.
    bool open(const DbParams &params);
    // After open() failed: whether it found no server to talk to (refused, no
    // route, no answer in time, a server starting or shutting down), as
    // against a server that refused the login or the database.
    bool lastOpenOutOfReach() const { return m_lastOutOfReach; }
    // A database that cannot be used now (no server answers, the login or
    // the tables were refused, an SQLite file another program holds locked):
    // its parameters are kept and the next statement opens it, as a lost
    // link. whenOpened runs on the first link and is done with when it gives
    // true; when it gives false (having said why) or throws, the link is
    // closed again, that statement and the rest of this turn's fail as the
    // opening did, and the next turn of the event loop tries anew. The
    // turn that calls it counts as tried: its other statements fail at once.
    void openLater(const DbParams &params, std::function<bool()> whenOpened = {});
    // Called before every new link to the server (not the first opening):
    // gives the login to open it with, so that a password changed in the
    // settings is used without a new start.
    using LoginSource = std::function<void(DbParams &params)>;
    void setLoginSource(LoginSource source) { m_loginSource = std::move(source); }
    void close();
    // How long a statement waits for another program's or session's lock,
    // from now on (DbParams::busyTimeoutMs). Not inside a transaction.
    void setBusyTimeout(int ms);
    // Opened (or to be opened later) and not closed since (the link may be
    // lost meanwhile).
    bool isOpen() const;
    const DbParams &params() const { return m_params; }
    DbKind kind() const { return m_kind; }
    QString lastError() const { return m_lastError; }
    // The database's own words of why the last open() failed, without the
    // driver's ("QPSQL: ..."); lastError() when it said none.
    QString lastErrorWords() const;

    // Statements; binds replace "?" placeholders in order. DbError on failure.
    Recordset query(const QString &sql, const QVariantList &binds = {});
    qint64 execute(const QString &sql, const QVariantList &binds = {});
    // The names of the database's tables and views (of the schemas in the
    // search path on a server); DbError when they cannot be read, so that
    // a lock or a lost link is never taken for a database without tables.
    QStringList tables();
    bool tableExists(const QString &table);

    // Transactions. immediate: on SQLite take the write lock at once, so two
    // writers cannot both read a row they mean to update.
    void begin(bool immediate = false);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Runs work all or nothing: in a transaction of its own (immediate),
    // committed when work returns and rolled back when it throws; inside the
    // caller's when one is open (the caller then commits or rolls back).
    void allOrNothing(const std::function<void()> &work);

    // A transaction of its own (immediate) that knows what became of it, for
    // a change the user must be told was saved or not. Rolled back when left
    // without commit(). A commit that fails throws, and stored() then says
    // what the database holds: on a server, a link lost while the commit was
    // under way is opened again and the server asked whether it committed
    // (PostgreSQL); Unknown when it cannot tell. A commit the server reports
    // as done after all does not throw. Not inside another transaction.
    class Transaction {
    public:
        enum class Stored { Open, Yes, No, Unknown };
        explicit Transaction(Database &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        void commit();
        // Never throws: a transaction that cannot be rolled back on a lost
        // link died with the session.
        void rollback();
        Stored stored() const { return m_stored; }

    private:
        Stored afterFailedCommit(const QString &xid, const DbError *failed);
        Database &m_db;
        Stored m_stored = Stored::Open;
    };

    // An action begun inside a turn that may already hold changes stored
    // before it (its caller's, a set-up's): while it lives, a failure says
    // the action stored something only for a change made since it began, so
    // an action that writes nothing never says its changes were stored. The
    // turn's earlier changes count again once it ends.
    class ActionStart {
    public:
        explicit ActionStart(Database &db);
        ~ActionStart();
        ActionStart(const ActionStart &) = delete;
        ActionStart &operator=(const ActionStart &) = delete;

    private:
        std::shared_ptr<bool> m_turnSaved;
        bool m_before;
    };

    // A read snapshot for a run of lookups: on SQLite one shared lock is held
    // for the whole run instead of taken and checked again per statement, and
    // the figures all come from one state of the file. Nothing inside an open
    // transaction, and nothing on the server kinds.
    class ReadSnapshot {
    public:
        explicit ReadSnapshot(Database &db);
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot &) = delete;
        ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    private:
        Database *m_db = nullptr;
    };

    // Runs every statement of a script (";" ends a statement outside quotes,
    // "$$" bodies and "--" comments), in one transaction: its own, or the
    // caller's when one is open (the caller then commits or rolls back). A
    // failure names the failing statement's own error.
    void runScript(const QString &script);
    static QStringList splitStatements(const QString &script);
    // The statement as SQLite must see it: left( and right( become calls of
    // the registered functions (quoted names), outside literals.
    static QString sqliteDialect(const QString &sql);

    QSqlDatabase handle() const;

    // Statement recorder: when set, every statement run through query() or
    // execute() is handed to it as written by the caller (before any dialect
    // rewriting), with its binds. Tests read the statements from it.
    using Recorder = std::function<void(const QString &sql, const QVariantList &binds)>;
    void setRecorder(Recorder recorder) { m_recorder = std::move(recorder); }

    // Registers the system's SQL functions and the date collation QVDATE (a
    // date "YYYY/MM/DD" equals that day at 00:00:00) on an open SQLite
    // connection opened elsewhere; open() does it for its own connections.
    static bool registerSqliteFunctions(const QSqlDatabase &db);

private:
    // Throws unless a statement can be sent now, opening a lost link again.
    void ensureOpen();
    bool linkAlive();
    void reopen();
    void markDown(const DbError &e);
    bool afterOpen();
    void setLockWait();
    bool linkReadOnly();
    DbError lostError(const QSqlError &e) const;
    // A failed statement or commit as a DbError: its trouble and what the
    // action's changes became. wrote: the statement was a change.
    DbError failureOf(const QSqlError &e, bool wrote);
    DbSaved savedAfterFailure(bool lostWhileWriting) const;
    void noteStored();
    // record: a statement of the caller's, handed to the recorder.
    void run(QSqlQuery &q, const QString &sql, const QVariantList &binds, bool record = true);
    // What cuts short, should the program end, a statement run on the link now.
    DbCutHandle cutHandle() const;
    QSqlDatabase m_db;                      // invalid: closed
    DbKind m_kind = DbKind::None;
    DbParams m_params;
    QString m_lastError;
    bool m_inTransaction = false;
    bool m_txWrote = false;                 // a change was made in the open transaction
    std::shared_ptr<bool> m_turnSaved = std::make_shared<bool>(false); // this turn's action stored a change
    bool m_broken = false;                  // a statement found the link lost, or it must be opened anew
    bool m_readOnlyLink = false;            // a change was refused as read-only on this link
    std::shared_ptr<bool> m_readOnlyTurn = std::make_shared<bool>(false); // raised in the action that found it
    std::shared_ptr<bool> m_down;           // a new opening failed this turn of the event loop
    std::shared_ptr<DbError> m_downError;
    std::shared_ptr<void> m_cancel;         // PostgreSQL: the cancel request of the link
    bool m_lastOutOfReach = false;
    QSqlError m_lastFailure;                // of the last open()
    std::function<bool()> m_whenOpened;     // openLater: run on the first link
    LoginSource m_loginSource;
    Recorder m_recorder;
};

// The text form "YYYY/MM/DD hh:mm:ss" of dates and times in the databases.
QString dbNowText();

} // namespace qv
