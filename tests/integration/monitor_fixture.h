#pragma once

// Shared by the device monitor tests: simulated devices announcing over
// loopback to a port of the test's own, and the settings store holding one
// project in a box file of a temporary documents folder.
#include <QtTest>

#include <memory>

#include "support/test_box_store.h"
#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/utils/log.h"
#include "device_simulator.h"
#include "support/await_task.h"
#include "support/counting_settings.h"
#include "support/free_udp_port.h"
#include "support/log_capture.h"

namespace test {

inline constexpr int kQuietMs = 3600 * 1000; // no periodic announcement unless a test asks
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

class MonitorFixture {
public:
    quint16 port = 0;
    std::unique_ptr<velanto::devicesim::DeviceSimulator> simulator;
    std::unique_ptr<QTemporaryDir> documents;
    std::unique_ptr<velanto::BoxSettings> store;
    std::unique_ptr<CountingSettings> settings;
    std::unique_ptr<velanto::DeviceMonitorController> monitor;
    std::unique_ptr<LogCapture> log;

    bool setUp(const QList<velanto::DeviceModel> &devices)
    {
        port = freeUdpPort();
        log = std::make_unique<LogCapture>("velanto.monitor");
        simulator = std::make_unique<velanto::devicesim::DeviceSimulator>();
        simulator->setAnnounceInterval(kQuietMs);
        if (port == 0 || !simulator->setAnnounceTarget(QHostAddress::LocalHost, port))
            return false;
        documents = std::make_unique<QTemporaryDir>();
        if (!documents->isValid())
            return false;
        qputenv("VELANTO_DOCUMENTS_DIR", documents->path().toUtf8());
        store = std::make_unique<velanto::BoxSettings>(awaitTask(velanto::BoxUtils::init(test::boxStore())));
        awaitTask(store->saveProjects({velanto::ProjectModel(kProjectId, QStringLiteral("Casa"), devices)}));
        settings = std::make_unique<CountingSettings>(store.get());
        monitor = std::make_unique<velanto::DeviceMonitorController>(settings.get(), port);
        return true;
    }

    void tearDown()
    {
        monitor.reset();
        simulator.reset();
        if (store)
            awaitTask(velanto::BoxUtils::closeBox(test::boxStore()));
        settings.reset();
        store.reset();
        documents.reset();
        log.reset();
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
