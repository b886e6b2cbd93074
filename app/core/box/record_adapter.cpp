/*
 * Reads and writes record bodies as numbered fields, and gives layouts checked access to the
 * values read. On reading, RecordAdapter collects the fields into a RecordFields and hands it to
 * the subclass's build, whose typed getters throw if a field is unusable. On writing, the subclass
 * supplies the values in layout order, and the encoded body is cached when the record has a
 * nonzero identity. Declared numbers are resolved through a 256-entry index, so a field lookup
 * needs no search.
 */
#include "core/box/record_adapter.h"

#include "core/box/binary_reader.h"
#include "core/box/binary_writer.h"
#include "core/utils/app_exception.h"

#include <algorithm>

namespace velanto {

RecordFields::RecordFields(const RecordAdapter &layout) : m_layout(layout), m_values(layout.fields().size())
{
}

const QVariant *RecordFields::find(quint8 number) const
{
    // The presence bit separates a field that was never set from one stored as an invalid
    // QVariant; only the first gives null.
    if (!m_present.test(number))
        return nullptr;
    const int index = m_layout.fieldIndex(number);
    if (index >= 0)
        return &m_values[index];
    for (auto it = m_undeclared.crbegin(); it != m_undeclared.crend(); ++it) {
        if (it->first == number)
            return &it->second;
    }
    return nullptr;
}

// Returns the place to assign a field to, creating it if needed. The reference should be used at
// once, as set does, because a later append to m_undeclared may move its entries.
QVariant &RecordFields::slot(quint8 number)
{
    const int index = m_layout.fieldIndex(number);
    if (index >= 0) {
        m_present.set(number);
        return m_values[index];
    }
    if (m_present.test(number)) {
        for (auto &entry : m_undeclared) {
            if (entry.first == number)
                return entry.second;
        }
    }
    m_present.set(number);
    m_undeclared.append({number, QVariant()});
    return m_undeclared.last().second;
}

const QVariant &RecordFields::required(quint8 number, QMetaType type) const
{
    const QVariant *value = find(number);
    // The kind must match exactly, with no conversion: an int does not pass for a qint64. An
    // absent value has an invalid type and so fails here too.
    if (!value || value->metaType() != type)
        fail(number, type);
    return *value;
}

const QVariantList &RecordFields::listOf(quint8 number) const
{
    const QVariant &list = required(number, QMetaType::fromType<QVariantList>());
    // The kind was checked just above, so the cast is sound, and it hands out the stored list
    // without copying it. The reference lives no longer than this RecordFields.
    return *static_cast<const QVariantList *>(list.constData());
}

void RecordFields::fail(quint8 number, QMetaType expected) const
{
    const FieldLayout *fieldLayout = m_layout.fieldByNumber(number);
    const QString name = fieldLayout ? fieldLayout->name : QStringLiteral("?");
    throw AppException(QStringLiteral("Cannot read %1: field %2 (%3) is missing or not of kind %4.")
                           .arg(m_layout.typeName())
                           .arg(number)
                           .arg(name, QString::fromLatin1(expected.name())));
}

QString RecordFields::text(quint8 number) const
{
    return required(number, QMetaType::fromType<QString>()).toString();
}

QString RecordFields::textOr(quint8 number, const QString &fallback) const
{
    // The fallback covers only missing and absent fields; a value of another kind still throws,
    // through text().
    return value(number).isValid() ? text(number) : fallback;
}

qint64 RecordFields::integer(quint8 number) const
{
    return required(number, QMetaType::fromType<qint64>()).toLongLong();
}

qint64 RecordFields::integerOr(quint8 number, qint64 fallback) const
{
    return value(number).isValid() ? integer(number) : fallback;
}

double RecordFields::real(quint8 number) const
{
    return required(number, QMetaType::fromType<double>()).toDouble();
}

bool RecordFields::boolean(quint8 number) const
{
    return required(number, QMetaType::fromType<bool>()).toBool();
}

RecordAdapter::RecordAdapter(int typeId, const QString &typeName, QMetaType kind, QList<FieldLayout> fields)
    : m_typeId(typeId), m_typeName(typeName), m_kind(kind), m_fields(std::move(fields))
{
    // There is a slot for each possible quint8, so lookups need no range check; -1 marks a number
    // the layout does not declare.
    m_fieldIndex.fill(-1);
    // A number listed twice answers with its first field, as a search from
    // the front would.
    for (qsizetype i = m_fields.size() - 1; i >= 0; --i)
        m_fieldIndex[m_fields[i].number] = static_cast<qint16>(i);
}

const FieldLayout *RecordAdapter::fieldByNumber(quint8 number) const
{
    const int index = m_fieldIndex[number];
    return index >= 0 ? &m_fields[index] : nullptr;
}

QVariant RecordAdapter::read(BinaryReader &reader) const
{
    RecordFields fields(*this);
    const quint8 count = reader.readByte();
    for (quint8 i = 0; i < count; ++i) {
        const quint8 number = reader.readByte();
        // Later entries for a number replace earlier ones. Numbers this layout
        // does not know are walked over unbuilt: nothing would ever ask for
        // them, and building them would let a file fill memory beside the
        // record.
        if (m_fieldIndex[number] >= 0)
            fields.set(number, reader.readValue());
        else
            reader.skipValue();
    }
    // Missing fields are not noticed in the loop. Even an empty body reaches build, which decides
    // which fields it requires.
    return build(fields);
}

void TypeAdapter::skip(BinaryReader &reader) const
{
    (void)read(reader);
}

// Steps over the body in the same order as read but without calling build, so the record's own
// rules about required fields are not applied.
void RecordAdapter::skip(BinaryReader &reader) const
{
    const quint8 count = reader.readByte();
    for (quint8 i = 0; i < count; ++i) {
        reader.readByte();
        reader.skipValue();
    }
}

void RecordAdapter::write(BinaryWriter &writer, const QVariant &value) const
{
    const quint64 identity = identityOf(value);
    if (identity != 0) {
        if (const EncodedBody *body = m_encoded.object(identity)) {
            // The cached body may have been encoded at a shallower place, so its depth has to be
            // checked against the nesting bound from the current level.
            writer.requireNesting(body->depth);
            writer.writeBytes(body->bytes);
            return;
        }
    }
    const qsizetype start = writer.size();
    const int outer = writer.depth();
    const int deepestBefore = writer.deepest();
    // Lowering the mark to the current level makes it measure this body alone. With outer 2, an
    // earlier mark of 5 and a body reaching level 4, depth becomes 2 and the mark then returns to
    // 5.
    writer.setDeepest(outer);
    const QVariantList values = fieldValues(value);
    // Values are paired with field numbers by position, so a differing count would leave fields
    // without a value or drop some. The check comes before this body's first byte is written.
    if (values.size() != m_fields.size())
        throw AppException(QStringLiteral("Cannot write %1: %2 field values for %3 fields.")
                               .arg(m_typeName)
                               .arg(values.size())
                               .arg(m_fields.size()));
    writer.writeByte(static_cast<quint8>(m_fields.size()));
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        writer.writeByte(m_fields[i].number);
        writer.writeValue(values[i]);
    }
    const int depth = writer.deepest() - outer;
    writer.setDeepest(std::max(deepestBefore, writer.deepest()));
    if (identity != 0) {
        // The copy starts at the field count, so whatever was written earlier stays out and the
        // bytes can be reused at another position.
        const QByteArray bytes = writer.buffer().mid(start);
        // The cache takes ownership and counts cost in bytes; a body larger than the whole limit
        // is discarded at once.
        m_encoded.insert(identity, new EncodedBody{bytes, depth}, int(bytes.size()));
    }
}

} // namespace velanto
