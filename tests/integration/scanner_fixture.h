#pragma once

// The scanner as its page uses it: a controller with its own device monitor,
// both on a UDP port of the test's own, a box store in a temporary documents
// folder, and simulated devices that announce themselves only when asked.
#include <QtTest>

#include <memory>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/platform/router.h"
#include "integration/announcing_fixture.h"
#include "modules/scanner/controllers/scanner_page_controller.h"

namespace test {

class ScannerFixture : public AnnouncingFixture {
public:
    static constexpr int kWaitMs = 8000;

    velanto::Router router;
    std::unique_ptr<velanto::DeviceMonitorController> monitor;
    std::unique_ptr<velanto::ScannerPageController> controller;
    QList<velanto::PageState> states;

    // The scanner page sits on the router's stack, so that a page pushed over
    // it can be closed again.
    bool setUp(const QList<velanto::ProjectModel> &stored = {})
    {
        if (!setUpWorld(stored))
            return false;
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
        tearDownWorld();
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
