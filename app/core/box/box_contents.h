#pragma once

#include "core/box/box_key.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <optional>

namespace velanto {

struct DecodedFrame;

// A live key's latest frame. A frame still waiting in the write queue has no
// offset yet (-1).
struct BoxEntry {
    QVariant value;
    qint64 offset = -1;
    qint64 length = 0;
    quint64 serial = 0;
};

// The in-memory side of a box: the latest entry of every live key and the
// number of frames in the file that later frames replaced or deleted.
class BoxContents {
public:
    void apply(const DecodedFrame &frame);
    // Sets the key and returns what it replaced; a replaced entry is one more stale frame.
    std::optional<BoxEntry> insert(const BoxKey &key, BoxEntry entry);
    std::optional<BoxEntry> remove(const BoxKey &key);

    const BoxEntry *find(const BoxKey &key) const;
    BoxEntry *find(const BoxKey &key);
    qsizetype size() const { return m_entries.size(); }
    int staleFrames() const { return m_staleFrames; }
    void setStaleFrames(int count) { m_staleFrames = count; }
    void clear();

    // Live keys in the order of their frames in the file.
    QList<BoxKey> keysInFileOrder() const;
    QHash<BoxKey, BoxEntry> &entries() { return m_entries; }

private:
    QHash<BoxKey, BoxEntry> m_entries;
    int m_staleFrames = 0;
};

} // namespace velanto
