// What the devices send: replies, changes made by other controllers, connection
// errors and reconnection.
#include "modules/home/controllers/home_page_controller.h"

#include "core/extensions/socket_connection_ext.h"
#include "core/extensions/socket_extensions.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/models/zone_data.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/qz_reply_parser.h"

namespace velanto {

namespace Ext = SocketConnectionExt;

namespace {

QString bandName(const QString &id)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("B1"), QStringLiteral("60")},  {QStringLiteral("B2"), QStringLiteral("250")},
        {QStringLiteral("B3"), QStringLiteral("1k")},  {QStringLiteral("B4"), QStringLiteral("3k")},
        {QStringLiteral("B5"), QStringLiteral("6k")},  {QStringLiteral("B6"), QStringLiteral("16k")},
    };
    return names.value(id);
}

int levelOf(const QString &text)
{
    return QzCmdBuilder::readInteger(text).value_or(0);
}

// A device with four inputs names its inputs 3 and 4 CH7 and CH8 when it runs
// as a slave.
QString inputId(const QString &reported, const DeviceModel &device)
{
    if (device.channels().size() == 4) {
        if (reported == QLatin1String("CH7"))
            return QStringLiteral("CH3");
        if (reported == QLatin1String("CH8"))
            return QStringLiteral("CH4");
    }
    return reported;
}

} // namespace

void HomePageController::_handleAsyncResponse(const QString &text)
{
    const AllZonesParsedResponse records = QzCmdBuilder::parseResponse(text);
    // Keyed by MAC address in lower case: replies and stored records may
    // spell it in different cases, and every line of the text must build on
    // the lines before it.
    QList<QString> order;
    QHash<QString, DeviceModel> working;

    for (const ParsedResponse &record : records) {
        qCDebug(lcController).noquote() << "[DBG] -> [" + record.macAddress + "]["
                                               + OrvanaCommandsExt::wireText(record.cmd) + "][" + record.zoneId + "]["
                                               + record.data + "]";
        const QString key = record.macAddress.toLower();
        std::optional<DeviceModel> found;
        if (working.contains(key))
            found = working.value(key);
        else
            found = _getDeviceInProject({}, record.macAddress);
        if (!found) {
            qCDebug(lcController).noquote() << "[DBG] Received response from unknown device at current project --> ["
                                                   + record.macAddress + "]["
                                                   + OrvanaCommandsExt::toString(record.cmd) + "]";
            continue;
        }
        const DeviceModel device = found->copyWith({.active = true});

        if (record.cmd == OrvanaCommands::qzParDefaultSet) {
            _getDeviceData(device);
            continue;
        }

        const ZoneData values = ZoneData::fromResponse(record);
        const QList<ZoneModel> zones = device.zones();
        const std::optional<ZoneModel> zone = ZoneListExt::getZoneById(zones, record.zoneId);
        if (!zone)
            continue;

        std::optional<EqualizerModel> equalizer;
        if (record.cmd == OrvanaCommands::qzEqSet) {
            const QStringList parts = record.data.split(u',');
            const QString band = parts.first();
            equalizer = _updateEqualizer({Frequency(band, bandName(band), levelOf(parts.last()))}, *zone);
        } else if (record.cmd == OrvanaCommands::qzEqSetAll) {
            const QStringList parts = record.data.split(u',');
            if (parts.size() < 6)
                throw AppException(QStringLiteral("Equalizador incompleto [") + record.data + u']');
            QList<int> levels;
            for (int i = 0; i < 6; ++i)
                levels.append(levelOf(parts.at(i)));
            equalizer = _updateEqualizer(Frequency::buildFromList(levels), *zone);
        }

        std::optional<ChannelModel> input;
        if (record.cmd == OrvanaCommands::qzZoneChannelSet && !device.channels().isEmpty()) {
            const QString id = inputId(record.data, device);
            input = device.channels().first();
            for (const ChannelModel &channel : device.channels())
                if (channel.id() == id) {
                    input = channel;
                    break;
                }
        }

        const ZoneModel updated = zone->copyWith({.active = values.values.power,
                                                  .balance = values.values.balance,
                                                  .channel = input,
                                                  .equalizer = equalizer,
                                                  .volume = values.values.volume});
        QList<ZoneModel> replaced = zones;
        for (ZoneModel &z : replaced)
            if (z.id() == updated.id())
                z = updated;
        if (!working.contains(key))
            order.append(key);
        working.insert(key, device.updateZones(replaced));
    }

    for (const QString &key : order) {
        const DeviceModel device = working.value(key);
        _updateZonesInProject(ZoneListExt::grouped(device.zones(), device.groups()), device);
    }
}

EqualizerModel HomePageController::_updateEqualizer(const QList<Frequency> &reported, const ZoneModel &zone)
{
    QList<Frequency> bands = zone.equalizer().frequencies();
    for (const Frequency &band : reported)
        for (Frequency &own : bands)
            if (own.id() == band.id())
                // Integer division truncates toward zero: -25 is -2.
                own = Frequency(band.id(), band.name(), band.value() / 10);
    const EqualizerModel candidate = EqualizerModel::custom(bands);

    QList<EqualizerModel> presets = m_presets.value();
    for (const EqualizerModel &preset : presets)
        if (candidate.frequencies().size() >= preset.frequencies().size() && candidate.equalsFrequencies(preset))
            return preset;
    for (EqualizerModel &preset : presets)
        if (preset.name() == QLatin1String("Custom"))
            preset = candidate;
    m_presets.setValue(presets);
    return candidate;
}

ZoneModel HomePageController::asStoredZone(const ZoneModel &zone, const DeviceModel &device) const
{
    if (zone.groupId().isEmpty())
        return zone;
    const std::optional<ZoneModel> own = ZoneListExt::getZoneById(device.zones(), zone.id());
    if (!own)
        return zone;
    return zone.copyWith({.groupId = own->groupId(), .name = own->name()});
}

void HomePageController::_updateZonesInProject(const QList<ZoneModel> &zones, std::optional<DeviceModel> device)
{
    const DeviceModel target = device.value_or(m_currentDevice.value());
    QList<ZoneModel> stored;
    stored.reserve(zones.size());
    for (const ZoneModel &zone : zones)
        stored.append(asStoredZone(zone, target));
    const DeviceModel updated = target.updateZones(stored);
    for (const ZoneModel &zone : zones)
        _updateCurrentZone(zone);
    if (!zones.isEmpty() && m_currentDevice.value().serialNumber() == zones.first().deviceSerial())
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
    const ProjectModel updated = project.copyWith(devices);
    m_currentProject.setValue(updated);
    m_settings->saveProject(updated);
}

void HomePageController::_handleSocketError(const QString &message, const QString &ip)
{
    _updateDevicesState();
    const bool reportOnly = message.contains(QLatin1String("lock_error")) || message.contains(QLatin1String("Timeout"));
    if (!reportOnly) {
        qCCritical(lcController).noquote() << "Socket Error --> " + message;
        if (const auto device = deviceWithIp(ip))
            m_currentDevice.setValue(*device);
        setError(AppException(QStringLiteral("Erro ao enviar comando")));
        _restartConnection(ip);
        return;
    }
    if (const auto device = deviceWithIp(ip))
        m_currentDevice.setValue(*device);
    qCCritical(lcController).noquote() << "Socket Error --> " + message;
}

QCoro::Task<void> HomePageController::_handleBadStateConnection(QString text, std::function<void()> errorCalback)
{
    QPointer<HomePageController> self(this);
    co_await _updateDevicesState();
    if (!self)
        co_return;
    if (text.contains(QLatin1String("Bad state"))) {
        QCoro::Task<void> restart = _restartConnection(m_currentDevice.value().ip(), std::move(errorCalback));
        co_await std::move(restart);
    }
}

QCoro::Task<void> HomePageController::_restartConnection(QString ip, std::function<void()> errorCalback)
{
    QPointer<HomePageController> self(this);
    qCDebug(lcController).noquote() << "[DBG] Socket restart [" + ip + "]";
    // Not restartSocket: the channel's own socket is whichever device was
    // connected last, and that is another device's listening connection. Only
    // this device's old connection is replaced, and closed.
    QTcpSocket *socket = co_await initSocket(ip);
    if (!self)
        co_return;
    SocketConnection *old = connections().find(ip);
    if (!old) {
        // The connections were closed while we reconnected (page covered,
        // project changed): nothing to restore.
        SocketExtensions::destroySocket(socket);
        throw AppException(QStringLiteral("Conexão não encontrada"));
    }
    if (old->socket != socket)
        SocketExtensions::destroySocket(old->socket);
    Ext::updateSocket(connections(), ip, socket);
    _listen(ip, std::move(errorCalback));
}

} // namespace velanto
