#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace velanto::devicesim {

inline constexpr quint16 kDefaultCommandPort = 4998;
inline constexpr int kSerialLength = 16;

// What a device is, as opposed to what it currently plays: fixed at start-up.
struct DeviceProfile {
    QHostAddress address;
    quint16 port = kDefaultCommandPort;
    QString model = QStringLiteral("RE8r8"); // "RA4z4" or "RE8r8"
    bool slave = false;                      // expansion mode at power-on
    QString macAddress;                      // six lower-case hex digits
    QByteArray serial;                       // exactly 16 bytes, Latin-1
    quint16 firmware = 123;

    int inputCount() const { return model == QLatin1String("RA4z4") ? 4 : 8; }
    int pairCount() const { return inputCount(); }
};

// The simulator must never reach beyond this machine.
bool isLoopback(const QHostAddress &address);

// Deterministic per address, so that every run of the same command line gives
// the same identities (stored projects keep working across runs).
QString derivedMacAddress(const QHostAddress &address);
QByteArray derivedSerial(const QHostAddress &address);

// Fills in the derived identity fields that were left empty.
void completeProfile(DeviceProfile &profile);

// Parses "ADDRESS,MODEL[,master|slave][,mac=HEX6][,serial=TEXT][,fw=NUMBER]".
// Returns false and sets error when the text is not such a device description.
bool parseDeviceOption(const QString &deviceOption, DeviceProfile &profile, QString *error);

// "1.23" for 123: first digit, a point, the remaining digits.
QString firmwareText(quint16 firmware);

} // namespace velanto::devicesim
