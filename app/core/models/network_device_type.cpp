/*
 * Turns a project slot into its plain name, its qualified text form or the label shown to the
 * user.
 */
#include "core/models/network_device_type.h"

namespace velanto::NetworkDeviceTypes {

QString name(NetworkDeviceType type)
{
    switch (type) {
    case NetworkDeviceType::master:
        return QStringLiteral("master");
    case NetworkDeviceType::slave1:
        return QStringLiteral("slave1");
    case NetworkDeviceType::slave2:
        return QStringLiteral("slave2");
    // Leaves the switch for the return below, which also answers for a number cast to the type
    // that matches no enumerator.
    case NetworkDeviceType::undefined:
        break;
    }
    return QStringLiteral("undefined");
}

QString text(NetworkDeviceType type)
{
    return QStringLiteral("NetworkDeviceType.") + name(type);
}

// User-facing text in Portuguese, unlike name(); do not compare or store it as the slot's value.
QString label(NetworkDeviceType type)
{
    switch (type) {
    case NetworkDeviceType::master:
        return QStringLiteral("Master 1");
    case NetworkDeviceType::slave1:
        return QStringLiteral("Slave 1");
    case NetworkDeviceType::slave2:
        return QStringLiteral("Slave 2");
    case NetworkDeviceType::undefined:
        break;
    }
    return QStringLiteral("Não definido");
}

} // namespace velanto::NetworkDeviceTypes
