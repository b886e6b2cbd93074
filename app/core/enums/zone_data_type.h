#pragma once

#include <QString>

namespace velanto {

// Which zone value a device reply carries.
enum class ZoneDataType { power, channel, volume, balance, equalizer };

namespace ZoneDataTypeExt {
// "ZoneDataType.volume".
QString toString(ZoneDataType type);
} // namespace ZoneDataTypeExt

} // namespace velanto
