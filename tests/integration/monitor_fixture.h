#pragma once

// Shared by the device monitor tests: simulated devices announcing over
// loopback to a port of the test's own, and the settings store holding one
// project in a box file of a temporary documents folder.
#include <QtTest>

#include <memory>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/utils/log.h"
#include "integration/announcing_fixture.h"
#include "support/counting_settings.h"

namespace test {

inline constexpr int kQuietMs = AnnouncingFixture::kQuietMs;
inline constexpr int kWaitMs = 5000;
inline const QString kProjectId = QStringLiteral("P1");

inline QByteArray serialBytes(const char *text)
{
    QByteArray bytes(text);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    return bytes;
}

inline velanto::DeviceModel storedDevice(const QByteArray &serial, const QString &ip, const QString &version,
                                         bool active)
{
    return velanto::DeviceModel(velanto::DeviceModel::Fields{.serialNumber = QString::fromLatin1(serial),
                                                             .name = QStringLiteral("Sala"),
                                                             .ip = ip,
                                                             .version = version,
                                                             .active = active,
                                                             .projectId = kProjectId,
                                                             .macAddress = QStringLiteral("0a0b0c")});
}

class MonitorFixture : public AnnouncingFixture {
public:
    std::unique_ptr<CountingSettings> settings;
    std::unique_ptr<velanto::DeviceMonitorController> monitor;

    bool setUp(const QList<velanto::DeviceModel> &devices)
    {
        if (!setUpWorld({velanto::ProjectModel(kProjectId, QStringLiteral("Casa"), devices)}))
            return false;
        settings = std::make_unique<CountingSettings>(store.get());
        monitor = std::make_unique<velanto::DeviceMonitorController>(settings.get(), port);
        return true;
    }

    void tearDown()
    {
        monitor.reset();
        simulator.reset();
        settings.reset();
        tearDownWorld();
    }

    // What the box file holds, read back after closing the box.
    void reopenStore() { store->updateReference(awaitTask(velanto::BoxUtils::loadBox(test::boxStore()))); }

    velanto::devicesim::SimulatedDevice *addDevice(const char *address, const QByteArray &serial,
                                                   quint16 firmware = 123)
    {
        velanto::devicesim::DeviceProfile profile;
        profile.address = QHostAddress(QString::fromLatin1(address));
        profile.serial = serial;
        profile.firmware = firmware;
        QString error;
        auto *device = simulator->addDevice(profile, &error);
        if (!device)
            qWarning() << error;
        return device;
    }

    // The debug line the monitor writes for each announcement it handles.
    QString heardLine(const QString &label, const QByteArray &serial, const char *address) const
    {
        // The serial's zero padding is written out, as any control character a device sends.
        return QStringLiteral("MONITOR [") + label + QStringLiteral("] --> ")
               + velanto::escapedControls(QString::fromLatin1(serial))
               + QStringLiteral(" -> ") + QString::fromLatin1(address);
    }

    // Announces once and waits until the monitor has handled it (or the wait runs out).
    bool announceAndWait(velanto::devicesim::SimulatedDevice *device, const QString &line)
    {
        const int before = log->count(line);
        if (!device->announceNow())
            return false;
        return QTest::qWaitFor([&] { return log->count(line) > before; }, kWaitMs);
    }

    velanto::DeviceModel stored(const QByteArray &serial) const
    {
        return settings->device(QString::fromLatin1(serial));
    }
};

} // namespace test
