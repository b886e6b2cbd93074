// State, construction, connections and the state sync of the home controller.
#include "modules/home/controllers/home_page_controller.h"

#include "core/device/socket_extensions.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/router.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/task_failure.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/reactions.h"
#include "modules/home/controllers/home_list_entries.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace velanto {

// Members are initialised in the order the header declares them: m_connections takes
// m_deviceSessions and m_commands takes m_connections, so those declarations must keep their
// order. Sessions made here, when none are given, are children of the controller and go with it.
HomePageController::HomePageController(SettingsContract *settings, Router *router, DeviceSessions *sessions,
                                       QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings), m_router(router),
      m_deviceSessions(sessions ? sessions : new DeviceSessions({}, this)), m_lists(this),
      // A socket's last events may come after the controller has gone.
      m_connections(
          this, m_deviceSessions,
          [self = QPointer<HomePageController>(this)](const QString &text) {
              if (self)
                  guarded("_handleAsyncResponse", [&] { self->_handleAsyncResponse(text); });
          },
          [self = QPointer<HomePageController>(this)](const QString &message, const QString &ip) {
              if (self)
                  guarded("_handleSocketError", [&] { self->_handleSocketError(message, ip); });
          },
          [self = QPointer<HomePageController>(this)](const UnconfirmedCommand &command, const QString &ip) {
              if (self)
                  guarded("_handleUnconfirmed", [&] { self->_handleUnconfirmed(command, ip); });
          }),
      m_commands(m_connections, this,
                 [this](QString line, QString mac, QString failure) { return _commandFailed(line, mac, failure); }),
      m_watch(new DeviceWatch([this](const QString &mac) { return m_connections.isReady(mac); }, this))
{
    // Set before the current equaliser below, which takes the last preset; last() needs a list
    // that is not empty.
    m_presets.setValue(equalizerPresets());

    // This call also fills m_projects, so both values are in place before the reactions are
    // registered.
    m_currentProject.setValue(_getLastProject());
    m_expandedViewMode.setValue(m_settings->expandedViewMode());
    const QList<DeviceModel> &devices = m_currentProject.value().devices();
    if (!devices.isEmpty()) {
        const DeviceModel &first = devices.first();
        m_currentDevice.setValue(first);
        const QList<ZoneModel> zones = ZoneListExt::grouped(first.zones(), first.groups());
        if (!zones.isEmpty())
            m_currentZone.setValue(zones.first());
    }
    m_currentEqualizer.setValue(m_presets.value().last());
    connect(m_watch, &DeviceWatch::pendingZonesChanged, this, &HomePageController::pendingZonesChanged);
    connect(m_watch, &DeviceWatch::silentDevicesChanged, this, &HomePageController::silentDevicesChanged);
    // The watch knows devices by MAC only; one that has left the project in the meantime is
    // ignored.
    connect(m_watch, &DeviceWatch::readAgain, this, [this](const QString &mac) {
        if (const auto device = _getDeviceInProject({}, mac))
            guarded("_readAgain", [&] { _readAgain(*device); });
    });
    connect(m_watch, &DeviceWatch::wentSilent, this,
            [this](const QString &mac) { guarded("_deviceSilent", [&] { _deviceSilent(mac); }); });
    registerOwnReactions();
    m_scenes = new SceneController(this, m_settings);
}

HomePageController::~HomePageController()
{
    // The reactions read the observables below; detach them first.
    baseDispose(kOwner);
    m_connections.closeAll();
}

// Derived values follow in a chain: a change of the current project rebuilds m_projectZones, which
// in turn updates the filtered zones and m_anyZoneOnInProject, and the filtered zones update
// m_hasFilteredZones. Each reaction lists the values it depends on after its function, so a new
// dependency must be added there too.
void HomePageController::registerOwnReactions()
{
    QList<Disposer> reactions;
    reactions << react(
        [this] {
            // Without a stored project, or with a current one that has no devices, the home page
            // has nothing to control, so the user is led to the configuration page.
            if (m_projects.value().isEmpty() || m_currentProject.value().devices().isEmpty())
                if (m_router)
                    m_router->replaceThenPush(Router::kConfigs);
        },
        bindableProjects(), bindableCurrentProject());
    reactions << react(
        [this] {
            const QList<DeviceModel> &devices = m_currentProject.value().devices();
            // all_of is true for an empty list, so a project without devices counts as all online.
            m_allDevicesOnline.setValue(
                std::all_of(devices.cbegin(), devices.cend(), [](const DeviceModel &d) { return d.active(); }));
        },
        bindableCurrentProject());
    reactions << react(
        [this] {
            const QList<ZoneModel> zones = m_projectZones.value();
            m_anyZoneOnInProject.setValue(
                std::any_of(zones.cbegin(), zones.cend(), [](const ZoneModel &z) { return z.active(); }));
        },
        bindableProjectZones());
    reactions << react(
        [this] {
            // While the search is open, this is true for any typed text, even one that no zone
            // matches. With the text still empty every zone matches, so it is true when the
            // project has at least one zone. With the search closed it is false whatever the text.
            if (!m_searchIsVisible.value())
                m_hasFilteredZones.setValue(false);
            else
                m_hasFilteredZones.setValue(!m_searchText.value().isEmpty()
                                            || !m_projectZonesFiltered.value().isEmpty());
        },
        bindableSearchIsVisible(), bindableSearchText(), bindableProjectZonesFiltered());
    reactions << react(
        [this] {
            // Storing the identifier here is what lets _getLastProject find the same project again
            // later.
            const ProjectModel project = m_currentProject.value();
            m_projectZones.setValue(velanto::projectZones(project));
            reportWrite(m_settings->setLastProjectId(project.id()));
        },
        bindableCurrentProject());
    reactions << react(
        [this] {
            // The device is looked up by the zone's MAC, because the current device can be another
            // one; its name serves only when the project has no device with that MAC.
            const ZoneModel zone = m_currentZone.value();
            const auto device = _getDeviceInProject({}, zone.deviceMacAddress());
            m_currentZoneDeviceName.setValue(device ? device->name() : m_currentDevice.value().name());
        },
        bindableCurrentZone(), bindableCurrentProject());
    reactions << react(
        [this] { m_projectZonesFiltered.setValue(zonesMatching(m_projectZones.value(), m_searchText.value())); },
        bindableProjectZones(), bindableSearchText());
    // The sources are matched to the fields of HomeLists::Sources by position. The first two have
    // the same type, so swapping them would still compile and exchange the two lists.
    reactions << m_lists.follow({bindableProjectZones(), bindableProjectZonesFiltered(), bindableProjects(),
                                 bindablePresets(), bindableCurrentProject(), bindableCurrentDevice(),
                                 bindableCurrentZone()});
    // Registered under kOwner, the name the destructor passes to baseDispose to detach them.
    registerReactions(kOwner, reactions);
}

// Reloads m_projects from the settings as a side effect, then picks the project stored as last
// used. If that identifier is no longer in the list, the first project is taken.
ProjectModel HomePageController::_getLastProject()
{
    m_projects.setValue(m_settings->projects());
    const QList<ProjectModel> projects = m_projects.value();
    if (projects.isEmpty())
        return m_noProject;
    const QString lastId = m_settings->lastProjectId();
    for (const ProjectModel &project : projects)
        if (project.id() == lastId)
            return project;
    return projects.first();
}

QCoro::Task<void> HomePageController::openSocketConnections()
{
    QPointer<HomePageController> self(this);
    // Read from the settings again, because setProject stores only the identifier of the chosen
    // project; this is where the choice becomes the current project.
    m_currentProject.setValue(_getLastProject());
    // The device that could not be reached becomes the current one, so the page shows which one
    // the error is about.
    const auto unreachable = [self](const DeviceModel &device) {
        if (const auto same = self->_getDeviceInProject({}, device.macAddress()))
            self->m_currentDevice.setValue(*same);
        self->setError(AppException(QStringLiteral("Erro ao abrir conexão com o Orvana")));
    };
    QCoro::Task<void> opening = m_connections.open(m_currentProject.value().devices(), unreachable);
    co_await std::move(opening);
}

void HomePageController::closeConnections()
{
    guarded("closeConnections", [&] { m_connections.closeAll(); });
}

void HomePageController::refresh()
{
    track(sync(true), QStringLiteral("refresh"));
}

// The count goes up before the start, because the work may end before startDetached returns; its
// decrement would then come first and take the count from 0 to -1, and operationsDone would not be
// emitted for it.
void HomePageController::track(QCoro::Task<void> &&work, const QString &what)
{
    ++m_running;
    startDetached(this, counted(QPointer<HomePageController>(this), std::move(work)), lcController(), what);
}

// Static, with the controller held by a QPointer parameter, so the coroutine can finish after the
// controller has gone.
QCoro::Task<void> HomePageController::counted(QPointer<HomePageController> self, QCoro::Task<void> work)
{
    // The failure is kept until the count has gone down and is then thrown on. Without this a
    // failed operation would stay counted and whenDone would never end.
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // With two operations running, the first to end takes the count from 2 to 1 and stays quiet;
    // the second reaches 0 and emits.
    if (self && --self->m_running == 0)
        emit self->operationsDone();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> HomePageController::whenDone()
{
    QPointer<HomePageController> self(this);
    // Checked again after each signal, because another operation may have started by the time this
    // coroutine resumes.
    while (self && self->m_running > 0)
        co_await qCoro(self.data(), &HomePageController::operationsDone);
}

QCoro::Task<void> HomePageController::sync(bool allDevices)
{
    QPointer<HomePageController> self(this);
    return run<void>([self, allDevices]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        self->m_projects.setValue(self->m_settings->projects());
        qCDebug(lcController).noquote() << QStringLiteral("[DBG] Sync local data [allDevices: %1]")
                                               .arg(allDevices ? QStringLiteral("true") : QStringLiteral("false"));
        if (self->m_projects.value().isEmpty())
            co_return;
        // The probes come first because _updateSignals sends nothing when no device is marked
        // active; a device that has come back must be marked before that check.
        if (allDevices) {
            co_await self->_updateDevicesState();
            if (!self)
                co_return;
        }
        co_await self->_updateSignals(allDevices);
    });
}

// Renews the current device and zone from the stored project, then asks the devices for their
// state. The selection is kept by serial number and zone identifier, and falls back to the first
// entry when the selected one no longer exists.
QCoro::Task<void> HomePageController::_updateSignals(bool allDevices)
{
    m_currentProject.setValue(_getLastProject());
    const QList<DeviceModel> devices = m_currentProject.value().devices();
    if (devices.isEmpty())
        co_return;
    DeviceModel device = devices.first();
    for (const DeviceModel &d : devices)
        if (d.serialNumber() == m_currentDevice.value().serialNumber()) {
            device = d;
            break;
        }
    m_currentDevice.setValue(device);
    // With every device offline nothing is asked and the current zone stays as it was; the current
    // device has already been renewed.
    if (std::none_of(devices.cbegin(), devices.cend(), [](const DeviceModel &d) { return d.active(); }))
        co_return;

    const QList<ZoneModel> zones = device.zones();
    if (!zones.isEmpty()) {
        // The search runs over the device's plain zones, so a zone that belongs to a group is then
        // replaced by the first group that contains it.
        ZoneModel zone = ZoneListExt::getZoneById(zones, m_currentZone.value().id()).value_or(zones.first());
        for (const ZoneGroupModel &group : device.groups())
            if (ZoneListExt::containsZone(group.zones(), zone)) {
                zone = group.asZone();
                break;
            }
        // The zone carries its own copy of the channel, which may be out of date, for example
        // after an input was renamed. It is replaced by the device's record with the same
        // identifier, or by the device's first channel when none matches.
        const QList<ChannelModel> &channels = device.channels();
        if (!channels.isEmpty()) {
            ChannelModel channel = channels.first();
            for (const ChannelModel &c : channels)
                if (c.id() == zone.channel().id()) {
                    channel = c;
                    break;
                }
            zone = zone.copyWith({.channel = channel});
        }
        m_currentZone.setValue(zone);
    }
    co_await _runUpdateData(allDevices);
}

QCoro::Task<void> HomePageController::_runUpdateData(bool allDevices)
{
    QPointer<HomePageController> self(this);
    return run<void>([self, allDevices]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // Follows the loop so that the handling below knows which device failed. The first failure
        // ends the loop: if the second of three devices throws, the third is not asked and the
        // second becomes the current device.
        DeviceModel inProgress = self->m_currentDevice.value();
        std::exception_ptr failure;
        try {
            if (allDevices) {
                const QList<DeviceModel> devices = self->m_currentProject.value().devices();
                for (const DeviceModel &device : devices) {
                    inProgress = device;
                    self->_getDeviceData(device);
                }
            } else {
                self->_getDeviceData(inProgress);
            }
        } catch (...) {
            // Kept for after the handler, because co_await is not allowed inside a catch block and
            // the recovery has to wait.
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        const QString text = failureText(failure);
        qCCritical(lcController).noquote() << "Erro ao tentar comunicação com o Orvana --> " + escapedControls(text);
        if (const auto device = self->deviceWithIp(inProgress.ip()))
            self->m_currentDevice.setValue(*device);
        self->setError(AppException(QStringLiteral("Erro ao tentar comunicação com o Orvana")));
        co_await self->_handleBadStateConnection(text);
    });
}

// Only sends the questions; the answers come later, through _handleAsyncResponse. The equaliser is
// asked for in the expanded view alone, and it is the current zone's, whichever device is passed.
void HomePageController::_getDeviceData(const DeviceModel &device)
{
    const QString &mac = device.macAddress();
    m_connections.send(QzCmdBuilder::getPowerAll(mac), device.ip());
    m_connections.send(QzCmdBuilder::getChannelAll(mac), device.ip());
    m_connections.send(QzCmdBuilder::getVolumeAll(mac), device.ip());
    m_connections.send(QzCmdBuilder::getBalanceAll(mac), device.ip());
    if (m_expandedViewMode.value())
        readEqualizer();
}

void HomePageController::readEqualizer()
{
    // The zone keeps the equaliser it shows; the failure is only logged.
    const ZoneModel zone = m_currentZone.value();
    // Caught here because _getDeviceData calls this too: thrown on, a failed equaliser read would
    // count as a failed device in _runUpdateData and set off its recovery.
    try {
        m_connections.send(QzCmdBuilder::getEqualizerAll(zone.deviceMacAddress(), zone), {}, zone.deviceMacAddress());
    } catch (...) {
        qCDebug(lcController).noquote() << "[DBG] readEqualizer --> "
                                               + loggedFailure(std::current_exception());
    }
}

// Probes the devices one after another, storing each result before the next probe starts.
QCoro::Task<void> HomePageController::_updateDevicesState()
{
    QPointer<HomePageController> self(this);
    m_currentProject.setValue(_getLastProject());
    // A copy, because the project's own list may be replaced while a probe waits.
    const QList<DeviceModel> devices = m_currentProject.value().devices();
    for (const DeviceModel &device : devices) {
        const bool reachable = co_await m_connections.answers(device.ip());
        // The controller may have been destroyed during the wait, so no member may be touched
        // before this check.
        if (!self)
            co_return;
        // The device as it is now: replies applied while the probe waited
        // must not be overwritten by the record read before it.
        DeviceModel latest = device;
        for (const DeviceModel &d : m_currentProject.value().devices())
            if (d.serialNumber() == device.serialNumber()) {
                latest = d;
                break;
            }
        // A device that takes connections but answers nothing stays offline
        // until it sends something again.
        const bool silent = m_watch->isSilent(device.macAddress());
        // A device that takes the connection but is on the watch's silent list gives true &&
        // !true, so it is stored as offline.
        const DeviceModel updated = latest.copyWith({.active = reachable && !silent});
        // The current device is a separate copy of the project's record, so both have to be
        // updated.
        if (updated.serialNumber() == m_currentDevice.value().serialNumber())
            m_currentDevice.setValue(updated);
        _updateDeviceInProject(updated);
    }
}

// Returns the first device that matches either value, ignoring case. An empty argument is left out
// of the comparison, so passing {} as the address searches by MAC alone. When both are given, an
// earlier device with the address wins over a later one with the MAC.
std::optional<DeviceModel> HomePageController::_getDeviceInProject(const QString &ip, const QString &mac,
                                                                   std::optional<DeviceModel> orElse) const
{
    for (const DeviceModel &device : m_currentProject.value().devices())
        if ((!mac.isEmpty() && device.macAddress().compare(mac, Qt::CaseInsensitive) == 0)
            || (!ip.isEmpty() && device.ip().compare(ip, Qt::CaseInsensitive) == 0))
            return device;
    return orElse;
}

// Compares the address exactly as written, unlike _getDeviceInProject.
std::optional<DeviceModel> HomePageController::deviceWithIp(const QString &ip) const
{
    for (const DeviceModel &device : m_currentProject.value().devices())
        if (device.ip() == ip)
            return device;
    return std::nullopt;
}

// The MAC must match exactly, case included; when no device has it, the current device stays.
void HomePageController::_setCurrentDeviceByMacAdress(const QString &mac)
{
    const QList<DeviceModel> &devices = m_currentProject.value().devices();
    const auto found = std::find_if(devices.cbegin(), devices.cend(),
                                    [&](const DeviceModel &d) { return d.macAddress() == mac; });
    if (found == devices.cend())
        return;
    m_currentDevice.setValue(*found);
}

// Closes the old project's connections and stores the new identifier, but leaves m_currentProject
// alone: the next _getLastProject, in openSocketConnections or a sync, makes the switch. Choosing
// the project already in use does nothing, so its connections stay open.
void HomePageController::setProject(const ProjectModel &project)
{
    if (project.id() == m_currentProject.value().id())
        return;
    guarded("setProject", [&] {
        m_connections.closeAll();
        reportWrite(m_settings->setLastProjectId(project.id()));
        _update(PageState::success());
    });
}

void HomePageController::setCurrentZone(const ZoneModel &zone)
{
    guarded("setCurrentZone", [&] {
        // The project's own record of the zone: a row may hold a copy taken
        // before the device's latest changes, and an edit starting from it
        // would store those old values again.
        const ZoneModel current = _storedZone(zone);
        // Zone, equaliser and device describe one selection and are changed together, so the page
        // does not show one zone with another's equaliser.
        m_currentZone.setValue(current);
        m_currentEqualizer.setValue(current.equalizer());
        _setCurrentDeviceByMacAdress(current.deviceMacAddress());
    });
}

void HomePageController::setViewMode(bool expanded)
{
    guarded("setViewMode", [&] {
        // From here on _getDeviceData also asks for the equaliser when `expanded` is true; no read
        // is started by the change itself.
        m_expandedViewMode.setValue(expanded);
        reportWrite(m_settings->setExpandedViewMode(expanded));
    });
}

void HomePageController::followPageVisibility(bool fullyVisible)
{
    if (!fullyVisible) {
        setPageVisible(false);
        closeConnections();
        return;
    }
    // Told twice while the page comes up (its creation and its first change
    // of visibility): one opening and one sync are enough.
    if (m_showing)
        return;
    // Set before the sequence starts, because openSyncAndShow clears it. If that ran to its end at
    // once, setting it afterwards would leave it true and block every later opening.
    m_showing = true;
    track(openSyncAndShow(), QStringLiteral("followPageVisibility"));
}

// Runs as a tracked operation itself. The sync is tracked before this one ends, so the count goes
// 1, 2, 1, 0 and whenDone also waits for the sync.
QCoro::Task<void> HomePageController::openSyncAndShow()
{
    QPointer<HomePageController> self(this);
    QCoro::Task<bool> opening = openConnectionsOrLog(self);
    // False means only that the controller has gone; after a failed opening the page is still
    // shown and synced.
    if (!co_await std::move(opening))
        co_return;
    self->m_showing = false;
    // The page counts as shown once its connections are open; the sync goes on by itself.
    self->track(self->sync(false), QStringLiteral("sync"));
    self->setPageVisible(true);
}

QCoro::Task<bool> HomePageController::openConnectionsOrLog(QPointer<HomePageController> self)
{
    // A failure must not leave this function, or openSyncAndShow would stop before clearing
    // m_showing and the page could not start another opening.
    try {
        QCoro::Task<void> opening = self->openSocketConnections();
        co_await std::move(opening);
    } catch (...) {
        qCDebug(lcController).noquote() << "[DBG] openSocketConnections --> "
                                               + loggedFailure(std::current_exception());
    }
    co_return !self.isNull();
}

bool HomePageController::setPageVisible(bool visible)
{
    m_homePageVisible.setValue(visible);
    return visible;
}

// Stored in capitals because zonesMatching compares with names in capitals: "sala" becomes "SALA"
// and finds "Sala 2". The stored form is returned, so the caller can show what is searched for.
QString HomePageController::setSearchText(const QString &text)
{
    m_searchText.setValue(text.toUpper());
    return m_searchText.value();
}

// Closing the search keeps its text, so the filtered list stays filtered; only m_hasFilteredZones
// turns false.
bool HomePageController::setSearchVisibility(bool visible)
{
    m_searchIsVisible.setValue(visible);
    return visible;
}

} // namespace velanto
