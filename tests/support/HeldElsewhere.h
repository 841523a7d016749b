#pragma once
// Another session of the database, on a thread of its own: it runs its
// statements (taking a lock, say) and holds what they took until it is let
// go; at most for 20 s, so that a wait that does not end by itself still
// lets the test end.

#include "platform/Database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qvtest {

class HeldElsewhere {
public:
    HeldElsewhere(const qv::DbParams &p, const QStringList &statements)
        : m_thread([this, p, statements] {
              qv::Database cn;
              if (cn.open(p)) {
                  try {
                      for (const QString &sql : statements)
                          cn.execute(sql);
                      m_held = true;
                  } catch (const qv::DbError &) {
                  }
              }
              m_ready = true;
              const QDeadlineTimer deadline(20000);
              while (!m_release && !deadline.hasExpired())
                  QThread::msleep(10);
              cn.close(); // what it held is given up with the connection
          })
    {
        const QDeadlineTimer deadline(10000);
        while (!m_ready && !deadline.hasExpired())
            QThread::msleep(5);
    }
    ~HeldElsewhere()
    {
        m_release = true;
        m_thread.join();
    }
    bool held() const { return m_held; }

private:
    std::atomic<bool> m_ready{false}, m_held{false}, m_release{false};
    std::thread m_thread;
};

// A login of its own on a PostgreSQL database p names (opened as the
// cluster's administrator), with every right on the program's tables and
// sequences; db runs as that login meanwhile, and as p's again once it goes.
class LoginOfItsOwn {
public:
    LoginOfItsOwn(qv::Database &db, const qv::DbParams &p) : m_db(db), m_admin(p)
    {
        m_login = p;
        m_login.user = QStringLiteral("qvt_login_%1").arg(QCoreApplication::applicationPid());
        m_login.password = QStringLiteral("Lg-2026-pw");
        asAdmin({QStringLiteral("DROP ROLE IF EXISTS ") + m_login.user,
                 QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(m_login.user, m_login.password),
                 QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + m_login.user,
                 QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO ") + m_login.user});
        m_db.close();
        m_opened = m_db.open(m_login);
    }
    ~LoginOfItsOwn()
    {
        m_db.close();
        m_db.open(m_admin);
        asAdmin({QStringLiteral("DROP OWNED BY ") + m_login.user, QStringLiteral("DROP ROLE IF EXISTS ") + m_login.user});
    }
    bool opened() const { return m_opened; }
    const QString &name() const { return m_login.user; }
    // Statements on the database as its administrator, on a connection of their own.
    void asAdmin(const QStringList &statements) const
    {
        qv::Database admin;
        if (!admin.open(m_admin))
            return;
        for (const QString &sql : statements)
            admin.execute(sql);
    }

private:
    qv::Database &m_db;
    qv::DbParams m_admin, m_login;
    bool m_opened = false;
};

// The ways the parameter table cannot be read for a while: renamed away on db,
// locked by another session (held in hold), or, on PostgreSQL, the rights on it
// taken from the program's login while it runs (db then runs as a login of its
// own, in login). breakIt makes it so, mend undoes it.
struct ParamTableTrouble {
    const char *name;
    std::function<void()> breakIt, mend;
};
inline std::vector<ParamTableTrouble> paramTableTroubles(qv::Database &db, const qv::DbParams &p,
                                                          std::unique_ptr<HeldElsewhere> &hold,
                                                          std::unique_ptr<LoginOfItsOwn> &login)
{
    const bool pg = p.kind == qv::DbKind::PostgreSQL;
    std::vector<ParamTableTrouble> ways = {
        {"the table renamed", [&db] { db.execute(QStringLiteral("ALTER TABLE xxPARAM RENAME TO xxPARAM_away")); },
         [&db] { db.execute(QStringLiteral("ALTER TABLE xxPARAM_away RENAME TO xxPARAM")); }},
        {"the table locked",
         [&hold, p, pg] {
             hold = std::make_unique<HeldElsewhere>(
                 p, pg ? QStringList{"BEGIN", "LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE"} : QStringList{"BEGIN EXCLUSIVE"});
             ASSERT_TRUE(hold->held());
         },
         [&hold] { hold.reset(); }},
    };
    if (pg)
        ways.push_back({"the rights revoked",
                        [&db, &login, p] {
                            login = std::make_unique<LoginOfItsOwn>(db, p);
                            ASSERT_TRUE(login->opened());
                            login->asAdmin({QStringLiteral("REVOKE ALL ON xxPARAM FROM ") + login->name()});
                        },
                        [&login] { login.reset(); }});
    return ways;
}

} // namespace qvtest
