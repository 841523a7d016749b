#pragma once
// The shared database connection and its services: parameters (xxPARAM),
// codes (xxCODE), message texts (xxMSG), the audit trail (xxAPLOG) and
// document numbering (xxNO and its server-side forms).
//
// The connection is opened at start-up from section PARAM of the settings
// file: HQDBType (SQLITE, the default; PGSQL; SQL for SQL Server through
// ODBC), HQDBFile (SQLite file, default QV71HQ.DB beside the program),
// HQDBHost, HQDBPort, HQDBName (default VHQ), HQDBUser (default KXSA / kxsa),
// HQDBPWD (cipher form of the settings file), HQDBDriver (ODBC driver name,
// default FreeTDS), HQDBInit (Y: build the tables in an empty server
// database), HQDBDemo (N: a new database for real use, holding only the
// program's own rows). Its dialect values describe the database behind it,
// never the store that answered last.

#include "platform/Database.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

namespace qv {

struct ADODBState {
    Database gcnHQ;
    // Kind of database behind gcnHQ: "SQLITE", "PG_SQL" (PostgreSQL) or "SQL"
    // (SQL Server); "" while nothing is open.
    QString gsDBType;
    // gcnHQ's own date quote and "now" expression (time as "YYYY/MM/DD hh:mm:ss").
    QString gsDateQuote = QStringLiteral("'");
    QString gsDBNow;
    // The message the last failing operation left for display.
    QString gvMsg;
    // Application id of this program in the store-rights table StoreRight.
    QString gsAPID = QStringLiteral("QV71");
    // Why the start-up left gcnHQ closed, in its first words; said by each
    // action that then needs it. "" when nothing was tried or it opened.
    QString hqNotOpenWhy;
};
extern ADODBState gADO;

// --- Opening ----------------------------------------------------------------
// Opens gcnHQ from the settings file. The default is an SQLite file beside the
// program, created with the schema and the seed data on first start. A failure
// is reported under "OpenHQ" and gives false.
bool OpenHQ();
// What the start-up's opening of gcnHQ found.
enum class HQOpen {
    Opened,
    Failed,   // reported under "OpenHQ"; nothing open (the settings, or an
              // SQLite file that cannot be opened or built)
    NoTables, // a server database without the program's tables and HQDBInit not
              // asking to build them: said in one message, nothing open
    Later,    // the database cannot be used now (no server answers, the server
              // refuses the login, its tables fail the checks or the build, an
              // SQLite file another program holds locked): said in one message;
              // the first action that needs the database opens it, checks it as
              // the start-up does and then runs thenRead, and each action says
              // once why it still fails
};
// OpenHQ for the start-up, which ends the program on NoTables. thenRead (the
// reads that follow an opening, such as the shop options) runs once the
// database is open; when it gives false (a read failed, and was said), the
// first action that needs the database runs it again before it goes on. A
// server database's later links read HQDBUser and HQDBPWD from the settings
// file again.
HQOpen OpenHQAtStart(const std::function<bool()> &thenRead = {});
// The message that a server database has no tables yet, and how to build them.
// ends: said at the start, which the program ends after; else the program
// goes on without the database.
QString noTablesMessage(const DbParams &params, bool ends = true);
// The message that building the tables failed and why (the database's own
// words), that the database was left as it was, and what to do about it.
QString buildFailedMessage(const DbParams &params, const DbError &e);
// The message that the tables of an opened database cannot be read.
QString unreadableMessage(const DbParams &params, const DbError &e);
// The message that the shared database cannot be opened: the database's own
// words (dbSays) and what to check (the settings, the password's cipher form,
// the server's connection limit; for a file, the folder and its rights).
QString openFailedMessage(const DbParams &params, const QString &dbSays);
// What to check when the server refused the login or the database, from its
// words (dbSays).
QString refusedAdvice(const DbParams &params, const QString &dbSays);
QString sqliteOpenFailedMessage(const QString &file, const QString &dbSays);
// The tables and views of the program's schema that the database lacks
// (none for a kind without a schema built into the program). DbError when
// the database cannot be asked.
QStringList missingTables(Database &db);
// The tables and views of the program's schema for a kind of database.
QStringList schemaTables(DbKind kind);
QString missingTablesMessage(const DbParams &params, const QStringList &missing);
// The one message of a database that fails an action as a whole (a
// DbTrouble): what happened to which database, that the action was not done
// and what the database holds of it (DbError::saved), the database's own
// words once, and what to do. "" for a statement's own failure (and for a
// missing table that is none of the program's).
QString troubleMessage(const DbError &e);
// The trouble alone, for a caller that says itself what became of the
// change: what happened to which database, the database's own words once and
// what to do about it; with again, that the action may then be done again.
// "" where troubleMessage gives "".
QString troubleCause(const DbError &e, bool again);
// The database's own words of a failure (its message when it said none).
QString serverWords(const DbError &e);
// The message that a database the program uses cannot be reached now (its
// link was lost and cannot be opened again), with the database's own words.
QString unreachableMessage(const DbError &e);

// What a new shared database is given besides its tables.
enum class HQSeed {
    Program, // only the program's own rows: pay-type codes, messages, the shop
             // options' keys with empty values (an empty value is an unset option)
    Sample,  // and the sample head office: stores, operators, customers, menu,
             // seat map, materials and the sample shop options
    Demo,    // and a month of the first demo store's POS records
};

// Opens gcnHQ on given parameters; createIfEmpty builds the schema and the
// seed rows when the database holds no xxPARAM table yet, in one transaction
// that two first starts at once take in turn. A failed build leaves the
// database as it was and throws an AppError with buildFailedMessage.
bool OpenHQWith(const DbParams &params, bool createIfEmpty, HQSeed seed);
// withDemo false: HQSeed::Sample; true: HQSeed::Demo.
bool OpenHQWith(const DbParams &params, bool createIfEmpty, bool withDemo);
void CloseHQ();
// Sets gsDBType, gsDateQuote and gsDBNow for a kind of database.
void SetHQDialect(DbKind kind);
QString dbTypeName(DbKind kind);
QString dbNowExpression(DbKind kind);
// Runs the schema and the seed scripts compiled into the program on a
// database, all in one transaction (the caller's when one is open).
void InitHQDatabase(Database &db, HQSeed seed);
void InitHQDatabase(Database &db, bool withDemo);
// The demo month of the first demo store: demo_S01.sql of the folder named by
// QV71SQ_DEMO_DATA when it has one, else the one compiled in.
QString demoStoreText();
// The text of a file compiled in from db/ ("schema_sqlite.sql", "seed_base.sql" ...).
QString dbResourceText(const QString &name);

// The connection parameters the settings file describes (documented above).
DbParams hqParamsFromIni(const QString &iniFile);

// --- Services -----------------------------------------------------------------
// A parameter (xxPARAM) as the database holds it. A read that fails is never
// taken for a value that is not set: only Absent may be asked for or defaulted.
enum class ParamRead {
    Found,  // the row holds a value
    Absent, // the database holds none: no row, or an empty or NULL value
    Failed, // the read failed; said once (the action's one failure box), or
            // not at all when the program's end cut it short
};
// Reads a parameter and writes pvValue only when Found. The caller ends its
// action on Failed, having nothing more to say.
ParamRead readParam(const QVariant &pvParamID, QString &pvValue);
// The value, or nullopt when the database holds none. A read that fails
// throws its failure, for the action's own reporter to say once as it ends.
std::optional<QString> paramValue(const QVariant &pvParamID);
// The others return true on success and write their out values only then (a
// missing row leaves the caller's default in place).
bool SetParamValue(const QVariant &pvParamID, const QVariant &pvValue);
// SetParamValue for a value that the action goes on with whether it is
// stored or not. Gives the one message to say when a value the user typed
// (typed) was not stored: what (as the user knows it, e.g.
// "公司別參數(WriteCompNo)") and why, never that the action failed; "" when
// there is nothing to say: it was stored, it was read from the table (a
// failure to write it back is only logged), or the program's end cut the
// wait. A failure is written to the error log.
QString keepParamValue(const QVariant &pvParamID, const QVariant &pvValue, const QString &what, bool typed = true);
// A code's description (and remark) from xxCODE; false when it has no row,
// the caller's values left as they were. A read that fails throws, for the
// action's own reporter: it is never taken for a code without a row.
bool getCodeDscp(const QVariant &pvCodeType, const QVariant &pvCode, QString &pvDscp, QString *pvRemark = nullptr);
bool ConnectADO(const QString &psConnect, Database &pCN, int pnCommandTimeOut = 0);

// Message text by id with "%%1".."%%3" filled in; an argument left out (an
// invalid QVariant) stops the filling. No text: the id itself. Failure: "".
QString KXMSG(const QVariant &pvMsgID, const QVariant &pv1 = QVariant(), const QVariant &pv2 = QVariant(),
              const QVariant &pv3 = QVariant());
QString LocalMsg(const QVariant &pvMsgID, const QVariant &pv1 = QVariant(), const QVariant &pv2 = QVariant(),
                 const QVariant &pv3 = QVariant());

// An audit row of an event, written on its own; a failure is only logged.
void WriteAPLog(const QVariant &pvProgID, const QVariant &pvActionID, const QVariant &pvLogMsg,
                const QVariant &pvRemark = QVariant());

// The audit row of a change. A change and its row are written together or
// not at all (StoreWithAPLog), never through WriteAPLog.
struct APLogRow {
    QVariant progId, actionId, logMsg;
    QVariant remark; // invalid: none
};
// WriteAPLog's statement on cn; DbError when the database refuses it.
void InsertAPLog(Database &cn, const APLogRow &row);

// What became of a change written with its audit row.
struct StoredChange {
    using Stored = Database::Transaction::Stored;
    Stored stored = Stored::No; // Yes, No or Unknown
    // The failure, for the caller to say with what became of the change.
    std::exception_ptr failure;
};
// Runs change in a transaction of its own on gcnHQ. It writes the change and
// gives its audit row, which is written in the same transaction and then
// committed: both are stored or neither. It gives nothing when there is
// nothing to store (the transaction is rolled back). Never throws.
StoredChange StoreWithAPLog(const std::function<std::optional<APLogRow>()> &change);

// --- Document numbering -----------------------------------------------------------
// Next number of the series (code, key) on gcnHQ; the mechanism follows the
// kind of database: SQL Server a stored procedure, PostgreSQL a function,
// SQLite the table xxNO under a write lock.
bool getXXNo(const QVariant &pvNoCode, const QVariant &pvNoBy, qint64 &pnNoNext, QString &psNoStr);
bool getNoMDB(const QVariant &pvNoCode, const QVariant &pvNoBy, qint64 &pnNoNext, QString *psNoStr = nullptr);
bool getNoNext(const QVariant &pvNoCode, const QVariant &pvNoBy, QString &psNoStr, qint64 *pnNoNext = nullptr);

enum class NoMechanism { Procedure, Table, Function };
NoMechanism noMechanismFor(DbKind kind);
// One number from a series on any open connection, without reporting: the
// table form runs in its own transaction. DbError when the database refuses;
// false when the server gave no number.
bool drawNumber(Database &cn, NoMechanism how, const QString &code, const QString &key, qint64 &no, QString &text);
// The text form of the table mechanism: key + "-000" up to 999, else "0000".
QString noText(const QString &key, qint64 no);

} // namespace qv
