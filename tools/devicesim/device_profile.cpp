/*
 * Builds the fixed identity of a simulated device from a command-line description.
 * parseDeviceOption() checks the fields one by one into a local profile, lets completeProfile()
 * derive what was not given, and hands the result over only when everything was valid. The derived
 * MAC and serial depend on the address alone, so the address must be set before completeProfile()
 * runs.
 */
#include "device_profile.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace velanto::devicesim {

bool isLoopback(const QHostAddress &address)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    // The top octet decides, so the whole 127 block counts. An address without an IPv4 form leaves
    // ok false and is refused.
    return ok && (ip >> 24) == 127;
}

QString derivedMacAddress(const QHostAddress &address)
{
    const QByteArray digest = QCryptographicHash::hash(address.toString().toLatin1(),
                                                       QCryptographicHash::Sha1);
    // Three digest bytes make the six hex digits that a MAC has here.
    return QString::fromLatin1(digest.left(3).toHex());
}

QByteArray derivedSerial(const QHostAddress &address)
{
    // A last octet of 2 becomes "002", which keeps the length at 4 + 12 = 16 characters, exactly
    // kSerialLength, so no padding follows.
    const quint32 ip = address.toIPv4Address();
    // "ORV-" and twelve digits: the four octets, three digits each.
    return QStringLiteral("ORV-%1%2%3%4")
        .arg((ip >> 24) & 0xff, 3, 10, QLatin1Char('0'))
        .arg((ip >> 16) & 0xff, 3, 10, QLatin1Char('0'))
        .arg((ip >> 8) & 0xff, 3, 10, QLatin1Char('0'))
        .arg(ip & 0xff, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// Running this twice is harmless: a filled MAC and a 16-byte serial come out unchanged.
// DeviceSimulator::addDevice() relies on that for profiles already completed by the parser.
void completeProfile(DeviceProfile &profile)
{
    if (profile.macAddress.isEmpty())
        profile.macAddress = derivedMacAddress(profile.address);
    profile.macAddress = profile.macAddress.toLower();
    if (profile.serial.isEmpty())
        profile.serial = derivedSerial(profile.address);
    // A shorter serial is padded with zero bytes: the announcement always carries 16.
    if (profile.serial.size() < kSerialLength)
        profile.serial.append(QByteArray(kSerialLength - profile.serial.size(), '\0'));
}

bool parseDeviceOption(const QString &deviceOption, DeviceProfile &profile, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("bad device \"%1\": %2").arg(deviceOption, why);
        return false;
    };
    // Splitting comes first, so no field value, a serial included, can contain a comma.
    const QStringList parts = deviceOption.split(QLatin1Char(','));
    if (parts.size() < 2)
        return fail(QStringLiteral("expected ADDRESS,MODEL"));

    // Fields go into a local copy, so the caller's profile stays untouched on failure.
    DeviceProfile result;
    QHostAddress address;
    if (!address.setAddress(parts[0].trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("not an IPv4 address"));
    if (!isLoopback(address))
        return fail(QStringLiteral("only loopback addresses (127.0.0.0/8) are allowed"));
    result.address = address;

    const QString model = parts[1].trimmed();
    if (model != QLatin1String("RA4z4") && model != QLatin1String("RE8r8"))
        return fail(QStringLiteral("model must be RA4z4 or RE8r8"));
    result.model = model;

    static const QRegularExpression hex6(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // Optional fields may come in any order; when one is repeated, the last wins.
    for (int i = 2; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part == QLatin1String("master")) {
            result.slave = false;
        } else if (part == QLatin1String("slave")) {
            result.slave = true;
        } else if (part.startsWith(QLatin1String("mac="))) {
            const QString mac = part.mid(4);
            if (!hex6.match(mac).hasMatch())
                return fail(QStringLiteral("mac= needs six hexadecimal digits"));
            result.macAddress = mac.toLower();
        } else if (part.startsWith(QLatin1String("serial="))) {
            const QString serial = part.mid(7);
            if (serial.isEmpty() || serial.size() > kSerialLength)
                return fail(QStringLiteral("serial= needs 1 to 16 characters"));
            // toLatin1() would replace characters above 0xff, so they are refused before the
            // conversion.
            for (const QChar c : serial)
                if (c.unicode() > 0xff)
                    return fail(QStringLiteral("serial= must be Latin-1 text"));
            result.serial = serial.toLatin1();
        } else if (part.startsWith(QLatin1String("fw="))) {
            bool ok = false;
            const uint fw = part.mid(3).toUInt(&ok);
            if (!ok || fw > 0xffff)
                return fail(QStringLiteral("fw= needs a number from 0 to 65535"));
            result.firmware = quint16(fw);
        } else {
            return fail(QStringLiteral("unknown field \"%1\"").arg(part));
        }
    }
    completeProfile(result);
    profile = result;
    return true;
}

QString firmwareText(quint16 firmware)
{
    // 1205 becomes "1.205": only the first digit stands before the point.
    const QString digits = QString::number(firmware);
    return digits.left(1) + QLatin1Char('.') + digits.mid(1);
}

} // namespace velanto::devicesim
