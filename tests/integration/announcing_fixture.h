#pragma once

// What the device monitor's and the scanner's tests stand on: simulated
// devices that announce themselves to a UDP port of the test's own (only when
// asked), and a settings store over a box file in a temporary documents
// folder, the monitor's log captured.
#include <QtTest>

#include <memory>

#include "support/test_box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "device_simulator.h"
#include "support/await_task.h"
#include "support/free_udp_port.h"
#include "support/log_capture.h"

namespace test {

class AnnouncingFixture {
public:
    static constexpr int kQuietMs = 3600 * 1000; // no periodic announcement unless a test asks

    quint16 port = 0;
    std::unique_ptr<velanto::devicesim::DeviceSimulator> simulator;
    std::unique_ptr<QTemporaryDir> documents;
    std::unique_ptr<velanto::BoxSettings> store;
    std::unique_ptr<LogCapture> log;

    // The simulator announcing to a free port, and the store holding `projects`.
    bool setUpWorld(const QList<velanto::ProjectModel> &projects)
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
        test::boxStore().setHomeDirectory(documents->path());
        store = std::make_unique<velanto::BoxSettings>(awaitTask(velanto::BoxUtils::init(test::boxStore())));
        awaitTask(store->saveProjects(projects));
        return true;
    }

    // After the controllers built on the world are gone.
    void tearDownWorld()
    {
        simulator.reset();
        if (store)
            awaitTask(velanto::BoxUtils::closeBox(test::boxStore()));
        store.reset();
        documents.reset();
        log.reset();
    }
};

} // namespace test
