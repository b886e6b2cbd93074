#include "core/box/box_lock_file.h"

#include "core/box/box_error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velanto {

BoxLockFile::~BoxLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void BoxLockFile::acquire(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // The holder deletes the file when it closes; a process that opened the old
    // file just before may then lock an unlinked inode, so the lock only counts
    // when the locked file is still the one at the path.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            throw BoxError(BoxError::faultOfErrno(error), QStringLiteral("Cannot open lock file %1: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                throw BoxError(BoxFault::HeldElsewhere,
                               QStringLiteral("Box is already open in another process: %1").arg(path));
            throw BoxError(BoxError::faultOfErrno(error), QStringLiteral("Cannot lock %1: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        struct stat held {};
        struct stat current {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &current) == 0
            && held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
            m_path = path;
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    throw BoxError(BoxFault::Unavailable, QStringLiteral("Cannot lock %1: the lock file keeps changing.").arg(path));
}

void BoxLockFile::release()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace velanto
