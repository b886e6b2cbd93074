#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProperty>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

#include "core/interactor/controllers/base_controller.h"
#include "core/device/socket_mixin.h"
#include "core/interactor/controllers/udp_mixin.h"
#include "core/models/network_device_model.h"
#include "core/models/network_device_type.h"
#include "core/models/project_model.h"
#include "core/models/record_list_model.h"

class QUdpSocket;

namespace velanto {

class DeviceMonitorController;
class Router;
class SettingsContract;

// Project setup: the projects with their devices, the devices heard on the
// network that belong to no project, and adding one of them to the current
// project in a slot (master, slave 1, slave 2). One per scanner page.
//
// Port 4055 is held by one party at a time: this controller while its own
// socket is bound (`isUdpListening`), otherwise the device monitor.
class ScannerPageController : public velanto::BaseController, public SocketMixin {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Scanner controllers come from the service registry")

    Q_PROPERTY(bool isUdpListening READ isUdpListening NOTIFY isUdpListeningChanged BINDABLE bindableIsUdpListening)
    Q_PROPERTY(QList<velanto::ProjectModel> projects READ projects NOTIFY projectsChanged BINDABLE bindableProjects)
    // Changes with every device heard, so it is no bindable property: a
    // binding would copy and compare the whole list each time.
    Q_PROPERTY(QList<velanto::NetworkDeviceModel> networkDevices READ networkDevices NOTIFY networkDevicesChanged)
    // QML names the slots ScannerPageController.Master …
    Q_PROPERTY(velanto::ScannerPageController::Slot deviceType READ deviceTypeValue WRITE setDeviceTypeValue
                   NOTIFY deviceTypeChanged)
    Q_PROPERTY(QString projectName READ projectName WRITE setProjectName NOTIFY projectNameChanged
                   BINDABLE bindableProjectName)
    Q_PROPERTY(velanto::ProjectModel currentProject READ currentProject NOTIFY currentProjectChanged
                   BINDABLE bindableCurrentProject)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY hasDevicesChanged BINDABLE bindableHasDevices)
    Q_PROPERTY(bool isMasterAvailable READ isMasterAvailable NOTIFY isMasterAvailableChanged
                   BINDABLE bindableIsMasterAvailable)
    Q_PROPERTY(bool slave1Available READ slave1Available NOTIFY slave1AvailableChanged BINDABLE bindableSlave1Available)
    Q_PROPERTY(bool slave2Available READ slave2Available NOTIFY slave2AvailableChanged BINDABLE bindableSlave2Available)
    Q_PROPERTY(bool hasAvailableSlots READ hasAvailableSlots NOTIFY hasAvailableSlotsChanged
                   BINDABLE bindableHasAvailableSlots)
    Q_PROPERTY(velanto::NetworkDeviceModel selectedDevice READ selectedDevice NOTIFY selectedDeviceChanged
                   BINDABLE bindableSelectedDevice)
    Q_PROPERTY(QList<velanto::DeviceModel> localDevices READ localDevices NOTIFY localDevicesChanged
                   BINDABLE bindableLocalDevices)
    Q_PROPERTY(bool scannerPageVisible READ scannerPageVisible NOTIFY scannerPageVisibleChanged
                   BINDABLE bindableScannerPageVisible)
    Q_PROPERTY(bool isProjectNameValid READ isProjectNameValid NOTIFY isProjectNameValidChanged
                   BINDABLE bindableIsProjectNameValid)
    // The lists above, row by row, for the screens.
    Q_PROPERTY(velanto::RecordListModel *projectList READ projectList CONSTANT)
    Q_PROPERTY(velanto::RecordListModel *networkDeviceList READ networkDeviceList CONSTANT)

public:
    static inline const QString kOwner = QStringLiteral("ScannerPageController");
    // Between two tries to bind a port that another program holds: the page
    // stays responsive and the retries end with the network list or the page.
    static constexpr std::chrono::milliseconds kBindRetryPause{1000};
    // After a device is added and after its configuration page closes.
    static constexpr std::chrono::milliseconds kSettlePause{500};
    static constexpr int kMaxDevices = 3;
    // Devices the network list holds at most: anyone on the network can
    // announce any number of serial numbers, and nobody picks from more.
    static constexpr qsizetype kMaxNetworkDevices = 64;

    // The project slots as QML names them; the values are NetworkDeviceType's.
    enum Slot {
        Undefined = int(NetworkDeviceType::undefined),
        Master = int(NetworkDeviceType::master),
        Slave1 = int(NetworkDeviceType::slave1),
        Slave2 = int(NetworkDeviceType::slave2),
    };
    Q_ENUM(Slot)

    ScannerPageController(SettingsContract *settings, DeviceMonitorController *monitor, Router *router,
                          quint16 udpPort = kAnnouncementPort, QObject *parent = nullptr,
                          std::shared_ptr<ExchangeQueues> queues = {});
    ~ScannerPageController() override;

    // --- observables
    bool isUdpListening() const { return m_isUdpListening.value(); }
    QList<ProjectModel> projects() const { return m_projects.value(); }
    QList<NetworkDeviceModel> networkDevices() const { return m_networkDevices; }
    NetworkDeviceType deviceType() const { return m_deviceType.value(); }
    QString projectName() const { return m_projectName.value(); }
    ProjectModel currentProject() const { return m_currentProject.value(); }
    bool hasDevices() const { return m_hasDevices.value(); }
    bool isMasterAvailable() const { return m_isMasterAvailable.value(); }
    bool slave1Available() const { return m_slave1Available.value(); }
    bool slave2Available() const { return m_slave2Available.value(); }
    bool hasAvailableSlots() const { return m_hasAvailableSlots.value(); }
    NetworkDeviceModel selectedDevice() const { return m_selectedDevice.value(); }
    QList<DeviceModel> localDevices() const { return m_localDevices.value(); }
    bool scannerPageVisible() const { return m_scannerPageVisible.value(); }
    bool isProjectNameValid() const { return m_isProjectNameValid.value(); }
    RecordListModel *projectList() const { return m_projectList; }
    RecordListModel *networkDeviceList() const { return m_networkDeviceList; }

    QBindable<bool> bindableIsUdpListening() { return &m_isUdpListening; }
    QBindable<QList<ProjectModel>> bindableProjects() { return &m_projects; }
    QBindable<QString> bindableProjectName() { return &m_projectName; }
    QBindable<ProjectModel> bindableCurrentProject() { return &m_currentProject; }
    QBindable<bool> bindableHasDevices() { return &m_hasDevices; }
    QBindable<bool> bindableIsMasterAvailable() { return &m_isMasterAvailable; }
    QBindable<bool> bindableSlave1Available() { return &m_slave1Available; }
    QBindable<bool> bindableSlave2Available() { return &m_slave2Available; }
    QBindable<bool> bindableHasAvailableSlots() { return &m_hasAvailableSlots; }
    QBindable<NetworkDeviceModel> bindableSelectedDevice() { return &m_selectedDevice; }
    QBindable<QList<DeviceModel>> bindableLocalDevices() { return &m_localDevices; }
    QBindable<bool> bindableScannerPageVisible() { return &m_scannerPageVisible; }
    QBindable<bool> bindableIsProjectNameValid() { return &m_isProjectNameValid; }

    void setDeviceType(NetworkDeviceType type) { m_deviceType.setValue(type); }
    Slot deviceTypeValue() const { return Slot(int(deviceType())); }
    void setDeviceTypeValue(Slot slot);
    void setProjectName(const QString &name) { m_projectName.setValue(name); }

    // --- operations
    Q_INVOKABLE void init();
    // Takes the port from the device monitor and lists the devices that
    // announce themselves and belong to no project. Returns at once; the bind
    // is retried while the port is taken, until stopUdpServer or dispose.
    Q_INVOKABLE void startUdpServer();
    Q_INVOKABLE void stopUdpServer(bool restartMonitor = true);
    Q_INVOKABLE void startDeviceMonitor();
    Q_INVOKABLE void setPageVisible(bool visible);
    Q_INVOKABLE void clearNetworkDevices();
    Q_INVOKABLE void setCurrentProject(const velanto::ProjectModel &project);
    Q_INVOKABLE velanto::NetworkDeviceModel setSelectedDevice(const velanto::NetworkDeviceModel &device);
    Q_INVOKABLE void addProject();
    Q_INVOKABLE void removeProject(const velanto::ProjectModel &project);
    // Adds `device` to the current project in the slot of `deviceType`; a
    // failure is logged and shown through the page state, never passed on.
    [[nodiscard]] QCoro::Task<void> onConfirmAddDevice(NetworkDeviceModel device);
    // Not awaited by the screens: its failures show through the page state.
    Q_INVOKABLE void qmlOnConfirmAddDevice(const velanto::NetworkDeviceModel &device);
    Q_INVOKABLE void onTapConfigDevice(const velanto::DeviceModel &device);
    Q_INVOKABLE void dispose();

    // --- the sheets of adding a device, in the order decided here: the page
    // opens the sheet asked for (sheetRequested) and hands back what it was
    // closed with (sheetAnswered); it holds no step of the sequence itself.
    enum class Sheet { ProjectList, AddProject, NetworkDevices, TypeSelection, DeleteConfirmation };
    Q_ENUM(Sheet)
    // Adding a device begins with the project list.
    Q_INVOKABLE void startAddingDevice();
    // Deleting `project` begins with a confirmation.
    Q_INVOKABLE void askRemoveProject(const velanto::ProjectModel &project);
    // `answer`: the value the sheet was closed with, undefined when dismissed.
    Q_INVOKABLE void sheetAnswered(velanto::ScannerPageController::Sheet sheet, const QVariant &answer);

signals:
    // Open `sheet`, built with `properties` (the controller is always given).
    void sheetRequested(velanto::ScannerPageController::Sheet sheet, const QVariantMap &properties);
    void isUdpListeningChanged();
    void projectsChanged();
    void networkDevicesChanged();
    void deviceTypeChanged();
    void projectNameChanged();
    void currentProjectChanged();
    void hasDevicesChanged();
    void isMasterAvailableChanged();
    void slave1AvailableChanged();
    void slave2AvailableChanged();
    void hasAvailableSlotsChanged();
    void selectedDeviceChanged();
    void localDevicesChanged();
    void scannerPageVisibleChanged();
    void isProjectNameValidChanged();

private:
    void requestSheet(Sheet sheet, const QVariantMap &properties = {});
    // The project a delete confirmation is about.
    std::optional<ProjectModel> m_projectToRemove;

    void registerOwnReactions();
    void updateSlots();
    [[nodiscard]] QCoro::Task<void> _bindUntilListening();
    void _readDatagrams(QUdpSocket *socket);
    void _handleDatagram(const QByteArray &payload, const QHostAddress &sender, quint16 senderPort);
    enum class Heard { Listed, Known, Dropped };
    // Lists a device heard, unless it is known or the list is full; constant
    // time whatever the list holds.
    Heard _listHeard(const NetworkDeviceModel &device);
    // Says what the scan that ends dropped, if anything, and forgets the scan.
    void _endScanLog();
    void setNetworkDevices(const QList<NetworkDeviceModel> &devices);
    [[nodiscard]] QCoro::Task<void> _addDevice(NetworkDeviceModel device);
    void _reloadWhenClosed(qsizetype depthWithPage);
    QList<ProjectModel> storedProjects() const;
    void closeSocket();

    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, bool, m_isUdpListening,
                               &ScannerPageController::isUdpListeningChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, QList<ProjectModel>, m_projects,
                               &ScannerPageController::projectsChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ScannerPageController, NetworkDeviceType, m_deviceType,
                                         NetworkDeviceType::undefined, &ScannerPageController::deviceTypeChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, QString, m_projectName,
                               &ScannerPageController::projectNameChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, ProjectModel, m_currentProject,
                               &ScannerPageController::currentProjectChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, bool, m_hasDevices, &ScannerPageController::hasDevicesChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ScannerPageController, bool, m_isMasterAvailable, true,
                                         &ScannerPageController::isMasterAvailableChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ScannerPageController, bool, m_slave1Available, true,
                                         &ScannerPageController::slave1AvailableChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ScannerPageController, bool, m_slave2Available, true,
                                         &ScannerPageController::slave2AvailableChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, bool, m_hasAvailableSlots,
                               &ScannerPageController::hasAvailableSlotsChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, NetworkDeviceModel, m_selectedDevice,
                               &ScannerPageController::selectedDeviceChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, QList<DeviceModel>, m_localDevices,
                               &ScannerPageController::localDevicesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, bool, m_scannerPageVisible,
                               &ScannerPageController::scannerPageVisibleChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ScannerPageController, bool, m_isProjectNameValid,
                               &ScannerPageController::isProjectNameValidChanged)

    SettingsContract *m_settings;
    QPointer<DeviceMonitorController> m_monitor;
    QPointer<Router> m_router;
    quint16 m_udpPort;
    QPointer<QUdpSocket> m_socket;
    // What the owner of the network list wants; a bind retry ends once it is false.
    bool m_wantsListening = false;
    bool m_binding = false;
    QString m_listeningText;
    // The network list, the row of each serial number in it, and the serial
    // numbers of the projects' devices (never listed).
    QList<NetworkDeviceModel> m_networkDevices;
    QHash<QString, qsizetype> m_networkRows;
    QSet<QString> m_localSerials;
    // A scan logs each device it hears once, and what it drops in one line
    // when it ends: anyone can send the port any number of datagrams. Only
    // devices of the projects and of the list are remembered, so the set
    // stays bounded.
    QSet<QString> m_loggedSerials;
    qint64 m_droppedBeyondList = 0;
    qint64 m_droppedUnreadable = 0;
    QString m_lastUnreadable;
    // The initial current project: always the same record, so that resetting
    // to it twice notifies nobody.
    const ProjectModel m_noProject;
    RecordListModel *m_projectList;
    RecordListModel *m_networkDeviceList;
    QMetaObject::Connection m_configPageWatch;
};

} // namespace velanto
