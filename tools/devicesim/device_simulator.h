#pragma once

#include "simulated_device.h"

#include <QList>
#include <QObject>
#include <QString>

namespace velanto::devicesim {

// All devices of one process, and the text control language that the program
// reads on standard input (tests may use it too).
class DeviceSimulator : public QObject {
    Q_OBJECT
public:
    explicit DeviceSimulator(QObject *parent = nullptr);

    // Creates and starts a device; nullptr (and error) when it cannot serve.
    SimulatedDevice *addDevice(const DeviceProfile &profile, QString *error = nullptr);
    SimulatedDevice *device(const QHostAddress &address) const;
    QList<SimulatedDevice *> devices() const { return m_devices; }

    // Applied to every device, present and future.
    bool setAnnounceTarget(const QHostAddress &host, quint16 port, QString *error = nullptr);
    void setAnnounceInterval(int ms);

    struct ControlResult {
        bool ok = true;
        bool quit = false;
        QString output; // lines for the operator, without a final line break
    };
    // Runs one control command such as "latency 127.0.0.2 500".
    ControlResult runControl(const QString &command);
    static QString controlHelp();

private:
    ControlResult runDeviceCommand(const QString &verb, SimulatedDevice *device, const QStringList &args);

    QList<SimulatedDevice *> m_devices;
    QHostAddress m_announceHost{QHostAddress::LocalHost};
    quint16 m_announcePort = kDefaultAnnouncePort;
    int m_announceIntervalMs = kDefaultAnnounceIntervalMs;
};

// "device ADDRESS MODEL MAC SERIAL", the line printed for each device at start.
QString describeDevice(const SimulatedDevice &device);
// "HOST:PORT" with a loopback host.
bool parseHostPort(const QString &text, QHostAddress *host, quint16 *port, QString *error);

} // namespace velanto::devicesim
