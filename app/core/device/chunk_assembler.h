#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velanto {

// Turns the arbitrary chunks a device connection delivers into lines: a
// device may send several lines in one read and one line over several reads.
class ChunkAssembler {
public:
    // A device that never ends its line must not grow the buffer without bound;
    // far above any real reply (a whole-device query is well under a kilobyte).
    static constexpr qsizetype kMaxBuffered = 1024 * 1024;

    explicit ChunkAssembler(qsizetype maxBuffered = kMaxBuffered) : m_maxBuffered(maxBuffered) {}

    // The chunk as text: one byte per character, carriage returns removed.
    static QString chunkText(const QByteArray &chunk);

    // Takes one chunk (already converted with chunkText) and returns the lines
    // it completes, in order, without their line feed; empty lines are
    // skipped. Throws AppException, forgetting the unfinished line, when the
    // unfinished line and the chunk together would pass the limit.
    QStringList feed(const QString &chunk);

    // What a read of the device's connection brought: logged, then fed. On
    // an overflow the warning is logged and the failure thrown on; the
    // caller drops the connection.
    QStringList received(const QByteArray &bytes);

    // The line begun and not yet ended.
    const QString &buffer() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    QString m_buffer;
    qsizetype m_maxBuffered;
};

} // namespace velanto
