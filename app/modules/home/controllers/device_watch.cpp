#include "modules/home/controllers/device_watch.h"

#include "core/enums/orvana_commands.h"

namespace velanto {

DeviceWatch::DeviceWatch(ReadBackSchedule::Connected connected, QObject *parent)
    : QObject(parent), m_readBack(this, std::move(connected), [this](const QString &mac) {
          m_heard.remove(mac.toLower());
          emit readAgain(mac);
      })
{
}

void DeviceWatch::heard(const AllZonesParsedResponse &lines,
                        const std::function<QString(const QString &mac)> &lastZoneId)
{
    const QStringList pendingBefore = m_unconfirmed.pendingZones();
    const qsizetype silentBefore = m_silent.size();
    for (const ParsedResponse &line : lines) {
        const QString mac = line.macAddress.toLower();
        m_heard.insert(mac);
        m_silent.removeAll(mac);
        m_unconfirmed.confirmed(mac, OrvanaCommandsExt::wireText(line.cmd), line.zoneId);
        // The last answer of a read of the whole device: it is settled.
        if (line.cmd == OrvanaCommands::qzEqSetAll && m_readBack.contains(mac) && lastZoneId(mac) == line.zoneId
            && !line.zoneId.isEmpty()) {
            m_readBack.answered(mac);
            m_unconfirmed.forget(mac);
        }
    }
    if (m_silent.size() != silentBefore)
        emit silentDevicesChanged();
    if (m_unconfirmed.pendingZones() != pendingBefore)
        emit pendingZonesChanged();
}

void DeviceWatch::unconfirmed(const UnconfirmedCommand &command, bool ofProject)
{
    const QString word = OrvanaCommandsExt::wireText(command.word);
    const bool query = word.endsWith(QLatin1String("_get"));
    const bool timedOut = command.reason == UnconfirmedCommand::Reason::TimedOut;
    const QString mac = command.macAddress.toLower();
    if (timedOut && !query && m_unconfirmed.timedOut(mac, word, command.target))
        emit pendingZonesChanged();
    if (!ofProject)
        return;
    // Nothing at all came back from a read made to settle a setting: the
    // device is not answering, whatever its connection says.
    if (query && timedOut && m_readBack.contains(mac) && !m_heard.contains(mac) && !m_silent.contains(mac)) {
        m_silent.append(mac);
        // Back to what the device last confirmed: nothing says it took the rest.
        for (const Restore &restore : m_unconfirmed.takeAll(mac))
            restore();
        emit pendingZonesChanged();
        emit silentDevicesChanged();
        emit wentSilent(mac);
    }
    // A setting that was not confirmed may still have been carried out: what
    // the device has is read again, until it answers (a bounded number of
    // times: a device that never answers a query is not asked for ever).
    if (query)
        m_readBack.queryUnanswered(command.macAddress);
    else if (word.endsWith(QLatin1String("_set")))
        m_readBack.settingUnconfirmed(command.macAddress);
}

QString DeviceWatch::zoneStatus(const QString &mac, const QString &zoneId, const QStringList &pending,
                                const QStringList &silent)
{
    if (silent.contains(mac.toLower()))
        return QStringLiteral("Dispositivo sem resposta");
    if (pending.contains(UnconfirmedSettings::zoneKey(mac, zoneId)))
        return QStringLiteral("Aguardando confirmação");
    return {};
}

} // namespace velanto
