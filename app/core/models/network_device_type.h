#pragma once

#include <QString>

namespace velanto {

// The project slot that the user picks for a device found on the network.
enum class NetworkDeviceType { undefined = 0, master = 1, slave1 = 2, slave2 = 3 };

namespace NetworkDeviceTypes {
// The value's own name: "undefined", "master", "slave1", "slave2".
QString name(NetworkDeviceType type);
// The text form: "NetworkDeviceType.master".
QString text(NetworkDeviceType type);
// What the scanner shows for the slot: "Master 1", "Slave 1", "Slave 2", "Não definido".
QString label(NetworkDeviceType type);
} // namespace NetworkDeviceTypes

} // namespace velanto
