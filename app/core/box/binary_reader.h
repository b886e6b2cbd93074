#pragma once

#include "core/box/box_key.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace velanto {

class TypeRegistry;

// Reads the box encoding from a bounded byte range. Every length taken from the
// data is checked against the bytes left before anything is allocated, so a
// hostile file can only make a read fail.
class BinaryReader {
public:
    explicit BinaryReader(QByteArrayView data, const TypeRegistry *registry = nullptr);

    qsizetype remaining() const { return m_data.size() - m_pos; }
    qsizetype position() const { return m_pos; }

    quint8 readByte();
    bool readBool();
    quint32 readUint32();
    double readDouble();
    qint64 readInteger();
    QString readString(qsizetype byteCount);
    QString readString();
    QByteArray readBytes(qsizetype count);
    void skip(qsizetype count);

    BoxKey readKey();
    // One typed value: its tag byte, then its encoding.
    QVariant readValue();

private:
    void require(qint64 count) const;
    QVariant readRecord(quint8 tag);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    const TypeRegistry *m_registry;
    int m_depth = 0;
};

} // namespace velanto
