/*
 * Owns the simulated devices of the process and keeps their announcement settings in step. The
 * simulator stores the target and interval itself, so that addDevice() can give them to later
 * devices while the setters pass changes on to present ones. Free functions beside it format a
 * device for the operator and parse a loopback host and port.
 */
#include "device_simulator.h"

namespace velanto::devicesim {

DeviceSimulator::DeviceSimulator(QObject *parent) : QObject(parent) {}

SimulatedDevice *DeviceSimulator::addDevice(const DeviceProfile &given, QString *error)
{
    DeviceProfile profile = given;
    completeProfile(profile);
    // Devices are told apart by address alone; a second one on the same address is refused even
    // with another port.
    if (device(profile.address)) {
        if (error)
            *error = QStringLiteral("a device already serves %1").arg(profile.address.toString());
        return nullptr;
    }
    auto *created = new SimulatedDevice(profile, this);
    // Settings are applied before start(), and the device joins m_devices only after it has
    // started, so a failed one can simply be deleted.
    created->setAnnounceTarget(m_announceHost, m_announcePort);
    created->setAnnounceInterval(m_announceIntervalMs);
    if (!created->start(error)) {
        delete created;
        return nullptr;
    }
    m_devices << created;
    return created;
}

SimulatedDevice *DeviceSimulator::device(const QHostAddress &address) const
{
    for (SimulatedDevice *candidate : m_devices)
        if (candidate->address().isEqual(address, QHostAddress::TolerantConversion))
            return candidate;
    return nullptr;
}

bool DeviceSimulator::setAnnounceTarget(const QHostAddress &host, quint16 port, QString *error)
{
    if (!isLoopback(host)) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(host.toString());
        return false;
    }
    m_announceHost = host;
    m_announcePort = port;
    for (SimulatedDevice *each : m_devices)
        each->setAnnounceTarget(host, port);
    return true;
}

void DeviceSimulator::setAnnounceInterval(int ms)
{
    m_announceIntervalMs = ms;
    for (SimulatedDevice *each : m_devices)
        each->setAnnounceInterval(ms);
}

QString describeDevice(const SimulatedDevice &device)
{
    // The four-argument arg() fills all places in one pass, so a "%1" inside a serial is not
    // replaced.
    return QStringLiteral("device %1 %2 %3 %4")
        .arg(device.address().toString(), device.profile().model, device.macAddress(),
             // Padding zero bytes of a short serial would garble a terminal.
             device.serial().replace(QChar(0), QLatin1String("\\0")));
}

bool parseHostPort(const QString &text, QHostAddress *host, quint16 *port, QString *error)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    QHostAddress parsedHost;
    bool ok = false;
    // Without a colon, or with nothing before it, the port is not parsed and the check below
    // refuses the text. Port 0 is refused too.
    const uint parsedPort = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    if (colon <= 0 || !parsedHost.setAddress(text.left(colon)) || !ok || parsedPort == 0 || parsedPort > 65535) {
        if (error)
            *error = QStringLiteral("expected HOST:PORT, got \"%1\"").arg(text);
        return false;
    }
    if (!isLoopback(parsedHost)) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(parsedHost.toString());
        return false;
    }
    *host = parsedHost;
    *port = quint16(parsedPort);
    return true;
}

} // namespace velanto::devicesim
