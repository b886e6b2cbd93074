#include "announcement.h"

namespace velanto::devicesim {

QByteArray buildAnnouncement(const DeviceProfile &profile)
{
    QByteArray payload(kAnnouncementSize, '\0');
    // Filler that is not zero, so that a listener reading the wrong offsets
    // sees garbage instead of plausible zeros.
    const QByteArray head = QByteArrayLiteral("ORVANA ") + profile.model.toLatin1();
    for (int i = 0; i < kMacOffset; ++i)
        payload[i] = i < head.size() ? head[i] : char(0xA5);
    const QByteArray mac = QByteArray::fromHex(profile.macAddress.toLatin1());
    for (int i = 0; i < 3; ++i)
        payload[kMacOffset + i] = (i < mac.size() ? mac[i] : char(0));
    for (int i = kMacOffset + 3; i < kSerialOffset; ++i)
        payload[i] = char(0x5A);
    for (int i = 0; i < kSerialLength; ++i)
        payload[kSerialOffset + i] = (i < profile.serial.size() ? profile.serial[i] : char(0));
    payload[kFirmwareOffset] = char(profile.firmware & 0xff);
    payload[kFirmwareOffset + 1] = char(profile.firmware >> 8);
    return payload;
}

} // namespace velanto::devicesim
