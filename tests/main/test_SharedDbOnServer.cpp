// The shared database on a server: the tool that makes HQDBPWD's value, a
// server database that has no tables yet, and first starts at once. (The
// README's steps are followed in test_SharedDbReadme.cpp.)

#include "core/DbFixture.h"
#include "MainWindowFixture.h"
#include "ProgramStart.h"
#include "core/basADODB.h"
#include "core/basBaseCipher.h"
#include "main/bmQV71SQ.h"
#include "platform/Big5.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace qv;

namespace {

using qvtest::built;
using qvtest::runToEnd;

// The real program, started in a program folder of its own and ended once its
// window is drawn; a message box at start-up keeps it from ending.
class ProgramRun {
public:
    ProgramRun()
    {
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
        launch(p);
        return runToEnd(p, 180000);
    }
    // Starts the program without waiting.
    void launch(QProcess &p) { qvtest::launchProgram(p, m_home.path(), m_runtime.path(), m_config.path()); }

private:
    QTemporaryDir m_home, m_runtime, m_config;
};

} // namespace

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
    p.start(built("tools/cipher/qv71-cipher"), args);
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

// Two head-office computers started for the first time at once on one new
// shared database (with the demo month, so that both are building at once):
// they take turns, the tables are built once, and neither shows a message.
// On a server the second finds the first one's tables; an SQLite file that
// both name is made by one and opened by the other.
TEST(SharedDbOnServer, TwoFirstStartsAtOnceBuildTheTablesOnceAndShowNothing)
{
    for (bool pg : {true, false}) {
        SCOPED_TRACE(pg ? "PostgreSQL" : "SQLite file");
        if (pg && !qvtest::pgAvailable())
            continue;
        qvtest::TestFolder shared;
        std::unique_ptr<qvtest::ScratchDb> scratch;
        QStringList ini;
        if (pg) {
            scratch = std::make_unique<qvtest::ScratchDb>(qvtest::Backend::PG, shared);
            const DbParams &p = scratch->params();
            ini = {"[PARAM]", "HQDBType=PGSQL", "HQDBHost=" + p.host, "HQDBPort=" + QString::number(p.port),
                   "HQDBName=" + p.name, "HQDBUser=" + p.user, "HQDBInit=Y"};
        } else {
            ini = {"[PARAM]", "HQDBFile=" + shared.file("hq.db")};
        }
        ProgramRun first, second;
        first.writeIni(ini);
        second.writeIni(ini);
        QProcess a, b;
        first.launch(a);
        second.launch(b);
        const bool aEnded = runToEnd(a, 90000);
        const bool bEnded = runToEnd(b, 90000);
        EXPECT_TRUE(aEnded) << "did not end by itself (a message at start-up?) " << first.errors().toStdString();
        EXPECT_TRUE(bEnded) << "did not end by itself (a message at start-up?) " << second.errors().toStdString();
        EXPECT_EQ(a.exitCode(), 0);
        EXPECT_EQ(b.exitCode(), 0);
        EXPECT_EQ(first.errors(), QString()) << first.errors().toStdString();
        EXPECT_EQ(second.errors(), QString()) << second.errors().toStdString();

        Database cn;
        DbParams p;
        if (pg) {
            p = scratch->params();
        } else {
            p.kind = DbKind::SQLite;
            p.file = shared.file("hq.db");
        }
        ASSERT_TRUE(cn.open(p));
        EXPECT_GT(cn.query("SELECT count(*) FROM OCHECK").text(0).toInt(), 500);
        EXPECT_GT(cn.query("SELECT count(*) FROM store").text(0).toInt(), 0);
        if (!pg)
            EXPECT_EQ(QDir(shared.path()).entryList({"*.new"}, QDir::Files), QStringList()) << "nothing half-made left";
    }
}

// A signal while the program waits on the database (another session holds
// a lock it needs: the table of the shop options it reads at start-up, or
// the turn of the first start that builds the tables) ends it within 2
// seconds, with status 0, and the database is left whole: its tables as they
// were, or none built. So it does when the cancel of that wait is never acted
// on (the program's backend stopped) or never answered (the server stopped).
TEST(SharedDbOnServer, ASignalWhileTheProgramWaitsOnTheDatabaseEndsItAtOnceAndLeavesTheDatabaseWhole)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
    const struct Case {
        const char *name;
        bool built;         // the database has the program's tables already
        const char *holder; // what the other session holds, in its transaction
        const char *waitEvent;
        int signal;
        enum { None, Backend, Server } stop = None; // stopped while the program waits
    } cases[] = {
        {"a lock on xxPARAM, SIGTERM", true, "LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE", "relation", SIGTERM},
        {"a lock on xxPARAM, SIGHUP", true, "LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE", "relation", SIGHUP},
        {"the first start's turn to build, SIGINT", false, "SELECT pg_advisory_xact_lock(7171001)", "advisory", SIGINT},
        {"a lock on xxPARAM, its backend stopped, SIGTERM", true, "LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE", "relation",
         SIGTERM, Case::Backend},
        {"the first start's turn to build, the server stopped, SIGTERM", false, "SELECT pg_advisory_xact_lock(7171001)",
         "advisory", SIGTERM, Case::Server},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TestFolder dir;
        qvtest::ScratchDb scratch(qvtest::Backend::PG, dir);
        const DbParams &p = scratch.params();
        if (c.built) {
            Database owner;
            ASSERT_TRUE(owner.open(p));
            InitHQDatabase(owner, HQSeed::Program);
        }
        const auto tables = [&p] {
            Database cn;
            return cn.open(p) ? cn.query("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").text(0) : QString();
        };
        const QString tablesBefore = tables();
        Database other;
        ASSERT_TRUE(other.open(p));
        other.begin();
        other.execute(QLatin1String(c.holder));

        ProgramRun run;
        run.writeIni({"[PARAM]", "HQDBType=PGSQL", "HQDBHost=" + p.host, "HQDBPort=" + QString::number(p.port),
                      "HQDBName=" + p.name, "HQDBUser=" + p.user, "HQDBInit=Y"});
        QProcess program;
        run.launch(program);
        ASSERT_TRUE(program.waitForStarted(10000));
        // Until the program's session waits on the other one's lock.
        QString backend;
        for (QDeadlineTimer deadline(60000);
             backend.isEmpty() && program.state() == QProcess::Running && !deadline.hasExpired();) {
            Database probe;
            if (probe.open(p))
                backend = probe.query("SELECT min(pid) FROM pg_stat_activity WHERE datname = ? AND wait_event = ?",
                                      {p.name, QLatin1String(c.waitEvent)})
                              .text(0);
            if (backend.isEmpty())
                QThread::msleep(100);
        }
        ASSERT_FALSE(backend.isEmpty()) << "the program never waited on the lock " << run.errors().toStdString();
        pid_t stopped = pid_t(backend.toInt());
        if (c.stop == Case::Server) { // the backend's parent, the postmaster
            QFile stat(QStringLiteral("/proc/%1/stat").arg(stopped));
            ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
            const QByteArray line = stat.readAll();
            stopped = pid_t(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt());
        }
        if (c.stop != Case::None) {
            ASSERT_GT(stopped, 1);
            ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        }

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(program.processId()), c.signal);
        const bool ended = program.waitForFinished(10000);
        const qint64 tookMs = sinceSignal.elapsed();
        if (c.stop != Case::None)
            ::kill(stopped, SIGCONT);
        other.rollback();
        if (!ended) {
            program.waitForFinished(30000);
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended);
        EXPECT_LT(tookMs, 2000) << "the program ended " << tookMs << " ms after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(tables(), tablesBefore) << "all of the program's tables or none of them";
        EXPECT_EQ(run.errors(), QString()) << run.errors().toStdString();
    }
}
