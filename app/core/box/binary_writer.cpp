/*
 * Turns keys and dynamic values into little-endian bytes appended to one growing buffer. Scalar
 * writers form the base; strings and lists put a 32-bit count in front of their content. Values
 * begin with a one-byte tag, and lists, maps and records recurse through the same writer, sharing
 * a depth counter that limits nesting. An exception does not take back bytes already appended, so
 * after a failure the buffer may end in a partial value.
 */
#include "core/box/binary_writer.h"

#include "core/box/box_map.h"
#include "core/box/type_adapter.h"
#include "core/box/type_registry.h"
#include "core/box/value_nesting.h"
#include "core/box/value_tags.h"
#include "core/utils/app_exception.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace velanto {

BinaryWriter::BinaryWriter(const TypeRegistry *registry)
    : m_registry(registry)
{
    m_buffer.reserve(4096);
}

void BinaryWriter::writeByte(quint8 value)
{
    m_buffer.append(static_cast<char>(value));
}

void BinaryWriter::writeBool(bool value)
{
    writeByte(value ? 1 : 0);
}

void BinaryWriter::writeUint32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 4);
}

void BinaryWriter::writeDouble(double value)
{
    quint64 bits;
    // Copies the bit pattern unchanged, so negative zero and NaN payloads survive; the integer
    // form is what can then be put in a fixed byte order.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_buffer.append(bytes, 8);
}

// Integers take the same 8 bytes as doubles, which hold every whole number up to 2^53 in magnitude
// exactly.
void BinaryWriter::writeInteger(qint64 value)
{
    writeDouble(static_cast<double>(value));
}

void BinaryWriter::writeCount(qsizetype count)
{
    // The largest count that fits is 4294967295; checking before the cast keeps a bigger one from
    // wrapping to a small, wrong count.
    if (count < 0 || quint64(count) > std::numeric_limits<quint32>::max())
        throw AppException(QStringLiteral("Value too large to store."));
    writeUint32(static_cast<quint32>(count));
}

void BinaryWriter::writeString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    writeCount(utf8.size());
    m_buffer.append(utf8);
}

// Appends no length, so the caller has to write one first if the reader needs it, as the byte
// array case of writeValue does.
void BinaryWriter::writeBytes(QByteArrayView bytes)
{
    m_buffer.append(bytes.data(), bytes.size());
}

// A leading 0 marks a numeric key of five bytes in total; a leading 1 marks text, followed by a
// one-byte length and the UTF-8 bytes.
void BinaryWriter::writeKey(const BoxKey &key)
{
    if (!key.isText()) {
        writeByte(0);
        writeUint32(key.id());
        return;
    }
    const QByteArray utf8 = key.text().toUtf8();
    // The limit counts encoded bytes, not characters: 128 letters of two bytes each make 256 and
    // are refused. Nothing has been appended at this point.
    if (utf8.size() > 255)
        throw AppException(QStringLiteral("Key \"%1\" is longer than 255 bytes.").arg(key.text()));
    writeByte(1);
    writeByte(static_cast<quint8>(utf8.size()));
    m_buffer.append(utf8);
}

namespace {
// Counts one level of nesting like NestingGuard and remembers the deepest.
class WriteLevel {
public:
    // The guard member is constructed before this body runs, so `depth` already includes the new
    // level when the maximum is taken.
    WriteLevel(int &depth, int &deepest) : m_guard(depth) { deepest = std::max(deepest, depth); }

private:
    NestingGuard m_guard;
};
} // namespace

void BinaryWriter::requireNesting(int levels) const
{
    // Reaching the limit exactly is allowed; only going past it fails.
    if (m_depth + levels > MaxValueNesting)
        throw AppException(QStringLiteral("Values are nested too deeply."));
}

void BinaryWriter::writeValue(const QVariant &value)
{
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        writeByte(ValueTag::Absent);
        return;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        writeByte(ValueTag::Integer);
        writeInteger(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        writeByte(ValueTag::Integer);
        // Converts straight from unsigned: going through writeInteger would turn values from 2^63
        // upwards negative.
        writeDouble(static_cast<double>(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        writeByte(ValueTag::Real);
        writeDouble(value.toDouble());
        return;
    case QMetaType::Bool:
        writeByte(ValueTag::Boolean);
        writeBool(value.toBool());
        return;
    // The declared type decides, not the content: a null QString is still written as text, with
    // count 0, rather than as absent.
    case QMetaType::QString:
        writeByte(ValueTag::Text);
        writeString(value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        writeByte(ValueTag::ByteList);
        writeCount(bytes.size());
        writeBytes(bytes);
        return;
    }
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        writeByte(ValueTag::TextList);
        writeCount(list.size());
        for (const QString &text : list)
            writeString(text);
        return;
    }
    case QMetaType::QVariantList: {
        // A list of dynamic values is always written element by element, each
        // with its own tag: that is the case for every list of records.
        const QVariantList list = value.toList();
        // Stays in scope until the return, so the elements are written one level deeper than the
        // list itself.
        WriteLevel level(m_depth, m_deepest);
        writeByte(ValueTag::List);
        writeCount(list.size());
        for (const QVariant &element : list)
            writeValue(element);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        WriteLevel level(m_depth, m_deepest);
        writeByte(ValueTag::Map);
        writeCount(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys go out as tagged text values, in the map's ascending key order.
            writeValue(it.key());
            writeValue(it.value());
        }
        return;
    }
    default:
        break;
    }

    // These list types get their ids at run time, so they cannot be case labels and are compared
    // here instead.
    if (type == QMetaType::fromType<QList<qint64>>() || type == QMetaType::fromType<QList<int>>()) {
        QList<qint64> list;
        if (type == QMetaType::fromType<QList<int>>()) {
            // Widened so that both integer lists share one tag and layout: three elements take 1 +
            // 4 + 3 * 8 = 29 bytes.
            const QList<int> ints = value.value<QList<int>>();
            for (int element : ints)
                list.append(element);
        } else {
            list = value.value<QList<qint64>>();
        }
        writeByte(ValueTag::IntegerList);
        writeCount(list.size());
        for (qint64 element : list)
            writeInteger(element);
        return;
    }
    if (type == QMetaType::fromType<QList<double>>()) {
        const QList<double> list = value.value<QList<double>>();
        writeByte(ValueTag::RealList);
        writeCount(list.size());
        for (double element : list)
            writeDouble(element);
        return;
    }
    if (type == QMetaType::fromType<QList<bool>>()) {
        const QList<bool> list = value.value<QList<bool>>();
        writeByte(ValueTag::BooleanList);
        writeCount(list.size());
        for (bool element : list)
            writeBool(element);
        return;
    }
    // Uses the same tag and layout as a QVariantMap, but keeps the order of `entries`.
    if (type == QMetaType::fromType<BoxMap>()) {
        const BoxMap map = value.value<BoxMap>();
        WriteLevel level(m_depth, m_deepest);
        writeByte(ValueTag::Map);
        writeCount(map.entries.size());
        for (const auto &entry : map.entries) {
            writeValue(entry.first);
            writeValue(entry.second);
        }
        return;
    }

    // Without a registry, every type not handled above ends in the exception.
    const TypeAdapter *adapter = m_registry ? m_registry->adapterForType(type) : nullptr;
    if (!adapter)
        throw AppException(QStringLiteral("Cannot write, unknown type: %1. Did you forget to register an adapter?")
                               .arg(QString::fromLatin1(type.name())));
    WriteLevel level(m_depth, m_deepest);
    // Record tags start at FirstRecord; the sum is narrowed to one byte, so it must not exceed
    // 255.
    writeByte(static_cast<quint8>(adapter->typeId() + ValueTag::FirstRecord));
    adapter->write(*this, value);
}

// Overwrites four bytes in place without growing the buffer, so they must already have been
// written at `position`, for instance as a placeholder.
void BinaryWriter::patchUint32(qsizetype position, quint32 value)
{
    qToLittleEndian(value, m_buffer.data() + position);
}

} // namespace velanto
