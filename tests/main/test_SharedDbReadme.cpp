// The README's steps for the shared database on a PostgreSQL server, followed
// as written on the test cluster: its statements, its commands run from a
// project folder laid out as the build's, its settings; then the program's
// start-up, which must show nothing to dismiss.

#include "core/DbFixture.h"
#include "MainWindowFixture.h"
#include "ProgramStart.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseCipher.h"
#include "main/bmQV71SQ.h"
#include "platform/Big5.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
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

// The fenced blocks of a kind (```sql, ```sh ...) in a text, in order, their lines unindented.
QList<QStringList> fencedBlocks(const QString &text, const QString &kind)
{
    QList<QStringList> blocks;
    bool inside = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!inside && line == QLatin1String("```") + kind) {
            inside = true;
            blocks.append(QStringList());
        } else if (inside && line.startsWith(QLatin1String("```"))) {
            inside = false;
        } else if (inside && !line.isEmpty()) {
            blocks.last() << line;
        }
    }
    return blocks;
}

using qvtest::built;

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

// The README's lines for psql, as the server's administrator: its statements,
// and psql's `\password ROLE`, answered with password (psql sends the server
// the same statement with the password's hash).
void runAsAdministrator(const QStringList &lines, const QString &password)
{
    Database admin;
    ASSERT_TRUE(admin.open(qvtest::pgParams(QStringLiteral("postgres"))));
    QStringList sql;
    const auto run = [&] {
        for (const QString &statement : sql.join(u' ').split(u';', Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty())
                admin.execute(statement.trimmed());
        sql.clear();
    };
    for (const QString &line : lines) {
        if (!line.startsWith(u'\\')) {
            sql << line;
            continue;
        }
        run();
        const QString role = line.section(u' ', 1).trimmed();
        ASSERT_TRUE(line.startsWith(QLatin1String("\\password ")) && !role.isEmpty()) << line.toStdString();
        QString quoted = password;
        admin.execute(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(role, quoted.replace(u'\'', QLatin1String("''"))));
    }
    run();
}

// A shell command line of the README, run by sh in the project folder.
void runShell(const QString &projectFolder, const QStringList &lines)
{
    QProcess sh;
    sh.setWorkingDirectory(projectFolder);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), lines.join(u'\n')});
    ASSERT_TRUE(sh.waitForStarted(10000));
    ASSERT_TRUE(sh.waitForFinished(30000));
    ASSERT_EQ(sh.exitCode(), 0) << lines.join(u'\n').toStdString() << "\n" << sh.readAllStandardError().toStdString();
}

void writeIni(const QString &file, const QStringList &lines)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Big5::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// The program started as a user starts it, ended once its window is drawn; a
// message box at start-up keeps it from ending.
bool startProgram(const QString &home, QProcess &p)
{
    static QTemporaryDir runtime, config;
    qvtest::launchProgram(p, home, runtime.path(), config.path());
    return qvtest::runToEnd(p, 120000);
}

QString errorsIn(const QString &home)
{
    QFile f(QDir(home).filePath(QStringLiteral("QV71SQ.ERR")));
    return f.open(QIODevice::ReadOnly) ? Big5::decode(f.readAll()) : QString();
}

} // namespace

// From creating the login to the first start, exactly as the README says: the
// store list, the password's cipher form made by the tool at the path it
// gives, the settings file where it says and with the rights it says. The
// first start builds a database for real use and shows no message; later
// starts open it unchanged; without HQDBDemo=N a new database gets the demo.
TEST(SharedDbReadme, TheServerStepsBringTheProgramUpWithNothingToDismiss)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
    const QString section = readmeSection();
    ASSERT_FALSE(section.isEmpty()) << "README.md has no section \"The shared database on a server\"";
    const QList<QStringList> sql = fencedBlocks(section, QStringLiteral("sql"));
    const QList<QStringList> ini = fencedBlocks(section, QStringLiteral("ini"));
    const QList<QStringList> sh = fencedBlocks(section, QStringLiteral("sh"));
    ASSERT_FALSE(sql.isEmpty());
    ASSERT_FALSE(ini.isEmpty());
    ASSERT_EQ(sh.size(), 2) << "the store list and the settings file's rights";
    // The password is typed at psql's \password, never written into a statement.
    EXPECT_FALSE(sql[0].join(u' ').contains(QRegularExpression(QStringLiteral("PASSWORD\\s*'"), QRegularExpression::CaseInsensitiveOption)))
        << sql[0].join(u'\n').toStdString();
    ASSERT_TRUE(sql[0].contains(QStringLiteral("\\password \"KXSA\""))) << sql[0].join(u'\n').toStdString();
    const QString password = QStringLiteral("Kx-2026-hq");
    // The paths the README gives, as run from the project folder.
    const QString cipherPath = QStringLiteral("build/tools/cipher/qv71-cipher");
    const QString iniPath = QStringLiteral("build/src/app/QV71SQ.INI");
    ASSERT_TRUE(section.contains(u'`' + cipherPath + u'`')) << "the README names the tool's path";
    ASSERT_TRUE(section.contains(u'`' + iniPath + u'`')) << "the README names the settings file's place";
    const QRegularExpressionMatch longest =
        QRegularExpression(QStringLiteral("takes at most (\\d+) characters")).match(section.simplified());
    ASSERT_TRUE(longest.hasMatch()) << "the README gives the longest password the tool takes";

    // A project folder laid out as the build: the program folder and the tool.
    QTemporaryDir project;
    ASSERT_TRUE(QDir(project.path()).mkpath(QStringLiteral("build/src/app")));
    ASSERT_TRUE(QDir(project.path()).mkpath(QStringLiteral("build/tools/cipher")));
    ASSERT_TRUE(QFile::link(built("tools/cipher/qv71-cipher"), QDir(project.path()).filePath(cipherPath)));
    const QString home = QDir(project.path()).filePath(QStringLiteral("build/src/app"));

    // 1. The login and the database.
    dropReadmeDatabase();
    runAsAdministrator(sql[0], password);
    {
        Database wrong;
        EXPECT_FALSE(wrong.open(asKxsa(password + QStringLiteral("x"))))
            << "the test cluster lets KXSA in without its password (scripts/pgtest.sh)";
    }

    // 2. The store list.
    runShell(project.path(), sh[0]);
    ASSERT_TRUE(QFile::exists(QDir(home).filePath(QStringLiteral("ip.txt"))));

    // 3. The cipher form of the password, typed into the tool from the project folder.
    QProcess cipher;
    cipher.setWorkingDirectory(project.path());
    cipher.start(QDir(project.path()).filePath(cipherPath), {});
    ASSERT_TRUE(cipher.waitForStarted(10000));
    cipher.write(password.toUtf8() + '\n');
    cipher.closeWriteChannel();
    ASSERT_TRUE(cipher.waitForFinished(30000));
    ASSERT_EQ(cipher.exitCode(), 0) << cipher.readAllStandardError().toStdString();
    const QString stored = QString::fromLatin1(cipher.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, password);
    // The longest password it takes is as long as the README says, whatever its
    // characters ("Q" turns into a NUL under the built-in key: the longest form).
    for (int extra : {0, 1}) {
        QProcess longer;
        longer.setWorkingDirectory(project.path());
        longer.start(QDir(project.path()).filePath(cipherPath), {});
        ASSERT_TRUE(longer.waitForStarted(10000));
        longer.write(QByteArray(longest.captured(1).toInt() + extra, 'Q') + '\n');
        longer.closeWriteChannel();
        ASSERT_TRUE(longer.waitForFinished(30000));
        EXPECT_EQ(longer.exitCode(), extra) << extra << " character(s) more than the README says";
    }

    // The stores' connection password, which opens the administrator lock, made the same way.
    const QString connectionPassword = QStringLiteral("Lock-2026");
    QProcess lockCipher;
    lockCipher.setWorkingDirectory(project.path());
    lockCipher.start(QDir(project.path()).filePath(cipherPath), {});
    ASSERT_TRUE(lockCipher.waitForStarted(10000));
    lockCipher.write(connectionPassword.toUtf8() + '\n');
    lockCipher.closeWriteChannel();
    ASSERT_TRUE(lockCipher.waitForFinished(30000));
    ASSERT_EQ(lockCipher.exitCode(), 0);
    const QString lockStored = QString::fromLatin1(lockCipher.readAllStandardOutput()).trimmed();

    // 4. The settings, on the test cluster's socket and port, and their rights.
    QStringList lines;
    for (const QString &line : ini[0]) {
        const QString key = line.section(u'=', 0, 0);
        if (key == QLatin1String("TCP_VNC_PWD"))
            lines << key + u'=' + lockStored;
        else if (key == QLatin1String("HQDBHost"))
            lines << key + u'=' + qEnvironmentVariable("QV_TEST_PGHOST");
        else if (key == QLatin1String("HQDBPort"))
            lines << key + u'=' + qEnvironmentVariable("QV_TEST_PGPORT");
        else if (key == QLatin1String("HQDBPWD"))
            lines << key + u'=' + stored;
        else
            lines << line;
    }
    ASSERT_TRUE(lines.contains(QStringLiteral("HQDBInit=Y"))) << lines.join(u'\n').toStdString();
    ASSERT_TRUE(lines.contains(QStringLiteral("HQDBDemo=N"))) << lines.join(u'\n').toStdString();
    const QString iniFile = QDir(project.path()).filePath(iniPath);
    writeIni(iniFile, lines);
    runShell(project.path(), sh[1]);
    const QFileDevice::Permissions anyone = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                          | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(iniFile) & anyone, QFileDevice::Permissions());

    // 5. The first start, in this process: nothing is asked or said.
    {
        QTemporaryDir config;
        ProgramInfo::setOverride(home, QStringLiteral("QV71SQ"));
        UserSettings::setFilePath(QDir(config.path()).filePath(QStringLiteral("registry.ini")));
        qvtest::ScriptedPrompt prompt;
        setEndProgramHandler([](int code) { throw qvtest::ProgramEnded{code}; });
        bool started = false;
        try {
            started = Main();
        } catch (const qvtest::ProgramEnded &e) {
            ADD_FAILURE() << "the program ended at start-up with " << e.code;
        }
        setEndProgramHandler(nullptr);
        EXPECT_TRUE(started);
        EXPECT_TRUE(prompt.messages().isEmpty())
            << prompt.messages().size() << " message(s): "
            << (prompt.messages().isEmpty() ? std::string() : prompt.messages().front().text.toStdString());
        EXPECT_NE(gfmMain, nullptr) << "the window";
        EXPECT_TRUE(gADO.gcnHQ.isOpen()) << "the shared database";
        // The administrator lock opens on that password alone, never on an empty entry.
        EXPECT_EQ(DecryptFromIni(GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("TCP_VNC_PWD"))), connectionPassword);
        EXPECT_EQ(errorsIn(home), QString()) << errorsIn(home).toStdString();
        // Ended through the program's own way out, which frees its folder for the next start.
        QTimer::singleShot(0, [] { EndProgram(0); });
        RunProgram();
        UserSettings::setFilePath({});
        ProgramInfo::setOverride({}, {});
    }

    // The database the login built and owns, for real use: no sample rows.
    qint64 params = 0;
    {
        Database hq;
        ASSERT_TRUE(hq.open(asKxsa(password))) << hq.lastError().toStdString();
        EXPECT_EQ(hq.query(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'xxparam'")).text(0),
                  QStringLiteral("KXSA"));
        for (const char *table : {"store", "StoreRight", "id_user", "Cust", "MENUITEM", "TBLINFO", "OCHECK", "INVOICE"})
            EXPECT_EQ(hq.query(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).text(0), "0") << table;
        EXPECT_EQ(hq.query(QStringLiteral("SELECT count(*) FROM xxPARAM WHERE ParamValue <> ''")).text(0), "0");
        params = hq.query(QStringLiteral("SELECT count(*) FROM xxPARAM")).text(0).toLongLong();
        EXPECT_GT(params, 20);
    }

    // Later starts, HQDBInit kept or taken out, open the same database unchanged.
    for (bool keepInit : {true, false}) {
        SCOPED_TRACE(keepInit ? "HQDBInit=Y kept" : "HQDBInit taken out");
        QStringList later = lines;
        if (!keepInit)
            later.removeAll(QStringLiteral("HQDBInit=Y"));
        writeIni(iniFile, later);
        QProcess again;
        ASSERT_TRUE(startProgram(home, again)) << "did not end by itself (a message at start-up?) "
                                               << again.readAllStandardError().toStdString();
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_EQ(errorsIn(home), QString()) << errorsIn(home).toStdString();
        Database hq;
        ASSERT_TRUE(hq.open(asKxsa(password)));
        EXPECT_EQ(hq.query(QStringLiteral("SELECT count(*) FROM xxPARAM")).text(0).toLongLong(), params);
    }

    // Without HQDBDemo=N a new database gets the demo's head office and month.
    dropReadmeDatabase();
    runAsAdministrator(sql[0], password);
    QStringList demo = lines;
    demo.removeAll(QStringLiteral("HQDBDemo=N"));
    writeIni(iniFile, demo);
    QProcess first;
    ASSERT_TRUE(startProgram(home, first)) << "did not end by itself (a message at start-up?) "
                                           << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(errorsIn(home), QString()) << errorsIn(home).toStdString();
    {
        Database hq;
        ASSERT_TRUE(hq.open(asKxsa(password))) << hq.lastError().toStdString();
        Recordset month = hq.query(QStringLiteral("SELECT count(*), count(DISTINCT CAST(OPDate AS date)) FROM OCHECK"));
        EXPECT_GT(month.text(0).toLongLong(), 500);
        EXPECT_GE(month.text(1).toInt(), 28) << "days of the demo month";
        EXPECT_GT(hq.query(QStringLiteral("SELECT count(*) FROM store")).text(0).toInt(), 0);
    }
    dropReadmeDatabase();
}
