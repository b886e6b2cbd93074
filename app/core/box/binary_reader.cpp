/*
 * Decodes box keys and tagged values from a bounded byte range, or walks past them. A value starts
 * with a tag byte that `readValue` and `skipValue` switch on; lists and maps recurse for their
 * elements, and tags without a case go to a registered adapter. Reading a list or map keeps one
 * order: take the count, require its smallest encoding, charge the memory, then reserve and fill.
 * Nested reads share the position, the allowance and the depth. A failure does not rewind the
 * bytes already consumed.
 */
#include "core/box/binary_reader.h"

#include "core/box/box_map.h"
#include "core/box/type_adapter.h"
#include "core/box/type_registry.h"
#include "core/box/value_nesting.h"
#include "core/box/value_tags.h"
#include "core/utils/app_exception.h"

namespace velanto {

namespace {
// What each allocation costs beside its contents: the array header and the
// allocator's own bookkeeping and rounding.
constexpr qint64 kHeapBlock = 32;
constexpr qint64 kSlot = sizeof(QVariant);
// A QVariant keeps a value of up to three pointers in itself; a larger record
// goes to a heap block of its own.
constexpr qsizetype kInlineValue = 3 * sizeof(void *);

// A text of 10 bytes is charged 32 + 20 = 52; an empty one costs nothing.
qint64 textCost(qint64 byteCount)
{
    // UTF-8 becomes at most one UTF-16 unit per byte.
    return byteCount > 0 ? kHeapBlock + 2 * byteCount : 0;
}
} // namespace

void ReadAllowance::failTooLarge()
{
    throw AppException(QStringLiteral("Values would take more memory than the file size allows."));
}

// The reader's own allowance is built even when a shared one is passed, but is then unused. The
// pointer may refer to that member, so a copied reader would charge the original's allowance.
BinaryReader::BinaryReader(QByteArrayView data, const TypeRegistry *registry, ReadAllowance *allowance)
    : m_data(data), m_registry(registry), m_ownAllowance(data.size()),
      m_allowance(allowance ? allowance : &m_ownAllowance)
{
}

void BinaryReader::failShort()
{
    throw AppException(QStringLiteral("Not enough bytes available."));
}

void BinaryReader::failIntegerRange()
{
    throw AppException(QStringLiteral("Integer value out of range."));
}
QString BinaryReader::readString(qsizetype byteCount)
{
    // Must come first: the charge and the decoding rely on this count. A negative count fails here
    // too.
    require(byteCount);
    charge(textCost(byteCount));
    // Malformed UTF-8 does not fail; it becomes replacement characters. The position moves by
    // bytes, not by characters.
    const QString text = QString::fromUtf8(m_data.data() + m_pos, byteCount);
    m_pos += byteCount;
    return text;
}

QString BinaryReader::readString()
{
    return readString(readUint32());
}

QByteArray BinaryReader::readBytes(qsizetype count)
{
    // Also keeps a negative count from the QByteArray constructor, which would take it as a
    // request to search for a terminating zero.
    require(count);
    // Unlike an empty text, an empty array is still charged its 32 bytes.
    charge(kHeapBlock + count);
    // This constructor copies, so the result does not depend on the input buffer.
    QByteArray bytes(m_data.data() + m_pos, count);
    m_pos += count;
    return bytes;
}

BoxKey BinaryReader::readKey()
{
    switch (readByte()) {
    case 0:
        // An integer key is a plain unsigned 32-bit number, whereas an integer value is stored as
        // a double.
        return BoxKey::integer(readUint32());
    case 1:
        // The length of a text key is a single byte, so a key has at most 255 bytes of UTF-8.
        return BoxKey(readString(readByte()));
    default:
        throw AppException(QStringLiteral("Unsupported key type. Frame might be corrupted."));
    }
}

QVariant BinaryReader::readValue()
{
    const quint8 tag = readByte();
    switch (tag) {
    case ValueTag::Absent:
        return {};
    case ValueTag::Integer:
        // The stored double loses any fraction here, so 2.9 gives 2; NaN or a number outside the
        // 64-bit range throws.
        return QVariant::fromValue(readInteger());
    case ValueTag::Real:
        return QVariant::fromValue(readDouble());
    case ValueTag::Boolean:
        return QVariant::fromValue(readBool());
    case ValueTag::Text:
        return QVariant::fromValue(readString());
    case ValueTag::ByteList:
        return QVariant::fromValue(readBytes(readUint32()));
    case ValueTag::IntegerList: {
        const quint32 count = readUint32();
        // Widened before multiplying: in 32 bits, a count of 536870912 times 8 would wrap to 0 and
        // pass.
        require(qint64(count) * 8);
        charge(kHeapBlock + qint64(count) * qint64(sizeof(qint64)));
        QList<qint64> list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            list.append(readInteger());
        return QVariant::fromValue(list);
    }
    case ValueTag::RealList: {
        const quint32 count = readUint32();
        require(qint64(count) * 8);
        charge(kHeapBlock + qint64(count) * qint64(sizeof(double)));
        QList<double> list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            list.append(readDouble());
        return QVariant::fromValue(list);
    }
    case ValueTag::BooleanList: {
        const quint32 count = readUint32();
        require(count);
        charge(kHeapBlock + qint64(count) * qint64(sizeof(bool)));
        QList<bool> list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            list.append(readBool());
        return QVariant::fromValue(list);
    }
    case ValueTag::TextList: {
        const quint32 count = readUint32();
        // Even an empty text takes its 4-byte length. The charge below covers only the QString
        // objects; `readString` charges their contents.
        require(qint64(count) * 4);
        charge(kHeapBlock + qint64(count) * qint64(sizeof(QString)));
        QStringList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            list.append(readString());
        return QVariant::fromValue(list);
    }
    case ValueTag::List: {
        const quint32 count = readUint32();
        // An element takes at least its tag byte. A list of 1000 absent values passes this check,
        // but as the whole input its 1005 bytes earn 20176, and the charge of 32 + 1000 * 32 =
        // 32032 refuses it.
        require(count);
        // An element is a QVariant however few bytes it takes on disk.
        charge(kHeapBlock + qint64(count) * kSlot);
        // Stays in scope while the elements recurse, on the same depth member that maps and
        // records use.
        NestingGuard guard(m_depth);
        QVariantList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            list.append(readValue());
        return QVariant::fromValue(list);
    }
    case ValueTag::Map: {
        const quint32 count = readUint32();
        // An entry is two values, a tag byte each at the least.
        require(qint64(count) * 2);
        charge(kHeapBlock + qint64(count) * 2 * kSlot);
        NestingGuard guard(m_depth);
        BoxMap map;
        map.entries.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            // The key comes first in the data, so it must be read first. Entries keep their stored
            // order, and a repeated key is appended, not merged.
            QVariant key = readValue();
            QVariant value = readValue();
            map.entries.append({std::move(key), std::move(value)});
        }
        return QVariant::fromValue(map);
    }
    default:
        return readRecord(tag);
    }
}

const TypeAdapter *BinaryReader::adapterForTag(quint8 tag) const
{
    // The store's own built-in kinds (dates, big integers) are never written by
    // the application, so every tag below the record range without a case
    // above is unknown here.
    const TypeAdapter *adapter = nullptr;
    // A record's tag is its type id plus the start of the record range. Without a registry, record
    // tags are unknown as well.
    if (tag >= ValueTag::FirstRecord && m_registry)
        adapter = m_registry->adapterForTypeId(tag - ValueTag::FirstRecord);
    // The message shows the raw tag, not the type id left after the subtraction.
    if (!adapter)
        throw AppException(QStringLiteral("Cannot read, unknown typeId: %1. Did you forget to register an adapter?")
                               .arg(tag));
    return adapter;
}

QVariant BinaryReader::readRecord(quint8 tag)
{
    const TypeAdapter *adapter = adapterForTag(tag);
    NestingGuard guard(m_depth);
    // With 8-byte pointers, a record of 24 bytes is charged nothing here and one of 40 bytes is
    // charged 72.
    const qsizetype size = adapter->kind().sizeOf();
    if (size > kInlineValue)
        charge(kHeapBlock + size);
    // The adapter continues on this same reader, so its fields draw on the same position,
    // allowance and depth.
    return adapter->read(*this);
}

void BinaryReader::skipValue()
{
    const quint8 tag = readByte();
    switch (tag) {
    case ValueTag::Absent:
        return;
    case ValueTag::Integer:
        // Decoded rather than skipped, so that a number out of range fails here as it does in
        // `readValue`.
        readInteger();
        return;
    case ValueTag::Real:
        skip(8);
        return;
    case ValueTag::Boolean:
        skip(1);
        return;
    // All three are a 4-byte count followed by that many bytes, and no byte value is refused when
    // they are read.
    case ValueTag::Text:
    case ValueTag::ByteList:
    case ValueTag::BooleanList:
        skip(readUint32());
        return;
    case ValueTag::IntegerList: {
        const quint32 count = readUint32();
        require(qint64(count) * 8);
        for (quint32 i = 0; i < count; ++i)
            readInteger();
        return;
    }
    case ValueTag::RealList:
        skip(qint64(readUint32()) * 8);
        return;
    case ValueTag::TextList: {
        const quint32 count = readUint32();
        // Refuses an impossible count at once instead of looping until the data runs out.
        require(qint64(count) * 4);
        for (quint32 i = 0; i < count; ++i)
            skip(readUint32());
        return;
    }
    case ValueTag::List: {
        const quint32 count = readUint32();
        require(count);
        NestingGuard guard(m_depth);
        for (quint32 i = 0; i < count; ++i)
            skipValue();
        return;
    }
    case ValueTag::Map: {
        const quint32 count = readUint32();
        require(qint64(count) * 2);
        NestingGuard guard(m_depth);
        for (quint32 i = 0; i < count; ++i) {
            skipValue();
            skipValue();
        }
        return;
    }
    default: {
        const TypeAdapter *adapter = adapterForTag(tag);
        NestingGuard guard(m_depth);
        // The adapter has to stop at the same byte as its `read` would, or the next value would
        // start at the wrong position.
        adapter->skip(*this);
        return;
    }
    }
}

} // namespace velanto
