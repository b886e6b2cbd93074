#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velanto {
Q_NAMESPACE
QML_NAMED_ELEMENT(Enums)

// Declaration order is the stored code (0, 1, 2).
enum class DeviceType { master = 0, slave = 1 };
Q_ENUM_NS(DeviceType)

enum class MonoSide { undefined = 0, left = 1, right = 2 };
Q_ENUM_NS(MonoSide)

enum class ZoneMode { stereo = 0, mono = 1 };
Q_ENUM_NS(ZoneMode)

// The value's own name ("master", "left", "stereo"): sent on the wire and shown by tools.
template <typename E>
QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

// The text form: "DeviceType.master".
template <typename E>
QString enumText(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().enumName()) + u'.' + enumName(value);
}

namespace DeviceTypes {
// Letters only, lower case: "Slave", "slave1" and "SLAVE 2" are slaves; anything
// that is not a slave is a master.
DeviceType fromString(const QString &text);
} // namespace DeviceTypes

} // namespace velanto
