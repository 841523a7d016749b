/*
 * Plays a store server over TCP and, when asked, local UDP, answering the store protocol's framed
 * commands from one SQLite database and injecting faults named in the options. start() must run
 * first: it opens the database, registers SQL functions for the server dialect, runs the init
 * scripts and rebuilds the code table, and only then listens. Each connection gets a Client
 * holding its framer, login flag and paced output. onReadyRead splits frames and answer()
 * dispatches on the command; send() and writeNow() then apply the delay, garbage, mid-reply close
 * and chunking faults. Queries pass through translateStoreSql, and rows return as tab and
 * semicolon separated text.
 */
#include "StoreSim.h"

#include <QSaveFile>

#include "platform/Database.h"

#include "platform/Big5.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <sqlite3.h>

#include <cstdio>

namespace storesim {

using qv::StoreProtocol::buildReply;

namespace {

QString argText(sqlite3_value *v)
{
    const unsigned char *t = sqlite3_value_text(v);
    // Reads the argument as UTF-8 with its byte length, so embedded NULs are kept; a NULL value
    // gives a null QString.
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the QByteArray is freed
    // when this function returns.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Local time as text, so it compares with the stored "yyyy/MM/dd HH:mm:ss" text columns.
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A negative count is clamped to 0 and gives an empty string, not an error; a NULL text stays
    // NULL.
    resultText(ctx, argText(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

// Dates are text "YYYY/MM/DD ..." (or with "-"); year and month read its parts.
void datePart(sqlite3_context *ctx, sqlite3_value *v, int from, int len)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    bool ok = false;
    // The value is trimmed first, so leading blanks do not shift the fixed offsets. For
    // "YYYY/MM/DD", year reads chars 0-3 and month reads chars 5-6. Text that is not a number
    // gives NULL.
    const int n = argText(v).trimmed().mid(from, len).toInt(&ok);
    if (!ok)
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, n);
}
void fnYear(sqlite3_context *ctx, int, sqlite3_value **argv) { datePart(ctx, argv[0], 0, 4); }
void fnMonth(sqlite3_context *ctx, int, sqlite3_value **argv) { datePart(ctx, argv[0], 5, 2); }

void fnSleep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Clamped to 0..60000 ms. It blocks the thread running the query, and with it every socket and
    // timer of this simulator, until it returns.
    QThread::msleep(qBound(0, sqlite3_value_int(argv[0]), 60000));
    sqlite3_result_int(ctx, 0);
}

QString clean(QString s)
{
    // No quoting in the protocol: separators inside a value become blanks.
    for (QChar &c : s)
        if (c == QLatin1Char(';') || c == QLatin1Char('\t') || c == QChar(3))
            c = QLatin1Char(' ');
    return s;
}

} // namespace

// Rewrites server-dialect SQL so SQLite can run it, copying text inside single quotes unchanged.
// For example, "SELECT Left(Name, 2) + 'x' FROM T" becomes "SELECT qv_left(Name, 2) || 'x' FROM
// T". A doubled quote inside a literal toggles the flag twice, so the quoted state still ends
// right.
QString translateStoreSql(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    bool inQuote = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            out += c;
            continue;
        }
        // LEFT and RIGHT are join words to SQLite; as functions they get other names.
        if (!inQuote && (c == QLatin1Char('l') || c == QLatin1Char('L') || c == QLatin1Char('r') || c == QLatin1Char('R')) &&
            (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char('_')))) {
            for (const QLatin1String word : {QLatin1String("left"), QLatin1String("right")}) {
                if (QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
                    continue;
                qsizetype j = i + word.size();
                while (j < sql.size() && sql.at(j).isSpace())
                    ++j;
                // Only a following "(", after any blanks, marks a function call, so "LEFT JOIN"
                // passes through untouched.
                if (j < sql.size() && sql.at(j) == QLatin1Char('(')) {
                    out += QLatin1String("qv_") + word + QLatin1Char('(');
                    i = j;
                    goto next;
                }
            }
        }
        // Text joined with "+" (the server dialect) next to a string literal is SQLite's "||".
        if (!inQuote && c == QLatin1Char('+')) {
            // The character before the "+" is looked up in the output already written, so a
            // literal that was just closed counts.
            qsizetype p = out.size() - 1;
            while (p >= 0 && out.at(p).isSpace())
                --p;
            qsizetype n = i + 1;
            while (n < sql.size() && sql.at(n).isSpace())
                ++n;
            // Only a quote on either side turns "+" into concatenation; "Qty + 1" or "A + B" stays
            // numeric addition.
            if ((p >= 0 && out.at(p) == QLatin1Char('\'')) || (n < sql.size() && sql.at(n) == QLatin1Char('\''))) {
                out += QLatin1String("||");
                continue;
            }
        }
        if (!inQuote && c == QLatin1Char('#')) {
            const qsizetype end = sql.indexOf(QLatin1Char('#'), i + 1);
            if (end > i) {
                const QString lit = sql.mid(i + 1, end - i - 1);
                // A #...# literal made only of digits, "/", "-", ":" and blanks becomes a quoted
                // text date. Anything else, or a "#" with no closing partner, is copied as
                // written.
                bool dateLike = !lit.isEmpty();
                for (QChar d : lit)
                    dateLike = dateLike && (d.isDigit() || d == QLatin1Char('/') || d == QLatin1Char('-') ||
                                            d == QLatin1Char(':') || d == QLatin1Char(' '));
                if (dateLike) {
                    out += QLatin1Char('\'') + lit + QLatin1Char('\'');
                    i = end;
                    continue;
                }
            }
        }
        out += c;
    next:;
    }
    return out;
}

bool registerStoreFunctions(QSqlDatabase &db)
{
    // Only the QSQLITE driver exposes a handle of type "sqlite3*"; any other driver, or a closed
    // connection, makes this return false.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        return false;
    const int flags = SQLITE_UTF8;
    bool ok = true;
    // The bitwise &= runs every registration even after one fails; the result is false if any of
    // them failed.
    ok &= sqlite3_create_function(h, "getdate", 0, flags, nullptr, fnNow, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(h, "now", 0, flags, nullptr, fnNow, nullptr, nullptr) == SQLITE_OK;
    // The time functions above have no DETERMINISTIC flag because their result changes between
    // calls. These can have it, so SQLite may reuse their results.
    ok &= sqlite3_create_function(h, "qv_left", 2, flags | SQLITE_DETERMINISTIC, nullptr, fnLeft, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(h, "qv_right", 2, flags | SQLITE_DETERMINISTIC, nullptr, fnRight, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(h, "year", 1, flags | SQLITE_DETERMINISTIC, nullptr, fnYear, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(h, "month", 1, flags | SQLITE_DETERMINISTIC, nullptr, fnMonth, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(h, "qv_sleep", 1, flags, nullptr, fnSleep, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

// The store servers compare text without regard to case: a code type asked for
// as 'KPType' finds the rows stored as "KPTYPE". SQLite compares exactly, so the
// code table is rebuilt with its type column compared without case.
static bool codeTypesIgnoreCase(sqlite3 *h, QString *error)
{
    sqlite3_stmt *st = nullptr;
    QByteArray ddl;
    if (sqlite3_prepare_v2(h, "SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'xxcode'", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        ddl = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    // An absent table, or one whose DDL already mentions NOCASE, is left as it is, so restarting
    // on the same database does not rebuild it again.
    if (ddl.isEmpty() || ddl.contains("NOCASE"))
        return true;
    QString table = QString::fromUtf8(ddl);
    table.replace(QRegularExpression(QStringLiteral("(\\bCodeType\\s+TEXT)\\b"), QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("\\1 COLLATE NOCASE"));
    // The CREATE statement is renamed back to xxCODE whatever spelling the stored DDL used, since
    // the old table is moved aside under another name.
    table.replace(QRegularExpression(QStringLiteral("^CREATE TABLE\\s+\\w+"), QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("CREATE TABLE xxCODE"));
    // Legacy renaming leaves the views naming xxCODE as they are.
    const QByteArray script = "PRAGMA legacy_alter_table = ON; BEGIN; ALTER TABLE xxCODE RENAME TO qv_xxcode_exact; "
                              + table.toUtf8() + "; INSERT INTO xxCODE SELECT * FROM qv_xxcode_exact; DROP TABLE qv_xxcode_exact; "
                              "COMMIT; PRAGMA legacy_alter_table = OFF;";
    char *msg = nullptr;
    // The new table is built from the old DDL, so "SELECT *" copies columns in matching order. On
    // failure the open transaction is rolled back so the original table stays.
    if (sqlite3_exec(h, script.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        *error = QStringLiteral("xxCODE: %1").arg(QString::fromUtf8(msg));
        sqlite3_free(msg);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// The generator is seeded from the options, so the garbage and split-random faults repeat the same
// bytes on each run with the same seed.
StoreSim::StoreSim(const Options &o, QObject *parent) : QObject(parent), m_o(o), m_rand(o.seed) {}

bool StoreSim::start(QString *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storesim"));
    m_db.setDatabaseName(m_o.db);
    if (!m_db.open()) {
        *error = QStringLiteral("cannot open database %1: %2").arg(m_o.db, m_db.lastError().text());
        return false;
    }
    // The store's date columns compare a day with that day at 00:00:00 (QVDATE).
    if (!qv::Database::registerSqliteFunctions(m_db) || !registerStoreFunctions(m_db)) {
        *error = QStringLiteral("cannot register SQL functions");
        return false;
    }
    for (const QString &file : m_o.initSql) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file);
            return false;
        }
        const QByteArray sql = f.readAll();
        sqlite3 *h = *static_cast<sqlite3 *const *>(m_db.driver()->handle().constData());
        char *msg = nullptr;
        // sqlite3_exec runs every statement in the file; QSqlQuery would run only the first one.
        if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            *error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(msg));
            sqlite3_free(msg);
            return false;
        }
    }
    {
        sqlite3 *h = *static_cast<sqlite3 *const *>(m_db.driver()->handle().constData());
        // Runs after the init scripts so that it sees an xxCODE table they created.
        if (!codeTypesIgnoreCase(h, error))
            return false;
    }
    if (!m_o.log.isEmpty()) {
        m_log.setFileName(m_o.log);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = QStringLiteral("cannot open log %1").arg(m_o.log);
            return false;
        }
    }
    // Further ports (--ports) follow --port one by one (picked free when it is 0),
    // so a store list can give each one in its four-digit Remark; all answer
    // from the same database.
    for (int i = 0; i < qMax(1, m_o.ports); ++i) {
        auto *server = new QTcpServer(this);
        // Example: port 9000 with 3 ports listens on 9000, 9001 and 9002. Port 0 makes each server
        // pick a free port, which ports() reports.
        if (!server->listen(QHostAddress(m_o.address), i == 0 ? m_o.port : (m_o.port ? quint16(m_o.port + i) : 0))) {
            *error = server->errorString();
            return false;
        }
        connect(server, &QTcpServer::newConnection, this, [this, server] { onNewConnection(server); });
        m_servers << server;
    }
    // port() reports this first server.
    m_server = m_servers.first();
    if (m_o.udpPort >= 0) {
        m_udp = new QUdpSocket(this);
        // Bound to localhost only. A negative udpPort turns UDP off, and 0 picks a free port.
        if (!m_udp->bind(QHostAddress::LocalHost, quint16(m_o.udpPort))) {
            *error = m_udp->errorString();
            return false;
        }
        connect(m_udp, &QUdpSocket::readyRead, this, &StoreSim::onDatagram);
    }
    return true;
}

// Zero until start() has made a server.
quint16 StoreSim::port() const { return m_server ? m_server->serverPort() : 0; }

QList<quint16> StoreSim::ports() const
{
    QList<quint16> out;
    for (const QTcpServer *s : m_servers)
        out << s->serverPort();
    return out;
}
quint16 StoreSim::udpPort() const { return m_udp ? m_udp->localPort() : 0; }

void StoreSim::onNewConnection(QTcpServer *server)
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *s = server->nextPendingConnection()) {
        // Turns off Nagle's delay so that short replies and paced one-millisecond pieces leave at
        // once.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *c = new Client;
        m_clients.insert(s, c);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (Client *c = m_clients.take(s)) {
                // The pacer is deleted with its client, so its timeout, which uses c, cannot fire
                // after the client is gone.
                delete c->pacer;
                delete c;
            }
            // deleteLater is used because this runs inside the socket's own signal.
            s->deleteLater();
        });
    }
}

void StoreSim::onReadyRead(QTcpSocket *s)
{
    Client *c = m_clients.value(s);
    if (!c)
        return;
    // The framer keeps partial input between reads and returns only complete frames.
    const QList<QByteArray> frames = c->framer.feed(s->readAll());
    for (const QByteArray &f : frames) {
        const QString text = qv::Big5::decode(f);
        const QString cmd = text.mid(4, 6).toUpper();
        const bool isLogin = cmd == QLatin1String("TCPCNT");
        QByteArray logged = f;
        // Unless logSecrets is set, every byte after the 12-byte header of a login or password
        // change is logged as "*", keeping the length.
        if (!m_o.logSecrets && (isLogin || cmd == QLatin1String("UPDPWD")) && logged.size() > 12)
            logged.replace(12, logged.size() - 12, QByteArray(logged.size() - 12, '*'));
        logBytes(logged + qv::StoreProtocol::kETX);
        // loggedIn is per connection and answer() updates it; an empty reply means no answer is
        // sent at all.
        QByteArray reply = answer(text, c->loggedIn);
        if (reply.isEmpty())
            continue;
        send(s, reply, isLogin);
    }
}

void StoreSim::savePassword()
{
    if (m_o.passwordFile.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees half a password. A failure to open is ignored.
    QSaveFile f(m_o.passwordFile);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(m_o.password.toUtf8() + '\n');
        f.commit();
    }
}

bool StoreSim::hasFault(const char *kind) const
{
    // fault is a comma-separated list matched token by token, so "skip-one,garbage" turns on both,
    // and a name must match exactly.
    return m_o.fault.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(QLatin1String(kind));
}

QByteArray StoreSim::answer(const QString &request, bool &loggedIn)
{
    // Request layout: 4 characters of application id, 6 of command, 2 of code, then the data from
    // offset 12.
    const QString appId = request.left(4);
    const QString cmd = request.mid(4, 6).toUpper();
    const QString code = request.mid(10, 2);
    const QString data = request.mid(12);
    auto reply = [&](const QString &rc, qint64 count, const QString &d) { return buildReply(appId, cmd, rc, count, d); };

    // A store that takes the connection and never says a word, the login included.
    if (hasFault("silent"))
        return {};
    if (cmd == QLatin1String("TCPCNT")) {
        // The whole data field must equal the password. After an accepted UPDPWD, every later
        // login on any connection must use the new one.
        if (hasFault("refuse-login") || data != m_o.password) {
            loggedIn = false;
            return reply(QStringLiteral("01"), 0, QStringLiteral("密碼錯誤"));
        }
        loggedIn = true;
        // The reply data names the database kind, with "_" and the tag appended when a tag is set.
        return reply(QStringLiteral("00"), 0, m_o.tag.isEmpty() ? m_o.dbKind : m_o.dbKind + QLatin1Char('_') + m_o.tag);
    }
    if (!loggedIn)
        return reply(QStringLiteral("99"), 0, QStringLiteral("尚未登入"));
    if (hasFault("never-answer"))
        return {};
    if (hasFault("ignore-qstore") && cmd == QLatin1String("QSTORE"))
        return {};
    // Counted over every connection: a login again does not bring the skips back.
    const int skips = hasFault("skip-two") ? 2 : hasFault("skip-one") ? 1 : 0;
    // Example: with skip-two, the first two requests after login get no reply and every later one
    // is answered.
    if (m_skipped < skips) {
        ++m_skipped;
        return {};
    }
    if (cmd == QLatin1String("SELECT")) {
        QString error;
        qint64 count = 0;
        const QString d = selectReplyData(data, &error, &count);
        if (!error.isNull())
            return reply(QStringLiteral("01"), 0, error);
        return reply(QStringLiteral("00"), count, d);
    }
    if (cmd == QLatin1String("SERVER")) {
        QSqlQuery q(m_db);
        if (!q.exec(translateStoreSql(data)))
            return reply(QStringLiteral("01"), 0, q.lastError().text());
        // numRowsAffected is -1 when unknown, which is reported as 0.
        return reply(QStringLiteral("00"), qMax(0, q.numRowsAffected()), QString());
    }
    if (cmd == QLatin1String("QSTORE")) {
        const QString text = m_o.qstoreText.isEmpty() ? QStringLiteral("營業日 %1: 營業中").arg(data) : m_o.qstoreText;
        return reply(QStringLiteral("00"), 0, text);
    }
    if (cmd == QLatin1String("RTMSGF")) {
        std::printf("RTMSGF %s\n", data.toUtf8().constData());
        std::fflush(stdout);
        return reply(QStringLiteral("00"), 0, QString());
    }
    if (cmd == QLatin1String("UPDPWD")) {
        const QString lead = QStringLiteral(" UpdatePwd ");
        // The code must be "00" and the data must start with " UpdatePwd "; the new password is
        // the rest of the data.
        if (code != QLatin1String("00") || !data.startsWith(lead))
            return reply(QStringLiteral("01"), 0, QStringLiteral("密碼變更格式錯誤"));
        if (hasFault("refuse-updpwd"))
            return reply(QStringLiteral("01"), 0, QStringLiteral("不接受密碼變更"));
        m_o.password = data.mid(lead.size());
        // The password is stored before the updpwd-no-reply check, so even an unanswered change
        // takes effect.
        savePassword();
        // Takes the password and never answers: the caller cannot tell.
        if (hasFault("updpwd-no-reply"))
            return {};
        return reply(QStringLiteral("00"), 0, QString());
    }
    if (cmd == QLatin1String("TCPCLS")) {
        // Clears the login only; the connection stays open.
        loggedIn = false;
        return reply(QStringLiteral("00"), 0, QString());
    }
    return reply(QStringLiteral("99"), 0, QStringLiteral("不支援的指令 ") + cmd);
}

QString StoreSim::selectReplyData(const QString &sql, QString *error, qint64 *count)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(translateStoreSql(sql))) {
        *error = q.lastError().text();
        // An empty but non-null string is needed because answer() takes a non-null error as the
        // sign of failure.
        if (error->isNull())
            *error = QStringLiteral("");
        return {};
    }
    const QSqlRecord rec = q.record();
    const int cols = rec.count();
    QString out;
    for (int i = 0; i < cols; ++i) {
        if (i)
            out += QLatin1Char('\t');
        out += clean(rec.fieldName(i));
    }
    // Example with columns A and B and two rows: "A\tB;1\tx;2\ty;RECORD_2", plus ";DBType_SQLITE"
    // after the header when announceDBType is set.
    if (m_o.announceDBType)
        out += QStringLiteral(";DBType_SQLITE");
    qint64 n = 0;
    while (q.next()) {
        out += QLatin1Char(';');
        for (int i = 0; i < cols; ++i) {
            if (i)
                out += QLatin1Char('\t');
            out += clean(q.value(i).toString());
        }
        ++n;
    }
    out += QStringLiteral(";RECORD_") + QString::number(n);
    *count = n;
    return out;
}

void StoreSim::send(QTcpSocket *s, QByteArray bytes, bool isLogin)
{
    // Login replies are exempt from garbage and close-mid-reply so that a client can still log in.
    if (!isLogin && hasFault("garbage")) {
        const int n = int(m_rand.bounded(0, 40));
        bytes.clear();
        for (int i = 0; i < n; ++i) {
            char b = char(m_rand.bounded(0, 256));
            // Example: 0 to 39 random bytes, with any terminator byte among them turned into 'x',
            // then one terminator, so the client receives exactly one frame of junk.
            bytes += b == qv::StoreProtocol::kETX ? 'x' : b;
        }
        bytes += qv::StoreProtocol::kETX;
    }
    // The guard covers a disconnect during the delay, when the socket is deleted before the timer
    // fires.
    QPointer<QTcpSocket> guard(s);
    auto go = [this, guard, bytes, isLogin] {
        if (!guard)
            return;
        if (!isLogin && hasFault("close-mid-reply")) {
            // Sends the first half of the frame without its end, then hangs up.
            guard->write(bytes.left(bytes.size() / 2));
            guard->flush();
            guard->disconnectFromHost();
            return;
        }
        writeNow(guard, bytes);
    };
    if (m_o.delayMs > 0)
        QTimer::singleShot(m_o.delayMs, this, go);
    else
        go();
}

void StoreSim::writeNow(QTcpSocket *s, const QByteArray &bytes)
{
    Client *c = m_clients.value(s);
    const bool paced = m_o.chunk > 0 || hasFault("split-random");
    // Output goes unpaced when chunking is off or when the socket's client has already been
    // removed.
    if (!c || !paced) {
        s->write(bytes);
        return;
    }
    // Pieces go out one per millisecond so that the other side reads them apart.
    c->outgoing += bytes;
    if (!c->pacer) {
        c->pacer = new QTimer;
        c->pacer->setInterval(1);
        connect(c->pacer, &QTimer::timeout, this, [this, s, c] {
            if (c->outgoing.isEmpty()) {
                c->pacer->stop();
                return;
            }
            // Each tick writes chunk bytes, or 1 to 8 random bytes with split-random. left and the
            // qMin bound cope with a last piece that is shorter than n.
            const int n = m_o.chunk > 0 ? m_o.chunk : int(m_rand.bounded(1, 9));
            s->write(c->outgoing.left(n));
            s->flush();
            c->outgoing.remove(0, qMin<qsizetype>(n, c->outgoing.size()));
        });
    }
    // A reply written while earlier pieces are still queued joins the same queue, so frames never
    // interleave.
    if (!c->pacer->isActive())
        c->pacer->start();
}

void StoreSim::sendToAll(const QByteArray &bytes)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        // Goes to every connection whether logged in or not, with no delay, chunking or faults.
        it.key()->write(bytes);
        it.key()->flush();
    }
}

// An unsolicited TCPCLS with application id "QV71", sent to every connected client.
void StoreSim::sendTcpcls() { sendToAll(buildReply(QStringLiteral("QV71"), QStringLiteral("TCPCLS"), QStringLiteral("00"), 0, {})); }

void StoreSim::onDatagram()
{
    while (m_udp->hasPendingDatagrams()) {
        // Reads every pending datagram whole, at its reported size.
        QByteArray d(int(m_udp->pendingDatagramSize()), Qt::Uninitialized);
        m_udp->readDatagram(d.data(), d.size());
        logBytes(d);
        QByteArray body = d;
        // Every datagram is logged raw, but only a "UMSG" one is printed, with the Big5 text after
        // its 4-byte prefix; none get a reply.
        if (body.endsWith(qv::StoreProtocol::kETX))
            body.chop(1);
        if (body.startsWith("UMSG")) {
            std::printf("UMSG %s\n", qv::Big5::decode(body.mid(4)).toUtf8().constData());
            std::fflush(stdout);
        }
    }
}

void StoreSim::logBytes(const QByteArray &bytes)
{
    if (!m_log.isOpen())
        return;
    m_log.write(bytes);
    // Flushed after each write so that the log can be read while the simulator runs; entries have
    // no separator beyond their own bytes.
    m_log.flush();
}

} // namespace storesim
