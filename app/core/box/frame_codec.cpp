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
// A frame's span, its decoded entry and its place in the table of latest frames.
constexpr qint64 kFrameBookkeeping = qint64(sizeof(FrameSpan) + sizeof(DecodedFrame)) + 64;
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

FrameSpans spans(QByteArrayView data, ReadAllowance &allowance)
{
    FrameSpans found;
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
        const QByteArrayView body = frame.sliced(LengthSize, length - LengthSize - ChecksumSize);
        BinaryReader reader(body, nullptr, &allowance);
        try {
            // The frame's place in every list that decodeAll keeps of it.
            reader.charge(kFrameBookkeeping);
            BoxKey key = reader.readKey();
            found.frames.append({std::move(key), body.sliced(reader.position()), offset, length});
        } catch (...) {
            // Frames before this one fail first if their values are unsound,
            // as they would when read one after another.
            found.keyFailure = std::current_exception();
            break;
        }
        offset += length;
    }
    found.validBytes = offset;
    return found;
}

FrameScan decodeAll(QByteArrayView data, const TypeRegistry &registry)
{
    ReadAllowance allowance(data.size());
    const FrameSpans found = spans(data, allowance);

    // Only the latest frame of a key is built into a value; the others are
    // replaced anyway, and building every overwritten copy of a large value
    // would make opening cost a multiple of reading the file.
    QHash<BoxKey, qsizetype> latest;
    for (qsizetype i = 0; i < found.frames.size(); ++i)
        latest.insert(found.frames[i].key, i);

    FrameScan scan;
    scan.frames.reserve(found.frames.size());
    for (qsizetype i = 0; i < found.frames.size(); ++i) {
        const FrameSpan &span = found.frames[i];
        BinaryReader reader(span.value, &registry, &allowance);
        DecodedFrame decoded{span.key, {}, true, false, span.offset, span.length};
        if (reader.remaining() > 0) {
            decoded.deleted = false;
            if (latest.value(span.key) == i) {
                decoded.value = reader.readValue();
            } else {
                reader.skipValue();
                decoded.superseded = true;
            }
        }
        scan.frames.append(std::move(decoded));
    }
    if (found.keyFailure)
        std::rethrow_exception(found.keyFailure);
    scan.validBytes = found.validBytes;
    return scan;
}

} // namespace velanto::FrameCodec
