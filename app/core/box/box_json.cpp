/*
 * Turns box values into JSON text and reads such text back. For a dump, the file's frames are
 * decoded and replayed into a BoxContents, and writeValue then prints each live entry, calling
 * itself for nested values. For parsing, EntryParser walks the JSON tree the same way and asks the
 * type registry for record layouts and enumeration names. JSON has fewer types than a box, so the
 * declared type of a record field travels down with its value to settle which type is meant.
 */
#include "core/box/box_json.h"

#include "core/box/box_contents.h"
#include "core/box/box_map.h"
#include "core/box/enum_adapter.h"
#include "core/box/frame_codec.h"
#include "core/box/record_adapter.h"
#include "core/box/type_registry.h"
#include "core/utils/app_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace velanto::BoxJson {

namespace {

// QJsonDocument takes only an array or an object at its root, so the text is escaped inside a
// one-element array and the brackets are cut off: ["a"] becomes "a".
QByteArray quoted(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray number(double value)
{
    // JSON has no spelling for infinities and NaN.
    if (!std::isfinite(value))
        return "null";
    // The shortest digits that read back to the same double; a whole one such as 3.0 comes out as
    // 3.
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// Joins the formatted elements with commas; an empty list gives [].
template<typename List, typename Format>
QByteArray array(const List &list, Format format)
{
    QByteArray out = "[";
    bool first = true;
    for (const auto &element : list) {
        if (!first)
            out += ", ";
        first = false;
        out += format(element);
    }
    return out + "]";
}

// Appends to out as it goes, so when a nested value cannot be shown, the exception leaves out
// partly written.
void writeValue(QByteArray &out, const QVariant &value, const TypeRegistry &registry)
{
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += "null";
        return;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        out += QByteArray::number(value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out += number(value.toDouble());
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QMetaType::QString:
        out += quoted(value.toString());
        return;
    case QMetaType::QByteArray:
        // The cast keeps bytes above 127 from printing as negative numbers: 0xFF gives 255, not
        // -1.
        out += array(value.toByteArray(), [](char c) { return QByteArray::number(quint8(c)); });
        return;
    case QMetaType::QStringList:
        out += array(value.toStringList(), quoted);
        return;
    case QMetaType::QVariantList:
        out += array(value.toList(), [&](const QVariant &element) {
            QByteArray item;
            writeValue(item, element, registry);
            return item;
        });
        return;
    default:
        break;
    }
    // These list types and BoxMap have no compile-time type id that could serve as a case label,
    // so they are compared one by one after the switch.
    if (type == QMetaType::fromType<QList<qint64>>()) {
        out += array(value.value<QList<qint64>>(), [](qint64 n) { return QByteArray::number(n); });
        return;
    }
    if (type == QMetaType::fromType<QList<double>>()) {
        out += array(value.value<QList<double>>(), number);
        return;
    }
    if (type == QMetaType::fromType<QList<bool>>()) {
        out += array(value.value<QList<bool>>(), [](bool b) { return QByteArray(b ? "true" : "false"); });
        return;
    }
    if (type == QMetaType::fromType<BoxMap>()) {
        out += "{\"$map\": ";
        // Pairs instead of object members, because a member name can only be a text while a map
        // key may be a number or a record.
        out += array(value.value<BoxMap>().entries, [&](const QPair<QVariant, QVariant> &entry) {
            QByteArray item = "[";
            writeValue(item, entry.first, registry);
            item += ", ";
            writeValue(item, entry.second, registry);
            return item + "]";
        });
        out += "}";
        return;
    }

    // A dynamic_cast of a null pointer gives null, so a missing adapter and one of another kind
    // both fall through to the throw at the end.
    const TypeAdapter *adapter = registry.adapterForType(type);
    if (const auto *enumeration = dynamic_cast<const EnumAdapter *>(adapter)) {
        out += quoted(enumeration->valueName(value));
        return;
    }
    if (const auto *record = dynamic_cast<const RecordAdapter *>(adapter)) {
        out += "{\"$type\": " + quoted(record->typeName());
        const QVariantList values = record->fieldValues(value);
        // Names and values are matched by position, and the loop stops at the shorter of the two
        // lists.
        for (qsizetype i = 0; i < record->fields().size() && i < values.size(); ++i) {
            out += ", " + quoted(record->fields()[i].name) + ": ";
            writeValue(out, values[i], registry);
        }
        out += "}";
        return;
    }
    throw AppException(QStringLiteral("Cannot show a value of kind %1.").arg(QString::fromLatin1(type.name())));
}

// Builds values from JSON and carries a path such as entries[2].value.name along, so that an error
// can say where it arose. It keeps a reference to the registry, which must outlive the parser.
class EntryParser {
public:
    explicit EntryParser(const TypeRegistry &registry) : m_registry(registry) {}

    // The expected type steers numbers and texts, and the element type becomes the expected type
    // of each array element. With an element type of double, [1, 2] gives two doubles; without one
    // it gives two qint64 values. Arrays nested deeper get no element type, and the result is a
    // QVariantList in either case.
    QVariant value(const QJsonValue &json, const QString &path, QMetaType expected = {},
                   QMetaType element = {}) const
    {
        switch (json.type()) {
        case QJsonValue::Null:
            // An invalid QVariant, which writeValue prints as null again.
            return {};
        case QJsonValue::Bool:
            return QVariant::fromValue(json.toBool());
        case QJsonValue::Double:
            return numberValue(json.toDouble(), path, expected);
        case QJsonValue::String:
            return textValue(json.toString(), path, expected);
        case QJsonValue::Array: {
            QVariantList list;
            const QJsonArray array = json.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                list.append(value(array[i], path + QStringLiteral("[%1]").arg(i), element));
            return QVariant::fromValue(list);
        }
        case QJsonValue::Object:
            return objectValue(json.toObject(), path);
        default:
            fail(path, QStringLiteral("is not a JSON value"));
        }
    }

private:
    [[noreturn]] static void fail(const QString &path, const QString &what)
    {
        throw AppException(path + u' ' + what + u'.');
    }

    static QVariant numberValue(double number, const QString &path, QMetaType expected)
    {
        // Up to 2^53 a double holds every whole number exactly; beyond that, neighbouring integers
        // merge, so such a number is not taken for an integer.
        const bool integral = std::isfinite(number) && std::trunc(number) == number
            && std::fabs(number) <= 9007199254740992.0;
        // This test must come before the integral one, or 3 in a double field would turn into a
        // qint64. With no expected type 3 becomes a qint64 and 3.5 a double; in a qint64 field 3.5
        // is refused.
        if (expected == QMetaType::fromType<double>())
            return QVariant::fromValue(number);
        if (integral)
            return QVariant::fromValue(static_cast<qint64>(number));
        if (expected == QMetaType::fromType<qint64>())
            fail(path, QStringLiteral("must be an integer"));
        return QVariant::fromValue(number);
    }

    QVariant textValue(const QString &text, const QString &path, QMetaType expected) const
    {
        // Only a field or element declared as an enumeration has its text looked up as a value
        // name; other text stays a QString.
        const auto *enumeration = dynamic_cast<const EnumAdapter *>(m_registry.adapterForType(expected));
        if (!enumeration)
            return QVariant::fromValue(text);
        QVariant value = enumeration->fromName(text);
        // An unknown name comes back as an invalid QVariant, and the error lists the names that
        // would do.
        if (!value.isValid())
            fail(path, QStringLiteral("is not a %1 value (one of %2)")
                           .arg(enumeration->typeName(), enumeration->valueNames().join(QStringLiteral(", "))));
        return value;
    }

    QVariant objectValue(const QJsonObject &object, const QString &path) const
    {
        // Looked for before "$type"; a map object may hold no other member, so one with both is
        // refused.
        if (object.contains(QStringLiteral("$map"))) {
            if (object.size() != 1 || !object.value(QStringLiteral("$map")).isArray())
                fail(path, QStringLiteral("must be {\"$map\": [[key, value], ...]}"));
            BoxMap map;
            const QJsonArray entries = object.value(QStringLiteral("$map")).toArray();
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QString entryPath = path + QStringLiteral(".$map[%1]").arg(i);
                const QJsonArray pair = entries[i].toArray();
                if (!entries[i].isArray() || pair.size() != 2)
                    fail(entryPath, QStringLiteral("must be a [key, value] pair"));
                // Keys and values are parsed without an expected type, and pairs are appended as
                // they come, so order and repeated keys survive.
                map.entries.append({value(pair[0], entryPath + QStringLiteral("[0]")),
                                    value(pair[1], entryPath + QStringLiteral("[1]"))});
            }
            return QVariant::fromValue(map);
        }

        const QJsonValue typeName = object.value(QStringLiteral("$type"));
        // A missing member reads as undefined, so this catches both an absent "$type" and one that
        // is not a text.
        if (!typeName.isString())
            fail(path, QStringLiteral("needs a \"$type\" (a record) or \"$map\" (a map)"));
        const auto *layout = dynamic_cast<const RecordAdapter *>(m_registry.adapterForName(typeName.toString()));
        if (!layout)
            fail(path, QStringLiteral("has an unknown record type \"%1\"").arg(typeName.toString()));

        // Members are matched to fields by name, so their order in the JSON does not matter. A
        // field the JSON leaves out is not set here, and build gets the fields without it.
        RecordFields fields(*layout);
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == QLatin1String("$type"))
                continue;
            const FieldLayout *fieldLayout = nullptr;
            for (const FieldLayout &candidate : layout->fields()) {
                if (candidate.name == it.key())
                    fieldLayout = &candidate;
            }
            // An unknown member is an error instead of being skipped, so a misspelt field name
            // cannot silently lose its value.
            if (!fieldLayout)
                fail(path, QStringLiteral("has no field \"%1\" in %2").arg(it.key(), layout->typeName()));
            fields.set(fieldLayout->number, value(it.value(), path + u'.' + it.key(), fieldLayout->type, fieldLayout->elementType));
        }
        // Only build is inside the try: errors from nested values already carry their own, deeper
        // path and must not be wrapped again.
        try {
            return layout->build(fields);
        } catch (const AppException &error) {
            fail(path, QStringLiteral("is not a valid record: ") + error.message());
        }
    }

    const TypeRegistry &m_registry;
};

// The JSON type decides the kind of key: "5" is a text key and 5 an integer key. 5.5, -1 and
// 4294967296 are refused.
BoxKey parseKey(const QJsonValue &json, const QString &path)
{
    if (json.isString())
        return BoxKey(json.toString());
    const double number = json.toDouble(-1);
    // The range is checked before the cast, because converting a double that does not fit into
    // quint32 is undefined.
    if (json.isDouble() && std::trunc(number) == number && number >= 0 && number <= 4294967295.0)
        return BoxKey::integer(static_cast<quint32>(number));
    throw AppException(path + QStringLiteral(".key must be a text or an integer from 0 to 4294967295."));
}

} // namespace

QByteArray valueToJson(const QVariant &value, const TypeRegistry &registry)
{
    QByteArray out;
    writeValue(out, value, registry);
    return out;
}

// Replays the frames in scan order, so later ones win. If a file writes a, then b, then a again,
// the dump lists b before a, because a now stands at its newer frame, and reports one stale frame.
Dump dumpFile(QByteArrayView fileData, const TypeRegistry &registry)
{
    const FrameScan scan = FrameCodec::decodeAll(fileData, registry);
    BoxContents contents;
    for (const DecodedFrame &frame : scan.frames)
        contents.apply(frame);

    QByteArray out = "{\n  \"entries\": [";
    const QList<BoxKey> keys = contents.keysInFileOrder();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const BoxKey &key = keys[i];
        out += i == 0 ? "\n    {\"key\": " : ",\n    {\"key\": ";
        out += key.isText() ? quoted(key.text()) : QByteArray::number(key.id());
        out += ", \"value\": ";
        // find cannot return null here: the keys came from these contents, which have not changed
        // since.
        writeValue(out, contents.find(key)->value, registry);
        out += "}";
    }
    out += keys.isEmpty() ? "],\n" : "\n  ],\n";
    out += "  \"staleFrames\": " + QByteArray::number(contents.staleFrames()) + ",\n";
    out += "  \"validBytes\": " + QByteArray::number(scan.validBytes) + ",\n";
    out += "  \"fileBytes\": " + QByteArray::number(fileData.size()) + "\n}\n";
    // Equal sizes mean that the scan reached the end of the file.
    return {out, scan.validBytes == fileData.size()};
}

// Only "entries" is read, so the counts and sizes of a dump may be absent or out of date. The
// first error throws and no partial list is returned. A repeated key is kept each time, in array
// order.
QList<QPair<BoxKey, QVariant>> parseEntries(const QByteArray &json, const TypeRegistry &registry)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppException(QStringLiteral("Not valid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!document.isObject() || !document.object().value(QStringLiteral("entries")).isArray())
        throw AppException(QStringLiteral("The JSON must be an object with an \"entries\" array."));

    const EntryParser parser(registry);
    QList<QPair<BoxKey, QVariant>> entries;
    const QJsonArray array = document.object().value(QStringLiteral("entries")).toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString path = QStringLiteral("entries[%1]").arg(i);
        const QJsonObject entry = array[i].toObject();
        // Testing with contains tells a missing "value", which is an error, from an explicit null,
        // which is a value.
        if (!array[i].isObject() || !entry.contains(QStringLiteral("key")) || !entry.contains(QStringLiteral("value")))
            throw AppException(path + QStringLiteral(" must be an object with \"key\" and \"value\"."));
        entries.append({parseKey(entry.value(QStringLiteral("key")), path),
                        parser.value(entry.value(QStringLiteral("value")), path + QStringLiteral(".value"))});
    }
    return entries;
}

} // namespace velanto::BoxJson
