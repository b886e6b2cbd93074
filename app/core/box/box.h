#pragma once

#include "core/box/box_contents.h"
#include "core/box/box_key.h"
#include "core/box/box_lock_file.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace velanto {

class BoxStore;
class TypeRegistry;
struct WriteTicket;

// What a box has done to its file since it was opened, for the log and for
// whoever measures how hard the store works the disk.
struct BoxCounters {
    quint64 framesWritten = 0;
    quint64 compactions = 0;
    quint64 syncs = 0;
};

// What opening a box cut off its damaged file: the offset of the first frame
// that could not be read (0: nothing before it survived), how many bytes went,
// and the file they were kept in.
struct CutTail {
    qint64 offset = 0;
    qint64 bytes = 0;
    QString keptAs;
};

// One open box: every live value in memory, the file written only by appending
// frames through one ordered queue (and rewritten only by compaction).
// A Box object outlives its closing; every operation on it then fails with
// "Box has already been closed.".
class Box : public std::enable_shared_from_this<Box> {
public:
    // How many files of cut bytes ("<name>.cut-<yyyyMMdd-HHmmss>[-<n>].box")
    // a box keeps beside itself: the one an open has just written and the
    // newest others by the date in their names. A file damaged again and
    // again would otherwise fill its folder.
    static constexpr int kKeptCutFiles = 10;

    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    QString name() const { return m_name; }
    QString path() const { return m_boxPath; }
    bool isOpen() const { return m_open; }

    // The value of the key's latest frame; `defaultValue` only when the key has
    // no live frame (a stored absent value reads as absent).
    QVariant get(const BoxKey &key, const QVariant &defaultValue = QVariant()) const;
    bool containsKey(const BoxKey &key) const;
    // Live keys in the order of their latest frames in the file.
    QList<BoxKey> keys() const;
    qsizetype length() const;
    int staleFrames() const;

    // Changes the in-memory value at once and queues the frame. Never throws:
    // the task fails at once, with nothing changed, when the box is closed or
    // the value cannot be encoded; it completes when the frame is in the file,
    // or fails after the memory was rolled back.
    // A put of the same key still waiting to be coalesced goes out first.
    [[nodiscard]] QCoro::Task<void> put(const BoxKey &key, const QVariant &value);

    // For a value that changes far more often than it is worth writing (state
    // a device reports line by line): the in-memory value changes at once, as
    // with put, but the frame goes out at most `within` later, carrying the
    // latest value; every coalesced put of the key until then shares that one
    // frame and its completion. An ordinary put of the key, closing the box or
    // destroying the store writes it at once. The value is encoded when the
    // frame goes out; one that cannot be encoded fails then and is rolled back.
    [[nodiscard]] QCoro::Task<void> putCoalesced(const BoxKey &key, const QVariant &value, std::chrono::milliseconds within);

    const BoxCounters &counters() const { return m_counters; }
    // Set when the open found a damaged frame and cut the file there; the
    // box then holds only what came before it.
    const std::optional<CutTail> &cutAtOpen() const { return m_cutAtOpen; }

    // Marks the box closed and drops its contents, then finishes the queued
    // writes, flushes and closes the file and deletes the lock file. The task
    // fails when the box was closed already.
    [[nodiscard]] QCoro::Task<void> close();

private:
    friend class BoxStore;

    struct Job {
        BoxKey key;
        // Empty until the job leaves the coalescing slot: encoded from `value`
        // when it is written.
        QByteArray frame;
        QVariant value;
        quint64 serial;
        std::optional<BoxEntry> previous;
        std::shared_ptr<WriteTicket> ticket;
    };

    Box(BoxStore *store, const TypeRegistry *registry, const QString &name, const QString &directory);
    static std::shared_ptr<Box> create(BoxStore *store, const TypeRegistry *registry, const QString &name,
                                       const QString &directory);

    void open();
    void discoverFiles();
    QByteArray readWholeFile() const;
    void ensureOpen() const;

    // Returns the file the bytes were kept in.
    QString keepCutTail(const QByteArray &data, qint64 validBytes);

    void scheduleDrain();
    void scheduleCoalescedFlush(std::chrono::milliseconds within);
    // Moves coalesced jobs (of `key` only, when given) into the write queue.
    void releaseCoalesced(const BoxKey *key = nullptr);
    Job *laterJobFor(const BoxKey &key, quint64 replacedSerial);
    void drain();
    std::vector<std::shared_ptr<WriteTicket>> drainQueue();
    qint64 appendFrame(const QByteArray &frame);
    void recordWritten(const Job &job, qint64 offset);
    void rollBack(const Job &job);

    // The frames in the file that live keys still need: a key whose new
    // value waits to be coalesced still needs the frame it will replace.
    QList<BoxEntry *> framesInFile();
    void maybeCompact();
    void compact();

    void shutDown();
    void closeFile();

    BoxStore *m_store;
    const TypeRegistry *m_registry;
    QString m_name;
    QString m_directory;
    QString m_boxPath;
    QString m_compactionPath;
    QString m_lockPath;

    bool m_open = false;
    BoxContents m_contents;
    quint64 m_serial = 0;

    int m_fd = -1;
    qint64 m_writePos = 0;
    BoxLockFile m_lock;

    std::deque<Job> m_queue;
    std::vector<Job> m_coalesced;
    bool m_coalescedFlushScheduled = false;
    BoxCounters m_counters;
    std::optional<CutTail> m_cutAtOpen;
    bool m_drainScheduled = false;
    bool m_draining = false;
    bool m_compacting = false;
};

using BoxPtr = std::shared_ptr<Box>;

} // namespace velanto
