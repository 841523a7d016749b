// The shared database on a PostgreSQL server, set up the way the README's
// section "The shared database on a server" tells a head office to, and a
// server database that has no tables yet.

#include "core/DbFixture.h"
#include "MainWindowFixture.h"
#include "core/basADODB.h"
#include "core/basBaseCipher.h"
#include "main/bmQV71SQ.h"
#include "platform/Big5.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QString readmeSection()
{
    const QString readme = qvtest::sourceText(QStringLiteral("README.md"));
    const qsizetype from = readme.indexOf(QLatin1String("\n## The shared database on a server\n"));
    if (from < 0)
        return {};
    const qsizetype to = readme.indexOf(QLatin1String("\n## "), from + 1);
    return readme.mid(from, to < 0 ? -1 : to - from);
}

// The first fenced block of a kind (```sql, ```ini) in a text, its lines unindented.
QStringList fencedBlock(const QString &text, const QString &kind)
{
    QStringList lines;
    bool inside = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!inside && line == QLatin1String("```") + kind) {
            inside = true;
        } else if (inside && line.startsWith(QLatin1String("```"))) {
            break;
        } else if (inside && !line.isEmpty()) {
            lines << line;
        }
    }
    return lines;
}

QString program(const char *relative) { return QStringLiteral(QV_BINARY_DIR) + u'/' + QLatin1String(relative); }

// The login and database the README creates, connected with a password.
DbParams asKxsa(const QString &password)
{
    DbParams p = qvtest::pgParams(QStringLiteral("VHQ"));
    p.user = QStringLiteral("KXSA");
    p.password = password;
    return p;
}

void dropReadmeDatabase()
{
    Database admin;
    ASSERT_TRUE(admin.open(qvtest::pgParams(QStringLiteral("postgres")))) << admin.lastError().toStdString();
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"VHQ\" WITH (FORCE)"));
    admin.execute(QStringLiteral("DROP ROLE IF EXISTS \"KXSA\""));
}

// Runs a program to its end; false when it did not end within the deadline.
bool runToEnd(QProcess &p, const QString &exe, const QStringList &args, int deadlineMs)
{
    p.start(exe, args);
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(deadlineMs)) {
        p.kill();
        p.waitForFinished(10000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit;
}

// The real program, started in a program folder of its own and ended once its
// window is drawn; a message box at start-up keeps it from ending.
class ProgramRun {
public:
    ProgramRun()
    {
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString storeList = QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"
                                                 "台北信義店,127.0.0.1,8527,02-2722-8801,,3601\r\n");
        QFile f(home(QStringLiteral("ip.txt")));
        if (f.open(QIODevice::WriteOnly))
            f.write(Big5::encode(storeList));
    }
    QString home(const QString &name = {}) const { return name.isEmpty() ? m_home.path() : m_home.filePath(name); }
    void writeIni(const QStringList &lines) const
    {
        QFile f(home(QStringLiteral("QV71SQ.INI")));
        if (f.open(QIODevice::WriteOnly))
            f.write(Big5::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QString errors() const
    {
        QFile f(home(QStringLiteral("QV71SQ.ERR")));
        return f.open(QIODevice::ReadOnly) ? Big5::decode(f.readAll()) : QString();
    }
    // Starts the program and waits for its end; false when it did not end.
    bool start(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV71SQ_HOME"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.insert(QStringLiteral("QV71SQ_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        env.remove(QStringLiteral("QV71SQ_DEMO_DATA")); // the month compiled in
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_home.path());
        return runToEnd(p, program("src/app/QV71SQ"), {}, 180000);
    }

private:
    QTemporaryDir m_home, m_runtime, m_config;
};

} // namespace

// From creating the login to the first start with the demo month, exactly as
// the README's PostgreSQL steps say: its statements, its settings, and the
// password's cipher form made by the tool it names.
TEST(SharedDbOnServer, TheReadmeStepsBringTheProgramUpOnPostgreSqlWithTheDemoMonth)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
    const QString section = readmeSection();
    ASSERT_FALSE(section.isEmpty()) << "README.md has no section \"The shared database on a server\"";
    const QStringList sql = fencedBlock(section, QStringLiteral("sql"));
    const QStringList ini = fencedBlock(section, QStringLiteral("ini"));
    ASSERT_FALSE(sql.isEmpty());
    ASSERT_FALSE(ini.isEmpty());
    const QRegularExpressionMatch pw = QRegularExpression(QStringLiteral("PASSWORD '([^']+)'")).match(sql.join(u' '));
    ASSERT_TRUE(pw.hasMatch()) << sql.join(u'\n').toStdString();
    const QString password = pw.captured(1);

    // 1. The login and the database, as the administrator.
    dropReadmeDatabase();
    {
        Database admin;
        ASSERT_TRUE(admin.open(qvtest::pgParams(QStringLiteral("postgres"))));
        for (const QString &statement : sql.join(u' ').split(u';', Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty())
                admin.execute(statement.trimmed());
    }
    {
        // The cluster checks passwords, so the steps below prove the cipher form.
        Database wrong;
        EXPECT_FALSE(wrong.open(asKxsa(password + QStringLiteral("x"))))
            << "the test cluster lets KXSA in without its password (scripts/pgtest.sh)";
    }

    // 2. The cipher form of the password, typed into the tool in the program folder.
    ProgramRun run;
    QProcess cipher;
    cipher.setWorkingDirectory(run.home());
    cipher.setProcessChannelMode(QProcess::SeparateChannels);
    cipher.start(program("tools/cipher/qv71-cipher"), {});
    ASSERT_TRUE(cipher.waitForStarted(10000));
    cipher.write(password.toUtf8() + '\n');
    cipher.closeWriteChannel();
    ASSERT_TRUE(cipher.waitForFinished(30000));
    ASSERT_EQ(cipher.exitCode(), 0) << cipher.readAllStandardError().toStdString();
    const QString stored = QString::fromLatin1(cipher.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, password);

    // 3. The README's settings, on the test cluster's socket and port.
    QStringList lines;
    for (const QString &line : ini) {
        const QString key = line.section(u'=', 0, 0);
        if (key == QLatin1String("HQDBHost"))
            lines << key + u'=' + qEnvironmentVariable("QV_TEST_PGHOST");
        else if (key == QLatin1String("HQDBPort"))
            lines << key + u'=' + qEnvironmentVariable("QV_TEST_PGPORT");
        else if (key == QLatin1String("HQDBPWD"))
            lines << key + u'=' + stored;
        else
            lines << line;
    }
    ASSERT_TRUE(lines.contains(QStringLiteral("HQDBInit=Y"))) << lines.join(u'\n').toStdString();
    run.writeIni(lines);

    // 4. The first start builds the tables and loads the demo month; the window comes up.
    QProcess first;
    ASSERT_TRUE(run.start(first)) << "did not end by itself (a message at start-up?) "
                                  << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(run.errors(), QString()) << run.errors().toStdString();

    qint64 checks = 0;
    {
        Database hq;
        ASSERT_TRUE(hq.open(asKxsa(password))) << hq.lastError().toStdString();
        Recordset owner = hq.query(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'xxparam'"));
        ASSERT_FALSE(owner.eof());
        EXPECT_EQ(owner.text(0), QStringLiteral("KXSA"));
        Recordset param = hq.query(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = 'StoreName'"));
        ASSERT_FALSE(param.eof());
        EXPECT_FALSE(param.text(0).isEmpty());
        Recordset month = hq.query(QStringLiteral("SELECT count(*), count(DISTINCT CAST(OPDate AS date)) FROM OCHECK"));
        checks = month.text(0).toLongLong();
        EXPECT_GT(checks, 500);
        EXPECT_GE(month.text(1).toInt(), 28) << "days of the demo month";
        Recordset invoices = hq.query(QStringLiteral("SELECT count(*) FROM INVOICE"));
        EXPECT_GT(invoices.text(0).toInt(), 0);
    }

    // A later start, HQDBInit kept or taken out, opens the same database unchanged.
    for (bool keepInit : {true, false}) {
        SCOPED_TRACE(keepInit ? "HQDBInit=Y kept" : "HQDBInit taken out");
        QStringList later = lines;
        if (!keepInit)
            later.removeAll(QStringLiteral("HQDBInit=Y"));
        run.writeIni(later);
        QProcess again;
        ASSERT_TRUE(run.start(again)) << again.readAllStandardError().toStdString();
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_EQ(run.errors(), QString()) << run.errors().toStdString();
        Database hq;
        ASSERT_TRUE(hq.open(asKxsa(password)));
        EXPECT_EQ(hq.query(QStringLiteral("SELECT count(*) FROM OCHECK")).text(0).toLongLong(), checks);
    }
    dropReadmeDatabase();
}

namespace {

// The tool that makes HQDBPWD's value: what it prints is what the program
// reads back, under the key of the settings file it is given.
struct CipherRun {
    int code = -1;
    QString out, err;
};

CipherRun runCipher(const QString &folder, const QStringList &args, const QByteArray &input)
{
    CipherRun r;
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program("tools/cipher/qv71-cipher"), args);
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

TEST(CipherTool, WhatItPrintsIsReadBackAsThePasswordUnderTheSettingsKey)
{
    qvtest::TestFolder dir;
    // The built-in key turns "Q" into a NUL and "W_" into control characters;
    // blanks at either end, quotes around, and characters outside ASCII.
    const QStringList passwords{QStringLiteral("Kx-2026-hq"), QStringLiteral("QW_ZAP"), QStringLiteral(" two words "),
                                QStringLiteral("\"quoted\""), QStringLiteral("密碼2026"), QStringLiteral("p;a=s#s")};
    const struct {
        const char *key; // CipherKey of QV71SQ.INI; nullptr: no settings file at all
    } keys[] = {{nullptr}, {""}, {"Kx7!"}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.key ? k.key : "(no settings file)");
        QFile::remove(dir.file(QStringLiteral("QV71SQ.INI")));
        if (k.key)
            dir.writeIni({QStringLiteral("CipherKey=") + QLatin1String(k.key)});
        resetCipherSettings();
        if (k.key)
            LoadCipherSettings(dir.file(QStringLiteral("QV71SQ.INI")));
        for (const QString &plain : passwords) {
            SCOPED_TRACE(plain.toStdString());
            const CipherRun r = runCipher(dir.path(), {}, plain.toUtf8() + "\n");
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            ASSERT_TRUE(r.out.endsWith(u'\n')) << r.out.toStdString();
            const QString stored = r.out.chopped(1);
            for (QChar c : stored)
                EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F) << "not safe to copy: " << stored.toStdString();
            // Written into the settings file as a user pastes it, and read as the program reads HQDBPWD.
            dir.writeIni({k.key ? QStringLiteral("CipherKey=") + QLatin1String(k.key) : QString(),
                          QStringLiteral("HQDBType=PGSQL"), QStringLiteral("HQDBPWD=") + stored});
            EXPECT_EQ(hqParamsFromIni(gBase.gsIniFile).password, plain) << stored.toStdString();
            if (!k.key)
                QFile::remove(dir.file(QStringLiteral("QV71SQ.INI")));
            else
                dir.writeIni({QStringLiteral("CipherKey=") + QLatin1String(k.key)});
        }
    }
    resetCipherSettings();
}

TEST(CipherTool, ThePasswordNeverComesFromTheCommandLine)
{
    qvtest::TestFolder dir;
    const struct {
        QStringList args;
        QByteArray input;
        int code;
    } cases[] = {
        {{QStringLiteral("Kx-2026-hq")}, "", 2},           // a password given as an argument is refused
        {{QStringLiteral("--ini"), QStringLiteral("none.ini")}, "pw\n", 2}, // a named settings file must exist
        {{}, "", 1},                                         // nothing read
        {{}, "\n", 1},                                       // an empty line is no password
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + " / " + c.input.toStdString());
        const CipherRun r = runCipher(dir.path(), c.args, c.input);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
}

// A server database without the program's tables, and HQDBInit not set: one
// message that says so and how to build them, nothing tried against it, and
// the program ends.
TEST(SharedDbOnServer, AnEmptyDatabaseIsSaidOnceAtStartUpAndTheProgramEnds)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
    qvtest::TestFolder dir;
    qvtest::ScratchDb empty(qvtest::Backend::PG, dir);
    const DbParams &p = empty.params();
    dir.writeIni({QStringLiteral("HQDBType=PGSQL"), QStringLiteral("HQDBHost=") + p.host,
                  QStringLiteral("HQDBPort=") + QString::number(p.port), QStringLiteral("HQDBName=") + p.name,
                  QStringLiteral("HQDBUser=") + p.user});
    dir.writeBig5(QStringLiteral("ip.txt"), QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"));
    UserSettings::setFilePath(dir.file(QStringLiteral("registry.ini")));
    qvtest::ScriptedPrompt prompt;
    setEndProgramHandler([](int code) { throw qvtest::ProgramEnded{code}; });

    int ended = -1;
    try {
        Main();
    } catch (const qvtest::ProgramEnded &e) {
        ended = e.code;
    }
    setEndProgramHandler(nullptr);
    UserSettings::setFilePath({});

    EXPECT_EQ(ended, 0) << "the program went on";
    ASSERT_EQ(prompt.messages().size(), 1);
    const QString text = prompt.messages().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("沒有本程式的資料表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("HQDBInit=Y"))) << text.toStdString();
    EXPECT_TRUE(text.contains(p.name)) << text.toStdString();
    EXPECT_EQ(gfmMain, nullptr) << "no window";
    EXPECT_FALSE(gADO.gcnHQ.isOpen());
    // The error log holds that one report and no failed statement.
    const QString errors = Big5::decode(dir.readBytes(QStringLiteral("QV71SQ.ERR")));
    EXPECT_EQ(errors.count(QStringLiteral("處理程序:")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("處理程序: (OpenHQ)"))) << errors.toStdString();
    // Nothing was built in the database either.
    Database cn;
    ASSERT_TRUE(cn.open(p));
    EXPECT_EQ(cn.query(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")).text(0), QStringLiteral("0"));
}
