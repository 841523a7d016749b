#pragma once
#include <QString>

namespace qv {

// Keeps the program to one running instance per user and program folder.
// The lock is an flock on a file in the user's runtime folder, held on a
// descriptor that stays open until the process is gone: the system frees it
// only then, so no second copy starts while this one still ends, and a crash
// leaves nothing to clear. The file itself stays (removing it while locked
// would let a second copy lock a new file of the same name).
class SingleInstance {
public:
    explicit SingleInstance(const QString &key);
    // The lock is not given up here: the process's end gives it up.
    ~SingleInstance() = default;
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;
    // True when this process holds the lock (no other instance runs).
    bool acquire();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace qv
