#include "core/box/box.h"

#include "core/box/posix_file.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QFile>

#include <algorithm>

namespace velanto {

namespace {
constexpr int MaxStaleFrames = 60;
constexpr double MaxStaleRatio = 0.15;
constexpr qsizetype BlockSize = 64000;
} // namespace

void Box::maybeCompact()
{
    if (m_compacting)
        return;
    const int stale = m_contents.staleFrames();
    const qsizetype live = m_contents.size();
    if (stale <= MaxStaleFrames || (live > 0 && double(stale) / double(live) <= MaxStaleRatio))
        return;
    m_compacting = true;
    try {
        compact();
    } catch (const AppException &error) {
        // The box file is still whole; the next write tries again.
        qCWarning(lcBox).noquote() << error.message();
    }
    m_compacting = false;
}

void Box::compact()
{
    QList<BoxEntry *> live;
    live.reserve(m_contents.size());
    for (BoxEntry &entry : m_contents.entries())
        live.append(&entry);
    std::sort(live.begin(), live.end(), [](const BoxEntry *a, const BoxEntry *b) { return a->offset < b->offset; });

    const int out = PosixFile::open(m_compactionPath, PosixFile::WriteTruncate);
    qint64 written = 0;
    try {
        QByteArray block;
        block.reserve(BlockSize);
        QByteArray frame;
        for (const BoxEntry *entry : live) {
            if (entry->offset < 0)
                throw AppException(QStringLiteral("Could not compact box: Unexpected EOF."));
            frame.resize(entry->length);
            const qint64 read = PosixFile::readAt(m_fd, frame.data(), entry->length, entry->offset, m_boxPath);
            if (read < entry->length)
                throw AppException(QStringLiteral("Could not compact box: Unexpected EOF."));
            block.append(frame);
            if (block.size() >= BlockSize) {
                PosixFile::writeAt(out, block.constData(), block.size(), written, m_compactionPath);
                written += block.size();
                block.clear();
            }
        }
        PosixFile::writeAt(out, block.constData(), block.size(), written, m_compactionPath);
        written += block.size();
        // The new file must be on disk before it can replace the old one.
        PosixFile::sync(out, m_compactionPath);
        PosixFile::close(out);
    } catch (...) {
        PosixFile::close(out);
        QFile::remove(m_compactionPath);
        throw;
    }

    PosixFile::rename(m_compactionPath, m_boxPath);
    PosixFile::syncDirectory(m_directory);
    PosixFile::close(m_fd);
    m_fd = -1;
    m_fd = PosixFile::open(m_boxPath, PosixFile::ReadWriteCreate);

    qint64 offset = 0;
    for (BoxEntry *entry : live) {
        entry->offset = offset;
        offset += entry->length;
    }
    m_writePos = written;
    m_contents.setStaleFrames(0);
}

} // namespace velanto
