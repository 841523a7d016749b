#pragma once
// Another session of the database, on a thread of its own: it runs its
// statements (taking a lock, say) and holds what they took until it is let
// go; at most for 20 s, so that a wait that does not end by itself still
// lets the test end.

#include "platform/Database.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <thread>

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

} // namespace qvtest
