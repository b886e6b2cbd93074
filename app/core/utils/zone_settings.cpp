/*
 * Turns each setting present in a change into a request line and tags it with the field it sets. A
 * setting left out adds no line, so an empty change gives an empty list.
 */
#include "core/utils/zone_settings.h"

#include "core/utils/qz_cmd_builder.h"

namespace velanto::ZoneSettings {

QList<Line> lines(const ProjectModel &project, const DeviceModel &device, const ZoneModel &zone, const Change &change)
{
    const QString mac = device.macAddress();
    QList<Line> out;
    if (change.power)
        out.append({QzCmdBuilder::setPower(*change.power, mac, zone), ZoneDataType::power});
    if (change.channel)
        out.append({QzCmdBuilder::setChannelIn(project, device, *change.channel, zone), ZoneDataType::channel});
    if (change.volume)
        out.append({QzCmdBuilder::setVolume(mac, *change.volume, zone), ZoneDataType::volume});
    if (change.balance)
        out.append({QzCmdBuilder::setBalance(*change.balance, mac, zone), ZoneDataType::balance});
    if (change.bands.isEmpty())
        return out;
    // The pair ends on "off", so the lock is open when the first band goes out; its lines name no
    // band.
    out.append({QzCmdBuilder::setEqualizerBlock(QStringLiteral("on"), mac, zone), ZoneDataType::equalizer, {}, true});
    out.append({QzCmdBuilder::setEqualizerBlock(QStringLiteral("off"), mac, zone), ZoneDataType::equalizer, {}, true});
    bool first = true;
    for (const Frequency &band : change.bands) {
        // Three bands get pausedBefore false, true, true; the lock lines ahead do not count as a
        // first band.
        out.append({QzCmdBuilder::setEqualizer(band, band.value(), mac, zone), ZoneDataType::equalizer, band.id(),
                    false, !first});
        first = false;
    }
    return out;
}

} // namespace velanto::ZoneSettings
