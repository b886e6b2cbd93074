#pragma once

#include <QString>

namespace velanto {

// An exclusive advisory lock on "<box>.lock", taken without waiting, so that a
// second process cannot open a box that is open.
class BoxLockFile {
public:
    BoxLockFile() = default;
    BoxLockFile(const BoxLockFile &) = delete;
    BoxLockFile &operator=(const BoxLockFile &) = delete;
    ~BoxLockFile();

    // Fails with a BoxError, HeldElsewhere when another process holds the lock.
    void acquire(const QString &path);
    // Deletes the file while still holding the lock, then releases it.
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace velanto
