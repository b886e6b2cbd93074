#pragma once

// The scanner as its page uses it: a controller with its own device monitor,
// both on a UDP port of the test's own, a box store in a temporary documents
// folder, and simulated devices that announce themselves only when asked.
#include <QtTest>

#include <memory>

#include "support/test_box_store.h"
#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/router.h"
#include "device_simulator.h"
#include "modules/scanner/controllers/scanner_page_controller.h"
#include "support/await_task.h"
#include "support/free_udp_port.h"
#include "support/log_capture.h"

namespace test {

class ScannerFixture {
public:
    static constexpr int kQuietMs = 3600 * 1000; // no periodic announcement unless a test asks
    static constexpr int kWaitMs = 8000;

    quint16 port = 0;
    std::unique_ptr<QTemporaryDir> documents;
    std::unique_ptr<velanto::BoxSettings> store;
    std::unique_ptr<velanto::devicesim::DeviceSimulator> simulator;
    velanto::Router router;
    std::unique_ptr<velanto::DeviceMonitorController> monitor;
    std::unique_ptr<velanto::ScannerPageController> controller;
    std::unique_ptr<LogCapture> log;
    QList<velanto::PageState> states;

    // The scanner page sits on the router's stack, so that a page pushed over
    // it can be closed again.
    bool setUp(const QList<velanto::ProjectModel> &stored = {})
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
        awaitTask(store->saveProjects(stored));
        monitor = std::make_unique<velanto::DeviceMonitorController>(store.get(), port);
        controller = std::make_unique<velanto::ScannerPageController>(store.get(), monitor.get(), &router, port);
        controller->addListener([this](const velanto::PageState &state) { states.append(state); });
        router.push(velanto::Router::kScanner);
        return true;
    }

    void tearDown()
    {
        controller.reset();
        monitor.reset();
        simulator.reset();
        if (store)
            awaitTask(velanto::BoxUtils::closeBox(test::boxStore()));
        store.reset();
        documents.reset();
        log.reset();
        states.clear();
    }

    // Serves and announces (once an hour, or when asked) on `address`; `options` as the
    // simulator's --device option takes them after the address.
    velanto::devicesim::SimulatedDevice *addDevice(const QString &address, const QString &options)
    {
        velanto::devicesim::DeviceProfile profile;
        QString error;
        if (!velanto::devicesim::parseDeviceOption(address + u',' + options, profile, &error)) {
            qWarning() << error;
            return nullptr;
        }
        auto *device = simulator->addDevice(profile, &error);
        if (!device)
            qWarning() << error;
        return device;
    }

    // Announces until the device is listed (a datagram may be dropped while
    // the socket is being bound).
    bool announceUntilListed(velanto::devicesim::SimulatedDevice *device)
    {
        const auto listed = [&] {
            for (const auto &heard : controller->networkDevices())
                if (heard.serialNumber() == device->serial())
                    return true;
            return false;
        };
        for (int attempt = 0; attempt < 20 && !listed(); ++attempt) {
            device->announceNow();
            if (QTest::qWaitFor(listed, 250))
                break;
        }
        return listed();
    }

    velanto::NetworkDeviceModel listed(velanto::devicesim::SimulatedDevice *device) const
    {
        for (const auto &heard : controller->networkDevices())
            if (heard.serialNumber() == device->serial())
                return heard;
        return {};
    }

    bool sawError(const QString &message) const
    {
        for (const velanto::PageState &state : states)
            if (state.isError() && state.message() == message)
                return true;
        return false;
    }
    bool sawAnyError() const
    {
        return std::any_of(states.cbegin(), states.cend(), [](const auto &s) { return s.isError(); });
    }

    // The projects as the box file holds them: the box is closed (every
    // write finished) and opened again.
    QList<velanto::ProjectModel> storedProjects()
    {
        store->updateReference(awaitTask(velanto::BoxUtils::loadBox(test::boxStore())));
        return store->projects();
    }
};

} // namespace test
