/*
 * Appends each chunk's text to one buffer and cuts out what lies before every line feed; the
 * unfinished tail stays for the next chunk. The limit is tested before appending, so a chunk that
 * would pass it is dropped whole, complete lines included.
 */
#include "core/device/chunk_assembler.h"

#include "core/utils/app_exception.h"
#include "core/utils/log.h"

namespace velanto {

QString ChunkAssembler::chunkText(const QByteArray &chunk)
{
    QString text = QString::fromLatin1(chunk);
    text.remove(u'\r');
    return text;
}

QStringList ChunkAssembler::feed(const QString &chunk)
{
    if (m_buffer.size() + chunk.size() > m_maxBuffered) {
        const qsizetype size = m_buffer.size() + chunk.size();
        m_buffer.clear();
        throw AppException(QStringLiteral("Resposta excede o limite de %1 caracteres [%2]")
                               .arg(m_maxBuffered)
                               .arg(size));
    }
    m_buffer.append(chunk);
    QStringList lines;
    qsizetype start = 0;
    // For "A\n\nB" the line feeds are at 1 and 2: "A" is taken, the second finds end equal to
    // start and adds nothing, and start ends at 3, leaving "B" buffered.
    for (qsizetype end = m_buffer.indexOf(u'\n'); end >= 0; end = m_buffer.indexOf(u'\n', start)) {
        if (end > start)
            lines.append(m_buffer.mid(start, end - start));
        start = end + 1;
    }
    m_buffer.remove(0, start);
    return lines;
}

QStringList ChunkAssembler::received(const QByteArray &bytes)
{
    const QString chunk = chunkText(bytes);
    qCDebug(lcSocket).noquote() << "[DBG] <<< " + loggedText(chunk);
    try {
        return feed(chunk);
    } catch (const AppException &e) {
        qCWarning(lcSocket).noquote() << QStringLiteral("Conexão encerrada: ") + e.message();
        throw;
    }
}

} // namespace velanto
