#include "basADODB.h"

#include "basBase.h"
#include "basBaseCipher.h"
#include "basBaseSql.h"
#include "Formats.h"
#include "platform/EventTurn.h"
#include "platform/IniFile.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

// Resources of a static library are registered by hand.
static void initDbResources()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(database);
        return true;
    }();
    (void)once;
}

namespace qv {

ADODBState gADO;

namespace {

bool isPg() { return gADO.gsDBType == QLatin1String("PG_SQL"); }

QString iniKey(const QString &ini, const char *key) { return IniFile::read(ini, QStringLiteral("PARAM"), QLatin1String(key)); }

void closeAtExit() { CloseHQ(); }

// HQDBPWD holds the password in the settings file's cipher form.
QString decryptIniPassword(const QString &stored) { return stored.isEmpty() ? QString() : DecryptFromIni(stored); }

// Whether the settings file asks for the tables to be built in an empty server database.
bool initAsked() { return iniKey(gBase.gsIniFile, "HQDBInit").trimmed().toUpper() == QLatin1String("Y"); }

// A new empty server database: how to have the program build its tables,
// worded by whether the settings file already asks for it (HQDBInit=Y).
// blank: the database named holds none of them.
QString initAdvice(const QString &ini, bool blank)
{
    if (blank)
        return initAsked() ? QStringLiteral("若要在這個空白的資料庫重新開始, 重新啟動程式即可: ") + ini
                                 + QStringLiteral(" 已有 HQDBInit=Y, 程式會建立全部的資料表.")
                           : QStringLiteral("若要在這個空白的資料庫重新開始, 請在 ") + ini
                                 + QStringLiteral(" 的 [PARAM] 加上 HQDBInit=Y 後重新啟動, 程式會建立全部的資料表.");
    return initAsked() ? QStringLiteral("若要改用一個新的空白資料庫, 請改 HQDBName 後重新啟動 (") + ini
                             + QStringLiteral(" 已有 HQDBInit=Y, 程式會建立全部的資料表).")
                       : QStringLiteral("若要改用一個新的空白資料庫, 請改 HQDBName 並在 ") + ini
                             + QStringLiteral(" 的 [PARAM] 加上 HQDBInit=Y 後重新啟動, 程式會建立全部的資料表.");
}

} // namespace

// --- Opening ----------------------------------------------------------------

QString dbTypeName(DbKind kind)
{
    switch (kind) {
    case DbKind::SQLite: return QStringLiteral("SQLITE");
    case DbKind::PostgreSQL: return QStringLiteral("PG_SQL");
    case DbKind::SqlServer: return QStringLiteral("SQL");
    case DbKind::None: break;
    }
    return {};
}

QString dbNowExpression(DbKind kind)
{
    switch (kind) {
    case DbKind::SQLite:     // registered on the connection
    case DbKind::PostgreSQL: // created by the schema
        return QStringLiteral("getDate()");
    case DbKind::SqlServer:
        return QStringLiteral("(CONVERT(varchar(10), GETDATE(), 111) + ' ' + CONVERT(varchar(8), GETDATE(), 108))");
    case DbKind::None: break;
    }
    return {};
}

void SetHQDialect(DbKind kind)
{
    gADO.gsDBType = dbTypeName(kind);
    gADO.gsDateQuote = QStringLiteral("'");
    gADO.gsDBNow = dbNowExpression(kind);
}

QString dbResourceText(const QString &name)
{
    initDbResources();
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(errFileNotFound, QStringLiteral("File not found: ") + name);
    return QString::fromUtf8(f.readAll());
}

QString demoStoreText()
{
    // The demo script names a folder with the demo month it generated at start,
    // so the stores and the shared database hold the same days.
    const QString folder = qEnvironmentVariable("QV71SQ_DEMO_DATA");
    if (!folder.isEmpty()) {
        QFile f(QDir(folder).filePath(QStringLiteral("demo_S01.sql")));
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll());
    }
    return dbResourceText(QStringLiteral("demo_S01.sql"));
}

namespace {
// The schema resource the program builds and checks a database of this kind
// with; "" for a kind that has none built in.
QString builtInSchema(DbKind kind)
{
    if (kind == DbKind::SQLite)
        return QStringLiteral("schema_sqlite.sql");
    if (kind == DbKind::PostgreSQL)
        return QStringLiteral("schema_pg.sql");
    return {};
}
} // namespace

void InitHQDatabase(Database &db, HQSeed seed)
{
    const QString schema = builtInSchema(db.kind());
    if (schema.isEmpty())
        throw AppError(errDatabase, QStringLiteral("No schema is built in for this kind of database; create the tables on the server."));
    // Tables and rows come all or not at all: a failure leaves nothing to clear.
    db.allOrNothing([&] {
        db.runScript(dbResourceText(schema));
        if (seed == HQSeed::Program) {
            db.runScript(dbResourceText(QStringLiteral("seed_system.sql")));
        } else {
            db.runScript(dbResourceText(QStringLiteral("seed_base.sql")));
            db.runScript(dbResourceText(QStringLiteral("seed_hq.sql")));
            if (seed == HQSeed::Demo) {
                db.runScript(demoStoreText());
                db.runScript(dbResourceText(QStringLiteral("demo_hq_picklists.sql")));
            }
        }
    });
}

void InitHQDatabase(Database &db, bool withDemo) { InitHQDatabase(db, withDemo ? HQSeed::Demo : HQSeed::Sample); }

QString serverWords(const DbError &e) { return e.serverText().isEmpty() ? e.message() : e.serverText(); }

namespace {

// How long the start-up waits on an SQLite file that another program holds locked.
constexpr int kStartLockWaitMs = 2000;

// Any fixed number: the key under which first starts on one server database take turns.
constexpr qint64 kBuildLockKey = 7171001;

// Builds the tables when the database has none. Two first starts at once
// take turns: the second finds the first one's tables when its turn comes.
void buildIfEmpty(Database &db, HQSeed seed)
{
    if (db.tableExists(QStringLiteral("xxPARAM")))
        return;
    db.allOrNothing([&] {
        if (db.kind() == DbKind::PostgreSQL)
            db.execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kBuildLockKey));
        if (!db.tableExists(QStringLiteral("xxPARAM")))
            InitHQDatabase(db, seed);
    });
}

QString whereText(const DbParams &p) { return p.where(); }


// What a database that failed the start-up is left to: the next action that
// needs it tries again; with ini, reading the login from it again.
QString retryText(const QString &ini = {})
{
    if (!ini.isEmpty())
        return QStringLiteral("程式先不使用共用資料庫; 排除原因後, 下一個需要它的動作會再試一次 (並重新讀取 ")
             + QFileInfo(ini).fileName() + QStringLiteral(" 的 HQDBUser 與 HQDBPWD), 不必重新啟動程式.");
    return QStringLiteral("程式先不使用共用資料庫; 排除原因後, 下一個需要它的動作會再試一次, 不必重新啟動程式.");
}

// The failures of a database's own state: said as what they are, never as a
// failed build or unreadable tables.
bool passesThrough(const DbError &e)
{
    switch (e.trouble()) {
    case DbTrouble::Unreachable:
    case DbTrouble::Refused:
    case DbTrouble::Locked:
    case DbTrouble::Moved:
    case DbTrouble::Closed:
    case DbTrouble::Ending: return true;
    default: return false;
    }
}

bool refusedForRights(const DbError &e) { return e.trouble() == DbTrouble::Denied; }

bool alreadyThere(const DbError &e)
{
    static const QStringList codes{QStringLiteral("42P07"), QStringLiteral("42710"), QStringLiteral("42723"),
                                   QStringLiteral("42P06")};
    return codes.contains(e.code()) || e.serverText().contains(QLatin1String("already exists"));
}

QString quotedName(const QString &name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// What to do about a login without rights on the program's tables: the same
// words at the start and during a run.
QString rightsAdvice(const DbParams &p)
{
    return QStringLiteral("請改用擁有這個資料庫的登入帳號, 或由伺服器管理者授權 (GRANT SELECT, INSERT, UPDATE,"
                          " DELETE ON ALL TABLES IN SCHEMA public TO ")
         + quotedName(p.user) + QStringLiteral("; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO ") + quotedName(p.user)
         + QStringLiteral(";).");
}

// The table the start-up reads (the shop options): a login without rights on
// the tables gets in, but every read would fail.
void readTables(Database &db) { db.query(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE 1 = 0")); }

} // namespace

QString buildFailedMessage(const DbParams &p, const DbError &e)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("無法在共用資料庫 ") + whereText(p) + QStringLiteral(" 建立本程式的資料表; 資料庫維持原狀, 沒有任何變更.")
                 + crlf + crlf + QStringLiteral("資料庫的訊息: ") + serverWords(e) + crlf + crlf;
    if (p.kind != DbKind::SQLite && refusedForRights(e))
        text += QStringLiteral("登入帳號 ") + p.user + QStringLiteral(" 沒有在這個資料庫建立資料表的權限: 請由伺服器管理者把資料庫交給它 (ALTER DATABASE ")
              + quotedName(p.name) + QStringLiteral(" OWNER TO ") + quotedName(p.user) + QStringLiteral(";).");
    else if (alreadyThere(e) && p.kind == DbKind::SQLite)
        text += QStringLiteral("這個檔案已有部分同名的資料表 (可能是之前建立到一半): 請刪除或改名這個檔案後重新啟動, 程式會重新建立它.");
    else if (alreadyThere(e))
        text += QStringLiteral("資料庫 ") + p.name
              + QStringLiteral(" 已有部分同名的資料表或函式 (可能是之前建立到一半, 或屬於其他程式): 請改用一個新的空白資料庫"
                               " (改 HQDBName 後重新啟動), 或確認其中沒有要保留的資料後由伺服器管理者刪除它們.");
    else if (p.kind == DbKind::SQLite)
        text += QStringLiteral("請排除原因後重新啟動.");
    return text.trimmed();
}

QString unreadableMessage(const DbParams &p, const DbError &e)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("已連上共用資料庫 ") + whereText(p) + QStringLiteral(", 但讀不到本程式的資料表")
                 + (p.kind == DbKind::SQLite ? QStringLiteral("; 程式將不使用共用資料庫.") : QStringLiteral("."))
                 + crlf + crlf + QStringLiteral("資料庫的訊息: ") + serverWords(e);
    if (p.kind != DbKind::SQLite && refusedForRights(e))
        text += crlf + crlf + QStringLiteral("登入帳號 ") + p.user + QStringLiteral(" 沒有這些資料表的權限: ") + rightsAdvice(p);
    return text;
}

namespace {

// What to check when a server refused the login, the database or one more
// connection, from its words; "" when they match none of those.
QString refusalAdvice(const DbParams &p, const QString &dbSays)
{
    const QString ini = QFileInfo(gBase.gsIniFile).fileName();
    const auto says = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (dbSays.contains(QLatin1String(w), Qt::CaseInsensitive))
                return true;
        return false;
    };
    if (says({"password authentication failed", "no password supplied", "Login failed for user"}))
        return QStringLiteral("請確認 ") + ini + QStringLiteral(" 的 [PARAM] 中 HQDBUser 是伺服器上的登入帳號 (現在是 ") + p.user
             + QStringLiteral("), 而 HQDBPWD 是 qv71-cipher 為它的密碼印出的文字 (不是密碼本身; 設定檔有 CipherKey 時要用"
                              " qv71-cipher --ini 指定這個設定檔); 伺服器上的密碼改過時, HQDBPWD 要換成新密碼印出的文字.");
    if (says({"too many clients", "connection slots are reserved", "too many connections"}))
        return QStringLiteral("伺服器的連線數已達上限 (PostgreSQL 的 max_connections): 請關閉用不到的連線,"
                              " 或請伺服器管理者調高上限.");
    if (says({"role \"", "login \""}) && says({"does not exist"}))
        return QStringLiteral("伺服器上沒有 HQDBUser 所寫的登入帳號 ") + p.user
             + QStringLiteral(": 請確認 HQDBUser (名稱要和伺服器上的大小寫相同), 或請伺服器管理者建立它.");
    if (says({"database \""}) && says({"does not exist"}))
        return QStringLiteral("伺服器上沒有 HQDBName 所寫的資料庫 ") + p.name
             + QStringLiteral(": 請確認 HQDBName (名稱要和伺服器上的大小寫相同), 或請伺服器管理者建立它 (或由備份還原).");
    if (says({"pg_hba.conf"}))
        return QStringLiteral("伺服器不接受這台電腦以這個帳號連線: 請伺服器管理者在 pg_hba.conf 加上這台電腦後重新載入設定.");
    return {};
}

} // namespace

QString refusedAdvice(const DbParams &p, const QString &dbSays)
{
    const QString advice = refusalAdvice(p, dbSays);
    if (!advice.isEmpty())
        return advice;
    return QStringLiteral("伺服器拒絕了這個登入或資料庫: 請確認 ") + QFileInfo(gBase.gsIniFile).fileName()
         + QStringLiteral(" 的 [PARAM] 中 HQDBUser、HQDBPWD (qv71-cipher 印出的文字) 與 HQDBName, 以及伺服器的連線數上限.");
}

QString openFailedMessage(const DbParams &p, const QString &dbSays)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString ini = QFileInfo(gBase.gsIniFile).fileName();
    if (p.kind == DbKind::SQLite)
        return sqliteOpenFailedMessage(p.file, dbSays);
    QString text = QStringLiteral("無法連上共用資料庫 ") + whereText(p) + QStringLiteral(".") + crlf + crlf
                 + QStringLiteral("資料庫的訊息: ") + dbSays + crlf + crlf;
    const QString advice = refusalAdvice(p, dbSays);
    if (!advice.isEmpty())
        text += advice;
    else
        text += QStringLiteral("請確認資料庫伺服器已啟動, ") + ini
              + QStringLiteral(" 的 HQDBHost 與 HQDBPort 正確, 且伺服器接受這台電腦的連線 (listen_addresses, pg_hba.conf);"
                               " 若伺服器的連線數已達上限, 請關閉用不到的連線.");
    return text;
}

QString sqliteOpenFailedMessage(const QString &file, const QString &dbSays)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString ini = QFileInfo(gBase.gsIniFile).fileName();
    const QFileInfo info(file);
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    const QString path = QDir::toNativeSeparators(info.absoluteFilePath());
    const QString elsewhere = QStringLiteral(", 或在 ") + ini + QStringLiteral(" 的 [PARAM] 以 HQDBFile= 指定另一個位置, 再重新啟動.");
    // The system's own reason, found by doing what SQLite must do: create a
    // file in the folder (a new database and its journal), or open the file.
    QString cause;
    QString todo;
    if (!QFileInfo(info.absolutePath()).isDir()) {
        cause = QStringLiteral("資料夾 ") + folder + QStringLiteral(" 不存在");
        todo = QStringLiteral("請建立這個資料夾") + elsewhere;
    } else {
        QFile probe(QDir(info.absolutePath()).filePath(QStringLiteral(".%1.qv71-probe").arg(QCoreApplication::applicationPid())));
        if (!probe.open(QIODevice::WriteOnly)) {
            cause = QStringLiteral("無法在資料夾 ") + folder + QStringLiteral(" 建立檔案 (") + probe.errorString() + u')';
            todo = QStringLiteral("請讓執行程式的使用者 ") + GetLoginUser() + QStringLiteral(" 能寫入這個資料夾") + elsewhere;
        } else {
            probe.close();
            probe.remove();
            QFile db(file);
            if (info.exists() && !db.open(QIODevice::ReadWrite)) {
                cause = QStringLiteral("無法讀寫這個檔案 (") + db.errorString() + u')';
                todo = QStringLiteral("請讓執行程式的使用者 ") + GetLoginUser() + QStringLiteral(" 能讀寫這個檔案") + elsewhere;
            }
        }
    }
    if (cause.isEmpty())
        return QStringLiteral("無法開啟共用資料庫檔案 ") + path + QStringLiteral(".") + crlf + crlf + QStringLiteral("資料庫的訊息: ")
             + dbSays + crlf + crlf + QStringLiteral("請確認這是本程式的資料庫檔案") + elsewhere;
    return QStringLiteral("無法開啟共用資料庫檔案 ") + path + QStringLiteral(": ") + cause + QStringLiteral(".") + crlf + crlf
         + todo + crlf + crlf + QStringLiteral("資料庫的訊息: ") + dbSays;
}

QString missingTablesMessage(const DbParams &p, const QStringList &missing)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("共用資料庫 ") + whereText(p) + QStringLiteral(" 缺少本程式的資料表: ") + missing.join(QStringLiteral(", "))
                 + (p.kind == DbKind::SQLite ? QStringLiteral(". 資料庫維持原狀, 程式將不使用共用資料庫.") : QStringLiteral(". 資料庫維持原狀."))
                 + crlf + crlf
                 + QStringLiteral("這個資料庫只建立了一部分 (例如只執行了部分的建表指令), 或是由較舊的版本建立的. ");
    if (p.kind == DbKind::SQLite)
        text += QStringLiteral("請把這個檔案改名保存後重新啟動, 程式會建立一個完整的新檔案; 或補建缺少的資料表後重新啟動.");
    else
        text += QStringLiteral("請由伺服器管理者補建缺少的資料表 (db/schema_pg.sql 有每個資料表的定義). ")
              + initAdvice(QFileInfo(gBase.gsIniFile).fileName(), false);
    return text;
}

QStringList schemaTables(DbKind kind)
{
    const QString schema = builtInSchema(kind);
    if (schema.isEmpty())
        return {}; // no schema of the program's own to hold the database to
    static const QRegularExpression created(QStringLiteral("(?im)^\\s*CREATE\\s+(?:TABLE|VIEW)\\s+(\\w+)"));
    QStringList names;
    for (auto it = created.globalMatch(dbResourceText(schema)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QStringList missingTables(Database &db)
{
    const QStringList all = schemaTables(db.kind());
    if (all.isEmpty())
        return {};
    QSet<QString> there;
    for (const QString &t : db.tables())
        there.insert(t.section(u'.', -1).toLower());
    QStringList missing;
    for (const QString &name : all)
        if (!there.contains(name.toLower()))
            missing << name;
    return missing;
}

Failure Failure::from(const std::exception &e)
{
    if (auto *a = dynamic_cast<const AppError *>(&e)) {
        Failure f{a->number(), a->description()};
        f.plain = a->plain();
        return f;
    }
    if (auto *d = dynamic_cast<const DbError *>(&e)) {
        if (d->trouble() == DbTrouble::Ending) {
            Failure f{errDatabase, d->message()};
            f.ending = true;
            return f;
        }
        if (const QString text = troubleMessage(*d); !text.isEmpty())
            return {errDatabase, text, true};
        return {errDatabase, d->message()};
    }
    return {errInvalidCall, QString::fromLocal8Bit(e.what())};
}

namespace {

const QString kCrlf2 = QStringLiteral("\r\n\r\n");

// The database named in a trouble: the shared one (with the kind it was
// opened as), or another by how its name reads.
struct TroubleDb {
    bool shared = false;
    bool file = false;
    DbParams params; // the shared database's
    QString name;    // "共用資料庫 …", "共用資料庫檔案 …", "資料庫 …"
};

TroubleDb troubleDb(const DbError &e)
{
    TroubleDb t;
    const DbParams &hq = gADO.gcnHQ.params();
    t.shared = !e.where().isEmpty() && hq.kind != DbKind::None && e.where() == hq.where();
    if (t.shared) {
        t.params = hq;
        t.file = hq.kind == DbKind::SQLite;
    } else {
        t.file = !e.where().endsWith(u')');
    }
    const QString where = t.file ? QDir::toNativeSeparators(e.where()) : e.where();
    t.name = (t.shared ? QStringLiteral("共用資料庫") : QStringLiteral("資料庫")) + (t.file ? QStringLiteral("檔案 ") : QStringLiteral(" "))
           + where;
    return t;
}

QString savedText(DbSaved saved)
{
    switch (saved) {
    case DbSaved::Unchanged: return QStringLiteral("這個動作沒有完成; 資料庫沒有任何變更.");
    case DbSaved::Partly:
        return QStringLiteral("這個動作沒有全部完成; 出錯之前的變更已存入資料庫, 之後的沒有存入: 請在資料庫恢復後先查看資料,"
                              " 只補做沒有存入的部分.");
    case DbSaved::Unknown:
        return QStringLiteral("這個動作沒有完成; 最後送出的變更是否已存入無法確定: 請在資料庫恢復後先查看資料, 沒有存入的才重做.");
    case DbSaved::Saved: return QStringLiteral("這個動作沒有全部完成; 變更已存入資料庫, 不必重做.");
    }
    return {};
}

// What an action says that found the database unusable before it changed anything.
QString actionNotDone() { return savedText(DbSaved::Unchanged) + u' '; }

// A link lost or refused, by the server's code: a session the server ended
// (its administrator, or a shutdown under way) or all of them after a crash
// is no server to start, and the next action links anew.
QString unreachableHead(const QString &name, const DbError &e)
{
    if (e.code() == QLatin1String("57P01"))
        return name + QStringLiteral(" 的伺服器結束了這個連線 (伺服器管理者終止了這個連線, 或伺服器正在關閉)");
    if (e.code() == QLatin1String("57P02"))
        return name + QStringLiteral(" 的伺服器因為它的另一個程序異常結束, 中斷了所有連線並自行恢復中");
    return QStringLiteral("無法連上") + name;
}

// A lock held past the wait: on the shared file, with how long was waited.
QString lockedHead(const QString &name, bool sharedFile, int busyTimeoutMs)
{
    if (sharedFile)
        return name + QStringLiteral(" 正被其他程式鎖住 (等了 %1 秒仍未解開)").arg(qMax(1, busyTimeoutMs / 1000));
    return name + QStringLiteral(" 要用的資料正被其他程式或連線鎖住");
}

// What the system says when a file will not open for writing, found by
// doing it: the folder, then the file (a file made read-only or immutable).
QString fileCause(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("檔案不存在");
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return QStringLiteral("無法寫入這個檔案: ") + f.errorString();
    f.close();
    QFile probe(QDir(info.absolutePath()).filePath(QStringLiteral(".%1.qv71-probe").arg(QCoreApplication::applicationPid())));
    if (!probe.open(QIODevice::WriteOnly))
        return QStringLiteral("無法在它的資料夾建立檔案: ") + probe.errorString();
    probe.close();
    probe.remove();
    return {};
}

// The program's tables the database lacks, as far as can be told now: the
// whole list when the database can be asked, else the one the statement
// named; none when the statement named a table that is not the program's.
QStringList missingOfTrouble(const DbError &e, const TroubleDb &db)
{
    if (!db.shared)
        return {};
    static const QRegularExpression named(QStringLiteral("(?:relation \"|no such table: )(?:\\w+\\.)?(\\w+)"));
    const QString table = named.match(e.serverText()).captured(1);
    QString ours;
    for (const QString &name : schemaTables(db.params.kind))
        if (!table.isEmpty() && name.compare(table, Qt::CaseInsensitive) == 0)
            ours = name;
    if (!table.isEmpty() && ours.isEmpty())
        return {};
    try {
        return missingTables(gADO.gcnHQ);
    } catch (const std::exception &) {
    }
    // A transaction the failure aborted answers nothing until rolled back.
    return ours.isEmpty() ? QStringList() : QStringList{ours};
}

} // namespace

namespace {

// What a trouble tells: what happened to which database (head), what to do
// about the database (fix), and, for an action that changed nothing, the
// word that it may then be done again (again; "" where a new start is
// needed). words: the database's own words go with it.
struct TroubleText {
    QString head, fix, again;
    bool words = false;
};

std::optional<TroubleText> troubleText(const DbError &e)
{
    const DbTrouble trouble = e.trouble();
    if (trouble == DbTrouble::None || trouble == DbTrouble::Ending)
        return std::nullopt;
    const TroubleDb db = troubleDb(e);
    const QString ini = QFileInfo(gBase.gsIniFile).fileName();
    const bool server = !db.file;
    TroubleText t;
    t.words = !e.serverText().isEmpty();
    switch (trouble) {
    case DbTrouble::Unreachable:
        t.words = true;
        t.head = unreachableHead(db.name, e);
        if (e.code() == QLatin1String("57P01")) {
            t.fix = QStringLiteral("下一個需要資料庫的動作會自動重新連線, 不必重新啟動程式.");
            t.again = QStringLiteral("再做一次即可.");
        } else if (e.code() == QLatin1String("57P02")) {
            t.fix = QStringLiteral("伺服器恢復後, 下一個需要資料庫的動作會自動重新連線, 不必重新啟動程式.");
            t.again = QStringLiteral("之後再做一次即可.");
        } else {
            t.fix = QStringLiteral("請確認資料庫伺服器已啟動、網路連線正常; 連線恢復後程式會自動重新連上, 不必重新啟動.");
            t.again = QStringLiteral("之後再做一次即可.");
        }
        break;
    case DbTrouble::Refused:
        t.head = db.name + QStringLiteral(" 的伺服器拒絕了連線");
        t.words = true;
        if (db.shared) {
            t.fix = refusedAdvice(db.params, serverWords(e)) + QStringLiteral(" 程式每次重新連線都會重新讀取 ") + ini
                  + QStringLiteral(" 的 HQDBUser 與 HQDBPWD, 不必重新啟動.");
            t.again = QStringLiteral("改好後再做一次即可.");
        } else {
            t.fix = QStringLiteral("請確認這個連線的帳號、密碼與資料庫名稱, 以及伺服器的連線數上限.");
            t.again = QStringLiteral("之後再做一次.");
        }
        break;
    case DbTrouble::Missing: {
        const QStringList missing = missingOfTrouble(e, db);
        if (missing.isEmpty())
            return std::nullopt; // not one of the program's tables: the statement's own failure
        const QStringList all = schemaTables(db.params.kind);
        const bool blank = missing.size() == all.size();
        if (blank)
            t.head = db.name + QStringLiteral(" 沒有本程式的資料表 (例如資料庫被刪除後重新建立成空白的)");
        else
            t.head = db.name + QStringLiteral(" 缺少本程式的資料表: ")
                   + (missing.size() > 8 ? missing.mid(0, 8).join(QStringLiteral(", ")) + QStringLiteral(" 等 %1 個").arg(missing.size())
                                         : missing.join(QStringLiteral(", ")));
        if (server) {
            t.fix = QStringLiteral("請由備份還原這個資料庫, 或請伺服器管理者補建缺少的資料表 (db/schema_pg.sql 有每個資料表的定義);"
                                   " 資料表回來後程式即可使用它, 不必重新啟動.");
            // The program builds tables on PostgreSQL only.
            if (db.params.kind == DbKind::PostgreSQL)
                t.fix += u' ' + initAdvice(ini, blank);
            t.again = QStringLiteral("資料表回來後再做一次即可.");
        } else {
            t.fix = QStringLiteral("請由備份還原這個檔案 (不必重新啟動); 或把它改名保存後重新啟動, 程式會建立一個完整的新檔案.");
            t.again = QStringLiteral("還原後再做一次即可.");
        }
        break;
    }
    case DbTrouble::Denied:
        // Rights taken away while the program runs: said as at the start.
        t.words = true;
        if (db.shared) {
            t.head = QStringLiteral("已連上") + db.name + QStringLiteral(", 但登入帳號 ") + db.params.user
                   + QStringLiteral(" 沒有本程式資料表的權限");
            t.fix = rightsAdvice(db.params) + QStringLiteral(" 不必重新啟動程式.");
        } else {
            t.head = QStringLiteral("已連上") + db.name + QStringLiteral(", 但登入帳號沒有這些資料表的權限");
            t.fix = QStringLiteral("請由伺服器管理者授權這個登入帳號使用這些資料表.");
        }
        t.again = QStringLiteral("授權後再做一次即可.");
        break;
    case DbTrouble::ReadOnly:
        t.head = db.name + QStringLiteral(" 現在只能讀取, 不接受任何變更");
        if (db.file)
            t.fix = QStringLiteral("請讓執行程式的使用者 ") + GetLoginUser()
                  + QStringLiteral(" 能寫入這個檔案和它的資料夾 (SQLite 在資料夾裡建立日誌檔); 程式會重新開啟它, 不必重新啟動.");
        else
            t.fix = QStringLiteral("請伺服器管理者取消資料庫的唯讀設定 (ALTER DATABASE ") + quotedName(db.shared ? db.params.name : QStringLiteral("…"))
                  + QStringLiteral(" SET default_transaction_read_only = off), 或確認 HQDBHost 連到的是可以寫入的主伺服器;"
                                   " 程式會重新連線, 不必重新啟動.");
        t.again = QStringLiteral("之後再做一次即可.");
        break;
    case DbTrouble::Locked:
        t.head = lockedHead(db.name, db.file && db.shared, db.params.busyTimeoutMs);
        t.fix = QStringLiteral("請等其他程式的工作完成 (或結束一直佔用它的程式).");
        t.again = QStringLiteral("之後再做一次.");
        break;
    case DbTrouble::Full:
        t.head = db.name + QStringLiteral(" 所在的磁碟已滿, 無法寫入");
        t.fix = server ? QStringLiteral("請伺服器管理者騰出資料庫伺服器的磁碟空間, 不必重新啟動程式.")
                       : QStringLiteral("請騰出這個檔案所在磁碟的空間, 不必重新啟動程式.");
        t.again = QStringLiteral("之後再做一次即可.");
        break;
    case DbTrouble::Broken: {
        const int primary = e.code().toInt() & 0xff;
        const bool damaged = db.file && (primary == 11 || primary == 26); // SQLITE_CORRUPT, SQLITE_NOTADB
        if (damaged) {
            t.head = db.name + QStringLiteral(" 已損壞, 或不是本程式的資料庫");
            t.fix = QStringLiteral("請由備份還原這個檔案.");
            t.again = QStringLiteral("之後再做一次.");
        } else if (db.file) {
            const QString cause = fileCause(e.where());
            t.head = QStringLiteral("無法讀寫") + db.name + (cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + u')');
            t.fix = QStringLiteral("請確認這個檔案可以讀寫 (檔案的屬性與權限、磁碟是否正常), 不必重新啟動程式.");
            t.again = QStringLiteral("之後再做一次即可.");
        } else {
            t.head = db.name + QStringLiteral(" 的伺服器讀寫資料時出錯");
            t.fix = QStringLiteral("請伺服器管理者檢查伺服器的磁碟與記錄檔.");
            t.again = QStringLiteral("之後再做一次.");
        }
        break;
    }
    case DbTrouble::Moved:
        t.head = db.name + QStringLiteral(" 已被刪除、移走或換成另一個檔案, 程式無法再使用它");
        t.fix = QStringLiteral("請把檔案放回原處 (例如由備份還原), 不必重新啟動; 程式不會在那裡自行建立新的空白檔案.");
        t.again = QStringLiteral("放回後再做一次即可.");
        break;
    case DbTrouble::Closed: {
        t.words = false;
        // The shared database left to a later opening, which failed in this
        // action (and said why).
        if (db.shared && gADO.gcnHQ.isOpen()) {
            t.head = db.name + QStringLiteral(" 現在無法使用");
            t.fix = QStringLiteral("請排除原因, 不必重新啟動.");
            t.again = QStringLiteral("之後再做一次即可.");
            break;
        }
        // The shared database the start-up could not open: every action
        // that needs it says why. Any other closed connection is a fault of
        // the procedure that uses it, said as its own failure.
        QString why = gADO.hqNotOpenWhy;
        if (why.isEmpty() || !(db.shared || e.where().isEmpty()))
            return std::nullopt;
        if (why.endsWith(u'.'))
            why.chop(1);
        t.head = QStringLiteral("程式沒有使用共用資料庫 (啟動時: ") + why + u')';
        t.fix = QStringLiteral("請排除原因後重新啟動程式.");
        break;
    }
    case DbTrouble::None:
    case DbTrouble::Ending:
        return std::nullopt;
    }
    return t;
}

QString databaseWords(const TroubleText &t, const DbError &e)
{
    return t.words ? kCrlf2 + QStringLiteral("資料庫的訊息: ") + serverWords(e) : QString();
}

} // namespace

QString troubleMessage(const DbError &e)
{
    const std::optional<TroubleText> t = troubleText(e);
    if (!t)
        return {};
    // Only an action that changed nothing is sent to be done again: one that
    // stored its change, some of it or maybe all of it must not be repeated blindly.
    QString todo = t->fix;
    if (e.saved() == DbSaved::Unchanged && !t->again.isEmpty())
        todo += u' ' + t->again;
    return t->head + QStringLiteral(", ") + savedText(e.saved()) + databaseWords(*t, e) + kCrlf2 + todo;
}

QString troubleCause(const DbError &e, bool again)
{
    const std::optional<TroubleText> t = troubleText(e);
    if (!t)
        return {};
    QString todo = t->fix;
    if (again && !t->again.isEmpty())
        todo += u' ' + t->again;
    return t->head + u'.' + databaseWords(*t, e) + kCrlf2 + todo;
}

QString unreachableMessage(const DbError &e) { return troubleMessage(e); }

DbParams hqParamsFromIni(const QString &ini)
{
    DbParams p;
    const QString type = iniKey(ini, "HQDBType").trimmed().toUpper();
    if (type.isEmpty() || type == QLatin1String("SQLITE"))
        p.kind = DbKind::SQLite;
    else if (type == QLatin1String("PGSQL") || type == QLatin1String("PG_SQL") || type == QLatin1String("POSTGRESQL"))
        p.kind = DbKind::PostgreSQL;
    else if (type == QLatin1String("SQL") || type == QLatin1String("MSSQL") || type == QLatin1String("SQLSERVER"))
        p.kind = DbKind::SqlServer;
    else
        throw AppError(errInvalidCall, QStringLiteral("HQDBType \"%1\" is not SQLITE, PGSQL or SQL.").arg(type));

    if (p.kind == DbKind::SQLite) {
        QString file = iniKey(ini, "HQDBFile").trimmed();
        if (file.isEmpty())
            file = QStringLiteral("QV71HQ.DB");
        if (QFileInfo(file).isRelative())
            file = QDir(ProgramInfo::folder()).filePath(file);
        p.file = file;
        return p;
    }
    p.host = iniKey(ini, "HQDBHost").trimmed();
    if (p.host.isEmpty())
        p.host = QStringLiteral("localhost");
    const QString port = iniKey(ini, "HQDBPort").trimmed();
    bool portOk = true;
    p.port = port.isEmpty() ? (p.kind == DbKind::PostgreSQL ? 5432 : 1433) : port.toInt(&portOk);
    if (!portOk || p.port <= 0 || p.port > 65535)
        throw AppError(errInvalidCall, QStringLiteral("HQDBPort \"%1\" is not a port number.").arg(port));
    p.name = iniKey(ini, "HQDBName").trimmed();
    if (p.name.isEmpty())
        p.name = QStringLiteral("VHQ");
    p.user = iniKey(ini, "HQDBUser").trimmed();
    if (p.user.isEmpty())
        p.user = p.kind == DbKind::PostgreSQL ? QStringLiteral("KXSA") : QStringLiteral("kxsa");
    p.password = decryptIniPassword(iniKey(ini, "HQDBPWD"));
    const QString driver = iniKey(ini, "HQDBDriver").trimmed();
    if (!driver.isEmpty())
        p.odbcDriver = driver;
    return p;
}

namespace {

// Builds the tables of a new database (createIfEmpty), on an open gcnHQ.
void buildOpenedHQ(const DbParams &params, HQSeed seed)
{
    try {
        buildIfEmpty(gADO.gcnHQ, seed);
    } catch (const DbError &e) {
        // A lock or a lost link is no failed build: said as what it is.
        if (passesThrough(e))
            throw;
        throw AppError(errDatabase, buildFailedMessage(params, e));
    }
}

void useHQDialect(DbKind kind)
{
    SetHQDialect(kind);
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        qAddPostRoutine(closeAtExit);
        hooked = true;
    }
}

} // namespace

bool OpenHQWith(const DbParams &params, bool createIfEmpty, HQSeed seed)
{
    CloseHQ();
    if (!gADO.gcnHQ.open(params))
        throw AppError(errDatabase, openFailedMessage(params, gADO.gcnHQ.lastErrorWords()));
    try {
        if (createIfEmpty)
            buildOpenedHQ(params, seed);
    } catch (...) {
        CloseHQ();
        throw;
    }
    useHQDialect(params.kind);
    return true;
}

bool OpenHQWith(const DbParams &params, bool createIfEmpty, bool withDemo)
{
    return OpenHQWith(params, createIfEmpty, withDemo ? HQSeed::Demo : HQSeed::Sample);
}

QString noTablesMessage(const DbParams &p, bool ends)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString where = QStringLiteral("%1 (%2, %3:%4)")
                              .arg(p.name, p.kind == DbKind::SqlServer ? QStringLiteral("SQL Server") : QStringLiteral("PostgreSQL"),
                                   p.host)
                              .arg(p.port);
    QString text = QStringLiteral("共用資料庫 ") + where + QStringLiteral(" 沒有本程式的資料表.") + crlf + crlf;
    if (p.kind == DbKind::PostgreSQL && initAsked())
        // Asked for after this start read the settings: the next start builds them.
        text += QFileInfo(gBase.gsIniFile).fileName()
              + QStringLiteral(" 已有 HQDBInit=Y: 重新啟動程式, 程式就會在這個資料庫建立資料表"
                               " (HQDBDemo=N: 正式使用, 不載入示範資料).");
    else if (p.kind == DbKind::PostgreSQL)
        text += QStringLiteral("請在 ") + QFileInfo(gBase.gsIniFile).fileName()
              + QStringLiteral(" 的 [PARAM] 加上 HQDBInit=Y 後重新啟動, 程式會在這個資料庫建立資料表"
                               " (HQDBDemo=N: 正式使用, 不載入示範資料).");
    else
        text += QStringLiteral("程式不會在 SQL Server 建立資料表 (HQDBInit=Y 只用於 PostgreSQL), 請先在伺服器上建立資料表.");
    return text + crlf + (ends ? QStringLiteral("程式將結束.") : actionNotDone() + retryText());
}

namespace {

// The start-up's checks of a database just opened: one without the
// program's tables is said (NoTables; at the start the database is closed
// first); tables that cannot be read, or only some of them, throw the
// message that says so.
HQOpen settleOpenedHQ(const DbParams &p, bool init, bool atStart)
{
    if (!init && !gADO.gcnHQ.tableExists(QStringLiteral("xxPARAM"))) {
        // Every later statement would fail on the missing tables: one
        // message that says why and how to build them, instead of one
        // error per statement.
        // Said once for the action, as a database out of reach is (at a
        // later opening, the action's own reads then say nothing more).
        if (atStart)
            CloseHQ();
        ShowError(QStringLiteral("OpenHQ"), Failure{errDatabase, noTablesMessage(p, atStart), true});
        return HQOpen::NoTables;
    }
    // Tables that cannot be read are said once, here, and the program goes
    // on without the database as when it cannot be reached, instead of
    // one failure per later statement.
    try {
        readTables(gADO.gcnHQ);
    } catch (const DbError &e) {
        if (passesThrough(e))
            throw;
        throw AppError(errDatabase, unreadableMessage(p, e));
    }
    // A database that holds only some of the tables (built halfway by
    // hand, or by an older build) is said once here, not as raw SQL in
    // every report that reads a missing one later.
    if (const QStringList missing = missingTables(gADO.gcnHQ); !missing.isEmpty())
        throw AppError(errDatabase, missingTablesMessage(p, missing));
    return HQOpen::Opened;
}

// A lock or a lost link met by the start-up's own reads: said as what it is,
// with what the next action does.
QString startTroubleMessage(const DbParams &p, const DbError &e)
{
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    const QString where = p.kind == DbKind::SQLite ? QStringLiteral("共用資料庫檔案 ") + QDir::toNativeSeparators(p.file)
                                                   : QStringLiteral("共用資料庫 ") + p.where();
    QString head;
    QString fix;
    if (e.trouble() == DbTrouble::Locked) {
        head = lockedHead(where, p.kind == DbKind::SQLite, p.busyTimeoutMs);
        fix = QStringLiteral("請等其他程式的工作完成, 或結束一直佔用它的程式.") + QStringLiteral("\r\n");
    } else {
        head = e.trouble() == DbTrouble::Unreachable ? unreachableHead(where, e) : QStringLiteral("無法連上") + where;
    }
    return head + QStringLiteral(".") + crlf2 + QStringLiteral("資料庫的訊息: ") + serverWords(e) + crlf2 + fix + retryText();
}

// The login of a new link to the server, read from the settings file again:
// a password changed there is used without a new start.
Database::LoginSource loginFromIni(const QString &ini, DbKind kind)
{
    return [ini, kind](DbParams &login) {
        try {
            const DbParams now = hqParamsFromIni(ini);
            if (now.kind != kind)
                return; // another kind of database takes a new start
            login.user = now.user;
            login.password = now.password;
        } catch (const std::exception &) {
        }
    };
}

// The first paragraph of a message: what the start-up found, for the
// actions that then find nothing open.
QString firstParagraph(const QString &text) { return text.section(QStringLiteral("\r\n"), 0, 0).trimmed(); }

// Whether another process holds a lock on the file (SQLite locks it while it
// writes).
bool lockedByOthers(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// A first start killed while it built leaves its file under its process's
// number ("<file>.<pid>.new") and SQLite's journal beside it for good: those
// of processes that no longer run, and that no one holds locked, are removed
// (this process's own number too: a former process had it).
void removeAbandonedBuilds(const QString &file)
{
    const QFileInfo target(file);
    const QDir dir = target.absoluteDir();
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(target.fileName())
                                  + QStringLiteral("\\.(\\d{1,9})\\.new(-journal|-wal|-shm)?$"));
    const qint64 own = QCoreApplication::applicationPid();
    for (const QString &entry : dir.entryList({target.fileName() + QStringLiteral(".*.new*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid != own && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue; // it still runs (EPERM: as another user)
        const QString built = dir.filePath(target.fileName() + u'.' + m.captured(1) + QStringLiteral(".new"));
        if (lockedByOthers(built))
            continue;
        QFile::remove(dir.filePath(entry));
    }
}

} // namespace

HQOpen OpenHQAtStart(const std::function<bool()> &thenRead)
{
    gADO.hqNotOpenWhy.clear();
    try {
        const QString ini = gBase.gsIniFile;
        DbParams p = hqParamsFromIni(ini);
        const HQSeed seed =
            iniKey(ini, "HQDBDemo").trimmed().toUpper() == QLatin1String("N") ? HQSeed::Program : HQSeed::Demo;
        if (p.kind == DbKind::SQLite && !p.file.isEmpty())
            removeAbandonedBuilds(p.file);
        if (p.kind == DbKind::SQLite && !QFileInfo::exists(p.file)) {
            // Built under a name of this process's own and renamed when
            // complete, so a failed first start leaves no half-made database
            // behind; the rename never replaces a file that another first
            // start made meanwhile (that one is opened instead).
            const QString building = QStringLiteral("%1.%2.new").arg(p.file).arg(QCoreApplication::applicationPid());
            QFile::remove(building);
            {
                Database db;
                DbParams b = p;
                b.file = building;
                if (!db.open(b))
                    throw AppError(errDatabase, sqliteOpenFailedMessage(p.file, db.lastErrorWords()));
                try {
                    InitHQDatabase(db, seed);
                } catch (const DbError &e) {
                    db.close();
                    QFile::remove(building);
                    throw AppError(errDatabase, buildFailedMessage(p, e));
                } catch (...) {
                    db.close();
                    QFile::remove(building);
                    throw;
                }
                db.close();
            }
            if (!QFile::rename(building, p.file)) {
                QFile::remove(building);
                if (!QFileInfo::exists(p.file))
                    throw AppError(errFileIO, QStringLiteral("Cannot create the database file ") + p.file);
            }
        }
        // An SQLite file without the tables (an empty file) gets them; a server
        // database only when the settings ask for it.
        const bool init = p.kind == DbKind::SQLite || iniKey(ini, "HQDBInit").trimmed().toUpper() == QLatin1String("Y");

        // A database the start-up cannot use now (no server answers, the
        // server refuses the login, the tables fail their checks, a file
        // another program holds locked) is said once and left to the first
        // action that needs it: that action opens it, checks it as the
        // start-up does and then runs thenRead; while it still fails, each
        // action says why once. The program never goes on without it.
        const auto leaveToFirstAction = [&](const QString &text) {
            gADO.gcnHQ.openLater(p, [p, init, seed, thenRead] {
                try {
                    if (init)
                        buildOpenedHQ(p, seed);
                    if (settleOpenedHQ(p, init, false) == HQOpen::NoTables)
                        return false;
                } catch (const std::exception &e) {
                    // Said once for the action; a lock or a lost link as what it is.
                    Failure f = Failure::from(e);
                    if (!f.oncePerAction)
                        f.description += QStringLiteral("\r\n\r\n") + actionNotDone() + retryText();
                    f.oncePerAction = true;
                    ShowError(QStringLiteral("OpenHQ"), f);
                    return false;
                }
                return !thenRead || thenRead();
            });
            if (p.kind != DbKind::SQLite)
                gADO.gcnHQ.setLoginSource(loginFromIni(ini, p.kind));
            useHQDialect(p.kind);
            // Said as a database out of reach is: what else the start-up
            // reads before the event loop turns says nothing more.
            ShowError(QStringLiteral("OpenHQ"), Failure{errDatabase, text, true});
            return HQOpen::Later;
        };

        // A file another program holds locked is not waited on for long at
        // the start: the window comes up, and the first action waits as usual.
        DbParams first = p;
        if (p.kind == DbKind::SQLite)
            first.busyTimeoutMs = qMin(p.busyTimeoutMs, kStartLockWaitMs);
        CloseHQ();
        if (!gADO.gcnHQ.open(first)) {
            const QString text = openFailedMessage(p, gADO.gcnHQ.lastErrorWords());
            if (p.kind == DbKind::SQLite || ProgramEnd::cutWaits())
                throw AppError(errDatabase, text);
            // No server answers (it may be restarting), or it refused the login.
            return leaveToFirstAction(text + QStringLiteral("\r\n\r\n")
                                      + (gADO.gcnHQ.lastOpenOutOfReach()
                                             ? QStringLiteral("伺服器恢復後, 下一個需要共用資料庫的動作會自動連上, 不必重新啟動程式.")
                                             : retryText(ini)));
        }
        try {
            if (init)
                buildOpenedHQ(p, seed);
            useHQDialect(p.kind);
            const HQOpen opened = settleOpenedHQ(p, init, true);
            if (opened != HQOpen::Opened)
                return opened;
        } catch (const std::exception &e) {
            const auto *d = dynamic_cast<const DbError *>(&e);
            if (ProgramEnd::cutWaits() || (p.kind == DbKind::SQLite && !(d && d->trouble() == DbTrouble::Locked)))
                throw;
            return leaveToFirstAction(d && passesThrough(*d) ? startTroubleMessage(first, *d)
                                                              : Failure::from(e).description + QStringLiteral("\r\n\r\n") + retryText());
        }
        gADO.gcnHQ.setBusyTimeout(p.busyTimeoutMs);
        if (p.kind != DbKind::SQLite)
            gADO.gcnHQ.setLoginSource(loginFromIni(ini, p.kind));
        if (thenRead && !ProgramEnd::cutWaits() && !thenRead() && !ProgramEnd::cutWaits()) {
            // A read that failed (said once) is no value unset: the first
            // action that needs the database reads again before it goes on.
            gADO.gcnHQ.openLater(p, [thenRead] { return thenRead(); });
            if (p.kind != DbKind::SQLite)
                gADO.gcnHQ.setLoginSource(loginFromIni(ini, p.kind));
        }
        return HQOpen::Opened;
    } catch (const std::exception &e) {
        CloseHQ();
        // A wait cut short by a signal is no failure of the database.
        if (!ProgramEnd::cutWaits()) {
            const Failure f = Failure::from(e);
            gADO.hqNotOpenWhy = firstParagraph(f.description);
            ShowError(QStringLiteral("OpenHQ"), f);
        }
        return HQOpen::Failed;
    }
}

bool OpenHQ() { return OpenHQAtStart() == HQOpen::Opened; }

void CloseHQ()
{
    gADO.gcnHQ.close();
    gADO.gsDBType.clear();
    gADO.gsDateQuote = QStringLiteral("'");
    gADO.gsDBNow.clear();
}

// --- Services -----------------------------------------------------------------

std::optional<QString> paramValue(const QVariant &pvParamID)
{
    QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
    if (isPg())
        sql += QStringLiteral(" WHERE upper(ParamID) = ") + QuotStr(pvParamID.toString().toUpper());
    else
        sql += QStringLiteral(" WHERE ParamID = ") + QuotStr(pvParamID);
    Recordset rs = gADO.gcnHQ.query(sql);
    if (rs.eof())
        return std::nullopt;
    QString value = rs.text(QStringLiteral("ParamValue"));
    rs.close();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

ParamRead readParam(const QVariant &pvParamID, QString &pvValue)
{
    try {
        const std::optional<QString> v = paramValue(pvParamID);
        if (!v)
            return ParamRead::Absent;
        pvValue = *v;
        return ParamRead::Found;
    } catch (const std::exception &e) {
        // Said here, once for the action (a lock as a lock), so that the
        // caller only has to stop.
        ShowError(QStringLiteral("readParam"), e);
        return ParamRead::Failed;
    }
}

namespace {
// SetParamValue's statements: false when neither touched a row; DbError when refused.
bool storeParam(const QVariant &pvParamID, const QVariant &pvValue)
{
    QString sql = QStringLiteral("Update xxPARAM ") + QStringLiteral(" Set ParamValue = ") + QuotStr(pvValue)
                + QStringLiteral(" , UpdDate = ") + gADO.gsDBNow + QStringLiteral(" WHERE ParamID = ") + QuotStr(pvParamID);
    if (gADO.gcnHQ.execute(sql) >= 1)
        return true;
    sql = QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) ") + QStringLiteral(" VALUES ( ")
        + QuotStr(pvParamID) + QStringLiteral(" , ") + QuotStr(pvValue) + QStringLiteral(" , ") + gADO.gsDBNow + ')';
    return gADO.gcnHQ.execute(sql) >= 1;
}
} // namespace

bool SetParamValue(const QVariant &pvParamID, const QVariant &pvValue)
{
    try {
        return storeParam(pvParamID, pvValue);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SetParamValue"), e);
        return false;
    }
}

QString keepParamValue(const QVariant &pvParamID, const QVariant &pvValue, const QString &what, bool typed)
{
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    QString cause;
    try {
        if (storeParam(pvParamID, pvValue))
            return {};
    } catch (const DbError &e) {
        if (e.trouble() == DbTrouble::Ending)
            return {};
        cause = troubleCause(e, false);
        if (cause.isEmpty())
            cause = QStringLiteral("資料庫的訊息: ") + serverWords(e);
    } catch (const std::exception &e) {
        cause = Failure::from(e).description;
    }
    // One block in the error log for the values one action could not store.
    static const auto loggedThisAction = std::make_shared<bool>(false);
    if (!typed) {
        // The table holds the value already: nothing is lost, so only the log
        // hears of it, and not again after a value of the same action.
        if (*loggedThisAction)
            return {};
        raiseForThisTurn(loggedThisAction);
        LogError(QStringLiteral("SetParamValue"), Failure{errDatabase, what + QStringLiteral(" 沒有寫回共用資料庫 (資料庫仍是讀到的 ")
                                                                             + pvValue.toString() + QStringLiteral(").")
                                                                             + (cause.isEmpty() ? QString() : crlf2 + cause)});
        return {};
    }
    raiseForThisTurn(loggedThisAction);
    const QString text = what + QStringLiteral(" 沒有存入共用資料庫: 這次仍使用輸入的 ") + pvValue.toString()
                       + QStringLiteral(", 下次需要時會再詢問.") + (cause.isEmpty() ? QString() : crlf2 + cause);
    LogError(QStringLiteral("SetParamValue"), Failure{errDatabase, text});
    return text;
}

bool getCodeDscp(const QVariant &pvCodeType, const QVariant &pvCode, QString &pvDscp, QString *pvRemark)
{
    QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ");
    if (isPg())
        sql += QStringLiteral(" WHERE upper(CodeType) = ") + QuotStr(pvCodeType.toString().toUpper());
    else
        sql += QStringLiteral(" WHERE CodeType = ") + QuotStr(pvCodeType);
    sql += QStringLiteral("   AND Code = ") + QuotStr(pvCode);
    Recordset rs = gADO.gcnHQ.query(sql);
    bool found = false;
    if (!rs.eof()) {
        const QString dscp = rs.text(QStringLiteral("Dscp"));
        const QString remark = pvRemark ? rs.text(QStringLiteral("Remark")) : QString();
        pvDscp = dscp;
        if (pvRemark)
            *pvRemark = remark;
        found = true;
    }
    rs.close();
    return found;
}

bool ConnectADO(const QString &psConnect, Database &pCN, int pnCommandTimeOut)
{
    try {
        pCN.close();
        DbParams p = DbParams::fromConnectionString(psConnect);
        if (p.kind == DbKind::None)
            throw AppError(errDatabase, QStringLiteral("Provider cannot be found. It may not be properly installed."));
        p.connectTimeout = 9;
        if (!pCN.open(p))
            throw AppError(errDatabase, pCN.lastErrorWords());
        if (pnCommandTimeOut > 0 && p.kind == DbKind::PostgreSQL)
            pCN.execute(QStringLiteral("SET statement_timeout = %1").arg(qint64(pnCommandTimeOut) * 1000));
        return true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("ConnectADO"), e);
        return false;
    }
}

namespace {

QString messageText(const QString &procName, const QVariant &id, const QVariant &a1, const QVariant &a2, const QVariant &a3)
{
    try {
        // Bound parameter: the id never becomes part of the statement text.
        Recordset rs = gADO.gcnHQ.query(QStringLiteral("SELECT MsgText FROM xxMSG WHERE MsgID = ?"), {id.toString()});
        if (rs.eof())
            return id.toString();
        QString text = rs.text(QStringLiteral("MsgText"));
        rs.close();
        if (a1.isValid()) {
            text.replace(QStringLiteral("%%1"), ToText(a1));
            if (a2.isValid()) {
                text.replace(QStringLiteral("%%2"), ToText(a2));
                if (a3.isValid())
                    text.replace(QStringLiteral("%%3"), ToText(a3));
            }
        }
        return text;
    } catch (const std::exception &e) {
        LogError(procName, e);
        return {};
    }
}

} // namespace

QString KXMSG(const QVariant &id, const QVariant &a1, const QVariant &a2, const QVariant &a3)
{
    return messageText(QStringLiteral("KXMSG"), id, a1, a2, a3);
}

QString LocalMsg(const QVariant &id, const QVariant &a1, const QVariant &a2, const QVariant &a3)
{
    return messageText(QStringLiteral("LocalMsg"), id, a1, a2, a3);
}

void InsertAPLog(Database &cn, const APLogRow &row)
{
    const bool remark = row.remark.isValid();
    QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") + QStringLiteral(" LoginWS, ")
                + QStringLiteral(" ProgID, ") + QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
    if (remark)
        sql += QStringLiteral(" Remark, ");
    sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ");
    sql += QuotStr(gBase.gsUserID) + QStringLiteral(", ") + QuotStr(gBase.gsComputerName) + QStringLiteral(", ")
         + QuotStr(row.progId) + QStringLiteral(", ") + QuotStr(row.actionId) + QStringLiteral(", ") + QuotStr(row.logMsg)
         + QStringLiteral(", ");
    if (remark)
        sql += QuotStr(row.remark) + QStringLiteral(", ");
    // gcnHQ's own "now": the row carries the time even before any store answered.
    sql += gADO.gsDBNow + QStringLiteral(") ");
    cn.execute(sql);
}

void WriteAPLog(const QVariant &pvProgID, const QVariant &pvActionID, const QVariant &pvLogMsg, const QVariant &pvRemark)
{
    try {
        InsertAPLog(gADO.gcnHQ, {pvProgID, pvActionID, pvLogMsg, pvRemark});
    } catch (const std::exception &e) {
        LogError(QStringLiteral("WriteAPLog"), e);
    }
}

StoredChange StoreWithAPLog(const std::function<std::optional<APLogRow>()> &change)
{
    StoredChange done;
    try {
        Database::Transaction t(gADO.gcnHQ);
        try {
            if (const std::optional<APLogRow> row = change()) {
                InsertAPLog(gADO.gcnHQ, *row);
                t.commit();
            } else {
                t.rollback();
            }
        } catch (...) {
            done.stored = t.stored() == StoredChange::Stored::Open ? StoredChange::Stored::No : t.stored();
            throw;
        }
        done.stored = t.stored();
    } catch (...) {
        done.failure = std::current_exception();
    }
    return done;
}

// --- Document numbering -----------------------------------------------------------

QString noText(const QString &key, qint64 no)
{
    if (no > 999)
        return key + QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'));
    return key + '-' + QStringLiteral("%1").arg(no, 3, 10, QLatin1Char('0'));
}

NoMechanism noMechanismFor(DbKind kind)
{
    switch (kind) {
    case DbKind::SqlServer: return NoMechanism::Procedure;
    case DbKind::PostgreSQL: return NoMechanism::Function;
    default: return NoMechanism::Table;
    }
}

namespace {

// The numeric value of a field read as text; empty or null gives 0.
qint64 leadingInteger(const QString &s) { return qint64(Val(s)); }

// The table form: read the series under a write lock, create or advance it.
bool drawFromTable(Database &cn, const QString &code, const QString &key, qint64 &no)
{
    QString lock;
    QString table = QStringLiteral("xxNO");
    if (cn.kind() == DbKind::PostgreSQL)
        lock = QStringLiteral(" FOR UPDATE");
    else if (cn.kind() == DbKind::SqlServer)
        table = QStringLiteral("xxNO WITH (UPDLOCK, HOLDLOCK)");
    const QString where = QStringLiteral(" Where NoCode = ") + QuotStr(code) + QStringLiteral("   And NoBy = ") + QuotStr(key);
    for (int attempt = 0;; ++attempt) {
        cn.begin(true);
        try {
            Recordset rs = cn.query(QStringLiteral("Select * From ") + table + where + lock);
            const QString now = dbNowText();
            qint64 n;
            if (rs.eof()) {
                rs.close();
                n = 1;
                cn.execute(QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, UpdDate) VALUES (")
                           + QuotStr(code) + ", " + QuotStr(key) + ", 2, " + QuotStr(now) + ", " + QuotStr(now) + ')');
            } else {
                n = leadingInteger(rs.text(QStringLiteral("NoNext")));
                rs.close();
                cn.execute(QStringLiteral("UPDATE xxNO SET NoNext = %1, UpdDate = ").arg(n + 1) + QuotStr(now) + where);
            }
            cn.commit();
            no = n;
            return true;
        } catch (const DbError &) {
            try {
                cn.rollback();
            } catch (...) {
            }
            // Two callers creating one new series at once: the loser of the
            // key finds the winner's row on its second try.
            if (attempt == 0)
                continue;
            throw;
        }
    }
}

} // namespace

bool drawNumber(Database &cn, NoMechanism how, const QString &code, const QString &key, qint64 &no, QString &text)
{
    switch (how) {
    case NoMechanism::Table: {
        qint64 n = 0;
        if (!drawFromTable(cn, code, key, n))
            return false;
        no = n;
        // The series is found by the trimmed key; the text keeps the key as passed.
        text = noText(key, n);
        return true;
    }
    case NoMechanism::Function: {
        Recordset rs = cn.query(QStringLiteral("Select * From getnonext( ") + QuotStr(code) + QStringLiteral(", ")
                                + QuotStr(key) + QStringLiteral(" )"));
        if (rs.eof())
            return false;
        no = leadingInteger(rs.text(QStringLiteral("pnonext")));
        text = rs.text(QStringLiteral("pnonextstr"));
        return true;
    }
    case NoMechanism::Procedure: {
        QString sql;
        if (cn.kind() == DbKind::SqlServer)
            sql = QStringLiteral("SET NOCOUNT ON; DECLARE @pNoNext int, @pNoStr varchar(50); EXEC getNoNext ") + QuotStr(code)
                + QStringLiteral(", ") + QuotStr(key)
                + QStringLiteral(", @pNoNext OUTPUT, @pNoStr OUTPUT; SELECT @pNoNext AS pNoNext, @pNoStr AS pNoStr");
        else if (cn.kind() == DbKind::PostgreSQL)
            sql = QStringLiteral("CALL getNoNextProc(") + QuotStr(code) + QStringLiteral(", ") + QuotStr(key)
                + QStringLiteral(", NULL, NULL)");
        else
            throw DbError(QStringLiteral("This database has no stored procedures."));
        Recordset rs = cn.query(sql);
        if (rs.eof())
            return false;
        const QString t = rs.text(QStringLiteral("pNoStr"));
        const qint64 n = leadingInteger(rs.text(QStringLiteral("pNoNext")));
        no = n;
        text = t;
        return true;
    }
    }
    return false;
}

bool getNoMDB(const QVariant &pvNoCode, const QVariant &pvNoBy, qint64 &pnNoNext, QString *psNoStr)
{
    try {
        qint64 n = 0;
        QString t;
        if (!drawNumber(gADO.gcnHQ, NoMechanism::Table, pvNoCode.toString(), pvNoBy.toString(), n, t))
            return false;
        pnNoNext = n;
        if (psNoStr)
            *psNoStr = t;
        return true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("getNoMDB"), e);
        return false;
    }
}

bool getNoNext(const QVariant &pvNoCode, const QVariant &pvNoBy, QString &psNoStr, qint64 *pnNoNext)
{
    try {
        qint64 n = 0;
        QString t;
        if (!drawNumber(gADO.gcnHQ, NoMechanism::Procedure, pvNoCode.toString(), pvNoBy.toString(), n, t))
            return false;
        psNoStr = t;
        if (pnNoNext)
            *pnNoNext = n;
        return true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("getNoNext"), e);
        return false;
    }
}

bool getXXNo(const QVariant &pvNoCode, const QVariant &pvNoBy, qint64 &pnNoNext, QString &psNoStr)
{
    try {
        const QString failure = QStringLiteral("NoCode:") + pvNoCode.toString() + QStringLiteral("/NoBy:") + pvNoBy.toString();
        const NoMechanism how = noMechanismFor(gADO.gcnHQ.isOpen() ? gADO.gcnHQ.kind() : DbKind::None);
        qint64 n = 0;
        QString t;
        bool ok = false;
        QString action;
        QString msg;
        if (how == NoMechanism::Procedure) {
            ok = getNoNext(pvNoCode, pvNoBy, t, &n);
            action = QStringLiteral("getNoNext");
            msg = QStringLiteral("SQL編號程序錯誤-") + failure;
        } else if (how == NoMechanism::Table) {
            ok = getNoMDB(pvNoCode, pvNoBy, n, &t);
            action = QStringLiteral("getNoMDB");
            msg = QStringLiteral("編號程序錯誤-") + failure;
        } else {
            try {
                ok = drawNumber(gADO.gcnHQ, NoMechanism::Function, pvNoCode.toString(), pvNoBy.toString(), n, t);
            } catch (const std::exception &e) {
                // A database error is the error log's; the audit row is for a function without a row.
                LogError(QStringLiteral("basADODB_getXXNo"), e);
                return false;
            }
            action = QStringLiteral("getNo_PGSQL");
            msg = QStringLiteral("編號程序錯誤-") + failure;
        }
        if (!ok) {
            gADO.gvMsg = msg;
            WriteAPLog(ProgramInfo::name(), action, msg);
            return false;
        }
        pnNoNext = n;
        psNoStr = t;
        return true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("basADODB_getXXNo"), e);
        return false;
    }
}

} // namespace qv
