#include "core/box/box.h"

#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/box/posix_file.h"
#include "core/box/write_ticket.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace velanto {

namespace {
QCoro::Task<void> finished()
{
    co_return;
}

// The files an open keeps cut bytes in: "<name>.cut-<yyyyMMdd-HHmmss>.box",
// then "-2", "-3" … before the extension for later ones of the same second.
struct CutName {
    QString stamp;
    int number; // 1 for the first of its second
};

QRegularExpression cutNamePattern(const QString &name)
{
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(name)
                              + QStringLiteral("\\.cut-(\\d{8}-\\d{6})(?:-(\\d{1,9}))?")
                              + QRegularExpression::escape(QLatin1String(BoxStore::BoxFileExtension)) + u'$');
}

// Nothing for a name the open does not write: another box's file, a box kept
// aside as damaged, anything the user named alike.
std::optional<CutName> cutNameOf(const QString &file, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(file);
    if (!match.hasMatch())
        return std::nullopt;
    const QString number = match.captured(2);
    return CutName{match.captured(1), number.isEmpty() ? 1 : number.toInt()};
}

// Removes the oldest files of bytes cut from box `name` beyond
// Box::kKeptCutFiles; `kept`, just written, stays whatever its date (the
// clock may have gone back). A file that cannot be removed is only logged:
// the open has what it needs.
void removeOldCutFiles(const QString &directory, const QString &name, const QString &kept)
{
    const QRegularExpression pattern = cutNamePattern(name);
    const QDir folder(directory);
    const QString keptName = QFileInfo(kept).fileName();
    QList<std::pair<CutName, QString>> older;
    for (const QString &file : folder.entryList(QDir::Files)) {
        if (const std::optional<CutName> cut = cutNameOf(file, pattern); cut && file != keptName)
            older.append({*cut, file});
    }
    if (older.size() < Box::kKeptCutFiles)
        return;
    // Newest first: the stamp is fixed-width, so text order is date order.
    std::sort(older.begin(), older.end(), [](const auto &a, const auto &b) {
        return a.first.stamp != b.first.stamp ? a.first.stamp > b.first.stamp : a.first.number > b.first.number;
    });
    for (qsizetype i = Box::kKeptCutFiles - 1; i < older.size(); ++i) {
        const QString path = folder.filePath(older.at(i).second);
        if (QFile::remove(path))
            qCInfo(lcBox).noquote() << QStringLiteral("Removed the old cut file %1: the newest %2 are kept")
                                           .arg(QDir::toNativeSeparators(path))
                                           .arg(Box::kKeptCutFiles);
        else
            qCWarning(lcBox).noquote()
                << QStringLiteral("Cannot remove the old cut file %1").arg(QDir::toNativeSeparators(path));
    }
}
} // namespace

Box::Box(BoxStore *store, const TypeRegistry *registry, const QString &name, const QString &directory)
    : m_store(store),
      m_registry(registry),
      m_name(name),
      m_directory(directory),
      m_boxPath(directory + u'/' + name + QLatin1String(BoxStore::BoxFileExtension)),
      m_compactionPath(directory + u'/' + name + QLatin1String(BoxStore::CompactionFileExtension)),
      m_lockPath(directory + u'/' + name + QLatin1String(BoxStore::LockFileExtension))
{
}

std::shared_ptr<Box> Box::create(BoxStore *store, const TypeRegistry *registry, const QString &name,
                                 const QString &directory)
{
    return std::shared_ptr<Box>(new Box(store, registry, name, directory));
}

Box::~Box()
{
    if (m_open)
        shutDown();
}

void Box::open()
{
    // The lock comes first: the compaction file may belong to a process that
    // has this box open right now.
    m_lock.acquire(m_lockPath);
    try {
        discoverFiles();
        m_fd = PosixFile::open(m_boxPath, PosixFile::ReadWriteCreate);
        const QByteArray data = readWholeFile();
        FrameScan scan;
        try {
            scan = FrameCodec::decodeAll(data, *m_registry);
        } catch (const BoxError &) {
            throw;
        } catch (const AppException &error) {
            throw BoxError(BoxFault::Damaged, error.message());
        }
        for (const DecodedFrame &frame : scan.frames)
            m_contents.apply(frame);
        if (scan.validBytes < data.size()) {
            qCInfo(lcBox).noquote() << "Recovering corrupted box.";
            const QString kept = keepCutTail(data, scan.validBytes);
            PosixFile::truncate(m_fd, scan.validBytes, m_boxPath);
            PosixFile::sync(m_fd, m_boxPath);
            ++m_counters.syncs;
            m_cutAtOpen = CutTail{scan.validBytes, data.size() - scan.validBytes, kept};
        }
        m_writePos = scan.validBytes;
        m_open = true;
    } catch (...) {
        closeFile();
        m_contents.clear();
        m_lock.release();
        throw;
    }
}

void Box::discoverFiles()
{
    if (QFile::exists(m_boxPath)) {
        // A compaction that did not reach its rename: the box file is whole.
        if (QFile::exists(m_compactionPath))
            QFile::remove(m_compactionPath);
    } else if (QFile::exists(m_compactionPath)) {
        // The rename is the last step of a compaction, so a lone compaction
        // file is complete.
        qCInfo(lcBox).noquote() << "Restoring compacted file.";
        PosixFile::rename(m_compactionPath, m_boxPath);
    }
}

// A bad frame may be a flipped bit in front of sound ones: what the cut takes
// away is kept beside the box, dated, before the box file loses it.
QString Box::keepCutTail(const QByteArray &data, qint64 validBytes)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stamped = m_directory + u'/' + m_name + QStringLiteral(".cut-") + stamp;
    const QString extension = QLatin1String(BoxStore::BoxFileExtension);
    // After the last file of the same second, never into a gap that a removal
    // left: within one second the number is the order of the cuts.
    const QRegularExpression pattern = cutNamePattern(m_name);
    int number = 0;
    for (const QString &file : QDir(m_directory).entryList(QDir::Files)) {
        if (const std::optional<CutName> cut = cutNameOf(file, pattern); cut && cut->stamp == stamp)
            number = std::max(number, cut->number);
    }
    QString kept;
    do {
        ++number;
        kept = number == 1 ? stamped + extension : stamped + u'-' + QString::number(number) + extension;
    } while (QFile::exists(kept));
    try {
        const int fd = PosixFile::open(kept, PosixFile::ReadWriteTruncate);
        try {
            PosixFile::writeAt(fd, data.constData() + validBytes, data.size() - validBytes, 0, kept);
            PosixFile::sync(fd, kept);
            ++m_counters.syncs;
        } catch (...) {
            PosixFile::close(fd);
            QFile::remove(kept);
            throw;
        }
        PosixFile::close(fd);
        PosixFile::syncDirectory(m_directory);
    } catch (const AppException &error) {
        // Cutting without keeping would lose the bytes for good: the box stays
        // as it is and cannot be opened.
        throw BoxError(BoxFault::Damaged, QStringLiteral("The damaged end of %1 could not be kept aside: %2")
                                              .arg(QDir::toNativeSeparators(m_boxPath), error.message()));
    }
    qCWarning(lcBox).noquote() << QStringLiteral("Cut %1 damaged bytes from offset %2 of %3; they are kept in %4")
                                      .arg(data.size() - validBytes)
                                      .arg(validBytes)
                                      .arg(QDir::toNativeSeparators(m_boxPath), QDir::toNativeSeparators(kept));
    removeOldCutFiles(m_directory, m_name, kept);
    return kept;
}

QByteArray Box::readWholeFile() const
{
    const qint64 size = PosixFile::size(m_fd, m_boxPath);
    QByteArray data(size, Qt::Uninitialized);
    const qint64 read = PosixFile::readAt(m_fd, data.data(), size, 0, m_boxPath);
    data.truncate(read);
    return data;
}

void Box::ensureOpen() const
{
    if (!m_open)
        throw AppException(QStringLiteral("Box has already been closed."));
}

QVariant Box::get(const BoxKey &key, const QVariant &defaultValue) const
{
    ensureOpen();
    const BoxEntry *entry = m_contents.find(key);
    return entry ? entry->value : defaultValue;
}

bool Box::containsKey(const BoxKey &key) const
{
    ensureOpen();
    return m_contents.find(key) != nullptr;
}

QList<BoxKey> Box::keys() const
{
    ensureOpen();
    return m_contents.keysInFileOrder();
}

qsizetype Box::length() const
{
    ensureOpen();
    return m_contents.size();
}

int Box::staleFrames() const
{
    ensureOpen();
    return m_contents.staleFrames();
}

QCoro::Task<void> Box::put(const BoxKey &key, const QVariant &value)
{
    return startTask([&] {
        ensureOpen();
        QByteArray frame = FrameCodec::encode(key, value, *m_registry);
        // The coalesced value goes first, so that the file ends with this one.
        releaseCoalesced(&key);
        const quint64 serial = ++m_serial;
        std::optional<BoxEntry> previous = m_contents.insert(key, BoxEntry{value, -1, 0, serial});
        auto ticket = std::make_shared<WriteTicket>();
        m_queue.push_back(Job{key, std::move(frame), QVariant(), serial, std::move(previous), ticket});
        scheduleDrain();
        return awaitTicket(std::move(ticket));
    });
}

QCoro::Task<void> Box::putCoalesced(const BoxKey &key, const QVariant &value, std::chrono::milliseconds within)
{
    return startTask([&] {
        ensureOpen();
        const quint64 serial = ++m_serial;
        for (Job &job : m_coalesced) {
            BoxEntry *entry = m_contents.find(key);
            if (job.key != key || !entry || entry->serial != job.serial)
                continue;
            // The frame that has not gone out yet carries this value instead:
            // no frame is replaced, so nothing more is stale.
            *entry = BoxEntry{value, -1, 0, serial};
            job.value = value;
            job.serial = serial;
            return awaitTicket(job.ticket);
        }
        std::optional<BoxEntry> previous = m_contents.insert(key, BoxEntry{value, -1, 0, serial});
        auto ticket = std::make_shared<WriteTicket>();
        m_coalesced.push_back(Job{key, QByteArray(), value, serial, std::move(previous), ticket});
        scheduleCoalescedFlush(within);
        return awaitTicket(std::move(ticket));
    });
}

void Box::scheduleCoalescedFlush(std::chrono::milliseconds within)
{
    if (m_coalescedFlushScheduled)
        return;
    m_coalescedFlushScheduled = true;
    QTimer::singleShot(within, [weak = weak_from_this()] {
        if (auto box = weak.lock()) {
            box->m_coalescedFlushScheduled = false;
            if (box->m_open)
                box->releaseCoalesced();
        }
    });
}

void Box::releaseCoalesced(const BoxKey *key)
{
    bool released = false;
    for (auto it = m_coalesced.begin(); it != m_coalesced.end();) {
        if (key && it->key != *key) {
            ++it;
            continue;
        }
        m_queue.push_back(std::move(*it));
        it = m_coalesced.erase(it);
        released = true;
    }
    if (released)
        scheduleDrain();
}

Box::Job *Box::laterJobFor(const BoxKey &key, quint64 replacedSerial)
{
    for (Job &later : m_queue)
        if (later.key == key && later.previous && later.previous->serial == replacedSerial)
            return &later;
    for (Job &later : m_coalesced)
        if (later.key == key && later.previous && later.previous->serial == replacedSerial)
            return &later;
    return nullptr;
}

void Box::scheduleDrain()
{
    if (m_drainScheduled)
        return;
    m_drainScheduled = true;
    QTimer::singleShot(0, [weak = weak_from_this()] {
        if (auto box = weak.lock()) {
            box->m_drainScheduled = false;
            box->drain();
        }
    });
}

void Box::drain()
{
    for (const auto &ticket : drainQueue())
        ticket->resumeWaiters();
}

std::vector<std::shared_ptr<WriteTicket>> Box::drainQueue()
{
    std::vector<std::shared_ptr<WriteTicket>> finished;
    if (m_draining)
        return finished;
    m_draining = true;
    while (!m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            if (job.frame.isEmpty())
                job.frame = FrameCodec::encode(job.key, job.value, *m_registry);
            const qint64 offset = appendFrame(job.frame);
            recordWritten(job, offset);
            job.ticket->complete();
        } catch (...) {
            rollBack(job);
            job.ticket->complete(std::current_exception());
        }
        finished.push_back(job.ticket);
        // Compaction moves every live frame, so it only runs when no write is
        // waiting for a place in the file.
        if (m_queue.empty() && m_open)
            maybeCompact();
    }
    m_draining = false;
    return finished;
}

qint64 Box::appendFrame(const QByteArray &frame)
{
    if (m_fd < 0)
        throw AppException(QStringLiteral("Cannot write %1: the file is not open.").arg(m_boxPath));
    const qint64 offset = m_writePos;
    try {
        PosixFile::writeAt(m_fd, frame.constData(), frame.size(), offset, m_boxPath);
    } catch (const AppException &) {
        // Cut a partly written frame so that the next one lands where this began.
        try {
            PosixFile::truncate(m_fd, offset, m_boxPath);
        } catch (const AppException &error) {
            qCWarning(lcBox).noquote() << error.message();
        }
        throw;
    }
    m_writePos = offset + frame.size();
    ++m_counters.framesWritten;
    return offset;
}

void Box::recordWritten(const Job &job, qint64 offset)
{
    if (!m_open)
        return;
    BoxEntry *entry = m_contents.find(job.key);
    if (entry && entry->serial == job.serial) {
        entry->offset = offset;
        entry->length = job.frame.size();
        return;
    }
    // A later put already replaced this value in memory; it must know where
    // the frame it replaced lives, in case its own write fails.
    if (Job *later = laterJobFor(job.key, job.serial)) {
        later->previous->offset = offset;
        later->previous->length = job.frame.size();
    }
}

void Box::rollBack(const Job &job)
{
    if (!m_open)
        return;
    BoxEntry *entry = m_contents.find(job.key);
    if (entry && entry->serial == job.serial) {
        if (job.previous) {
            *entry = *job.previous;
            m_contents.setStaleFrames(m_contents.staleFrames() - 1);
        } else {
            m_contents.entries().remove(job.key);
        }
        return;
    }
    // A later put replaced the value that failed: that put now replaces what
    // this one had replaced, and the frame counted as stale never existed.
    if (Job *later = laterJobFor(job.key, job.serial)) {
        later->previous = job.previous;
        m_contents.setStaleFrames(m_contents.staleFrames() - 1);
    }
}

QCoro::Task<void> Box::close()
{
    if (!m_open)
        return failedTask(std::make_exception_ptr(AppException(QStringLiteral("Box has already been closed."))));
    m_open = false;
    if (m_store)
        m_store->forget(this);
    m_store = nullptr;
    releaseCoalesced();
    m_contents.clear();
    const auto tickets = drainQueue();
    closeFile();
    m_lock.release();
    for (const auto &ticket : tickets)
        ticket->resumeWaiters();
    return finished();
}

void Box::shutDown()
{
    // Nobody can be resumed safely here, but queued and coalesced frames are
    // still written.
    m_open = false;
    m_store = nullptr;
    releaseCoalesced();
    m_contents.clear();
    drainQueue();
    closeFile();
    m_lock.release();
}

void Box::closeFile()
{
    if (m_fd < 0)
        return;
    try {
        PosixFile::sync(m_fd, m_boxPath);
        ++m_counters.syncs;
    } catch (const AppException &error) {
        qCWarning(lcBox).noquote() << error.message();
    }
    PosixFile::close(m_fd);
    m_fd = -1;
    qCDebug(lcBox).noquote() << QStringLiteral("Closed %1: %2 frames written, %3 compactions, %4 file flushes")
                                    .arg(m_name)
                                    .arg(m_counters.framesWritten)
                                    .arg(m_counters.compactions)
                                    .arg(m_counters.syncs);
}

} // namespace velanto
