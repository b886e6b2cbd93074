// The zone commands: applied to the model at once, sent without waiting for a
// reply, undone when the line cannot be sent. The device's own confirmation
// arrives later as a reply and has the last word.
#include "modules/home/controllers/home_page_controller.h"

#include "core/device/socket_extensions.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/task_failure.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/zone_settings.h"


namespace velanto {


namespace {

// Turns user changes to a zone's power, channel, volume, balance and equaliser into device lines
// and sends them. Single settings share one path: the new zone becomes current, settingLines
// renders the line, and the sender and the watch both get a closure that puts the old field back.
// That closure merges into the zone as the project then holds it, so it can run late. Presets and
// the commands for all devices run as coroutines instead, and check that the controller still
// exists after each wait before touching its state.
const QString kSendError = QStringLiteral("Erro ao enviar comando");

} // namespace

// The arguments are taken by value because the coroutine frame must own them across the wait. The
// device that failed is made current before _handleBadStateConnection starts, since that method
// takes the address to restart from m_currentDevice, and restarts only when the failure text
// contains "Bad state". With an address the project does not know, the current device stays as it
// was.
QCoro::Task<void> HomePageController::_commandFailed(QString line, QString macAddress, QString failure)
{
    qCCritical(lcController).noquote() << escapedControls("Erro no comando [" + line + "] --> " + failure);
    if (const auto device = _getDeviceInProject({}, macAddress))
        m_currentDevice.setValue(*device);
    setError(AppException(kSendError));
    QCoro::Task<void> reconnect = _handleBadStateConnection(failure);
    co_await std::move(reconnect);
}

// The zone's own device is looked up in the project, as the selected device may be another one.
// The current device serves only as a fallback when the project has no match.
QList<ZoneSettings::Line> HomePageController::settingLines(const ZoneModel &zone,
                                                          const ZoneSettings::Change &change) const
{
    const DeviceModel device = _getDeviceInProject({}, zone.deviceMacAddress()).value_or(m_currentDevice.value());
    return ZoneSettings::lines(m_currentProject.value(), device, zone, change);
}

// Finds the device first and then the zone, because zone ids repeat across devices. When either is
// no longer in the project, the argument itself comes back, so callers always have a zone to work
// on.
ZoneModel HomePageController::_storedZone(const ZoneModel &zone) const
{
    if (const auto device = _getDeviceInProject({}, zone.deviceMacAddress()))
        for (const ZoneModel &stored : device->zones())
            if (stored.id() == zone.id())
                return stored;
    return zone;
}

// Builds an undo for one field. The stored zone is read when the closure runs, not when it is
// made: if volume goes from 20 to 30 and the channel changes before the failure, the undo writes
// volume 20 and keeps the new channel. The weak pointer makes a late call harmless once the
// controller is gone.
std::function<void()> HomePageController::_restoreZone(const ZoneModel &zone, ZoneDataType field)
{
    QPointer<HomePageController> self(this);
    return [self, zone, field] {
        if (!self)
            return;
        const ZoneModel current = self->_storedZone(zone);
        ZoneModel::With back;
        switch (field) {
        case ZoneDataType::power:
            back.active = zone.active();
            break;
        case ZoneDataType::channel:
            back.channel = zone.channel();
            break;
        case ZoneDataType::volume:
            back.volume = zone.volume();
            break;
        case ZoneDataType::balance:
            back.balance = zone.balance();
            break;
        case ZoneDataType::equalizer:
            back.equalizer = zone.equalizer();
            break;
        }
        // This also resets m_currentZone and m_currentEqualizer if the zone is still the selected
        // one, and does nothing if its device has left the project.
        self->_updateZonesInProject({current.copyWith(back)});
    };
}

// A change must carry exactly one setting: only the first rendered line is sent, and its field
// decides what the undo restores. The copy in before keeps the old values after m_currentZone is
// replaced.
void HomePageController::applySetting(const char *what, ZoneModel before, const ZoneSettings::Change &change,
                                      bool burst)
{
    guarded(what, [&] {
        m_currentZone.setValue(before.copyWith(
            {.active = change.power, .balance = change.balance, .channel = change.channel, .volume = change.volume}));
        _setCurrentDeviceByMacAdress(before.deviceMacAddress());
        const ZoneSettings::Line line = settingLines(m_currentZone.value(), change).first();
        // What a failed send puts back is the zone as it was before this change.
        std::function<void()> restore = _restoreZone(before, line.field);
        m_watch->sent(line.line, restore);
        m_commands.send(line.line, before.deviceMacAddress(), restore, burst);
        _updateZonesInProject({m_currentZone.value()});
    });
}

void HomePageController::setZoneActive(bool on, const ZoneModel &zone)
{
    applySetting("setZoneActive", zone, {.power = on}, false);
}

void HomePageController::setCurrentChannel(const ChannelModel &channel, const ZoneModel &zone,
                                           const QList<ChannelModel> &channels)
{
    m_currentDevice.setValue(m_currentDevice.value().copyWith({.channels = channels}));
    applySetting("setCurrentChannel", zone, {.channel = channel}, false);
}

void HomePageController::setVolume(int volume)
{
    applySetting("setVolume", m_currentZone.value(), {.volume = volume});
}

void HomePageController::setVolume(int volume, const ZoneModel &zone)
{
    applySetting("setVolume", zone, {.volume = volume});
}

void HomePageController::setBalance(int balance)
{
    applySetting("setBalance", m_currentZone.value(), {.balance = balance});
}

// Changing one band turns the whole equaliser into a custom one, built from the previous bands
// with the matching id replaced. Only the changed band is rendered for sending, and settingLines
// must yield at least three lines: the first two go out together, the third carries the band.
void HomePageController::setFrequency(const Frequency &band)
{
    guarded("setFrequency", [&] {
        const EqualizerModel previousEqualizer = m_currentEqualizer.value();
        const ZoneModel previousZone = m_currentZone.value();
        QList<Frequency> bands = previousEqualizer.frequencies();
        for (Frequency &own : bands)
            if (own.id() == band.id())
                own = own.copyWith(band.value());
        m_currentEqualizer.setValue(EqualizerModel::custom(bands));
        m_currentZone.setValue(previousZone.copyWith({.equalizer = m_currentEqualizer.value()}));

        auto undo = _restoreZone(previousZone, ZoneDataType::equalizer);
        const QString mac = previousZone.deviceMacAddress();
        const ZoneModel zone = m_currentZone.value();
        // The lock goes out with every step; a lock that cannot be written
        // fails the step, and its band is not sent.
        const QList<ZoneSettings::Line> lines = settingLines(zone, {.bands = {band}});
        // Leaving here also skips the project update below, so a band that was not sent is not
        // stored.
        if (!m_commands.sendNow({lines.at(0).line, lines.at(1).line}, mac, undo))
            return;
        m_watch->sent(lines.at(2).line, undo);
        m_commands.send(lines.at(2).line, mac, undo);
        _updateZonesInProject({zone});
    });
}

void HomePageController::setBandLevel(const Frequency &band, int level)
{
    setFrequency(band.copyWith(level));
}

void HomePageController::choosePreset(const EqualizerModel &preset)
{
    track(applyPreset(preset), QStringLiteral("choosePreset"));
}

// The preset is sent but not written to the model here; the old equaliser and zone are kept aside
// for a failed send.
QCoro::Task<void> HomePageController::applyPreset(EqualizerModel preset)
{
    QPointer<HomePageController> self(this);
    return run<void>([self, preset]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const EqualizerModel previousEqualizer = self->m_currentEqualizer.value();
        const ZoneModel zone = self->m_currentZone.value();
        const QString mac = zone.deviceMacAddress();
        // Carried out of the catch block so that one check of self covers both success and failure
        // before any member is used.
        std::exception_ptr failure;
        try {
            // A preset chosen while the connections are still being opened waits for them.
            // Held before it is awaited: a temporary in a co_await expression
            // is destroyed twice by this compiler.
            QCoro::Task<void> sending =
                self->m_commands.sendPaced(self->settingLines(zone, {.bands = preset.frequencies()}), mac);
            co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            qCCritical(lcController).noquote()
                << "Erro ao configurar equalizador --> " + loggedFailure(failure);
            // Only the equaliser goes back: the zone's other values may have
            // changed on the device meanwhile.
            self->m_currentEqualizer.setValue(previousEqualizer);
            self->_restoreZone(zone, ZoneDataType::equalizer)();
            startDetached(self, self->_updateDevicesState(), lcController(), QStringLiteral("_updateDevicesState"));
            if (const auto device = self->_getDeviceInProject({}, mac))
                self->m_currentDevice.setValue(*device);
            self->setError(AppException(kSendError));
        }
        self->_updateZonesInProject({self->m_currentZone.value()});
    });
}

void HomePageController::disableAllZones()
{
    track(allZonesOff(), QStringLiteral("disableAllZones"));
}

QCoro::Task<void> HomePageController::allZonesOff()
{
    QCoro::Task<bool> sent = sendToEveryDevice([](const QString &mac) { return QzCmdBuilder::setPowerAll(mac); },
                                               QStringLiteral("Erro ao desabilitar todas as zonas"));
    // The result can be dropped because sendToEveryDevice has already logged the failure and set
    // the error.
    co_await std::move(sent);
}

void HomePageController::restoreFactoryDefaults()
{
    track(factoryReset(), QStringLiteral("restoreFactoryDefaults"));
}

// The signal means that each line was handed over without an exception, not that the devices
// confirmed the reset. A project without devices also counts as success.
QCoro::Task<void> HomePageController::factoryReset()
{
    QPointer<HomePageController> self(this);
    QCoro::Task<bool> sent = sendToEveryDevice(
        [](const QString &mac) { return QzCmdBuilder::setDefaultParams(mac); },
        QStringLiteral("Erro ao resetar dispositivo"));
    const bool restored = co_await std::move(sent);
    if (self && restored)
        emit self->factoryRestored();
}

// Devices are served one after another, and the first failed send ends the loop. With three
// devices and a failure on the second, the first has its command, the third gets none, and nothing
// is taken back.
QCoro::Task<bool> HomePageController::sendToEveryDevice(std::function<QString(const QString &mac)> line,
                                                        QString failure)
{
    QPointer<HomePageController> self(this);
    return run<bool>([self, line, failure]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // The loop runs over its own copy of the list, so replies that replace the project during
        // a wait do not disturb it.
        const QList<DeviceModel> devices = self->m_currentProject.value().devices();
        for (const DeviceModel &device : devices) {
            co_await self->m_connections.whenReady(device.macAddress(), kDeviceConnectTimeout);
            if (!self)
                co_return false;
            try {
                self->m_connections.send(line(device.macAddress()), device.ip());
            } catch (...) {
                qCCritical(lcController).noquote()
                    << failure + " --> " + loggedFailure(std::current_exception());
                self->m_currentDevice.setValue(device);
                self->setError(AppException(kSendError));
                co_return false;
            }
        }
        co_return true;
    }, true);
}

} // namespace velanto
