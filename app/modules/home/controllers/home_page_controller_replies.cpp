// What the devices send: replies, changes made by other controllers, connection
// errors and reconnection.
#include "modules/home/controllers/home_page_controller.h"

#include "core/interactor/repositories/settings_contract.h"
#include "core/models/reply_merge.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/task_failure.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"


namespace velanto {

void HomePageController::_handleAsyncResponse(const QString &text)
{
    // A scene being recalled counts its answers, refusals included, before
    // the text is applied (a line that cannot be applied is still an answer).
    if (m_scenes)
        m_scenes->deviceText(text);
    const AllZonesParsedResponse lines = QzCmdBuilder::parseResponse(text);
    m_watch->heard(lines, [this](const QString &mac) {
        const auto device = _getDeviceInProject({}, mac);
        return device && !device->zones().isEmpty() ? device->zones().last().id() : QString();
    });
    for (const ParsedResponse &line : lines)
        qCDebug(lcController).noquote() << "[DBG] -> "
                                               + escapedControls("[" + line.macAddress + "]["
                                                                 + OrvanaCommandsExt::wireText(line.cmd) + "]["
                                                                 + line.zoneId + "][" + line.data + "]");
    const ReplyMerge merge = mergeReplies(m_currentProject.value(), lines, m_presets.value());
    for (const ParsedResponse &line : merge.unknown)
        qCDebug(lcController).noquote() << "[DBG] Received response from unknown device at current project --> ["
                                               + escapedControls(line.macAddress) + "]["
                                               + OrvanaCommandsExt::toString(line.cmd) + "]";
    m_presets.setValue(merge.presets);
    for (const DeviceModel &device : merge.restored)
        _getDeviceData(device);
    if (merge.changed.isEmpty())
        return;
    for (const DeviceModel &device : merge.changed) {
        for (const ZoneModel &zone : ZoneListExt::grouped(device.zones(), device.groups()))
            _updateCurrentZone(zone);
        if (m_currentDevice.value().serialNumber() == device.serialNumber())
            m_currentDevice.setValue(device);
    }
    storeProject(merge.project, StoreKind::Reported);
}

void HomePageController::_updateZonesInProject(const QList<ZoneModel> &zones)
{
    if (zones.isEmpty())
        return;
    // The zones go into the record of the device they belong to: the current
    // device may be another one by now (an error on another connection makes
    // that device current), and zone ids repeat across devices.
    const std::optional<DeviceModel> owner = _getDeviceInProject({}, zones.first().deviceMacAddress());
    if (!owner)
        return;
    const DeviceModel updated = withListedZones(*owner, zones);
    for (const ZoneModel &zone : zones)
        _updateCurrentZone(zone);
    if (m_currentDevice.value().serialNumber() == updated.serialNumber())
        m_currentDevice.setValue(updated);
    _updateDeviceInProject(updated);
}

void HomePageController::_updateCurrentZone(const ZoneModel &zone)
{
    const ZoneModel current = m_currentZone.value();
    if (current.deviceSerial() != zone.deviceSerial() || current.id() != zone.id())
        return;
    m_currentZone.setValue(zone);
    m_currentEqualizer.setValue(zone.equalizer());
}

void HomePageController::_updateDeviceInProject(const DeviceModel &device)
{
    const ProjectModel project = m_currentProject.value();
    QList<DeviceModel> devices = project.devices();
    for (DeviceModel &d : devices)
        if (d.serialNumber() == device.serialNumber())
            d = device;
    storeProject(project.copyWith(devices));
}

void HomePageController::storeProject(const ProjectModel &project, StoreKind kind)
{
    m_currentProject.setValue(project);
    reportWrite(kind == StoreKind::Reported ? m_settings->saveReportedProject(project)
                                            : m_settings->saveProject(project));
}

void HomePageController::_handleSocketError(const QString &message, const QString &ip)
{
    // A device's refusal arrives here, not as a reply.
    if (m_scenes)
        m_scenes->deviceText(message);
    startDetached(this, _updateDevicesState(), lcController(), QStringLiteral("_updateDevicesState"));
    qCCritical(lcController).noquote() << "Socket Error --> " + escapedControls(message);
    if (const auto device = deviceWithIp(ip))
        m_currentDevice.setValue(*device);
    // A refusal answers one command: the connection is sound and the other
    // commands on it still get their answers; what the device did instead is
    // read back (_handleUnconfirmed). A band refused while the zone's
    // equaliser is locked is only reported.
    const bool refusal = message.contains(QLatin1String("error"), Qt::CaseInsensitive);
    if (message.contains(QLatin1String("lock_error")))
        return;
    setError(AppException(QStringLiteral("Erro ao enviar comando")));
    if (!refusal)
        startDetached(this, _restartAndRead(ip), lcController(), QStringLiteral("_restartConnection ") + ip);
}

void HomePageController::_handleUnconfirmed(const UnconfirmedCommand &command, const QString &ip)
{
    if (m_scenes)
        m_scenes->commandUnconfirmed(command);
    const std::optional<DeviceModel> device = deviceWithIp(ip);
    if (command.reason == UnconfirmedCommand::Reason::TimedOut) {
        // The refusal itself went through _handleSocketError already.
        startDetached(this, _updateDevicesState(), lcController(), QStringLiteral("_updateDevicesState"));
        if (device)
            m_currentDevice.setValue(*device);
        qCCritical(lcController).noquote() << "Socket Error --> " + escapedControls(command.text());
    }
    m_watch->unconfirmed(command, device.has_value());
}

void HomePageController::_deviceSilent(const QString &mac)
{
    const auto latest = _getDeviceInProject({}, mac);
    if (!latest)
        return;
    const DeviceModel offline = latest->copyWith({.active = false});
    if (m_currentDevice.value().serialNumber() == offline.serialNumber())
        m_currentDevice.setValue(offline);
    _updateDeviceInProject(offline);
    qCCritical(lcController).noquote() << "Device not answering [" + escapedControls(mac) + "]";
    setError(AppException(QStringLiteral("O dispositivo \"%1\" não responde").arg(latest->name())));
}

QString HomePageController::zoneStatus(const ZoneModel &zone, const QStringList &pending,
                                       const QStringList &silent) const
{
    return DeviceWatch::zoneStatus(zone.deviceMacAddress(), zone.id(), pending, silent);
}

bool HomePageController::isSettling() const
{
    return m_watch->isReadingBack() || m_connections.hasUnanswered();
}

void HomePageController::_readAgain(const DeviceModel &device)
{
    _getDeviceData(device);
    for (const ZoneModel &zone : device.zones())
        m_connections.send(QzCmdBuilder::getEqualizerAll(device.macAddress(), zone), device.ip());
}

QCoro::Task<void> HomePageController::_restartAndRead(QString ip, std::function<void()> onListenError)
{
    QPointer<HomePageController> self(this);
    QCoro::Task<void> restart = m_connections.restart(ip, std::move(onListenError));
    co_await std::move(restart);
    if (!self)
        co_return;
    // While the connection was down the device may have taken the lost line,
    // or changes from another controller that reached nobody here: its state
    // is read again, the equalisers of all its zones included.
    if (const auto device = deviceWithIp(ip))
        guarded("_readAfterReconnect", [&] { _readAgain(*device); });
}

QCoro::Task<void> HomePageController::_handleBadStateConnection(QString text, std::function<void()> errorCalback)
{
    QPointer<HomePageController> self(this);
    co_await _updateDevicesState();
    if (!self)
        co_return;
    if (text.contains(QLatin1String("Bad state"))) {
        QCoro::Task<void> restart = _restartAndRead(m_currentDevice.value().ip(), std::move(errorCalback));
        co_await std::move(restart);
    }
}

} // namespace velanto
