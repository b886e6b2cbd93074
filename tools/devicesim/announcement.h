#pragma once

#include "device_profile.h"

#include <QByteArray>

namespace velanto::devicesim {

inline constexpr int kAnnouncementSize = 64;
inline constexpr int kMacOffset = 23;
inline constexpr int kSerialOffset = 29;
inline constexpr int kFirmwareOffset = 45;
// Anything shorter than this is not an announcement to a listener.
inline constexpr int kShortestAnnouncement = 47;

// The datagram a device sends to port 4055 to make itself known: hardware
// address at 23, serial at 29, firmware (little-endian) at 45. The other bytes
// carry nothing that a listener reads.
QByteArray buildAnnouncement(const DeviceProfile &profile);

} // namespace velanto::devicesim
