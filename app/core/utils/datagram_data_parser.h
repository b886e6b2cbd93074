#pragma once

#include <QByteArray>
#include <QString>

#include <tuple>

namespace velanto::DatagramDataParser {

// Bytes an announcement needs: everything up to the end of the firmware number.
inline constexpr int kMinimumAnnouncementSize = 47;

// Reads a device announcement into (serial text, firmware text, hardware
// address text). Throws AppException when the payload is too short to
// hold the firmware number; nothing else is checked, as devices send no
// marker or checksum.
std::tuple<QString, QString, QString> getSerialMacAndFirmware(const QByteArray &payload);

// The firmware text of a version number: its first digit, a point, the other
// digits (123 -> "1.23", 7 -> "7.").
QString firmwareText(quint16 number);

} // namespace velanto::DatagramDataParser
