/*
 * Wraps POSIX file calls so that a failed call surfaces as a BoxError built from errno. Callers
 * hold the plain descriptor returned by open and pass it to the other functions, along with the
 * path, which serves only for messages. Reads and writes take explicit offsets and loop over
 * partial transfers, so no shared file position is involved.
 */
#include "core/box/posix_file.h"

#include "core/box/box_error.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velanto {

BoxFault BoxError::faultOfErrno(int error)
{
    // A read-only file system counts as a permission fault; other errors, such as a full disk,
    // become Unavailable.
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return BoxFault::NoPermission;
    default:
        return BoxFault::Unavailable;
    }
}

} // namespace velanto

namespace velanto::PosixFile {

namespace {
// The caller reads errno into the argument at the call, before building the message could change
// it.
[[noreturn]] void fail(const char *what, const QString &path, int error)
{
    throw BoxError(BoxError::faultOfErrno(error), QStringLiteral("Cannot %1 %2: %3")
                           .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error))));
}
} // namespace

int open(const QString &path, Mode mode)
{
    // Both modes create a missing file; ReadWriteTruncate also empties an existing one.
    const int flags = mode == ReadWriteCreate ? (O_RDWR | O_CREAT) : (O_RDWR | O_CREAT | O_TRUNC);
    // O_CLOEXEC keeps the descriptor out of programs started by this process.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("open", path, errno);
    return fd;
}

void close(int fd)
{
    ::close(fd);
}

qint64 size(int fd, const QString &path)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail("stat", path, errno);
    return info.st_size;
}

qint64 readAt(int fd, char *buffer, qint64 count, qint64 offset, const QString &path)
{
    qint64 done = 0;
    while (done < count) {
        // One call may deliver less than asked: for 100 bytes, a first result of 60 makes the next
        // call ask for 40 at offset + 60.
        const ssize_t n = ::pread(fd, buffer + done, count - done, offset + done);
        if (n < 0) {
            // A signal interrupted the call before it transferred anything, so the same range is
            // tried again.
            if (errno == EINTR)
                continue;
            fail("read", path, errno);
        }
        // Zero means end of file; the caller sees it as a result smaller than count.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void writeAt(int fd, const char *data, qint64 count, qint64 offset, const QString &path)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, data + done, count - done, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write", path, errno);
        }
        done += n;
    }
}

void truncate(int fd, qint64 length, const QString &path)
{
    if (::ftruncate(fd, length) != 0)
        fail("truncate", path, errno);
}

void sync(int fd, const QString &path)
{
    if (::fsync(fd) != 0)
        fail("flush", path, errno);
}

void rename(const QString &from, const QString &to)
{
    // An existing file at `to` is replaced in one step; the error message names `from`.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail("rename", from, errno);
}

void syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace velanto::PosixFile
