#pragma once

#include <string>

// Keeps a second installer from running beside the first: an exclusive flock
// on a lock file of the user ($XDG_RUNTIME_DIR/twrsetup.lock, else
// /tmp/twrsetup-<uid>.lock), held for as long as the object lives.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock; false when another instance
    // holds it or the lock file is unusable (see Problem()).
    bool Acquired() const { return m_acquired; }
    // Why the lock could not be taken, when not because of another instance.
    const std::string& Problem() const { return m_problem; }

    static std::string LockFilePath();

private:
    int m_fd = -1;
    bool m_acquired = false;
    std::string m_problem;
};
