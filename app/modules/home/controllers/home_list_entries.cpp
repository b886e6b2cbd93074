#include "modules/home/controllers/home_list_entries.h"

namespace velanto {

QList<ZoneSheetEntry> zoneSheetEntries(const QList<DeviceModel> &devices, const QString &currentSerial,
                                       const QString &currentZoneId)
{
    QList<ZoneSheetEntry> entries;
    for (const DeviceModel &device : devices) {
        const bool currentDevice = device.serialNumber() == currentSerial;
        for (const ZoneModel &zone : ZoneListExt::grouped(device.zones(), device.groups()))
            entries.append(ZoneSheetEntry(zone, device.name(), currentDevice && zone.id() == currentZoneId));
    }
    return entries;
}

} // namespace velanto
