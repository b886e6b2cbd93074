#include "core/device/chunk_assembler.h"

#include "core/utils/app_exception.h"

namespace velanto {

QString ChunkAssembler::chunkText(const QByteArray &chunk)
{
    QString text = QString::fromLatin1(chunk);
    text.remove(u'\r');
    return text;
}

std::optional<ChunkAssembler::Text> ChunkAssembler::feed(const QString &chunk)
{
    if (m_buffer.size() + chunk.size() > m_maxBuffered) {
        const qsizetype size = m_buffer.size() + chunk.size();
        m_buffer.clear();
        throw AppException(QStringLiteral("Resposta excede o limite de %1 caracteres [%2]")
                               .arg(m_maxBuffered)
                               .arg(size));
    }
    m_buffer.append(chunk);
    if (!chunk.endsWith(u'\n'))
        return std::nullopt;
    Text complete;
    complete.isError = m_buffer.toUpper().contains(QLatin1String("ERROR"))
                       && !m_buffer.contains(QLatin1String("zone_mode_error"));
    complete.text = std::move(m_buffer);
    m_buffer.clear();
    return complete;
}

} // namespace velanto
