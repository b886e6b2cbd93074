#pragma once

#include "core/box/box_key.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace velanto {

class TypeAdapter;

class TypeRegistry;

// The memory that decoded values may take, earned by the bytes read: at most
// kBytesPerInputByte bytes per byte of input, plus kSlack so that a value of a
// few bytes can still build its containers. What is charged is an estimate, on
// the high side, of the heap the values take: an element of a list costs a QVariant (32 bytes)
// however few bytes it has on disk, and every text a heap block. The
// application's records are charged about 7 bytes per byte read (and really
// take about 4), so 16 leaves the user's own store room to spare, while a file
// made of one-byte elements is refused as soon as a list declares its count,
// before anything is allocated.
class ReadAllowance {
public:
    static constexpr qint64 kBytesPerInputByte = 16;
    static constexpr qint64 kSlack = 4096;

    explicit ReadAllowance(qint64 inputBytes) : m_left(kBytesPerInputByte * inputBytes + kSlack) {}

    // Fails, before the memory is allocated, when `bytes` is more than is left.
    void take(qint64 bytes)
    {
        if (bytes < 0 || bytes > m_left) [[unlikely]]
            failTooLarge();
        m_left -= bytes;
    }
    qint64 left() const { return m_left; }

private:
    [[noreturn]] static void failTooLarge();

    qint64 m_left;
};

// Reads the box encoding from a bounded byte range. Every length taken from the
// data is checked against the bytes left before anything is allocated, so a
// hostile file can only make a read fail, and what the values take in memory is
// charged to an allowance earned by the input's size (ReadAllowance).
class BinaryReader {
public:
    // Without an allowance, the reader earns its own from `data`; readers of one
    // file share the file's.
    explicit BinaryReader(QByteArrayView data, const TypeRegistry *registry = nullptr,
                          ReadAllowance *allowance = nullptr);
    BinaryReader(const BinaryReader &) = delete;
    BinaryReader &operator=(const BinaryReader &) = delete;

    qsizetype remaining() const { return m_data.size() - m_pos; }
    qsizetype position() const { return m_pos; }

    // The primitives are defined here: a file is read a byte at a time, and a
    // call into the library for each byte costs more than the byte.
    quint8 readByte()
    {
        require(1);
        return static_cast<quint8>(m_data[m_pos++]);
    }
    bool readBool() { return readByte() != 0; }
    quint32 readUint32()
    {
        require(4);
        const quint32 value = qFromLittleEndian<quint32>(m_data.data() + m_pos);
        m_pos += 4;
        return value;
    }
    double readDouble()
    {
        require(8);
        const quint64 bits = qFromLittleEndian<quint64>(m_data.data() + m_pos);
        m_pos += 8;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    qint64 readInteger()
    {
        const double value = readDouble();
        // Converting a non-finite or out-of-range double is undefined behaviour.
        if (!std::isfinite(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0) [[unlikely]]
            failIntegerRange();
        return static_cast<qint64>(value);
    }
    QString readString(qsizetype byteCount);
    QString readString();
    QByteArray readBytes(qsizetype count);
    void skip(qint64 count)
    {
        require(count);
        m_pos += count;
    }

    BoxKey readKey();
    // One typed value: its tag byte, then its encoding.
    QVariant readValue();
    // Walks over one typed value with the same checks as readValue, without
    // building it.
    void skipValue();

    // Charges memory that a layout allocates beyond the values it reads.
    void charge(qint64 bytes) { m_allowance->take(bytes); }

private:
    void require(qint64 count) const
    {
        if (count < 0 || count > remaining()) [[unlikely]]
            failShort();
    }
    [[noreturn]] static void failShort();
    [[noreturn]] static void failIntegerRange();
    QVariant readRecord(quint8 tag);
    const TypeAdapter *adapterForTag(quint8 tag) const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    const TypeRegistry *m_registry;
    ReadAllowance m_ownAllowance;
    ReadAllowance *m_allowance;
    int m_depth = 0;
};

} // namespace velanto
