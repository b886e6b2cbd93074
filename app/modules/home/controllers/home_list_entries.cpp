/*
 * Builds the zone lists of the home screens by walking the devices in order and taking each one's
 * zones through ZoneListExt::grouped, so the picker and the home page list the same entries in the
 * same order. The functions keep no state.
 */
#include "modules/home/controllers/home_list_entries.h"

namespace velanto {

QList<ZoneSheetEntry> zoneSheetEntries(const QList<DeviceModel> &devices, const QString &currentSerial,
                                       const QString &currentZoneId)
{
    QList<ZoneSheetEntry> entries;
    for (const DeviceModel &device : devices) {
        // Serial and zone identifier must both match, so a zone with the same identifier on
        // another device is not marked as the one in use.
        const bool currentDevice = device.serialNumber() == currentSerial;
        for (const ZoneModel &zone : ZoneListExt::grouped(device.zones(), device.groups()))
            entries.append(ZoneSheetEntry(zone, device.name(), currentDevice && zone.id() == currentZoneId));
    }
    return entries;
}

QList<ZoneModel> projectZones(const ProjectModel &project)
{
    QList<ZoneModel> zones;
    for (const DeviceModel &device : project.devices())
        zones += ZoneListExt::grouped(device.zones(), device.groups());
    return zones;
}

QList<ZoneModel> zonesMatching(const QList<ZoneModel> &zones, const QString &search)
{
    // An empty search keeps every zone, because every string contains the empty one.
    QList<ZoneModel> matching;
    for (const ZoneModel &zone : zones)
        if (zone.name().toUpper().contains(search))
            matching.append(zone);
    return matching;
}

// Serial "A1" with zone "3" gives "A1/3", the same form as ZoneSheetEntry::key.
QString zoneKey(const ZoneModel &zone)
{
    return zone.deviceSerial() + u'/' + zone.id();
}

} // namespace velanto
