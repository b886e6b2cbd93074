#pragma once

#include "core/box/box_key.h"

#include <QByteArray>
#include <QVariant>

namespace velanto {

class TypeRegistry;

// Builds the box encoding in a growing buffer.
class BinaryWriter {
public:
    explicit BinaryWriter(const TypeRegistry *registry = nullptr);

    void writeByte(quint8 value);
    void writeBool(bool value);
    void writeUint32(quint32 value);
    void writeDouble(double value);
    void writeInteger(qint64 value);
    // Byte count, then the UTF-8 bytes.
    void writeString(const QString &text);
    void writeBytes(QByteArrayView bytes);

    void writeKey(const BoxKey &key);
    // One typed value: the tag chosen from the value's kind, then its encoding.
    void writeValue(const QVariant &value);

    // Levels of lists, maps and record bodies open around the next value.
    int depth() const { return m_depth; }
    // The deepest level entered so far; a record that keeps its encoded body
    // measures the body's own depth with it.
    int deepest() const { return m_deepest; }
    void setDeepest(int depth) { m_deepest = depth; }
    // Fails as a nested value would when `levels` more levels do not fit.
    void requireNesting(int levels) const;

    void patchUint32(qsizetype position, quint32 value);
    const QByteArray &buffer() const { return m_buffer; }
    qsizetype size() const { return m_buffer.size(); }

private:
    void writeCount(qsizetype count);

    QByteArray m_buffer;
    const TypeRegistry *m_registry;
    int m_depth = 0;
    int m_deepest = 0;
};

} // namespace velanto
