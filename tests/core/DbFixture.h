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
#include <QString>
#include <gtest/gtest.h>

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
