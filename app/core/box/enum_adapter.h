/*
 * Binds the values of one C++ enumeration to single code bytes and display names. The abstract
 * base offers the name lookups to callers that do not know the enumeration type; the template
 * implements them, and the binary layout, over one list of entries searched from the front.
 * Reading tolerates an unknown code, while writing or naming a value outside the list throws.
 */
#pragma once

#include "core/box/binary_reader.h"
#include "core/box/binary_writer.h"
#include "core/box/type_adapter.h"
#include "core/utils/app_exception.h"

#include <QList>
#include <QStringList>

namespace velanto {

// An enumeration layout: the body is one code byte. Reading maps unknown codes
// to a fallback value instead of failing.
class EnumAdapter : public TypeAdapter {
public:
    virtual QStringList valueNames() const = 0;
    virtual QString valueName(const QVariant &value) const = 0;
    // An invalid QVariant when no value has that name.
    virtual QVariant fromName(const QString &name) const = 0;
};

template<typename E>
class EnumLayout : public EnumAdapter {
public:
    // When entries share a code, name or value, the first in the list wins. Two codes listed for
    // one value therefore both read as that value, and the first is the one written.
    struct Value {
        E value;
        quint8 code;
        QString name;
    };

    EnumLayout(int typeId, const QString &typeName, QList<Value> values, E readFallback)
        : m_typeId(typeId), m_typeName(typeName), m_values(std::move(values)), m_fallback(readFallback)
    {
    }

    int typeId() const override { return m_typeId; }
    QMetaType kind() const override { return QMetaType::fromType<E>(); }
    QString typeName() const override { return m_typeName; }

    QVariant read(BinaryReader &reader) const override
    {
        const quint8 code = reader.readByte();
        for (const Value &entry : m_values) {
            if (entry.code == code)
                return QVariant::fromValue(entry.value);
        }
        // With codes 0 and 1 listed, a stored 7 ends here. Writing the result again stores the
        // fallback's own code, not 7.
        return QVariant::fromValue(m_fallback);
    }

    void write(BinaryWriter &writer, const QVariant &value) const override
    {
        writer.writeByte(find(value).code);
    }

    QStringList valueNames() const override
    {
        QStringList names;
        for (const Value &entry : m_values)
            names.append(entry.name);
        return names;
    }

    QString valueName(const QVariant &value) const override { return find(value).name; }

    QVariant fromName(const QString &name) const override
    {
        for (const Value &entry : m_values) {
            if (entry.name == name)
                return QVariant::fromValue(entry.value);
        }
        return {};
    }

private:
    // The returned reference points into m_values, so it lasts as long as the layout.
    const Value &find(const QVariant &value) const
    {
        const E e = value.value<E>();
        for (const Value &entry : m_values) {
            if (entry.value == e)
                return entry;
        }
        // The cast lets a scoped enumeration, which does not convert to a number implicitly,
        // appear in the message.
        throw AppException(QStringLiteral("Cannot write %1: value %2 has no code.")
                               .arg(m_typeName)
                               .arg(static_cast<long long>(e)));
    }

    int m_typeId;
    QString m_typeName;
    QList<Value> m_values;
    E m_fallback;
};

} // namespace velanto
