#pragma once

#include "core/box/box_contents.h"
#include "core/box/box_key.h"
#include "core/box/box_lock_file.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace velanto {

class BoxStore;
class TypeRegistry;
struct WriteTicket;

// One open box: every live value in memory, the file written only by appending
// frames through one ordered queue (and rewritten only by compaction).
// A Box object outlives its closing; every operation on it then fails with
// "Box has already been closed.".
class Box : public std::enable_shared_from_this<Box> {
public:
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
    QCoro::Task<void> put(const BoxKey &key, const QVariant &value);

    // Marks the box closed and drops its contents, then finishes the queued
    // writes, flushes and closes the file and deletes the lock file. The task
    // fails when the box was closed already.
    QCoro::Task<void> close();

private:
    friend class BoxStore;

    struct Job {
        BoxKey key;
        QByteArray frame;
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

    void scheduleDrain();
    void drain();
    std::vector<std::shared_ptr<WriteTicket>> drainQueue();
    qint64 appendFrame(const QByteArray &frame);
    void recordWritten(const Job &job, qint64 offset);
    void rollBack(const Job &job);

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
    bool m_drainScheduled = false;
    bool m_draining = false;
    bool m_compacting = false;
};

using BoxPtr = std::shared_ptr<Box>;

} // namespace velanto
