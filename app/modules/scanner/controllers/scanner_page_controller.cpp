// State, reactions, listening for announcements and the project list of the
// scanner; adding a device is in scanner_page_controller_add.cpp.
#include "modules/scanner/controllers/scanner_page_controller.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <QCoro/QCoroTimer>

#include <algorithm>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/router.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/datagram_data_parser.h"
#include "core/utils/log.h"
#include "core/utils/reactions.h"
#include "core/utils/task_failure.h"
#include "core/utils/udp_log_text.h"

namespace velanto {

namespace {

// Turns UDP announcements into a list of devices heard, and keeps the projects, their stored copy
// and the free slots in step. A datagram goes from the socket through _readDatagrams and
// _handleDatagram to _listHeard, which lists a serial number once. Writing m_projects drives the
// rest: reactions registered by init save the list, rebuild the serial numbers to leave out and
// refresh the rows. The port is shared with the device monitor, so a bind stops the monitor first,
// and stopUdpServer closes the socket before starting it again.
const QString kBindFailure = QStringLiteral("Failed to create datagram socket");

} // namespace

ScannerPageController::ScannerPageController(SettingsContract *settings, DeviceMonitorController *monitor,
                                             Router *router, quint16 udpPort, QObject *parent,
                                             std::shared_ptr<ExchangeQueues> queues)
    : BaseController(PageState::initial(), parent),
      SocketMixin(this, kDeviceCommandPort, {}, std::move(queues)), m_settings(settings), m_monitor(monitor),
      m_router(router), m_udpPort(udpPort),
      m_projectList(RecordListModel::of<ProjectModel>([](const ProjectModel &p) { return p.id(); }, this)),
      m_networkDeviceList(
          RecordListModel::of<NetworkDeviceModel>([](const NetworkDeviceModel &d) { return d.serialNumber(); }, this))
{
    setExchangeInProgress(false);
    m_currentProject.setValue(m_noProject);
    // Evaluated again whenever m_projectName changes. Only emptiness counts: a name of one space
    // is valid.
    m_isProjectNameValid.setBinding([this] { return !m_projectName.value().isEmpty(); });
}

ScannerPageController::~ScannerPageController()
{
    // The reactions read the observables below; detach them first.
    baseDispose(kOwner);
    // Qt would drop this connection by itself only in ~QObject, when the members its lambda reads
    // are already destroyed.
    QObject::disconnect(m_configPageWatch);
    closeSocket();
}

void ScannerPageController::setDeviceTypeValue(Slot slot)
{
    // QML may assign any number to an enumeration property.
    if (slot < Undefined || slot > Slave2)
        slot = Undefined;
    setDeviceType(NetworkDeviceType(int(slot)));
}

QList<ProjectModel> ScannerPageController::storedProjects() const
{
    return m_settings->projects();
}

void ScannerPageController::init()
{
    guarded(
        "init",
        [this] {
            m_projects.setValue(storedProjects());
            const QList<ProjectModel> projects = m_projects.value();
            // The reaction that keeps this flag current is registered only below, so the first
            // value is computed here.
            m_hasDevices.setValue(std::any_of(projects.cbegin(), projects.cend(),
                                              [](const ProjectModel &p) { return !p.devices().isEmpty(); }));
            registerOwnReactions();
        },
        [this](std::exception_ptr failure) { setError(failure); });
}

void ScannerPageController::registerOwnReactions()
{
    // Several reactions watch m_projects, so one write to it saves the projects, updates
    // m_hasDevices, rebuilds the local devices and refreshes the rows. Code that changes projects
    // only has to set m_projects.
    QList<Disposer> reactions;
    reactions << react([this] { updateSlots(); }, bindableCurrentProject());
    reactions << react(
        [this] {
            QList<DeviceModel> devices;
            for (const ProjectModel &project : m_projects.value())
                devices += project.devices();
            // Rebuilt from nothing, so that a device whose project was removed can be listed
            // again. Devices already in the network list are not taken out here; _addDevice does
            // that for the one it adds.
            m_localSerials.clear();
            for (const DeviceModel &device : devices)
                m_localSerials.insert(device.serialNumber());
            m_localDevices.setValue(devices);
        },
        bindableProjects());
    reactions << react(
        [this] {
            // Both ends of listening are logged, so that a log shows who held the port when.
            if (m_isUdpListening.value() && m_socket) {
                m_listeningText = UdpLogText::listening(m_socket->localAddress(), m_socket->localPort());
                qCInfo(lcMonitor).noquote() << m_listeningText;
            } else if (!m_isUdpListening.value() && !m_listeningText.isEmpty()) {
                qCInfo(lcMonitor).noquote() << QStringLiteral("UDP LISTENING STOPPED --> ")
                                                   + m_listeningText.mid(m_listeningText.indexOf(u'>') + 2);
                m_listeningText.clear();
            }
        },
        bindableIsUdpListening());
    reactions << react(
        [this] {
            const QList<ProjectModel> projects = m_projects.value();
            // This also runs when projects read back from the settings differ from the ones held,
            // so a reload can cause a save.
            reportWrite(m_settings->saveProjects(projects));
            m_hasDevices.setValue(std::any_of(projects.cbegin(), projects.cend(),
                                              [](const ProjectModel &p) { return !p.devices().isEmpty(); }));
        },
        bindableProjects());
    if (m_monitor) {
        reactions << react(
            [this] {
                // Changes reported while the page is hidden wait: the reaction also watches the
                // visibility and picks them up when the page is shown. The monitor is tested again
                // because it may have been destroyed since the registration.
                if (!m_scannerPageVisible.value() || !m_monitor || !m_monitor->monitorHasStateChanges())
                    return;
                m_projects.setValue(storedProjects());
                m_monitor->ingestStateChanges();
            },
            bindableScannerPageVisible(), m_monitor->bindableMonitorHasStateChanges());
    }
    reactions << react([this] { m_projectList->setRecords(m_projects.value()); }, bindableProjects());
    // Filed under kOwner, the same key the destructor and dispose pass to baseDispose.
    registerReactions(kOwner, reactions);
}

// Each flag follows from the one computed before it: a slave slot opens only
// once the slot before it is taken.
void ScannerPageController::updateSlots()
{
    // Examples: an empty project offers only the master slot; a master alone opens slave 1; a
    // master and one slave open slave 2; a master and two slaves reach kMaxDevices and leave no
    // slot.
    const QList<DeviceModel> devices = m_currentProject.value().devices();
    const auto slaves = std::count_if(devices.cbegin(), devices.cend(),
                                      [](const DeviceModel &d) { return d.type() == DeviceType::slave; });
    const bool hasMaster = std::any_of(devices.cbegin(), devices.cend(),
                                       [](const DeviceModel &d) { return d.type() == DeviceType::master; });
    m_hasAvailableSlots.setValue(devices.size() < kMaxDevices);
    m_isMasterAvailable.setValue(devices.isEmpty() || !hasMaster);
    m_slave1Available.setValue(m_isMasterAvailable.value() ? false : slaves == 0);
    m_slave2Available.setValue(m_slave1Available.value() ? false : slaves == 1);
    // A full project has no use for announcements, so the port goes back to the monitor, which is
    // started even if nothing was listening.
    if (!m_hasAvailableSlots.value())
        stopUdpServer();
}

void ScannerPageController::startUdpServer()
{
    // Set before the early return: after a stop and a new start within one retry pause, the loop
    // still sleeping finds the wish true again and goes on. m_binding keeps a second loop from
    // starting beside it.
    m_wantsListening = true;
    if (m_isUdpListening.value() || m_binding)
        return;
    startDetached(this, _bindUntilListening(), lcMonitor(), QStringLiteral("startUdpServer"));
}

QCoro::Task<void> ScannerPageController::_bindUntilListening()
{
    // The controller may be destroyed during the pause below, so this pointer is tested before any
    // member is touched again.
    QPointer<ScannerPageController> self(this);
    m_binding = true;
    bool retrying = false;
    while (m_wantsListening && !m_isUdpListening.value()) {
        // The monitor may have been started again meanwhile (the page came back into view).
        if (m_monitor)
            m_monitor->stopDeviceMonitor(true);
        try {
            QUdpSocket *socket = bindAnnouncementSocket(m_udpPort, this);
            connect(socket, &QUdpSocket::readyRead, this, [this, socket] {
                guarded("_readDatagrams", [this, socket] { _readDatagrams(socket); });
            });
            // Must be set before the flag: the reaction to m_isUdpListening reads the address from
            // m_socket and logs nothing if it is null.
            m_socket = socket;
            m_isUdpListening.setValue(true);
            break;
        } catch (const AppException &e) {
            // Only the message tells a taken port from other failures, so kBindFailure has to stay
            // part of the text thrown for a failed bind. Other failures end the loop and show in
            // the page state.
            if (!e.message().contains(kBindFailure)) {
                qCCritical(lcMonitor).noquote() << QStringLiteral("startUdpServer --> ") + e.text();
                setError(e);
                break;
            }
            // Another program holds the port: said once, then tried again quietly.
            if (!retrying)
                qCWarning(lcMonitor).noquote() << e.text() + QStringLiteral(" -- retrying every ")
                                                      + QString::number(kBindRetryPause.count())
                                                      + QStringLiteral(" ms");
            retrying = true;
        }
        // The wait stands after the handler because C++ allows no co_await inside a catch block. A
        // stop during the pause is noticed by the loop condition.
        co_await QCoro::sleepFor(kBindRetryPause);
        if (!self)
            co_return;
    }
    m_binding = false;
}

void ScannerPageController::_readDatagrams(QUdpSocket *socket)
{
    // Handling a datagram emits signals whose receivers may stop the listening. The comparison
    // with m_socket then ends the loop, and the pointer is still valid because closeSocket deletes
    // the socket later.
    while (socket == m_socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        _handleDatagram(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void ScannerPageController::_handleDatagram(const QByteArray &payload, const QHostAddress &sender, quint16 senderPort)
{
    const QString ip = UdpLogText::addressText(sender);
    std::optional<NetworkDeviceModel> device;
    try {
        const auto [serial, firmware, mac] = DatagramDataParser::getSerialMacAndFirmware(payload);
        device = NetworkDeviceModel(ip, firmware, serial, mac);
    } catch (const std::exception &e) {
        ++m_droppedUnreadable;
        // Only the latest parse error is kept; _endScanLog writes it together with the count.
        m_lastUnreadable = QStringLiteral("Datagram parse error [") + ip + QStringLiteral("]-> ")
                           + escapedControls(QString::fromUtf8(e.what()));
        return;
    }
    // Dropped devices must leave before the insertion below, since that is what bounds
    // m_loggedSerials. Known ones go on, so a project's device is also logged once per scan.
    if (_listHeard(*device) == Heard::Dropped) {
        ++m_droppedBeyondList;
        return;
    }
    if (m_loggedSerials.contains(device->serialNumber()))
        return;
    m_loggedSerials.insert(device->serialNumber());
    qCInfo(lcMonitor).noquote() << UdpLogText::datagram(payload, sender, senderPort)
                                       + QStringLiteral(" | MAC ADDRESS DATA --> ")
                                       + escapedControls(device->macAddress());
}

ScannerPageController::Heard ScannerPageController::_listHeard(const NetworkDeviceModel &device)
{
    const QString &serial = device.serialNumber();
    // The first announcement stays, also when later ones come from another address.
    if (m_localSerials.contains(serial) || m_networkRows.contains(serial))
        return Heard::Known;
    // With 64 devices listed, the 65th new serial number is dropped.
    if (m_networkDevices.size() >= kMaxNetworkDevices)
        return Heard::Dropped;
    // The size before the append is the row of the new device: 0 for the first. The hash, the list
    // and the row model have to change together.
    m_networkRows.insert(serial, m_networkDevices.size());
    m_networkDevices.append(device);
    m_networkDeviceList->append(device);
    emit networkDevicesChanged();
    return Heard::Listed;
}

void ScannerPageController::_endScanLog()
{
    // The counters count datagrams, not devices: one device beyond the list that announces itself
    // ten times adds ten. With 5 beyond the list and 2 unreadable, the line reports 7 dropped.
    if (m_droppedBeyondList > 0 || m_droppedUnreadable > 0) {
        QString line = QStringLiteral("Scan dropped %1 announcements: %2 of devices beyond the %3 the network list "
                                      "holds, %4 unreadable")
                           .arg(m_droppedBeyondList + m_droppedUnreadable)
                           .arg(m_droppedBeyondList)
                           .arg(kMaxNetworkDevices)
                           .arg(m_droppedUnreadable);
        // Appended after the arg() calls, so that a "%1" within the error text is not taken for a
        // placeholder.
        if (!m_lastUnreadable.isEmpty())
            line += QStringLiteral(" (the last: ") + m_lastUnreadable + u')';
        qCWarning(lcMonitor).noquote() << line;
    }
    m_loggedSerials.clear();
    m_droppedBeyondList = 0;
    m_droppedUnreadable = 0;
    m_lastUnreadable.clear();
}

void ScannerPageController::setNetworkDevices(const QList<NetworkDeviceModel> &devices)
{
    if (devices == m_networkDevices)
        return;
    m_networkDevices = devices;
    // Removing one device shifts the rows after it, so the whole index is built again.
    m_networkRows.clear();
    for (qsizetype row = 0; row < devices.size(); ++row)
        m_networkRows.insert(devices.at(row).serialNumber(), row);
    m_networkDeviceList->setRecords(m_networkDevices);
    emit networkDevicesChanged();
}

void ScannerPageController::closeSocket()
{
    QUdpSocket *socket = m_socket;
    // Cleared first, which ends a _readDatagrams loop still running on this socket. Without a
    // socket nothing follows, so a repeated call does not end the scan log twice.
    m_socket = nullptr;
    if (!socket)
        return;
    _endScanLog();
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->close();
    // Not deleted at once, because this can be reached from the socket's own readyRead handler.
    socket->deleteLater();
}

void ScannerPageController::stopUdpServer(bool restartMonitor)
{
    // Ends a pending bind retry too, which would otherwise take the port back after its pause.
    m_wantsListening = false;
    // The port has to be free before the monitor is started below.
    closeSocket();
    m_isUdpListening.setValue(false);
    if (restartMonitor)
        startDeviceMonitor();
}

void ScannerPageController::startDeviceMonitor()
{
    if (m_monitor)
        startDetached(this, m_monitor->startDeviceMonitor(kOwner, 8), lcMonitor(),
                      QStringLiteral("startDeviceMonitor"));
}

void ScannerPageController::setPageVisible(bool visible)
{
    m_scannerPageVisible.setValue(visible);
}

void ScannerPageController::clearNetworkDevices()
{
    setNetworkDevices({});
}

void ScannerPageController::setCurrentProject(const ProjectModel &project)
{
    m_currentProject.setValue(project);
}

NetworkDeviceModel ScannerPageController::setSelectedDevice(const NetworkDeviceModel &device)
{
    m_selectedDevice.setValue(device);
    return device;
}


void ScannerPageController::addProject()
{
    const ProjectModel project = ProjectModel::builder(m_projectName.value());
    QList<ProjectModel> projects = m_projects.value();
    projects.append(project);
    // This write already stores the project, still without devices; dispose removes it if it stays
    // that way.
    m_projects.setValue(projects);
    m_currentProject.setValue(project);
    m_projectName.setValue(QString());
}

void ScannerPageController::removeProject(const ProjectModel &project)
{
    guarded(
        "removeProject",
        [this, &project] {
            reportWrite(m_settings->removeProject(project.id()));
            m_projectName.setValue(QString());
            m_currentProject.setValue(m_noProject);
            // The list is read back from the settings instead of being edited here, so it relies
            // on them leaving out the removed project as soon as the call above returns.
            m_projects.setValue(storedProjects());
        },
        [this](std::exception_ptr failure) { setError(failure); });
}

void ScannerPageController::dispose()
{
    // Has to come first: with the save reaction still attached, emptying m_projects below would
    // store an empty list.
    baseDispose(kOwner);
    QObject::disconnect(m_configPageWatch);
    mixinDispose();
    guarded("dispose", [this] {
        // A project created here and left without devices is not kept.
        for (const ProjectModel &project : storedProjects())
            if (project.devices().isEmpty())
                startDetached(this, m_settings->removeProject(project.id()), lcController(),
                       QStringLiteral("removeProject ") + project.id());
    });
    // False, because the monitor is to be stopped as well, not handed the port.
    stopUdpServer(false);
    if (m_monitor)
        m_monitor->stopDeviceMonitor(true);
    m_deviceType.setValue(NetworkDeviceType::undefined);
    m_projectName.setValue(QString());
    m_currentProject.setValue(m_noProject);
    // The slot flags go back to their declared initial values by hand, as updateSlots no longer
    // runs once the reactions are detached.
    m_isMasterAvailable.setValue(true);
    m_slave1Available.setValue(true);
    m_slave2Available.setValue(true);
    m_hasAvailableSlots.setValue(false);
    m_projects.setValue({});
    setNetworkDevices({});
}

} // namespace velanto
