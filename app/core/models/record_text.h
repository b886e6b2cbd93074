#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/enums/enums.h"

// The text form of records: the type name, then the properties in parentheses,
// separated by ", " (lists in square brackets, enumerations as Type.value).
namespace velanto::RecordText {

inline QString part(const QString &v) { return v; }
inline QString part(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString part(int v) { return QString::number(v); }
inline QString part(DeviceType v) { return enumText(v); }
inline QString part(MonoSide v) { return enumText(v); }
inline QString part(ZoneMode v) { return enumText(v); }
template <typename R>
auto part(const R &record) -> decltype(record.toString()) { return record.toString(); }
template <typename R>
QString part(const QList<R> &list)
{
    QStringList items;
    for (const R &r : list)
        items << part(r);
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

template <typename... Ts>
QString form(const char *type, const Ts &...values)
{
    QStringList parts{part(values)...};
    return QString::fromLatin1(type) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace velanto::RecordText
