/*
 * Tracks the latest entry of each live key in a hash, along with a count of stale frames that goes
 * up when an insert replaces an entry or a remove finds one. Decoded frames fed through apply in
 * file order leave the state that the last frame of each key describes. Insert and remove hand the
 * displaced entry back to the caller.
 */
#include "core/box/box_contents.h"

#include "core/box/frame_codec.h"

#include <algorithm>
#include <limits>

namespace velanto {

void BoxContents::apply(const DecodedFrame &frame)
{
    if (frame.deleted)
        remove(frame.key);
    else
        insert(frame.key, BoxEntry{frame.value, frame.offset, frame.length, 0});
}

std::optional<BoxEntry> BoxContents::insert(const BoxKey &key, BoxEntry entry)
{
    std::optional<BoxEntry> replaced;
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        replaced = std::move(it.value());
        it.value() = std::move(entry);
        ++m_staleFrames;
    } else {
        m_entries.insert(key, std::move(entry));
    }
    return replaced;
}

// An absent key leaves the stale count alone, since no earlier frame loses its value.
std::optional<BoxEntry> BoxContents::remove(const BoxKey &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    std::optional<BoxEntry> removed = std::move(it.value());
    m_entries.erase(it);
    ++m_staleFrames;
    return removed;
}

const BoxEntry *BoxContents::find(const BoxKey &key) const
{
    auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? nullptr : &it.value();
}

// The pointer is good only until the next insert, remove or clear.
BoxEntry *BoxContents::find(const BoxKey &key)
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it.value();
}

void BoxContents::clear()
{
    m_entries.clear();
    m_staleFrames = 0;
}

QList<BoxKey> BoxContents::keysInFileOrder() const
{
    QList<std::pair<qint64, BoxKey>> ordered;
    ordered.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // Queued entries sort last: offsets 40, -1 and 0 come out as 0, 40, -1.
        const qint64 offset = it->offset < 0 ? std::numeric_limits<qint64>::max() : it->offset;
        ordered.append({offset, it.key()});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<BoxKey> keys;
    keys.reserve(ordered.size());
    for (const auto &item : ordered)
        keys.append(item.second);
    return keys;
}

} // namespace velanto
