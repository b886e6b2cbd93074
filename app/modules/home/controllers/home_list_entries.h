#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/models/device_model.h"
#include "core/models/project_model.h"

namespace velanto {

// One row of the zone picker: an entry of a device's grouped zone list, the
// device it belongs to, and whether it is the zone in use.
class ZoneSheetEntry {
    Q_GADGET
    QML_VALUE_TYPE(zoneSheetEntry)
    Q_PROPERTY(velanto::ZoneModel zone READ zone CONSTANT)
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(bool current READ current CONSTANT)
public:
    ZoneSheetEntry() = default;
    ZoneSheetEntry(ZoneModel zone, QString deviceName, bool current)
        : m_zone(std::move(zone)), m_deviceName(std::move(deviceName)), m_current(current) {}

    const ZoneModel &zone() const { return m_zone; }
    const QString &deviceName() const { return m_deviceName; }
    bool current() const { return m_current; }
    QString key() const { return m_zone.deviceSerial() + u'/' + m_zone.id(); }

    bool operator==(const ZoneSheetEntry &) const = default;

private:
    ZoneModel m_zone;
    QString m_deviceName;
    bool m_current = false;
};

// One card of the zone renaming page: a device and its grouped zone list.
class DeviceZonesEntry {
    Q_GADGET
    QML_VALUE_TYPE(deviceZonesEntry)
    Q_PROPERTY(velanto::DeviceModel device READ device CONSTANT)
    Q_PROPERTY(QList<velanto::ZoneModel> zones READ zones CONSTANT)
public:
    DeviceZonesEntry() = default;
    explicit DeviceZonesEntry(DeviceModel device)
        : m_device(std::move(device)), m_zones(ZoneListExt::grouped(m_device.zones(), m_device.groups())) {}

    const DeviceModel &device() const { return m_device; }
    const QList<ZoneModel> &zones() const { return m_zones; }

    // Devices compare by identity; a renamed device is a new record.
    bool operator==(const DeviceZonesEntry &other) const
    {
        return m_device == other.m_device && m_zones == other.m_zones;
    }

private:
    DeviceModel m_device;
    QList<ZoneModel> m_zones;
};

// Every entry of every device of the project, in device order; `currentSerial`
// and `currentZoneId` name the entry that is in use.
QList<ZoneSheetEntry> zoneSheetEntries(const QList<DeviceModel> &devices, const QString &currentSerial,
                                       const QString &currentZoneId);

// Every device's grouped zone list, in device order: the zones the home page lists.
QList<ZoneModel> projectZones(const ProjectModel &project);
// The zones whose name, in capitals, contains `search` (typed in capitals).
QList<ZoneModel> zonesMatching(const QList<ZoneModel> &zones, const QString &search);
// What tells two zones of a project apart: device and zone identifier.
QString zoneKey(const ZoneModel &zone);

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ZoneSheetEntry)
Q_DECLARE_METATYPE(velanto::DeviceZonesEntry)
