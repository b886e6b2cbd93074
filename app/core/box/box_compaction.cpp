#include "core/box/box.h"

#include "core/box/posix_file.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace velanto {

namespace {
// Compaction rewrites every live frame, so it waits until the stale frames
// outweigh the live ones in bytes: the file stays within about twice its live
// size, and a large value rewritten often does not drag a compaction behind
// every second write. Small boxes also wait for a number of stale frames (or
// bytes), so that a few tiny keys are not compacted at every other write.
constexpr int MaxStaleFrames = 60;
constexpr qint64 MaxStaleBytesBeforeWeighing = 1024 * 1024;
constexpr qsizetype BlockSize = 64000;
} // namespace

QList<BoxEntry *> Box::framesInFile()
{
    QList<BoxEntry *> frames;
    frames.reserve(m_contents.size());
    for (auto it = m_contents.entries().begin(); it != m_contents.entries().end(); ++it) {
        BoxEntry *entry = &it.value();
        for (Job &job : m_coalesced) {
            if (job.key == it.key() && job.serial == entry->serial) {
                entry = job.previous ? &*job.previous : nullptr;
                break;
            }
        }
        if (entry)
            frames.append(entry);
    }
    return frames;
}

void Box::maybeCompact()
{
    if (m_compacting)
        return;
    const int stale = m_contents.staleFrames();
    qint64 liveBytes = 0;
    for (const BoxEntry *entry : framesInFile())
        liveBytes += entry->length;
    const qint64 staleBytes = m_writePos - liveBytes;
    if (staleBytes <= liveBytes || (stale <= MaxStaleFrames && staleBytes <= MaxStaleBytesBeforeWeighing))
        return;
    m_compacting = true;
    try {
        compact();
    } catch (const AppException &error) {
        // The box file is still whole and still open; the next write tries again.
        qCWarning(lcBox).noquote() << QStringLiteral("Compaction of %1 failed; the box goes on in its file: %2")
                                          .arg(QDir::toNativeSeparators(m_boxPath), error.message());
    }
    m_compacting = false;
}

void Box::compact()
{
    QList<BoxEntry *> live = framesInFile();
    std::sort(live.begin(), live.end(), [](const BoxEntry *a, const BoxEntry *b) { return a->offset < b->offset; });

    // Opened for reading and writing: after the rename this handle is the box
    // file, so no reopen can fail and leave the box without its file.
    const int out = PosixFile::open(m_compactionPath, PosixFile::ReadWriteTruncate);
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
        ++m_counters.syncs;
        PosixFile::rename(m_compactionPath, m_boxPath);
    } catch (...) {
        PosixFile::close(out);
        QFile::remove(m_compactionPath);
        throw;
    }
    PosixFile::syncDirectory(m_directory);
    ++m_counters.syncs;
    PosixFile::close(m_fd);
    m_fd = out;

    qint64 offset = 0;
    for (BoxEntry *entry : live) {
        entry->offset = offset;
        offset += entry->length;
    }
    m_writePos = written;
    // A value waiting to be coalesced will replace its frame in the new file.
    int stale = 0;
    for (const Job &job : m_coalesced)
        stale += job.previous ? 1 : 0;
    m_contents.setStaleFrames(stale);
    ++m_counters.compactions;
}

} // namespace velanto
