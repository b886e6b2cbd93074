#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QProperty>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/interactor/controllers/base_controller.h"
#include "core/enums/zone_data_type.h"
#include "core/device/device_sessions.h"
#include "core/models/project_model.h"
#include "core/models/record_list_model.h"
#include "core/utils/zone_settings.h"
#include "modules/home/controllers/home_connections.h"
#include "modules/home/controllers/home_lists.h"
#include "modules/home/controllers/scene_controller.h"
#include "modules/home/controllers/device_watch.h"
#include "modules/home/controllers/zone_command_sender.h"

namespace velanto {

class Router;
class SettingsContract;

// The controller behind the home page: the current project, the device and zone
// in use, and what the user does with them. A lazy singleton that lives for the
// run. Its parts each do one job: HomeConnections keeps one listening
// connection per device of the project, ZoneCommandSender sends the zone
// commands (bursts, undo), HomeLists keeps the lists the screens show; what
// the devices send is applied here (home_page_controller_replies.cpp).
//
// Every user action is one operation, called the same from QML and C++;
// none of them throws (a failure is logged and, where the user must see it,
// recorded in the page state). An operation that waits for the devices runs
// on by itself (the screen holds no continuation); whoever must know when it
// ended awaits whenDone().
//
// Screens show the lists through the list models (`zoneList`, …), which
// change row by row; the QList properties are the same values for C++.
class HomePageController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home controller is a singleton of the service registry")

    Q_PROPERTY(bool searchIsVisible READ searchIsVisible NOTIFY searchIsVisibleChanged BINDABLE bindableSearchIsVisible)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged BINDABLE bindableSearchText)
    Q_PROPERTY(QList<velanto::ZoneModel> projectZonesFiltered READ projectZonesFiltered NOTIFY projectZonesFilteredChanged
                   BINDABLE bindableProjectZonesFiltered)
    Q_PROPERTY(QList<velanto::ZoneModel> projectZones READ projectZones NOTIFY projectZonesChanged
                   BINDABLE bindableProjectZones)
    Q_PROPERTY(QList<velanto::ProjectModel> projects READ projects NOTIFY projectsChanged BINDABLE bindableProjects)
    Q_PROPERTY(velanto::ProjectModel currentProject READ currentProject NOTIFY currentProjectChanged
                   BINDABLE bindableCurrentProject)
    Q_PROPERTY(velanto::DeviceModel currentDevice READ currentDevice NOTIFY currentDeviceChanged
                   BINDABLE bindableCurrentDevice)
    Q_PROPERTY(velanto::ZoneModel currentZone READ currentZone NOTIFY currentZoneChanged BINDABLE bindableCurrentZone)
    Q_PROPERTY(velanto::EqualizerModel currentEqualizer READ currentEqualizer NOTIFY currentEqualizerChanged
                   BINDABLE bindableCurrentEqualizer)
    Q_PROPERTY(bool expandedViewMode READ expandedViewMode NOTIFY expandedViewModeChanged
                   BINDABLE bindableExpandedViewMode)
    Q_PROPERTY(bool allDevicesOnline READ allDevicesOnline NOTIFY allDevicesOnlineChanged
                   BINDABLE bindableAllDevicesOnline)
    Q_PROPERTY(bool anyZoneOnInProject READ anyZoneOnInProject NOTIFY anyZoneOnInProjectChanged
                   BINDABLE bindableAnyZoneOnInProject)
    Q_PROPERTY(bool hasFilteredZones READ hasFilteredZones NOTIFY hasFilteredZonesChanged
                   BINDABLE bindableHasFilteredZones)
    Q_PROPERTY(bool homePageVisible READ homePageVisible NOTIFY homePageVisibleChanged BINDABLE bindableHomePageVisible)
    // The equaliser presets offered to the user; "Custom" follows the last
    // equaliser reported that matches no preset.
    Q_PROPERTY(QList<velanto::EqualizerModel> presets READ presets NOTIFY presetsChanged BINDABLE bindablePresets)
    // The lists above, row by row, for the screens.
    Q_PROPERTY(velanto::RecordListModel *zoneList READ zoneList CONSTANT)
    Q_PROPERTY(velanto::RecordListModel *filteredZoneList READ filteredZoneList CONSTANT)
    Q_PROPERTY(velanto::RecordListModel *projectList READ projectList CONSTANT)
    Q_PROPERTY(velanto::RecordListModel *presetList READ presetList CONSTANT)
    // The zone picker's rows (ZoneSheetEntry): every device's grouped zones,
    // the one in use marked.
    Q_PROPERTY(velanto::RecordListModel *zoneSheetList READ zoneSheetList CONSTANT)
    // The zone in use's own device's name (the current device may be another
    // one, e.g. the one that last failed).
    Q_PROPERTY(QString currentZoneDeviceName READ currentZoneDeviceName NOTIFY currentZoneDeviceNameChanged
                   BINDABLE bindableCurrentZoneDeviceName)
    // Zones ("mac|zone", see zoneStatus) with a setting their device has not
    // confirmed in time, and the devices (MAC, lower case) found not answering.
    Q_PROPERTY(QStringList pendingZones READ pendingZones NOTIFY pendingZonesChanged)
    Q_PROPERTY(QStringList silentDevices READ silentDevices NOTIFY silentDevicesChanged)
    // The project's scenes: saved, recalled through these connections.
    Q_PROPERTY(velanto::SceneController *scenes READ scenes CONSTANT)

public:
    static inline const QString kOwner = QStringLiteral("HomePageController");

    // `sessions`: the program's device links; without them the controller
    // keeps links of its own.
    HomePageController(SettingsContract *settings, Router *router, DeviceSessions *sessions = nullptr,
                       QObject *parent = nullptr);
    ~HomePageController() override;

    // --- observables
    bool searchIsVisible() const { return m_searchIsVisible.value(); }
    QString searchText() const { return m_searchText.value(); }
    QList<ZoneModel> projectZonesFiltered() const { return m_projectZonesFiltered.value(); }
    QList<ZoneModel> projectZones() const { return m_projectZones.value(); }
    QList<ProjectModel> projects() const { return m_projects.value(); }
    ProjectModel currentProject() const { return m_currentProject.value(); }
    DeviceModel currentDevice() const { return m_currentDevice.value(); }
    ZoneModel currentZone() const { return m_currentZone.value(); }
    EqualizerModel currentEqualizer() const { return m_currentEqualizer.value(); }
    bool expandedViewMode() const { return m_expandedViewMode.value(); }
    bool allDevicesOnline() const { return m_allDevicesOnline.value(); }
    bool anyZoneOnInProject() const { return m_anyZoneOnInProject.value(); }
    bool hasFilteredZones() const { return m_hasFilteredZones.value(); }
    bool homePageVisible() const { return m_homePageVisible.value(); }
    QList<EqualizerModel> presets() const { return m_presets.value(); }
    RecordListModel *zoneList() const { return m_lists.zones; }
    RecordListModel *filteredZoneList() const { return m_lists.filteredZones; }
    RecordListModel *projectList() const { return m_lists.projects; }
    RecordListModel *presetList() const { return m_lists.presets; }
    RecordListModel *zoneSheetList() const { return m_lists.zoneSheet; }
    SceneController *scenes() const { return m_scenes; }
    QString currentZoneDeviceName() const { return m_currentZoneDeviceName.value(); }
    QBindable<QString> bindableCurrentZoneDeviceName() { return &m_currentZoneDeviceName; }
    QStringList pendingZones() const { return m_watch->pendingZones(); }
    QStringList silentDevices() const { return m_watch->silentDevices(); }
    // What a zone's controls say beside their values: empty, "Aguardando
    // confirmação" or "Dispositivo sem resposta". The lists are passed so that
    // a binding follows them.
    Q_INVOKABLE QString zoneStatus(const velanto::ZoneModel &zone, const QStringList &pending,
                                   const QStringList &silent) const;

    QBindable<bool> bindableSearchIsVisible() { return &m_searchIsVisible; }
    QBindable<QString> bindableSearchText() { return &m_searchText; }
    QBindable<QList<ZoneModel>> bindableProjectZonesFiltered() { return &m_projectZonesFiltered; }
    QBindable<QList<ZoneModel>> bindableProjectZones() { return &m_projectZones; }
    QBindable<QList<ProjectModel>> bindableProjects() { return &m_projects; }
    QBindable<ProjectModel> bindableCurrentProject() { return &m_currentProject; }
    QBindable<DeviceModel> bindableCurrentDevice() { return &m_currentDevice; }
    QBindable<ZoneModel> bindableCurrentZone() { return &m_currentZone; }
    QBindable<EqualizerModel> bindableCurrentEqualizer() { return &m_currentEqualizer; }
    QBindable<bool> bindableExpandedViewMode() { return &m_expandedViewMode; }
    QBindable<bool> bindableAllDevicesOnline() { return &m_allDevicesOnline; }
    QBindable<bool> bindableAnyZoneOnInProject() { return &m_anyZoneOnInProject; }
    QBindable<bool> bindableHasFilteredZones() { return &m_hasFilteredZones; }
    QBindable<bool> bindableHomePageVisible() { return &m_homePageVisible; }
    QBindable<QList<EqualizerModel>> bindablePresets() { return &m_presets; }

    // The link to each device of the project while the page is shown.
    HomeConnections &connections() { return m_connections; }
    const HomeConnections &connections() const { return m_connections; }
    // The devices' command port the connections use.
    quint16 port() const { return m_connections.port(); }

    // --- project, connections and data sync
    [[nodiscard]] QCoro::Task<void> openSocketConnections();
    Q_INVOKABLE void closeConnections();
    // Every device of the project probed and its state read again.
    Q_INVOKABLE void refresh();
    // Ends once every operation started so far has ended (at once when none runs).
    [[nodiscard]] QCoro::Task<void> whenDone();
    Q_INVOKABLE void setProject(const velanto::ProjectModel &project);
    Q_INVOKABLE void setCurrentZone(const velanto::ZoneModel &zone);
    Q_INVOKABLE void setViewMode(bool expanded);
    Q_INVOKABLE bool setPageVisible(bool visible);
    // What the page does when it becomes fully visible (open the connections,
    // sync, mark it visible) or stops being so (mark it hidden, close them).
    // The page holds no continuation: the work may outlive it.
    Q_INVOKABLE void followPageVisibility(bool fullyVisible);
    Q_INVOKABLE QString setSearchText(const QString &text);
    Q_INVOKABLE bool setSearchVisibility(bool visible);
    // Asks for the current zone's equaliser; a failure is only logged.
    Q_INVOKABLE void readEqualizer();

    // --- zone commands
    Q_INVOKABLE void setZoneActive(bool on, const velanto::ZoneModel &zone);
    Q_INVOKABLE void setCurrentChannel(const velanto::ChannelModel &channel, const velanto::ZoneModel &zone,
                                       const QList<velanto::ChannelModel> &channels);
    // Of the current zone, or of `zone`, which then becomes the current zone.
    Q_INVOKABLE void setVolume(int volume);
    Q_INVOKABLE void setVolume(int volume, const velanto::ZoneModel &zone);
    Q_INVOKABLE void setBalance(int balance);
    Q_INVOKABLE void setFrequency(const velanto::Frequency &band);
    // A band slider: the band with the slider's level.
    Q_INVOKABLE void setBandLevel(const velanto::Frequency &band, int level);
    // The preset's bands for the current zone, paced as the device needs.
    Q_INVOKABLE void choosePreset(const velanto::EqualizerModel &preset);
    Q_INVOKABLE void disableAllZones();
    // Every device sent the reset; `factoryRestored` once all were.
    Q_INVOKABLE void restoreFactoryDefaults();

    // --- what one control of the home screens asks for
    // A row of the compact view opens its zone: current, its equaliser asked
    // for, and the search closed and emptied.
    Q_INVOKABLE void openZone(const velanto::ZoneModel &zone);
    // The zone renaming page, for the current project.
    Q_INVOKABLE void openEditZones();
    // The device answers again (or the project changed): connect, then sync
    // every device.
    Q_INVOKABLE void reopenConnections();
    // A stereo zone, not a mono half: it has a balance.
    Q_INVOKABLE bool isStereo(const velanto::ZoneModel &zone) const { return zone.side() == MonoSide::undefined; }
    // The input sheet closed, however: the zones are read again, so that a
    // renamed input reaches every zone that plays it.
    Q_INVOKABLE void inputSheetClosed() { refresh(); }

signals:
    void searchIsVisibleChanged();
    void searchTextChanged();
    void projectZonesFilteredChanged();
    void projectZonesChanged();
    void projectsChanged();
    void currentProjectChanged();
    void currentDeviceChanged();
    void currentZoneChanged();
    void currentEqualizerChanged();
    void expandedViewModeChanged();
    void allDevicesOnlineChanged();
    void anyZoneOnInProjectChanged();
    void hasFilteredZonesChanged();
    void homePageVisibleChanged();
    void presetsChanged();
    void factoryRestored();
    // The last running operation ended.
    void operationsDone();
    void currentZoneDeviceNameChanged();
    void pendingZonesChanged();
    void silentDevicesChanged();

private:
    // --- internal steps, named as the other controllers name theirs
    ProjectModel _getLastProject();
    // The one way an operation is started: it runs on by itself and is
    // counted until it ends (whenDone).
    void track(QCoro::Task<void> &&work, const QString &what);
    [[nodiscard]] static QCoro::Task<void> counted(QPointer<HomePageController> self, QCoro::Task<void> work);
    // The project's devices (all, or the current one) read again; with
    // `allDevices` each is probed first.
    [[nodiscard]] QCoro::Task<void> sync(bool allDevices);
    [[nodiscard]] QCoro::Task<void> _updateSignals(bool allDevices);
    [[nodiscard]] QCoro::Task<void> _runUpdateData(bool allDevices);
    void _getDeviceData(const DeviceModel &device);
    // Probes every device of the project and stores which ones answer.
    [[nodiscard]] QCoro::Task<void> _updateDevicesState();
    std::optional<DeviceModel> _getDeviceInProject(const QString &ip = {}, const QString &mac = {},
                                                   std::optional<DeviceModel> orElse = std::nullopt) const;
    void _setCurrentDeviceByMacAdress(const QString &mac);

    // Applies what a device sent; throws for a line it cannot apply.
    void _handleAsyncResponse(const QString &text);
    void _updateZonesInProject(const QList<ZoneModel> &zones);
    void _updateCurrentZone(const ZoneModel &zone);
    void _updateDeviceInProject(const DeviceModel &device);
    void _handleSocketError(const QString &message, const QString &ip);
    // A command the device refused or left unanswered: it may still have
    // been carried out, so the device is read again.
    void _handleUnconfirmed(const UnconfirmedCommand &command, const QString &ip);
    // The connection of `ip` replaced, then the device read again.
    [[nodiscard]] QCoro::Task<void> _restartAndRead(QString ip, std::function<void()> onListenError = {});
    // The device's whole state asked for again, its zones' equalisers included.
    void _readAgain(const DeviceModel &device);
    // The device took a setting and then answered nothing when read back:
    // it shows offline, and the user is told.
    void _deviceSilent(const QString &mac);
    [[nodiscard]] QCoro::Task<void> _handleBadStateConnection(QString text, std::function<void()> errorCalback = {});
    // Undo of an optimistic change: the zone as it was, in the model and the store.
    // Puts back one value of the zone (the one a failed command changed) as
    // `zone` had it, leaving its other values as they are now.
    std::function<void()> _restoreZone(const ZoneModel &zone, ZoneDataType field);
    // The project's own record of `zone` (by device and identifier), or
    // `zone` itself when the project has none.
    ZoneModel _storedZone(const ZoneModel &zone) const;
    // What a zone command that could not be written sets off: the error shown,
    // the devices probed, a broken connection reopened.
    [[nodiscard]] QCoro::Task<void> _commandFailed(QString line, QString macAddress, QString failure);

    void registerOwnReactions();
    // The lines that make `change` on `zone`, one of the project's zones.
    QList<ZoneSettings::Line> settingLines(const ZoneModel &zone, const ZoneSettings::Change &change) const;
    // One setting of `before`, one of the project's zones: shown at once,
    // stored, and sent (in a burst when `burst`), undone if it cannot be sent.
    // (`before` by value: it is often the current zone itself, which this changes.)
    void applySetting(const char *what, ZoneModel before, const ZoneSettings::Change &change,
                      bool burst = true);
    std::optional<DeviceModel> deviceWithIp(const QString &ip) const;
    // The project becomes the current one and is stored; a failed write is
    // logged, and the next one writes the whole list again. What the devices
    // reported is `Reported`: the store sees it at once, the file a few times
    // a second, so that a chatty device does not wear the disk.
    enum class StoreKind { Edit, Reported };
    void storeProject(const ProjectModel &project, StoreKind kind = StoreKind::Edit);
    // Opens the connections of the project; a failure is only logged and
    // the sequence goes on. False once the controller is gone.
    [[nodiscard]] static QCoro::Task<bool> openConnectionsOrLog(QPointer<HomePageController> self);
    // The sequences behind the screens' waiting operations.
    [[nodiscard]] QCoro::Task<void> reopenAndSync();
    [[nodiscard]] QCoro::Task<void> openSyncAndShow();
    [[nodiscard]] QCoro::Task<void> applyPreset(EqualizerModel preset);
    [[nodiscard]] QCoro::Task<void> allZonesOff();
    [[nodiscard]] QCoro::Task<void> factoryReset();
    // Writes `line(mac)` to every device of the project in turn, each once its
    // connection is ready; the first that cannot be written is reported
    // (`failure` in the log, the send error on the page) and ends the
    // sequence. False then.
    [[nodiscard]] QCoro::Task<bool> sendToEveryDevice(std::function<QString(const QString &mac)> line,
                                                      QString failure);

    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, bool, m_searchIsVisible, &HomePageController::searchIsVisibleChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, QString, m_searchText, &HomePageController::searchTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, QList<ZoneModel>, m_projectZonesFiltered,
                               &HomePageController::projectZonesFilteredChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, QList<ZoneModel>, m_projectZones,
                               &HomePageController::projectZonesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, QList<ProjectModel>, m_projects, &HomePageController::projectsChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, ProjectModel, m_currentProject,
                               &HomePageController::currentProjectChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, DeviceModel, m_currentDevice, &HomePageController::currentDeviceChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, ZoneModel, m_currentZone, &HomePageController::currentZoneChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, EqualizerModel, m_currentEqualizer,
                               &HomePageController::currentEqualizerChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, bool, m_expandedViewMode, &HomePageController::expandedViewModeChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, bool, m_allDevicesOnline, &HomePageController::allDevicesOnlineChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, bool, m_anyZoneOnInProject,
                               &HomePageController::anyZoneOnInProjectChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, bool, m_hasFilteredZones, &HomePageController::hasFilteredZonesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, bool, m_homePageVisible, &HomePageController::homePageVisibleChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, QList<EqualizerModel>, m_presets, &HomePageController::presetsChanged)
    Q_OBJECT_BINDABLE_PROPERTY(HomePageController, QString, m_currentZoneDeviceName,
                               &HomePageController::currentZoneDeviceNameChanged)

    SettingsContract *m_settings;
    QPointer<Router> m_router;
    // What _getLastProject gives while nothing is stored: always the same record,
    // so that asking again changes nothing and notifies nobody.
    const ProjectModel m_noProject;
    DeviceSessions *m_deviceSessions;
    // The page's opening sequence is running (followPageVisibility).
    bool m_showing = false;
    // Operations started and not yet ended.
    int m_running = 0;

public:
    // Whether a command still waits for its reply or time-out, or a device is
    // still being read after an unconfirmed setting.
    bool isSettling() const;
    HomeLists m_lists;
    HomeConnections m_connections;
    ZoneCommandSender m_commands;
    // What the page still waits to hear from each device.
    DeviceWatch *m_watch;

private:
    SceneController *m_scenes = nullptr;
};

} // namespace velanto
