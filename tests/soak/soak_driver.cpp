/*
 * Runs random bursts of operations and faults against two simulated devices, then compares what
 * the devices hold with the store and with the open page's controller. runSoak() builds a fresh
 * World for an episode, draws bursts from a seeded Dice and feeds them to an Executor, whose check
 * at the end of a burst returns the divergences. The World carries the state that operations
 * share: which page is open, the errors seen so far and the traffic counter that settle() watches.
 * When a check fails, the World is torn down first, and shrink() then replays shorter lists, a new
 * World for each, to find a small one that shows the same key. Op::describe() and Op::parse() turn
 * operations into text and back.
 */
#include "soak/soak_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

#include "device_simulator.h"
#include "support/await_task.h"
#include "support/free_udp_port.h"
#include "support/test_box_store.h"

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"
#include "modules/cli/zone_command_runner.h"
#include "modules/home/controllers/home_page_controller.h"
#include "modules/home/controllers/scene_controller.h"

namespace velanto::soak {

namespace sim = velanto::devicesim;

namespace {

// World::start() holds one model text per device, so a larger number needs more entries there.
constexpr int kDevices = 2;
constexpr int kOperationTimeoutMs = 30000; // bounds every awaited operation
constexpr int kSettleBoundMs = 30000;       // a settle that never gets quiet is itself reported
// Long enough for about four announcements at one every kAnnounceEveryMs: 600 / 150 = 4.
constexpr int kMonitorWindowMs = 600;
constexpr int kAnnounceEveryMs = 150;
const QString kProjectId = QStringLiteral("P1700000000099");

// The words each page's faults pick from; "all" silences or refuses everything.
const QStringList kHomeWords{QStringLiteral("qz_vol_set"),          QStringLiteral("qz_bal_set"),
                             QStringLiteral("qz_power_set"),        QStringLiteral("qz_zone_channel_set"),
                             QStringLiteral("qz_eq_set"),           QStringLiteral("qz_eq_lock_set"),
                             QStringLiteral("all")};
// An operation stores a number and picks its word by remainder, so length and order decide what a
// seed produces: with these ten words, 23 gives index 3, qz_zone_mode_set.
const QStringList kConfigWords{QStringLiteral("qz_channel_vol_set"), QStringLiteral("qz_group_set"),
                               QStringLiteral("qz_lim_per_set"),     QStringLiteral("qz_zone_mode_set"),
                               QStringLiteral("qz_zone_mode_get"),   QStringLiteral("qz_power_get"),
                               QStringLiteral("qz_lim_per_get"),     QStringLiteral("qz_group_get"),
                               QStringLiteral("qz_channel_vol_get"), QStringLiteral("all")};

// The names are read back as well as printed: Op::parse() compares its first word with them, so
// each must be unique and contain no space.
const char *kindName(OpKind kind)
{
    switch (kind) {
    case OpKind::OpenHome: return "open-home";
    case OpKind::OpenConfig: return "open-config";
    case OpKind::Power: return "home.power";
    case OpKind::Input: return "home.input";
    case OpKind::Volume: return "home.volume";
    case OpKind::Balance: return "home.balance";
    case OpKind::Band: return "home.band";
    case OpKind::Preset: return "home.preset";
    case OpKind::AllOff: return "home.all-off";
    case OpKind::Command: return "cli.zone";
    case OpKind::Scene: return "home.scene";
    case OpKind::BaseVolume: return "config.base-volume";
    case OpKind::GroupAdd: return "config.group-add";
    case OpKind::GroupRemove: return "config.group-remove";
    case OpKind::MaxVolume: return "config.max-volume";
    case OpKind::ZoneMode: return "config.zone-mode";
    case OpKind::ZoneName: return "config.zone-name";
    case OpKind::ZoneVisible: return "config.zone-visible";
    case OpKind::GroupName: return "config.group-name";
    case OpKind::Push: return "push";
    case OpKind::Latency: return "fault.latency";
    case OpKind::NoReply: return "fault.noreply";
    case OpKind::Refuse: return "fault.error";
    case OpKind::Drop: return "fault.drop";
    case OpKind::Announcing: return "fault.announcing";
    case OpKind::Check: return "check";
    }
    return "?";
}

// The position is the operation's `extra`: Executor::push() switches on the same 0 to 4 to build
// the arguments, and Op::parse() turns a word back into its index. Reordering needs both to change
// with it.
const char *kPushWords[] = {"qz_vol_set", "qz_bal_set", "qz_power_set", "qz_zone_channel_set", "qz_eq_set"};

// Runs the event loop for `ms` without spinning.
void pump(int ms)
{
    // A nested loop rather than a sleep: the simulator and the controllers run on events, and
    // their sockets and timers must go on working during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &condition, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the first wait, so one that already holds returns true
    // without running the event loop. The bound is looked at between pumps of 10 ms, so the wait
    // can end slightly past it.
    while (!condition()) {
        if (clock.elapsed() > boundMs)
            return false;
        pump(10);
    }
    return true;
}

int channelNumber(const QString &id)
{
    // Drops the two leading letters: "CH7" gives 7. Text with no number after them gives 0.
    return id.mid(2).toInt();
}

QStringList sortedIds(const QList<ZoneModel> &zones)
{
    QStringList ids;
    for (const ZoneModel &zone : zones)
        ids << zone.id();
    // Membership is compared, not order. Text order will do, because checkConfig() sorts the
    // device's ids in the same way.
    ids.sort();
    return ids;
}

// Random numbers that are the same on every platform for one seed.
class Dice {
public:
    explicit Dice(quint64 seed) : m_engine(seed) {}
    // A plain remainder is used because the standard fixes the output of mt19937_64 but leaves the
    // algorithm of its distributions to each library. When n is zero or less the result is 0 and
    // no number is drawn.
    int below(int n) { return n <= 0 ? 0 : int(m_engine() % quint64(n)); }
    // The draw is 0 to 99, so chance(25) holds for 0 to 24; 0 percent never holds and 100 always
    // does.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937_64 m_engine;
};

// The devices, the store and the controllers of one episode.
class World {
public:
    explicit World(const SoakOptions &options) : m_options(options) {}

    ~World()
    {
        // The controllers were given plain pointers to the settings, so they go first. The box is
        // closed while the settings still exist, and only if start() got as far as opening it; the
        // next World opens the same box store again.
        config.reset();
        home.reset();
        monitor.reset();
        simulator.reset();
        if (settings)
            test::awaitTask(BoxUtils::closeBox(test::boxStore()));
        settings.reset();
    }

    bool start(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        // Must come before BoxUtils::init(), so that the box is opened inside this World's own
        // folder.
        test::boxStore().setHomeDirectory(m_dir.path());
        settings = std::make_unique<BoxSettings>(test::awaitTask(BoxUtils::init(test::boxStore())));
        simulator = std::make_unique<sim::DeviceSimulator>();
        simulator->setAnnounceInterval(kAnnounceEveryMs);
        // The simulator announces to this port and the monitor created below listens on it, so
        // both must get the same number.
        const quint16 udpPort = test::freeUdpPort();
        if (udpPort == 0 || !simulator->setAnnounceTarget(QHostAddress::LocalHost, udpPort, error))
            return false;
        // An eight-input master and a four-input slave, whose inputs 3 and 4
        // are CH7 and CH8 on the wire.
        const QStringList models{QStringLiteral(",RE8r8,master"), QStringLiteral(",RA4z4,slave")};
        QList<DeviceModel> records;
        for (int i = 0; i < kDevices; ++i) {
            // The option text is the address prefix, the device's number from 1 and the model
            // text, so the first device's text ends in "1,RE8r8,master".
            sim::DeviceProfile profile;
            if (!sim::parseDeviceOption(m_options.addressPrefix + QString::number(i + 1) + models.at(i), profile,
                                        error))
                return false;
            sim::SimulatedDevice *device = simulator->addDevice(profile, error);
            if (!device)
                return false;
            devices.append(device);
            // Requests and connection changes both raise the counter. settle() looks at whether it
            // moved, not at its value, so one counter is enough for both devices.
            QObject::connect(device, &sim::SimulatedDevice::requestReceived, device, [this] { ++m_activity; });
            QObject::connect(device, &sim::SimulatedDevice::connectionsChanged, device, [this] { ++m_activity; });
            // The record takes its MAC address and serial from the simulated device, because later
            // lookups match on them: zones by MAC address, whole records by serial.
            records.append(DeviceModel::builder({
                .ip = profile.address.toString(),
                .macAddress = device->macAddress(),
                .name = i == 0 ? QStringLiteral("Master 1") : QStringLiteral("Slave 1"),
                .projectId = kProjectId,
                .projectName = QStringLiteral("Soak"),
                .zoneCount = profile.inputCount(),
                .serialNumber = device->serial(),
                .type = i == 0 ? DeviceType::master : DeviceType::slave,
                .version = QStringLiteral("1.23"),
            }));
        }
        // The project is stored before the controllers are built over these settings, so they
        // start with both devices on record.
        test::awaitTask(settings->saveProjects({ProjectModel(kProjectId, QStringLiteral("Soak"), records)}));
        test::awaitTask(settings->setLastProjectId(kProjectId));
        // Expanded: a refresh reads the current zone's equaliser too.
        test::awaitTask(settings->setExpandedViewMode(true));

        monitor = std::make_unique<DeviceMonitorController>(settings.get(), udpPort);
        home = std::make_unique<HomePageController>(settings.get(), &router);
        // The read time-out is the same option that settle() waits out while this page is open.
        // The connect time-out is fixed at two seconds.
        config = std::make_unique<DeviceConfigurationPageController>(
            settings.get(), &toasts, nullptr, kDeviceCommandPort,
            SocketMixinTimeouts{.connect = std::chrono::milliseconds(2000),
                                .read = std::chrono::milliseconds(m_options.replyTimeoutMs),
                                .longReplyPause = std::chrono::milliseconds(20)});
        // Error states of either page are collected, not treated as failures. A list that is not
        // empty makes the next check relaxed.
        const auto listen = [this](const PageState &state) {
            if (state.isError())
                errors.append(state.message());
        };
        home->addListener(listen);
        config->addListener(listen);
        return true;
    }

    // No request, no connection opened or closed and nothing queued by a
    // device, for long enough: with the configuration page open, longer than
    // its reply time-out, so that an exchange still waiting has ended by its
    // reply (traffic) or by its time-out.
    bool settle()
    {
        // With quietMs at 300 and a reply time-out of 500, the configuration page needs max(300,
        // 750) = 750 ms of quiet, and the home page 300.
        const int quietMs = configDevice >= 0 ? std::max(m_options.quietMs, m_options.replyTimeoutMs + 250)
                                              : m_options.quietMs;
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer quiet;
        quiet.start();
        // Earlier traffic does not count: even a World that is already idle has to stay quiet for
        // the full quietMs from here.
        quint64 seen = m_activity;
        while (clock.elapsed() < kSettleBoundMs) {
            // A configuration page still asking what unconfirmed settings did
            // is not settled either.
            const bool busy = std::any_of(devices.cbegin(), devices.cend(),
                                          [](const sim::SimulatedDevice *d) { return d->hasQueuedWrites(); })
                              || (configDevice >= 0 && config->isSettling()) || home->isSettling();
            // Either sign of life restarts the quiet period. `seen` has to follow the counter, or
            // one old request would look like new traffic on each later pass.
            if (busy || m_activity != seen) {
                seen = m_activity;
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                return true;
            }
            pump(10);
        }
        return false;
    }

    std::optional<DeviceModel> storedDevice(int index) const
    {
        // Matched by serial and not by position, so the result does not depend on the order of the
        // stored list. Empty when no record has that serial.
        const QString serial = devices.at(index)->serial();
        for (const DeviceModel &device : settings->devices())
            if (device.serialNumber() == serial)
                return device;
        return std::nullopt;
    }

    std::optional<DeviceModel> homeDevice(int index) const
    {
        // The same lookup in the home page's project instead of the settings, which lets
        // checkHome() set the two side by side.
        const QString serial = devices.at(index)->serial();
        for (const DeviceModel &device : home->currentProject().devices())
            if (device.serialNumber() == serial)
                return device;
        return std::nullopt;
    }

    int replyTimeoutMs() const { return m_options.replyTimeoutMs; }

    std::unique_ptr<BoxSettings> settings;
    std::unique_ptr<sim::DeviceSimulator> simulator;
    QList<sim::SimulatedDevice *> devices;
    // The controllers hold pointers to these two, so they are declared ahead of them; members are
    // destroyed in reverse order.
    Router router;
    Toasts toasts{nullptr};
    std::unique_ptr<DeviceMonitorController> monitor;
    std::unique_ptr<HomePageController> home;
    std::unique_ptr<DeviceConfigurationPageController> config;
    QStringList errors; // error states and failed operations of the burst
    // Index of the device whose configuration page is open, -1 for none. It never holds an index
    // while homeOpen is true, since opening either page first leaves the other, so a check
    // compares at most one page.
    int configDevice = -1;
    bool configConnected = false; // the record was active when the page opened
    bool homeOpen = false;
    QSet<QString> equaliserTouched; // "device/zone" whose equaliser the burst changed

private:
    // A reference: the options must outlive the World.
    const SoakOptions &m_options;
    // Deleted after the destructor's body has run, which is after the box inside it was closed.
    QTemporaryDir m_dir;
    quint64 m_activity = 0;
};

// Runs one operation against the world. Failures thrown by an operation are
// what the user would see as an error: they are recorded, not fatal.
class Executor {
public:
    explicit Executor(World &world) : w(world) {}

    // Empty while everything agrees.
    QList<Divergence> run(const Op &op)
    {
        try {
            // Only a check can return divergences. Other operations return an empty list and leave
            // their failures in w.errors, where the next check finds them.
            if (op.kind == OpKind::Check)
                return check();
            apply(op);
        } catch (const std::exception &e) {
            w.errors.append(QString::fromUtf8(e.what()));
        }
        // The pause is kept after a failed operation too. Without a pause the next operation
        // starts at once, while requests of this one may still be under way.
        if (op.pauseMs > 0)
            pump(op.pauseMs);
        return {};
    }

private:
    template <typename T>
    void await(QCoro::Task<T> &&task)
    {
        test::awaitTask(std::move(task), kOperationTimeoutMs);
    }

    // The remainder accepts indices from a typed list as well: d5 means device 1, as 5 % 2 = 1.
    sim::SimulatedDevice *device(int index) const { return w.devices.at(index % kDevices); }
    QString address(int index) const { return device(index)->address().toString(); }
    void control(const QString &command)
    {
        // A command the simulator does not accept counts as an error of the burst, and so relaxes
        // the next check.
        const auto result = w.simulator->runControl(command);
        if (!result.ok)
            w.errors.append(QStringLiteral("simulator: ") + result.output);
    }

    std::optional<ZoneModel> homeZone(int target) const
    {
        const QList<ZoneModel> zones = w.home->projectZones();
        if (zones.isEmpty())
            return std::nullopt;
        // The target is folded onto the zones present at this moment: 13 with six zones is index
        // 1. The same operation can therefore reach another zone when an earlier operation has
        // changed the list.
        return zones.at(target % zones.size());
    }
    void touchEqualiser(const ZoneModel &zone)
    {
        // Builds the "device/zone" key that checkHome() looks up. The device is found by MAC
        // address, ignoring case, since a zone carries no device index.
        for (int i = 0; i < kDevices; ++i)
            if (device(i)->macAddress().compare(zone.deviceMacAddress(), Qt::CaseInsensitive) == 0)
                w.equaliserTouched.insert(QString::number(i) + QLatin1Char('/') + zone.id());
    }

    void closeConfig()
    {
        // May be called with no page open; it then does nothing. The controller object itself is
        // kept and opened again by openConfig().
        if (w.configDevice < 0)
            return;
        w.config->dispose();
        w.configDevice = -1;
    }

    void apply(const Op &op)
    {
        switch (op.kind) {
        case OpKind::OpenHome: return openHome();
        case OpKind::OpenConfig: return openConfig(op.device % kDevices);
        case OpKind::Power:
        case OpKind::Input:
        case OpKind::Volume:
        case OpKind::Balance:
        case OpKind::Band:
        case OpKind::Preset:
        case OpKind::AllOff: return homeOperation(op);
        case OpKind::Command: return command(op);
        case OpKind::Scene: return scene(op);
        case OpKind::BaseVolume:
        case OpKind::GroupAdd:
        case OpKind::GroupRemove:
        case OpKind::MaxVolume:
        case OpKind::ZoneMode:
        case OpKind::ZoneName:
        case OpKind::ZoneVisible:
        case OpKind::GroupName: return configOperation(op);
        case OpKind::Push: return push(op);
        case OpKind::Latency:
            return control(QStringLiteral("latency %1 %2").arg(address(op.device)).arg(op.value));
        case OpKind::NoReply:
        case OpKind::Refuse: {
            // `extra` chooses the page's list and `value` the word in it: 20 with the seven home
            // words is index 6, "all".
            const QStringList &words = op.extra == 0 ? kHomeWords : kConfigWords;
            return control(QStringLiteral("%1 %2 %3")
                               .arg(op.kind == OpKind::NoReply ? QStringLiteral("noreply") : QStringLiteral("error"),
                                    address(op.device), words.at(op.value % words.size())));
        }
        case OpKind::Drop: return control(QStringLiteral("drop %1").arg(address(op.device)));
        case OpKind::Announcing:
            return control(QStringLiteral("announcing %1 %2")
                               .arg(address(op.device), op.value ? QStringLiteral("on") : QStringLiteral("off")));
        // run() has already dealt with checks; the case is here so that the switch names each
        // kind.
        case OpKind::Check: return;
        }
    }

    // As the home page: fully visible, connections opened, then the user pulls
    // to refresh so that the burst starts from the devices' state.
    void openHome()
    {
        closeConfig();
        // When the page is already open only the refresh below is done. A page that never turns
        // visible is recorded as an error, and the burst goes on with it counted as open.
        if (!w.homeOpen) {
            w.home->followPageVisibility(true);
            if (!waitUntil([this] { return w.home->homePageVisible(); }, kOperationTimeoutMs))
                w.errors.append(QStringLiteral("home page never became visible"));
            w.homeOpen = true;
        }
        w.home->refresh();
        await(w.home->whenDone());
        w.settle();
        // Last, after the refresh and the settling: from here on the set holds only what the
        // operations of the new burst change.
        w.equaliserTouched.clear();
    }

    // As the scanner and the configuration list: the home page is covered,
    // the monitor has listened for a window, and the page opens with the
    // stored record.
    void openConfig(int index)
    {
        closeConfig();
        if (w.homeOpen) {
            w.home->followPageVisibility(false);
            w.homeOpen = false;
        }
        // The record is read after the scan has ended, so that whatever the scan stored is in it.
        await(w.monitor->scanDevices(true, std::chrono::milliseconds(kMonitorWindowMs), true));
        // With no record for the serial, neither page is open: the configuration operations that
        // follow return at once and the check has no page to compare.
        const std::optional<DeviceModel> record = w.storedDevice(index);
        if (!record)
            return;
        // Set before init() so that a page whose opening throws still counts as open, is compared
        // by the check and is disposed by closeConfig().
        w.configDevice = index;
        w.configConnected = record->active();
        await(w.config->init(*record));
    }

    void homeOperation(const Op &op)
    {
        // The setters below are called without waiting, so their traffic can overlap with the next
        // operation, as with a quick user. All-off and presets are waited for through whenDone().
        HomePageController &home = *w.home;
        if (op.kind == OpKind::AllOff) {
            home.disableAllZones();
            return await(home.whenDone());
        }
        const std::optional<ZoneModel> zone = homeZone(op.target);
        if (!zone)
            return;
        switch (op.kind) {
        case OpKind::Power: return home.setZoneActive(op.value != 0, *zone);
        case OpKind::Input: {
            // The zone's own device supplies the inputs, found by MAC address, and `value` picks
            // one: 37 with four inputs is index 1. When that device is absent or has no inputs,
            // nothing is sent.
            for (const DeviceModel &d : home.currentProject().devices())
                if (d.macAddress() == zone->deviceMacAddress() && !d.channels().isEmpty())
                    return home.setCurrentChannel(d.channels().at(op.value % d.channels().size()), *zone,
                                                  d.channels());
            return;
        }
        case OpKind::Volume: return home.setVolume(op.value, *zone);
        case OpKind::Balance:
            // setBalance() takes no zone, so the zone has to be made current first. Band and
            // Preset below depend on the same order.
            home.setCurrentZone(*zone);
            return home.setBalance(op.value);
        case OpKind::Band: {
            home.setCurrentZone(*zone);
            touchEqualiser(*zone);
            // Read after setCurrentZone(), so that the bands are those of the chosen zone. Only
            // the chosen band's value is replaced, with a level from -12 to 12 when the operation
            // was drawn by nextBurst().
            const QList<Frequency> bands = home.currentEqualizer().frequencies();
            if (bands.isEmpty())
                return;
            return home.setFrequency(bands.at(op.extra % bands.size()).copyWith(op.value));
        }
        case OpKind::Preset: {
            home.setCurrentZone(*zone);
            touchEqualiser(*zone);
            // The choice runs over all presets but the last, so the list must hold at least two:
            // with eight presets, 20 gives 20 % 7 = 6, the last one allowed.
            const QList<EqualizerModel> presets = home.presets();
            // "Custom" (the last) is what the device reports, not a choice.
            home.choosePreset(presets.at(op.value % (presets.size() - 1)));
            return await(home.whenDone());
        }
        default: return;
        }
    }

    // What a user types while the window shows: the running program
    // performs it over its own store, each setting confirmed, and the home
    // page follows the devices' confirmations.
    void command(const Op &op)
    {
        const std::optional<ZoneModel> zone = homeZone(op.target);
        if (!zone || !w.homeOpen)
            return;
        // The command names a zone as id@device, while the zone knows its device only by MAC
        // address, so the name is looked up first.
        QString deviceName;
        for (const DeviceModel &d : w.home->currentProject().devices())
            if (d.macAddress() == zone->deviceMacAddress())
                deviceName = d.name();
        QStringList arguments{QStringLiteral("zone"), zone->id() + u'@' + deviceName};
        switch (op.extra % 3) {
        case 0: arguments << QStringLiteral("--volume") << QString::number(op.value); break;
        // The sign makes the volume relative: 7 is written "+7" and 0 "+0", while -4 brings its
        // own sign. Without the plus, 7 would read as the absolute volume of case 0.
        case 1:
            arguments << QStringLiteral("--volume")
                      << (op.value < 0 ? QString::number(op.value) : QStringLiteral("+%1").arg(op.value));
            break;
        default:
            arguments << QStringLiteral("--power") << (op.value % 2 ? QStringLiteral("on") : QStringLiteral("off"));
            break;
        }
        // The runner works over the same settings as the pages, so what it writes is what the next
        // check reads from the store. It uses the same time-outs as the configuration page.
        ZoneCommandRunner runner(w.settings.get(), std::make_shared<ExchangeQueues>(), kDeviceCommandPort,
                                 SocketMixinTimeouts{.connect = std::chrono::milliseconds(2000),
                                                     .read = std::chrono::milliseconds(w.replyTimeoutMs())});
        const ZoneCommandRunner::Answer answer =
            test::awaitTask(runner.perform(arguments), kOperationTimeoutMs);
        // Any other status is recorded with the command's error text and relaxes the next check,
        // just like an error state of a page.
        if (answer.status != ZoneCommand::Done)
            w.errors.append(QStringLiteral("cli: ") + answer.err.trimmed());
    }

    // The project's one scene: saved from what the zones show, or recalled.
    void scene(const Op &op)
    {
        if (!w.homeOpen)
            return;
        SceneController &scenes = *w.home->scenes();
        const QString name = QStringLiteral("Soak");
        // Saving under the one name has two forms: save() for the first time and update() once it
        // exists.
        const bool saved = scenes.sceneNames().contains(name);
        if (op.extra % 2 == 0) {
            if (!(saved ? scenes.update(name) : scenes.save(name)))
                w.errors.append(QStringLiteral("scene not saved"));
            return;
        }
        // A recall drawn before the first save has nothing to recall and does nothing.
        if (!saved)
            return;
        // A recall can reach the zones of both devices, so they are all marked before it starts.
        // They then stay marked even when the recall throws.
        for (const ZoneModel &zone : w.home->projectZones())
            touchEqualiser(zone);
        const SceneController::Report report = test::awaitTask(scenes.recallScene(name), kOperationTimeoutMs);
        if (!report.complete())
            w.errors.append(QStringLiteral("scene recalled in part"));
    }

    void configOperation(const Op &op)
    {
        if (w.configDevice < 0)
            return;
        DeviceConfigurationPageController &config = *w.config;
        // One copy of the record is taken for the whole operation, and the wrappers, groups and
        // inputs all come from it, so indices worked out below fit together.
        const DeviceModel record = config.device();
        const QList<ZoneWrapperModel> wrappers = record.zoneWrappers();
        const QList<ZoneGroupModel> groups = record.groups();
        if (wrappers.isEmpty())
            return;
        const ZoneWrapperModel wrapper = wrappers.at(op.target % wrappers.size());
        const QList<ZoneModel> wrapperZones = wrapper.zones();
        // `value` does double duty: here it selects a zone within the pair, and for BaseVolume it
        // is also the level.
        const ZoneModel zone = wrapperZones.at(op.value % wrapperZones.size());
        switch (op.kind) {
        case OpKind::BaseVolume: {
            // With eight inputs the index is 6 + target % 2, so CH7 or CH8; with four it is 2 or
            // 3. Fewer than two inputs would make it negative, hence the return.
            const QList<ChannelModel> channels = record.channels();
            if (channels.size() < 2)
                return;
            // Only the two optical inputs, the last two, have a base volume.
            return config.setVolume(op.value, channels.at(channels.size() - 2 + op.target % 2), record.type());
        }
        case OpKind::GroupAdd: {
            // Hidden zones are left out, so a zone that ZoneVisible has switched off is not
            // offered to a group. With no group or no free zone the operation does nothing.
            QList<ZoneModel> free;
            for (const ZoneModel &candidate : config.availableZones())
                if (candidate.visible())
                    free.append(candidate);
            if (groups.isEmpty() || free.isEmpty())
                return;
            return await(
                config.onAddZoneToGroup(groups.at(op.target % groups.size()), free.at(op.value % free.size())));
        }
        case OpKind::GroupRemove: {
            // Empty groups are filtered out first, so that the remainder below always has at least
            // one member to choose from.
            QList<ZoneGroupModel> withMembers;
            for (const ZoneGroupModel &group : groups)
                if (!group.zones().isEmpty())
                    withMembers.append(group);
            if (withMembers.isEmpty())
                return;
            const ZoneGroupModel group = withMembers.at(op.target % withMembers.size());
            return await(config.onRemoveZoneFromGroup(group, group.zones().at(op.value % group.zones().size())));
        }
        case OpKind::MaxVolume:
            // Both sides are handed to the controller before the one call that applies them to the
            // pair: left from `value`, right from `extra`.
            config.setMaxVolumeL(op.value);
            config.setMaxVolumeR(op.extra);
            return await(config.onSetMaxVolume(wrapper));
        case OpKind::ZoneMode: return await(config.onChangeZoneMode(wrapper, op.extra != 0));
        case OpKind::ZoneName:
            // The two toggles are a pair around the change, the first to begin editing and the
            // second to end it. GroupName does the same for a group.
            config.toggleEditingZone(wrapper, zone);
            config.onChangeZoneName(zone, QStringLiteral("Zona %1").arg(op.extra));
            return config.toggleEditingZone(wrapper, zone);
        case OpKind::ZoneVisible: return config.onChangeZoneVisible(wrapper, zone, op.extra != 0);
        case OpKind::GroupName: {
            if (groups.isEmpty())
                return;
            const ZoneGroupModel group = groups.at(op.target % groups.size());
            config.toggleEditingGroup(group);
            config.onChangeGroupName(group, QStringLiteral("Grupo %1").arg(op.extra));
            return config.toggleEditingGroup(group);
        }
        default: return;
        }
    }

    // A change made on the device by another controller, told to every
    // connection the device has open.
    void push(const Op &op)
    {
        sim::SimulatedDevice *target = device(op.device);
        // Taken from the device and not from the store, because this change starts on the device
        // and must name a zone it plays now.
        const QStringList ids = target->state().currentZoneIds();
        if (ids.isEmpty())
            return;
        const QString zone = ids.at(op.target % ids.size());
        const QString word = QString::fromLatin1(kPushWords[op.extra % 5]);
        QString arguments;
        switch (op.extra % 5) {
        case 0:
        case 1: arguments = QString::number(op.value % 101); break;
        case 2: arguments = op.value % 2 ? QStringLiteral("on") : QStringLiteral("off"); break;
        // Inputs count from 1: value 9 on the four-input device is 1 + 9 % 4 = 2.
        case 3: arguments = target->state().channelId(1 + op.value % target->state().inputCount()); break;
        case 4:
            // Band and level both come from `value`: 40 gives band 1 + 40 % 6 = 5 and level (15 -
            // 12) * 10 = 30, sent as "B5 30". Levels run from -120 to 120 in steps of 10.
            arguments = QStringLiteral("B%1 %2").arg(1 + op.value % 6).arg((op.value % 25 - 12) * 10);
            // A pushed equaliser change has to be marked here, since it does not pass through
            // touchEqualiser().
            w.equaliserTouched.insert(QString::number(op.device % kDevices) + QLatin1Char('/') + zone);
            break;
        }
        control(QStringLiteral("announce %1 %2 %3 %4").arg(address(op.device), word, zone, arguments));
    }

    // Faults off, everything settled, then every value compared.
    QList<Divergence> check()
    {
        // Must come before settle(): a device still silenced or slowed could keep exchanges
        // waiting, and the check is about what remains once the devices answer normally.
        control(QStringLiteral("clear all"));
        QList<Divergence> found;
        // Running out of time is a divergence of its own, and the values are compared all the
        // same, so one check can report both.
        if (!w.settle())
            found.append({QStringLiteral("settle"), QStringLiteral("traffic never stopped")});
        // After an error the controller may show the value it tried; the
        // store and the device must still agree.
        const bool relaxed = !w.errors.isEmpty();
        if (w.homeOpen)
            for (int i = 0; i < kDevices; ++i)
                checkHome(i, relaxed, found);
        // A page opened with an inactive record is held to the relaxed rule as well, whether or
        // not the burst had errors.
        if (w.configDevice >= 0)
            checkConfig(w.configDevice, relaxed || !w.configConnected, found);
        // Errors and marks belong to one burst. Left in place, an old error would keep all later
        // checks relaxed.
        w.errors.clear();
        w.equaliserTouched.clear();
        return found;
    }

    template <typename T>
    static QString text(const T &value)
    {
        // Numbers end in QString::number(), which has no form for a bool, so callers turn flags
        // into int first.
        if constexpr (std::is_same_v<T, QString>)
            return value;
        else if constexpr (std::is_same_v<T, QStringList>)
            return QStringLiteral("[") + value.join(QLatin1Char(',')) + QStringLiteral("]");
        else
            return QString::number(value);
    }

    // device == store, and, unless relaxed, controller == store.
    template <typename T>
    static void compare(QList<Divergence> &found, const QString &key, const T &onDevice, const T &stored,
                        const T &shown, bool relaxed)
    {
        // With device 40, store 40 and controller 55 the result is a divergence, unless relaxed.
        // With device 40 and store 41 it is one in either case.
        if (onDevice == stored && (relaxed || shown == stored))
            return;
        found.append({key, QStringLiteral("controller=%1 store=%2 device=%3")
                               .arg(text(shown), text(stored), text(onDevice))});
    }
    template <typename T>
    static void compareLocal(QList<Divergence> &found, const QString &key, const T &stored, const T &shown,
                             bool relaxed)
    {
        // For values compared without the device, such as names and visibility. That leaves only
        // the controller to set against the store, the comparison a relaxed check gives up.
        if (relaxed || stored == shown)
            return;
        found.append({key, QStringLiteral("controller=%1 store=%2").arg(text(shown), text(stored))});
    }

    void checkHome(int index, bool relaxed, QList<Divergence> &found)
    {
        const sim::DeviceState &state = device(index)->state();
        const std::optional<DeviceModel> stored = w.storedDevice(index);
        const std::optional<DeviceModel> shown = w.homeDevice(index);
        const QString prefix = QStringLiteral("d%1 ").arg(index);
        if (!stored || !shown) {
            found.append({prefix + QStringLiteral("record"), QStringLiteral("device missing from store or home")});
            return;
        }
        // The device's current zones lead the comparison. A zone that only the store or the page
        // knows is not looked at.
        for (const QString &id : state.currentZoneIds()) {
            const sim::ZoneState &zone = *state.zone(id);
            const auto inStore = ZoneListExt::getZoneById(stored->zones(), id);
            const auto onScreen = ZoneListExt::getZoneById(shown->zones(), id);
            // Reported even in a relaxed check, and the zone's other values are skipped, as there
            // is nothing to compare them with.
            if (!inStore || !onScreen) {
                found.append({prefix + id + QStringLiteral(" zone"),
                              QStringLiteral("the device plays %1; the store or the home page has no such zone")
                                  .arg(id)});
                continue;
            }
            const QString key = prefix + id + QLatin1Char(' ');
            compare(found, key + QStringLiteral("power"), int(zone.power), int(inStore->active()),
                    int(onScreen->active()), relaxed);
            compare(found, key + QStringLiteral("volume"), zone.volume, inStore->volume(), onScreen->volume(),
                    relaxed);
            compare(found, key + QStringLiteral("balance"), zone.balance, inStore->balance(), onScreen->balance(),
                    relaxed);
            // Brings wire numbers back to the device's own count: on the four-input device CH7
            // becomes 7 - 4 = 3, while on the eight-input one it stays 7.
            const auto input = [&](const ZoneModel &z) {
                const int n = channelNumber(z.channel().id());
                return state.inputCount() == 4 && n > 4 ? n - 4 : n;
            };
            compare(found, key + QStringLiteral("input"), zone.input, input(*inStore), input(*onScreen), relaxed);
            // A refresh reads the equaliser of the current zone, so other zones may still hold an
            // older one. Only zones whose equaliser the burst changed are compared.
            if (!w.equaliserTouched.contains(QString::number(index) + QLatin1Char('/') + id))
                continue;
            // The models hold steps where the device holds ten times as much: a band at 3 is
            // compared as 30. All bands go into one list, so the finding shows the whole
            // equaliser.
            const auto levels = [](const ZoneModel &z) {
                QStringList out;
                for (const Frequency &band : z.equalizer().frequencies())
                    out << QString::number(band.value() * 10);
                return out;
            };
            QStringList device;
            for (int level : zone.eq)
                device << QString::number(level);
            compare(found, key + QStringLiteral("equaliser"), device, levels(*inStore), levels(*onScreen), relaxed);
        }
    }

    void checkConfig(int index, bool relaxed, QList<Divergence> &found)
    {
        const sim::DeviceState &state = device(index)->state();
        const std::optional<DeviceModel> stored = w.storedDevice(index);
        const DeviceModel shown = w.config->device();
        const QString prefix = QStringLiteral("d%1 ").arg(index);
        // The loop below indexes both lists by the device's pair number, so equal counts are a
        // condition for going on. A difference is reported even when relaxed.
        if (!stored || stored->zoneWrappers().size() != state.pairCount()
            || shown.zoneWrappers().size() != state.pairCount()) {
            found.append({prefix + QStringLiteral("pairs"), QStringLiteral("pair count differs")});
            return;
        }
        for (int n = 1; n <= state.pairCount(); ++n) {
            // Pairs count from 1 on the device and from 0 in the lists, hence n - 1 below. Groups
            // and inputs further down follow the same rule.
            const sim::PairState &pair = state.pair(n);
            const ZoneWrapperModel &inStore = stored->zoneWrappers().at(n - 1);
            const ZoneWrapperModel &onScreen = shown.zoneWrappers().at(n - 1);
            const QString key = prefix + QStringLiteral("Z%1 ").arg(n);
            const auto mode = [](const ZoneWrapperModel &wrapper) {
                return wrapper.isStereo() ? QStringLiteral("stereo") : QStringLiteral("mono");
            };
            compare(found, key + QStringLiteral("mode"), pair.mono ? QStringLiteral("mono") : QStringLiteral("stereo"),
                    mode(inStore), mode(onScreen), relaxed);
            compare(found, key + QStringLiteral("max-left"), pair.maxLeft, inStore.maxVolumeLeft(),
                    onScreen.maxVolumeLeft(), relaxed);
            compare(found, key + QStringLiteral("max-right"), pair.maxRight, inStore.maxVolumeRight(),
                    onScreen.maxVolumeRight(), relaxed);
            const QList<ZoneModel> storedZones = inStore.zones();
            const QList<ZoneModel> shownZones = onScreen.zones();
            // The two lists can differ in length, so only positions present in both are compared.
            // The key uses the stored zone's id.
            for (int z = 0; z < std::min(storedZones.size(), shownZones.size()); ++z) {
                const QString zoneKey = prefix + storedZones.at(z).id() + QLatin1Char(' ');
                compareLocal(found, zoneKey + QStringLiteral("name"), storedZones.at(z).name(),
                             shownZones.at(z).name(), relaxed);
                compareLocal(found, zoneKey + QStringLiteral("visible"), int(storedZones.at(z).visible()),
                             int(shownZones.at(z).visible()), relaxed);
            }
        }
        // Groups beyond the shorter of the two counts are not compared.
        const int groupCount = std::min<int>(state.groupCount(), stored->groups().size());
        for (int g = 1; g <= groupCount; ++g) {
            QStringList onDevice = state.group(g);
            onDevice.sort();
            const QString key = prefix + QStringLiteral("G%1 ").arg(g);
            const ZoneGroupModel &inStore = stored->groups().at(g - 1);
            // value() and not at(): a page with fewer groups gives an empty group, which shows up
            // as a difference in members unless the check is relaxed.
            const ZoneGroupModel onScreen = shown.groups().value(g - 1);
            compare(found, key + QStringLiteral("members"), onDevice, sortedIds(inStore.zones()),
                    sortedIds(onScreen.zones()), relaxed);
            compareLocal(found, key + QStringLiteral("name"), inStore.name(), onScreen.name(), relaxed);
        }
        const QList<ChannelModel> storedInputs = stored->channels();
        const QList<ChannelModel> shownInputs = shown.channels();
        // The last two inputs are the ones whose base volume configOperation() changes: 7 and 8 of
        // eight, 3 and 4 of four.
        for (int input = state.inputCount() - 1; input <= state.inputCount(); ++input) {
            if (input - 1 >= storedInputs.size() || input - 1 >= shownInputs.size())
                break;
            compare(found, prefix + QStringLiteral("CH%1 base-volume").arg(input), state.baseVolume(input),
                    storedInputs.at(input - 1).volbase(), shownInputs.at(input - 1).volbase(), relaxed);
        }
    }

    World &w;
};

// The operations of one burst: a page, then operations and faults on it.
QList<Op> nextBurst(Dice &dice, const SoakOptions &options)
{
    QList<Op> burst;
    // The order and number of draws are part of the result: one draw added or removed anywhere
    // shifts all that follow for the same seed.
    const bool home = dice.chance(55);
    const int configured = dice.below(kDevices);
    burst.append(Op{home ? OpKind::OpenHome : OpKind::OpenConfig, configured});
    // Three to eight operations, so with its page and its check a burst has five to ten entries.
    const int count = 3 + dice.below(6);
    for (int i = 0; i < count; ++i) {
        Op op;
        // On the configuration page faults go to the device being configured; on the home page
        // either device can be hit.
        op.device = home ? dice.below(kDevices) : configured;
        op.target = dice.below(64);
        op.pauseMs = dice.chance(40) ? dice.below(260) : 0;
        if (dice.chance(25)) {
            static const OpKind faults[] = {OpKind::Latency, OpKind::NoReply, OpKind::Refuse, OpKind::Drop,
                                            OpKind::Announcing};
            op.kind = faults[dice.below(5)];
            // Latency runs from 0 up to and including maxLatencyMs, and announcing is off or on.
            // The other faults get 0 to 63, which refusals and silences fold onto their word list
            // and a drop ignores.
            op.value = op.kind == OpKind::Latency    ? dice.below(options.maxLatencyMs + 1)
                       : op.kind == OpKind::Announcing ? dice.below(2)
                                                       : dice.below(64);
            // Which page's words a silence or a refusal picks from, for its description.
            op.extra = home ? 0 : 1;
        } else if (home) {
            // Repeated kinds are weights: Volume and Push come up twice in twelve, the others
            // once.
            static const OpKind kinds[] = {OpKind::Power, OpKind::Input,  OpKind::Volume,  OpKind::Balance,
                                           OpKind::Band,  OpKind::Preset, OpKind::AllOff,  OpKind::Push,
                                           OpKind::Push,  OpKind::Volume, OpKind::Command, OpKind::Scene};
            op.kind = kinds[dice.below(12)];
            switch (op.kind) {
            case OpKind::Power: op.value = dice.below(2); break;
            case OpKind::Command:
                op.extra = dice.below(3);
                // A relative change is -10 to 10. The other two forms take 0 to 100, as a volume
                // or, by odd and even, as power on and off.
                op.value = op.extra == 1 ? dice.below(21) - 10 : dice.below(101);
                break;
            case OpKind::Scene: op.extra = dice.below(2); break;
            case OpKind::Band:
                op.extra = dice.below(6);
                op.value = dice.below(25) - 12;
                break;
            case OpKind::Push:
                op.extra = dice.below(5);
                op.value = dice.below(101);
                break;
            default: op.value = dice.below(101); break;
            }
            // Volume, balance and band wait at least sliderPauseMs before the next operation; a
            // longer pause already drawn is kept.
            if (op.kind == OpKind::Volume || op.kind == OpKind::Balance || op.kind == OpKind::Band)
                op.pauseMs = std::max(op.pauseMs, options.sliderPauseMs);
        } else {
            // BaseVolume and GroupAdd are listed twice and so have two chances in ten each.
            static const OpKind kinds[] = {OpKind::BaseVolume, OpKind::GroupAdd,   OpKind::GroupRemove,
                                           OpKind::MaxVolume,  OpKind::ZoneMode,   OpKind::ZoneName,
                                           OpKind::ZoneVisible, OpKind::GroupName, OpKind::BaseVolume,
                                           OpKind::GroupAdd};
            op.kind = kinds[dice.below(10)];
            op.value = dice.below(101);
            switch (op.kind) {
            case OpKind::MaxVolume:
                // Both limits are drawn from 15 to 100.
                op.value = 15 + dice.below(86);
                op.extra = 15 + dice.below(86);
                break;
            case OpKind::ZoneMode:
            case OpKind::ZoneVisible: op.extra = dice.below(2); break;
            case OpKind::ZoneName:
            case OpKind::GroupName: op.extra = dice.below(100); break;
            default: break;
            }
        }
        burst.append(op);
    }
    // The check has to stay last: shrink() keeps the final operation without trying it, and
    // without a check a replay could report nothing.
    burst.append(Op{OpKind::Check});
    return burst;
}

QString kindOfKey(const QString &key)
{
    // "d1 Z3 volume" → "volume": one kind of divergence whatever the zone.
    return key.section(QLatin1Char(' '), -1);
}

bool showsSame(const QList<Divergence> &found, const QString &key)
{
    // The whole key must match, "d1 Z3 volume" and not just "volume", so that shrinking does not
    // wander off to the same trouble in another zone.
    return std::any_of(found.cbegin(), found.cend(), [&](const Divergence &d) { return d.key == key; });
}

QList<Op> shrink(const QList<Op> &operations, const QString &key, const SoakOptions &options, int *replays)
{
    QList<Op> best = operations;
    // Each try runs the list from the start in a new World and counts towards shrinkReplays, the
    // limit on how long shrinking may take.
    const auto reproduces = [&](const QList<Op> &candidate) {
        ++*replays;
        return showsSame(replay(candidate, options), key);
    };
    // The failing burst alone, from its page on.
    int lastPage = -1;
    for (int i = 0; i < best.size(); ++i)
        if (best.at(i).kind == OpKind::OpenHome || best.at(i).kind == OpKind::OpenConfig)
            lastPage = i;
    // At 0 the list already begins with its last page and there is nothing to cut. If the last
    // burst alone does not show the key, the earlier bursts are kept and thinned out below.
    if (lastPage > 0 && *replays < options.shrinkReplays) {
        const QList<Op> burst = best.mid(lastPage);
        if (reproduces(burst))
            best = burst;
    }
    // Then one operation at a time, pages and the final check kept.
    for (int i = 0; i < best.size() - 1 && *replays < options.shrinkReplays;) {
        // Pages stay because the operations after them depend on one being open.
        const OpKind kind = best.at(i).kind;
        if (kind == OpKind::OpenHome || kind == OpKind::OpenConfig) {
            ++i;
            continue;
        }
        // After a successful removal the index stays, as the next operation has moved into its
        // place; otherwise it advances. Each step shortens the list or moves on, so one pass ends.
        // Operations kept early are not tried again after later removals.
        QList<Op> candidate = best;
        candidate.removeAt(i);
        if (reproduces(candidate))
            best = candidate;
        else
            ++i;
    }
    return best;
}

} // namespace

// Faults are counted apart in the report, so they do not bring a run limited by its number of
// operations nearer to its end.
bool Op::isFault() const
{
    return kind == OpKind::Latency || kind == OpKind::NoReply || kind == OpKind::Refuse || kind == OpKind::Drop
           || kind == OpKind::Announcing;
}

QString Op::describe() const
{
    // The order of the parts is fixed by the expression in Op::parse(), so a new part has to be
    // added in both places.
    QString out = QString::fromLatin1(kindName(kind));
    switch (kind) {
    case OpKind::Check:
    case OpKind::OpenHome:
    case OpKind::AllOff: break;
    case OpKind::OpenConfig:
    case OpKind::Drop: out += QStringLiteral(" d%1").arg(device); break;
    case OpKind::Latency: out += QStringLiteral(" d%1 %2ms").arg(device).arg(value); break;
    case OpKind::NoReply:
    case OpKind::Refuse: {
        // The word is written instead of the number. A value of 20 on the home list is printed as
        // "all" and read back as 6, which selects the same word.
        const QStringList &words = extra == 0 ? kHomeWords : kConfigWords;
        out += QStringLiteral(" d%1 %2").arg(device).arg(words.at(value % words.size()));
        break;
    }
    case OpKind::Announcing: out += QStringLiteral(" d%1 %2").arg(device).arg(value ? "on" : "off"); break;
    case OpKind::Push:
        out += QStringLiteral(" d%1 %2 zone#%3 value=%4").arg(device).arg(kPushWords[extra % 5]).arg(target).arg(value);
        break;
    // The device is left out because these kinds ignore it: home operations find it through the
    // zone, and configuration operations use the open page.
    default: out += QStringLiteral(" zone#%1 value=%2 extra=%3").arg(target).arg(value).arg(extra); break;
    }
    if (pauseMs > 0)
        out += QStringLiteral(" (pause %1ms)").arg(pauseMs);
    return out;
}

std::optional<Op> Op::parse(const QString &text)
{
    // All parts after the name are optional but must come in this order. "fault.latency d1 250ms
    // (pause 40ms)" gives device 1, value 250 and pause 40. The fourth group is empty and adds 0
    // to the value.
    static const QRegularExpression form(QStringLiteral(
        "^(\\S+)(?: d(\\d+))?(?: (\\d+)ms)?()(?: (on|off))?(?: (qz_\\w+|all))?"
        "(?: zone#(\\d+))?(?: value=(-?\\d+))?(?: extra=(-?\\d+))?(?: \\(pause (\\d+)ms\\))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    Op op;
    bool known = false;
    // Walks the kinds by number, so Check has to remain the last one; a kind placed after it would
    // not be recognised.
    for (int k = 0; k <= int(OpKind::Check); ++k)
        if (match.captured(1) == QLatin1String(kindName(OpKind(k)))) {
            op.kind = OpKind(k);
            known = true;
        }
    if (!known)
        return std::nullopt;
    op.device = match.captured(2).toInt();
    // The value is written in one of these forms depending on the kind. A missing group counts as
    // 0, so the sum is the one that is there.
    op.value = match.captured(3).toInt() + match.captured(4).toInt() + (match.captured(5) == QLatin1String("on"))
               + match.captured(8).toInt();
    const QString word = match.captured(6);
    if (!word.isEmpty() && op.kind == OpKind::Push) {
        for (int w = 0; w < 5; ++w)
            if (word == QLatin1String(kPushWords[w]))
                op.extra = w;
    } else if (!word.isEmpty()) {
        // A silence or a refusal: the page's list that has the word.
        const bool home = kHomeWords.contains(word);
        // "all" is in both lists and is taken as the home page's. The command sent to the
        // simulator is the same either way.
        op.extra = home ? 0 : 1;
        op.value = (home ? kHomeWords : kConfigWords).indexOf(word);
        // indexOf() gives -1 for a word in neither list, and the whole text is then refused.
        if (op.value < 0)
            return std::nullopt;
    }
    op.target = match.captured(7).toInt();
    // Only when written out: otherwise the list or push word chosen above would be overwritten
    // with 0.
    if (!match.captured(9).isEmpty())
        op.extra = match.captured(9).toInt();
    op.pauseMs = match.captured(10).toInt();
    return op;
}

QString Finding::describe(quint64 seed) const
{
    QStringList lines;
    lines << QStringLiteral("DIVERGENCE seed=%1 episode=%2").arg(seed).arg(episode);
    for (const Divergence &d : divergences)
        lines << QStringLiteral("  %1: %2").arg(d.key, d.detail);
    lines << QStringLiteral("  shortest operation list found (%1 of %2 operations, %3 replays):")
                 .arg(shortest.size())
                 .arg(operations.size())
                 .arg(replays);
    // These lines can be given back to Op::parse(), which trims the indent.
    for (const Op &op : shortest)
        lines << QStringLiteral("    ") + op.describe();
    return lines.join(QLatin1Char('\n'));
}

QList<Divergence> replay(const QList<Op> &operations, const SoakOptions &options)
{
    World world(options);
    QString error;
    // Reported under the key "setup", which no check uses, so shrink() takes a failed start as a
    // list that does not reproduce.
    if (!world.start(&error))
        return {{QStringLiteral("setup"), error}};
    Executor executor(world);
    for (const Op &op : operations) {
        // Stops at the first check that finds something; what follows in the list is not run.
        const QList<Divergence> found = executor.run(op);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

SoakReport runSoak(const SoakOptions &options)
{
    SoakReport report;
    // One sequence for the whole run, not restarted for an episode: what an episode does depends
    // on the seed and on all draws before it.
    Dice dice(options.seed);
    QElapsedTimer clock;
    clock.start();
    const auto say = [&](const QString &text) {
        if (options.print)
            options.print(text);
    };
    const auto done = [&] {
        // A time limit above zero takes precedence, and the number of operations is then ignored.
        if (options.minutes > 0)
            return clock.elapsed() >= qint64(options.minutes * 60000);
        return report.operations >= options.operations;
    };
    QSet<QString> kindsShrunk;
    while (!done()) {
        ++report.episodes;
        QList<Op> episode;
        QList<Divergence> found;
        {
            World world(options);
            QString error;
            // A World that cannot start ends the whole run, with the reason kept as a finding so
            // that the report is not empty.
            if (!world.start(&error)) {
                say(QStringLiteral("setup failed: ") + error);
                Finding setup;
                setup.episode = report.episodes;
                setup.divergences = {{QStringLiteral("setup"), error}};
                report.findings.append(setup);
                return report;
            }
            Executor executor(world);
            // The limits are looked at between bursts, so that a burst gets to its check. An
            // episode at 49 of 50 entries can therefore still grow by ten, to 59.
            while (!done() && found.isEmpty() && episode.size() < options.opsPerEpisode) {
                for (const Op &op : nextBurst(dice, options)) {
                    episode.append(op);
                    if (op.kind == OpKind::Check)
                        ++report.checks;
                    else if (op.isFault())
                        ++report.faults;
                    else
                        ++report.operations;
                    found = executor.run(op);
                    // Leaving here makes the check that failed the last entry of the episode,
                    // which is the one shrink() keeps in place.
                    if (!found.isEmpty())
                        break;
                }
            }
        }
        if (found.isEmpty())
            continue;
        // The episode's devices and store are gone: the replays need the
        // same addresses and the same box.
        report.divergences += found.size();
        say(QStringLiteral("divergence (seed %1, episode %2) after %3 operations: %4: %5")
                .arg(options.seed)
                .arg(report.episodes)
                .arg(report.operations)
                .arg(found.first().key, found.first().detail));
        // Later divergences of a kind already shrunk are counted and printed, but get no finding
        // of their own: a shrink can cost up to shrinkReplays whole replays.
        const QString kind = kindOfKey(found.first().key);
        if (kindsShrunk.contains(kind))
            continue;
        kindsShrunk.insert(kind);
        Finding finding;
        finding.episode = report.episodes;
        finding.operations = episode;
        finding.divergences = found;
        finding.shortest = shrink(episode, found.first().key, options, &finding.replays);
        say(finding.describe(options.seed));
        report.findings.append(finding);
        if (options.stopAtFirstFinding)
            break;
    }
    return report;
}

} // namespace velanto::soak
