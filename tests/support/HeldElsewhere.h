#pragma once
// Another session of the database, on a thread of its own: it runs its
// statements (taking a lock, say) and holds what they took until it is let
// go; at most for 20 s, so that a wait that does not end by itself still
// lets the test end.

#include "platform/Database.h"

#include <gtest/gtest.h>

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

// The ways the parameter table cannot be read for a while: renamed away on db,
// or locked by another session (held in hold). breakIt makes it so, mend undoes it.
struct ParamTableTrouble {
    const char *name;
    std::function<void()> breakIt, mend;
};
inline std::vector<ParamTableTrouble> paramTableTroubles(qv::Database &db, const qv::DbParams &p,
                                                          std::unique_ptr<HeldElsewhere> &hold)
{
    const bool pg = p.kind == qv::DbKind::PostgreSQL;
    return {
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
}

} // namespace qvtest
