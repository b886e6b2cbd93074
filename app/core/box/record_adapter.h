#pragma once

#include "core/box/type_adapter.h"

#include <QCache>
#include <QList>
#include <QVarLengthArray>

#include <array>
#include <bitset>

namespace velanto {

// One numbered field of a record layout. `type` is the declared kind of the
// value (QString, qint64, bool, double, a record or enumeration type); a list
// field has type QVariantList and names its element kind in `elementType`.
// Generic readers (the box tool) use the declaration to turn text back into
// values; the binary format does not depend on it.
struct FieldLayout {
    quint8 number;
    QString name;
    QMetaType type;
    QMetaType elementType = QMetaType();
};

template<typename T>
FieldLayout field(quint8 number, const QString &name)
{
    return {number, name, QMetaType::fromType<T>()};
}

template<typename Element>
FieldLayout listField(quint8 number, const QString &name)
{
    return {number, name, QMetaType::fromType<QVariantList>(), QMetaType::fromType<Element>()};
}

class RecordAdapter;

// The fields of one record body as read, by number. The typed getters fail the
// read when a field is missing, absent or of another kind; the `...Or` getters
// give their default for a missing or absent field.
class RecordFields {
public:
    explicit RecordFields(const RecordAdapter &layout);

    void set(quint8 number, const QVariant &value) { slot(number) = value; }
    void set(quint8 number, QVariant &&value) { slot(number) = std::move(value); }
    bool contains(quint8 number) const { return m_present.test(number); }
    // Missing and absent both give an invalid QVariant.
    QVariant value(quint8 number) const
    {
        const QVariant *found = find(number);
        return found ? *found : QVariant();
    }

    QString text(quint8 number) const;
    QString textOr(quint8 number, const QString &fallback) const;
    qint64 integer(quint8 number) const;
    qint64 integerOr(quint8 number, qint64 fallback) const;
    double real(quint8 number) const;
    bool boolean(quint8 number) const;

    // A record or enumeration field of kind T.
    template<typename T>
    T record(quint8 number) const
    {
        return required(number, QMetaType::fromType<T>()).template value<T>();
    }

    // A list field whose elements are all of kind T.
    template<typename T>
    QList<T> records(quint8 number) const
    {
        const QVariantList &list = listOf(number);
        QList<T> result;
        result.reserve(list.size());
        for (const QVariant &element : list) {
            if (element.metaType() != QMetaType::fromType<T>())
                fail(number, QMetaType::fromType<T>());
            result.append(element.value<T>());
        }
        return result;
    }

private:
    const QVariant &required(quint8 number, QMetaType type) const;
    const QVariantList &listOf(quint8 number) const;
    [[noreturn]] void fail(quint8 number, QMetaType expected) const;
    const QVariant *find(quint8 number) const;
    QVariant &slot(quint8 number);

    const RecordAdapter &m_layout;
    // A record is read once per element of every list it sits in: its fields
    // sit by their place in the layout, without a table of their own.
    QVarLengthArray<QVariant, 16> m_values;
    std::bitset<256> m_present;
    // Numbers the layout does not declare, in the order they were set.
    QList<std::pair<quint8, QVariant>> m_undeclared;
};

// A record layout: the body is the field count, then for each field its number
// and its typed value. Subclasses list their fields and convert between the
// record and its field values; reading and writing the body is done here.
class RecordAdapter : public TypeAdapter {
public:
    RecordAdapter(int typeId, const QString &typeName, QMetaType kind, QList<FieldLayout> fields);

    int typeId() const final { return m_typeId; }
    QMetaType kind() const final { return m_kind; }
    QString typeName() const final { return m_typeName; }
    const QList<FieldLayout> &fields() const { return m_fields; }
    const FieldLayout *fieldByNumber(quint8 number) const;
    // The field's place in fields(), or -1 when the layout has no such number.
    int fieldIndex(quint8 number) const { return m_fieldIndex[number]; }

    QVariant read(BinaryReader &reader) const final;
    void skip(BinaryReader &reader) const final;
    void write(BinaryWriter &writer, const QVariant &value) const final;

    // The values of `record`, one per entry of fields(), in that order.
    virtual QVariantList fieldValues(const QVariant &record) const = 0;
    // Rebuilds a record; fails with AppException when a required field is unusable.
    virtual QVariant build(const RecordFields &fields) const = 0;

protected:
    // Records that never change under one identity (0: none) keep their
    // encoded body, so that saving a project re-encodes only what changed.
    virtual quint64 identityOf(const QVariant &record) const
    {
        Q_UNUSED(record);
        return 0;
    }

private:
    struct EncodedBody {
        QByteArray bytes;
        // Levels of nesting inside the body, checked again wherever it is reused.
        int depth = 0;
    };
    mutable QCache<quint64, EncodedBody> m_encoded{4 * 1024 * 1024};
    int m_typeId;
    QString m_typeName;
    QMetaType m_kind;
    QList<FieldLayout> m_fields;
    std::array<qint16, 256> m_fieldIndex;
};

// Typed base for the application's records: a layout implements `values` and `make`.
template<typename T>
class RecordLayout : public RecordAdapter {
public:
    RecordLayout(int typeId, const QString &typeName, QList<FieldLayout> fields)
        : RecordAdapter(typeId, typeName, QMetaType::fromType<T>(), std::move(fields))
    {
    }

    QVariantList fieldValues(const QVariant &record) const final { return values(record.value<T>()); }
    quint64 identityOf(const QVariant &record) const override { return identity(record.value<T>()); }
    QVariant build(const RecordFields &fields) const final { return QVariant::fromValue(make(fields)); }

protected:
    virtual QVariantList values(const T &record) const = 0;
    virtual T make(const RecordFields &fields) const = 0;
    virtual quint64 identity(const T &record) const
    {
        Q_UNUSED(record);
        return 0;
    }
};

template<typename T>
QVariantList toVariantList(const QList<T> &list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const T &element : list)
        result.append(QVariant::fromValue(element));
    return result;
}

} // namespace velanto
