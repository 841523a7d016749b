#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace qv {

// Keeps the program to one running instance per user and program folder.
// The lock is a file in the user's runtime folder; a lock left by a crashed
// process is recognised and taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString &key);
    ~SingleInstance();
    // True when this process holds the lock (no other instance runs).
    bool acquire();
    // Gives the lock up (at the end of the program, while it still runs).
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qv
