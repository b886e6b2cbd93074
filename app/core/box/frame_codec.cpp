#include "core/box/frame_codec.h"

#include "core/box/binary_reader.h"
#include "core/box/binary_writer.h"
#include "core/utils/app_exception.h"

#include <QtEndian>

#include <zlib.h>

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
        DecodedFrame decoded{reader.readKey(), {}, true, offset, length};
        if (reader.remaining() > 0) {
            decoded.value = reader.readValue();
            decoded.deleted = false;
        }
        scan.frames.append(std::move(decoded));
        offset += length;
    }
    scan.validBytes = offset;
    return scan;
}

} // namespace velanto::FrameCodec
