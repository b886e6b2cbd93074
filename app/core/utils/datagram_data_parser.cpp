/*
 * Reads a device's serial number, MAC part and firmware version from fixed offsets in an
 * announcement, after a length check.
 */
#include "core/utils/datagram_data_parser.h"

#include "core/utils/app_exception.h"

namespace velanto::DatagramDataParser {

namespace {
constexpr int kMacOffset = 23;
constexpr int kMacLength = 3;
constexpr int kSerialOffset = 29;
constexpr int kSerialLength = 16;
// Directly follows the serial (29 + 16 = 45). Two bytes are read, so kMinimumAnnouncementSize must
// be at least 47.
constexpr int kFirmwareOffset = 45;
} // namespace

QString firmwareText(quint16 number)
{
    // The point goes after the first digit: 123 becomes "1.23".
    const QString digits = QString::number(number);
    return digits.left(1) + u'.' + digits.mid(1);
}

std::tuple<QString, QString, QString> getSerialMacAndFirmware(const QByteArray &payload)
{
    if (payload.size() < kMinimumAnnouncementSize)
        throw AppException(QStringLiteral("Announcement of %1 bytes; at least %2 are needed.")
                               .arg(payload.size())
                               .arg(kMinimumAnnouncementSize));

    // One character per byte, zero padding included: the serial is compared
    // whole with the serial numbers stored in projects.
    const QString serial = QString::fromLatin1(payload.mid(kSerialOffset, kSerialLength));
    const QString mac = QString::fromLatin1(payload.mid(kMacOffset, kMacLength).toHex());
    // Low byte first: 0x2C, 0x01 give 1 * 256 + 44 = 300, shown as "3.00". The unsigned casts keep
    // bytes above 127 from turning negative.
    const auto low = static_cast<quint8>(payload.at(kFirmwareOffset));
    const auto high = static_cast<quint8>(payload.at(kFirmwareOffset + 1));
    const QString firmware = firmwareText(static_cast<quint16>(high * 256 + low));
    // Firmware comes before the MAC, unlike in the function's name; all three are QString, so a
    // mix-up compiles.
    return {serial, firmware, mac};
}

} // namespace velanto::DatagramDataParser
