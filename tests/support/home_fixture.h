/*
 * Builds a complete home page scenario in one process: simulated devices, a settings box in a
 * temporary folder, a saved project and the controller working on it. start() has to succeed
 * first, because the accessors use the objects it creates. Afterwards the request lines reaching
 * each device and the states sent by the controller pile up in lists, which a test can check along
 * with the live project and the stored one. A separate log capture keeps messages with their
 * arrival times.
 */
#pragma once

// A project of three simulated devices for the home controller: a four-input
// master, an eight-input slave with the group "Sala" (Z2, Z3), and a
// four-input slave. Each device serves on its own loopback address.
#include "support/test_box_store.h"
#include "device_simulator.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "support/await_task.h"

#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/router.h"
#include "modules/home/controllers/home_page_controller.h"

namespace testsupport {

// Messages of the controller and socket categories, stamped on arrival.
class LogCapture {
public:
    struct Entry {
        QtMsgType type;
        QString text;
        // Milliseconds since the capture was constructed, on the same clock as now(), so the two
        // can be subtracted.
        qint64 atMs;
    };
    LogCapture()
    {
        // handle() is static and reaches the capture through s_current, so the pointer and the
        // clock are ready before the handler is installed.
        s_current = this;
        m_clock.start();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // The old handler goes back before the pointer is cleared; the other way round, a message
        // arriving in between would be neither kept nor passed on.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QList<Entry> entries;
    int count(const QString &part) const
    {
        // Counts messages, not occurrences: a message holding the text twice adds one.
        int n = 0;
        for (const Entry &e : entries)
            n += e.text.contains(part);
        return n;
    }
    QList<Entry> matching(const QString &part) const
    {
        QList<Entry> found;
        for (const Entry &e : entries)
            if (e.text.contains(part))
                found.append(e);
        return found;
    }
    qint64 now() const { return m_clock.elapsed(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current) {
            s_current->entries.append({type, message, s_current->m_clock.elapsed()});
            if (type == QtDebugMsg || type == QtInfoMsg)
                return; // kept for the test, not printed: the wire log is long
        }
        // Warnings and worse get here after being stored, so they are both kept for the test and
        // shown in its output.
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }
    // Room for one capture at a time: a second one would take the pointer over from the first.
    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QElapsedTimer m_clock;
};

struct SimDevice {
    velanto::devicesim::SimulatedDevice *sim = nullptr;
    QStringList received; // request lines in arrival order
};

class HomeFixture {
public:
    // `base` is the last byte of the first device's address; devices use base,
    // base+1 and base+2. `unreachable` stores that device under base+3, where
    // nothing listens.
    bool start(int base, int unreachable = -1)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The fresh folder is set before the box is initialised, which keeps one test's projects
        // out of another's.
        test::boxStore().setHomeDirectory(m_dir->path());
        settings = std::make_unique<velanto::BoxSettings>(test::awaitTask(velanto::BoxUtils::init(test::boxStore())));
        simulator = std::make_unique<velanto::devicesim::DeviceSimulator>();
        const QStringList deviceOptions{QStringLiteral(",RA4z4,master"), QStringLiteral(",RE8r8,slave"),
                                QStringLiteral(",RA4z4,slave")};
        QList<velanto::DeviceModel> records;
        const QString projectId = QStringLiteral("P1700000000000");
        const QString names[] = {QStringLiteral("Master 1"), QStringLiteral("Slave 1"), QStringLiteral("Slave 2")};
        for (int i = 0; i < 3; ++i) {
            velanto::devicesim::DeviceProfile profile;
            QString error;
            if (!velanto::devicesim::parseDeviceOption(address(base + i) + deviceOptions.at(i), profile, &error))
                return false;
            auto *sim = simulator->addDevice(profile, &error);
            if (!sim)
                return false;
            sim->setAnnouncing(false);
            devices.append(SimDevice{sim, {}});
            const int index = i;
            // The lambda looks its entry up by index, since appending the next device may move the
            // list's elements and leave a reference dangling.
            QObject::connect(sim, &velanto::devicesim::SimulatedDevice::requestReceived, sim,
                             [this, index](const QString &line) { devices[index].received.append(line); });
            auto record = velanto::DeviceModel::builder({
                .ip = address(i == unreachable ? base + 3 : base + i),
                .macAddress = sim->macAddress(),
                .name = names[i],
                .projectId = projectId,
                .projectName = QStringLiteral("Casa"),
                .zoneCount = profile.inputCount(),
                .serialNumber = sim->serial(),
                .type = i == 0 ? velanto::DeviceType::master : velanto::DeviceType::slave,
                .version = QStringLiteral("1.23"),
            });
            if (i == 1) {
                QList<velanto::ZoneGroupModel> groups = record.groups();
                const QList<velanto::ZoneModel> zones = record.zones();
                // Indexes count from 0, so 1 and 2 pick Z2 and Z3. copyWith returns a changed
                // copy, which is why the group is put back into the list and the list into the
                // record.
                groups[0] = groups[0].copyWith(QStringLiteral("Sala"), QList<velanto::ZoneModel>{zones[1], zones[2]});
                record = record.copyWith({.groups = groups});
            }
            records.append(record);
        }
        project = velanto::ProjectModel(projectId, QStringLiteral("Casa"), records);
        // Project, last project id and view mode are all stored before the controller is built, so
        // it finds them whenever it first reads the settings.
        test::awaitTask(settings->saveProjects({project}));
        test::awaitTask(settings->setLastProjectId(projectId));
        test::awaitTask(settings->setExpandedViewMode(false));
        controller = std::make_unique<velanto::HomePageController>(settings.get(), &router);
        controller->addListener([this](const velanto::PageState &state) { states.append(state); });
        return true;
    }

    ~HomeFixture()
    {
        // The controller goes first because it was given raw pointers to the settings and the
        // router. The box is closed while its folder still exists, since members are destroyed
        // only after this body. Without settings, start() never got as far as opening a box.
        controller.reset();
        simulator.reset();
        if (settings)
            test::awaitTask(velanto::BoxUtils::closeBox(test::boxStore()));
    }

    static QString address(int last) { return QStringLiteral("127.0.0.%1").arg(last); }
    // The documents folder of the store: a program started on the fixture's
    // store is given it.
    QString documents() const { return m_dir->path(); }

    QString mac(int i) const { return devices.at(i).sim->macAddress(); }
    // Where the simulator has the device, which for the unreachable one differs from the address
    // in the project.
    QString ip(int i) const { return devices.at(i).sim->address().toString(); }

    // The project as the box file holds it: the box is closed (every write
    // finished) and opened again.
    velanto::ProjectModel storedProject()
    {
        // The settings object stays the same and is only pointed at the newly loaded box, so the
        // controller's pointer to it remains valid. An empty box gives a default project.
        settings->updateReference(test::awaitTask(velanto::BoxUtils::loadBox(test::boxStore())));
        return settings->projects().value(0);
    }

    static std::optional<velanto::ZoneModel> zoneOf(const velanto::ProjectModel &project, int device,
                                                    const QString &id)
    {
        // An index past the end, as after a device was removed, gives no zone instead of a read
        // out of range.
        if (device >= project.devices().size())
            return std::nullopt;
        return velanto::ZoneListExt::getZoneById(project.devices().at(device).zones(), id);
    }
    std::optional<velanto::ZoneModel> liveZone(int device, const QString &id) const
    {
        return zoneOf(controller->currentProject(), device, id);
    }
    // The zone of the project's list as the screens see it (groups folded).
    std::optional<velanto::ZoneModel> listedZone(int device, const QString &id) const
    {
        // Zones of all the devices share this list, so the id is matched together with the
        // device's MAC address.
        for (const velanto::ZoneModel &zone : controller->projectZones())
            if (zone.id() == id && zone.deviceMacAddress() == mac(device))
                return zone;
        return std::nullopt;
    }

    bool sawError(const QString &message) const
    {
        // Searches every state recorded so far, so an error that a later state has replaced is
        // still found.
        for (const velanto::PageState &state : states)
            if (state.isError() && state.message() == message)
                return true;
        return false;
    }

    std::unique_ptr<velanto::devicesim::DeviceSimulator> simulator;
    QList<SimDevice> devices;
    std::unique_ptr<velanto::BoxSettings> settings;
    velanto::Router router;
    std::unique_ptr<velanto::HomePageController> controller;
    velanto::ProjectModel project;
    QList<velanto::PageState> states;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace testsupport
