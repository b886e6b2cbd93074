#pragma once

#include <QString>

namespace velanto::PosixFile {

// Thin wrappers over the POSIX calls the box needs (positioned reads and
// writes, truncation, fsync, atomic rename); each failure is a BoxError
// (core/box/box_error.h) naming the file, its fault taken from errno.
enum Mode { ReadWriteCreate, ReadWriteTruncate };

int open(const QString &path, Mode mode);
void close(int fd);
qint64 size(int fd, const QString &path);
// Reads up to `count` bytes; fewer only at the end of the file.
qint64 readAt(int fd, char *buffer, qint64 count, qint64 offset, const QString &path);
void writeAt(int fd, const char *data, qint64 count, qint64 offset, const QString &path);
void truncate(int fd, qint64 length, const QString &path);
void sync(int fd, const QString &path);
void rename(const QString &from, const QString &to);
// Makes a rename in `directory` durable.
void syncDirectory(const QString &directory);

} // namespace velanto::PosixFile
