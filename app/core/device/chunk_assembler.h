#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velanto {

// Turns the arbitrary chunks a device connection delivers into complete
// received texts: a text is handed on once a chunk ends with a line feed.
class ChunkAssembler {
public:
    struct Text {
        QString text;
        // A device error: the text contains "ERROR" in any case and is not a
        // "zone_mode_error" reply (which reports a mode, not a failure).
        bool isError = false;
        bool operator==(const Text &) const = default;
    };

    // A device that never ends its line must not grow the buffer without bound;
    // far above any real reply (a whole-device query is well under a kilobyte).
    static constexpr qsizetype kMaxBuffered = 1024 * 1024;

    explicit ChunkAssembler(qsizetype maxBuffered = kMaxBuffered) : m_maxBuffered(maxBuffered) {}

    // The chunk as text: one byte per character, carriage returns removed.
    static QString chunkText(const QByteArray &chunk);

    // Takes one chunk (already converted with chunkText). Returns the complete
    // text when this chunk ends one; throws AppException (and forgets the
    // buffered text) when the buffer would pass its limit.
    std::optional<Text> feed(const QString &chunk);

    const QString &buffer() const { return m_buffer; }

private:
    QString m_buffer;
    qsizetype m_maxBuffered;
};

} // namespace velanto
