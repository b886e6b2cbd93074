#include "core/box/frame_codec.h"

#include "core/box/binary_reader.h"
#include "core/box/binary_writer.h"
#include "core/utils/app_exception.h"

#include <QtEndian>

#include <zlib.h>

#include <QHash>

#include <exception>
#include <limits>

namespace velanto::FrameCodec {

namespace {
constexpr qint64 LengthSize = 4;
constexpr qint64 ChecksumSize = 4;
} // namespace

quint32 checksum(QByteArrayView bytes)
{
    // zlib takes at most a uInt per call.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        const uInt chunk = static_cast<uInt>(qMin<qsizetype>(left, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return static_cast<quint32>(crc);
}

QByteArray encode(const BoxKey &key, const QVariant &value, const TypeRegistry &registry)
{
    BinaryWriter writer(&registry);
    writer.writeUint32(0);
    writer.writeKey(key);
    writer.writeValue(value);
    const qint64 length = writer.size() + ChecksumSize;
    if (length > std::numeric_limits<quint32>::max())
        throw AppException(QStringLiteral("Value too large to store."));
    writer.patchUint32(0, static_cast<quint32>(length));
    writer.writeUint32(checksum(writer.buffer()));
    return writer.buffer();
}

FrameScan decodeAll(QByteArrayView data, const TypeRegistry &registry)
{
    struct Raw {
        qint64 offset;
        qint64 length;
        BoxKey key;
        qsizetype valueStart;
    };
    QList<Raw> raws;
    std::exception_ptr keyFailure;
    FrameScan scan;
    qint64 offset = 0;
    const qint64 size = data.size();
    while (offset < size) {
        const qint64 left = size - offset;
        if (left < LengthSize)
            break;
        const qint64 length = qFromLittleEndian<quint32>(data.data() + offset);
        if (length < LengthSize + ChecksumSize || length > left)
            break;
        const QByteArrayView frame = data.sliced(offset, length);
        const quint32 stored = qFromLittleEndian<quint32>(frame.data() + length - ChecksumSize);
        if (checksum(frame.first(length - ChecksumSize)) != stored)
            break;
        BinaryReader reader(frame.sliced(LengthSize, length - LengthSize - ChecksumSize), &registry);
        try {
            BoxKey key = reader.readKey();
            raws.append({offset, length, std::move(key), reader.position()});
        } catch (...) {
            // Frames before this one fail first if their values are unsound,
            // as they would when read one after another.
            keyFailure = std::current_exception();
            break;
        }
        offset += length;
    }

    // Only the latest frame of a key is built into a value; the others are
    // replaced anyway, and building every overwritten copy of a large value
    // would make opening cost a multiple of reading the file.
    QHash<BoxKey, qsizetype> latest;
    for (qsizetype i = 0; i < raws.size(); ++i)
        latest.insert(raws[i].key, i);

    scan.frames.reserve(raws.size());
    for (qsizetype i = 0; i < raws.size(); ++i) {
        const Raw &raw = raws[i];
        const QByteArrayView body = data.sliced(raw.offset + LengthSize, raw.length - LengthSize - ChecksumSize);
        BinaryReader reader(body, &registry);
        reader.skip(raw.valueStart);
        DecodedFrame decoded{raw.key, {}, true, false, raw.offset, raw.length};
        if (reader.remaining() > 0) {
            decoded.deleted = false;
            if (latest.value(raw.key) == i) {
                decoded.value = reader.readValue();
            } else {
                reader.skipValue();
                decoded.superseded = true;
            }
        }
        scan.frames.append(std::move(decoded));
    }
    if (keyFailure)
        std::rethrow_exception(keyFailure);
    scan.validBytes = offset;
    return scan;
}

} // namespace velanto::FrameCodec
