#pragma once
// Databases for the tests: a fresh SQLite file, or a fresh database on the
// throwaway PostgreSQL cluster that test.sh starts (QV_TEST_PGHOST and
// QV_TEST_PGPORT); without the cluster the PostgreSQL cases skip.

#include "core/Globals.h"
#include "core/basADODB.h"
#include "platform/Big5.h"
#include "platform/Database.h"
#include "support/TestFolder.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

#include <unistd.h>

namespace qvtest {

enum class Backend { SQLite, PG };

inline const char *backendName(Backend b) { return b == Backend::SQLite ? "SQLite" : "PG"; }

inline bool pgAvailable() { return !qEnvironmentVariableIsEmpty("QV_TEST_PGHOST"); }

inline qv::DbParams pgParams(const QString &database)
{
    qv::DbParams p;
    p.kind = qv::DbKind::PostgreSQL;
    p.host = qEnvironmentVariable("QV_TEST_PGHOST");
    p.port = qEnvironmentVariableIntValue("QV_TEST_PGPORT");
    p.user = qEnvironmentVariable("QV_TEST_PGUSER", QStringLiteral("postgres"));
    p.name = database;
    return p;
}

// A database of its own for one test, dropped afterwards.
class ScratchDb {
public:
    ScratchDb(Backend b, const TestFolder &dir) : m_backend(b)
    {
        if (b == Backend::SQLite) {
            m_params.kind = qv::DbKind::SQLite;
            m_params.file = dir.file(QStringLiteral("hq.db"));
            return;
        }
        static QAtomicInteger<int> counter;
        m_name = QStringLiteral("qvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        qv::Database admin;
        if (!admin.open(pgParams(QStringLiteral("postgres"))))
            throw qv::DbError(admin.lastError());
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
        admin.execute(QStringLiteral("CREATE DATABASE ") + m_name + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
        m_params = pgParams(m_name);
    }
    ~ScratchDb()
    {
        if (m_backend != Backend::PG)
            return;
        qv::CloseHQ();
        qv::Database admin;
        if (admin.open(pgParams(QStringLiteral("postgres")))) {
            try {
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"));
            } catch (...) {
            }
        }
    }
    const qv::DbParams &params() const { return m_params; }

private:
    Backend m_backend;
    QString m_name;
    qv::DbParams m_params;
};

// A PostgreSQL cluster of one test's own, on a unix socket in its own
// folder, that the test may stop and start again (same socket and port);
// removed afterwards. Needs what test.sh's cluster needs (PostgreSQL 15;
// as root, the user postgres).
class OwnPgCluster {
public:
    OwnPgCluster()
    {
        m_bin = qEnvironmentVariable("QV_PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
        if (!m_dir.isValid() || !QFile::exists(m_bin + QStringLiteral("/initdb")))
            return;
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther);
        if (::geteuid() == 0 && !run(QStringLiteral("/bin/chown"), {QStringLiteral("postgres"), m_dir.path()}, false))
            return;
        m_ready = run(m_bin + QStringLiteral("/initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("postgres"),
                                                      QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                                      QStringLiteral("-A"), QStringLiteral("trust")})
               && start();
    }
    ~OwnPgCluster()
    {
        if (m_ready)
            run(m_bin + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"),
                                                    QStringLiteral("-w"), QStringLiteral("stop")});
    }
    bool ready() const { return m_ready; }
    bool start()
    {
        return run(m_bin + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                    QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                    QStringLiteral("-k %1 -c listen_addresses='' -p %2 -c fsync=off").arg(m_dir.path()).arg(kPort),
                    QStringLiteral("start")});
    }
    // mode: "fast" ends the sessions as a server's restart does.
    bool stop(const QString &mode = QStringLiteral("fast"))
    {
        return run(m_bin + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-m"), mode, QStringLiteral("-w"), QStringLiteral("stop")});
    }
    qv::DbParams params(const QString &database = QStringLiteral("postgres")) const
    {
        qv::DbParams p;
        p.kind = qv::DbKind::PostgreSQL;
        p.host = m_dir.path();
        p.port = kPort;
        p.user = QStringLiteral("postgres");
        p.name = database;
        return p;
    }

private:
    static constexpr int kPort = 54331;
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    // As the user postgres when run as root (the server refuses to run as root).
    bool run(const QString &program, const QStringList &args, bool asPostgres = true) const
    {
        QProcess p;
        if (asPostgres && ::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString m_bin;
    QTemporaryDir m_dir;
    bool m_ready = false;
};

// Empty databases on a cluster of the test's own.
inline void createDatabases(OwnPgCluster &cluster, std::initializer_list<const char *> names)
{
    qv::Database admin;
    ASSERT_TRUE(admin.open(cluster.params())) << admin.lastError().toStdString();
    for (const char *name : names)
        admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(QLatin1String(name)));
}

// gcnHQ opened on a fresh database with the schema and the seed data.
class HQTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::PG && !pgAvailable())
            GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
        dir = std::make_unique<TestFolder>();
        dir->fixClock(QDateTime(QDate(2026, 11, 30), QTime(12, 34, 56)));
        qv::gBase.gsToday = QStringLiteral("2026/11/30");
        qv::gBase.gsUserID = QStringLiteral("A001");
        qv::gBase.gsComputerName = QStringLiteral("HQ-PC1");
        db = std::make_unique<ScratchDb>(GetParam(), *dir);
        ASSERT_TRUE(qv::OpenHQWith(db->params(), true, withDemo()));
    }
    void TearDown() override
    {
        qv::CloseHQ();
        db.reset();
        dir.reset();
        QCoreApplication::processEvents(); // each test is an action of its own
    }
    virtual bool withDemo() const { return false; }
    bool isPg() const { return GetParam() == Backend::PG; }
    QString errText() const { return qv::Big5::decode(dir->readBytes(QStringLiteral("QV71SQ.ERR"))); }
    // First value of a one-row query on gcnHQ.
    QString scalar(const QString &sql)
    {
        qv::Recordset rs = qv::gADO.gcnHQ.query(sql);
        return rs.eof() ? QStringLiteral("<none>") : rs.text(0);
    }

    std::unique_ptr<TestFolder> dir;
    std::unique_ptr<ScratchDb> db;
};

inline std::string backendParamName(const ::testing::TestParamInfo<Backend> &info) { return backendName(info.param); }

} // namespace qvtest

namespace qvtest {
inline void PrintTo(Backend b, std::ostream *os) { *os << backendName(b); }
} // namespace qvtest
