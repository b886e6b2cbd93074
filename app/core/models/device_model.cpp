/*
 * Builds a device's record and derives changed copies from it. The builder makes a wrapper and a
 * group per zone number, then settles the input list. Later changes go through copyWith, which
 * replaces the fields that are set and keeps the others. A zone can be held both by its wrapper
 * and as a copy in a group, so updateZones writes to both places and returns them in one new
 * record.
 */
#include "core/models/device_model.h"

#include "core/extensions/list_ext.h"
#include "core/models/record_text.h"

namespace velanto {

namespace {

ChannelModel defaultInput(int n)
{
    // Both links get the input's own id, which ChannelModel::isLink does not count as a link.
    const QString id = QStringLiteral("CH%1").arg(n);
    return ChannelModel::builder(n, QStringLiteral("Input %1").arg(n), id, id);
}

} // namespace

DeviceModel DeviceModel::builder(const BuilderArgs &a)
{
    Fields f;
    f.serialNumber = a.serialNumber;
    f.name = a.name;
    f.ip = a.ip;
    f.version = a.version;
    f.type = a.type;
    f.projectName = a.projectName;
    f.active = true;
    f.projectId = a.projectId;
    f.macAddress = a.macAddress;

    // Inputs beyond a given list's length are made for the zones but not added
    // to the device's own input list.
    for (int n = 1; n <= a.zoneCount; ++n) {
        // The size check keeps at(n - 1) in range. With 8 zones and 6 given inputs, zones 7 and 8
        // are built on default inputs CH7 and CH8, while the device lists 6.
        const ChannelModel input = a.channels && n <= a.channels->size() ? a.channels->at(n - 1) : defaultInput(n);
        f.zoneWrappers.append(
            ZoneWrapperModel::builder(input, a.serialNumber, n, a.macAddress, QStringLiteral("Zona %1").arg(n)));
        f.groups.append(ZoneGroupModel::builder(n));
    }
    if (a.channels) {
        f.channels = *a.channels;
    } else {
        for (int n = 1; n <= a.zoneCount; ++n)
            f.channels.append(defaultInput(n));
    }
    return DeviceModel(std::move(f));
}

// Serial number, type, project and MAC address cannot be changed here; they stay as the builder
// set them.
DeviceModel DeviceModel::copyWith(const With &with) const
{
    Fields n = f;
    if (with.active) n.active = *with.active;
    if (with.channels) n.channels = *with.channels;
    if (with.groups) n.groups = *with.groups;
    if (with.ip) n.ip = *with.ip;
    if (with.name) n.name = *with.name;
    if (with.version) n.version = *with.version;
    if (with.zoneWrappers) n.zoneWrappers = *with.zoneWrappers;
    return DeviceModel(std::move(n));
}

DeviceModel DeviceModel::updateZones(const QList<ZoneModel> &zones) const
{
    QList<ZoneGroupModel> groups = f.groups;
    QList<ZoneWrapperModel> wrappers = f.zoneWrappers;
    // Both lists carry over from one zone to the next, so when a zone is given twice the later one
    // wins.
    for (const ZoneModel &zone : zones) {
        for (qsizetype g = 0; g < groups.size(); ++g) {
            if (!ZoneListExt::containsZone(groups.at(g).zones(), zone))
                continue;
            const QList<ZoneModel> members = ListExt::withReplacement(
                groups.at(g).zones(), [&](const ZoneModel &m) { return m.id() == zone.id(); }, zone);
            groups[g] = groups.at(g).copyWith(std::nullopt, members);
            // The search stops at the first group holding the zone; a copy in a later group would
            // stay as it was.
            break;
        }
        // A zone naming no wrapper of this device is not ours to place.
        for (ZoneWrapperModel &wrapper : wrappers) {
            if (wrapper.id() == zone.wrapperId()) {
                wrapper = wrapper.copyWith({.zone = zone});
                break;
            }
        }
    }
    return copyWith({.groups = groups, .zoneWrappers = wrappers});
}

QList<ZoneModel> DeviceModel::zones() const
{
    // Zones follow the order of the wrappers.
    QList<ZoneModel> all;
    for (const ZoneWrapperModel &wrapper : f.zoneWrappers)
        all.append(wrapper.zones());
    return all;
}

bool DeviceModel::isZoneInGroup(const ZoneModel &zone) const
{
    return std::any_of(f.groups.cbegin(), f.groups.cend(),
                       [&](const ZoneGroupModel &g) { return ZoneListExt::containsZone(g.zones(), zone); });
}

QString DeviceModel::toString() const
{
    return RecordText::form("DeviceModel", f.serialNumber, f.name, f.ip, f.zoneWrappers, f.groups, f.version, f.type,
                            f.projectName, f.active, f.projectId, f.macAddress, f.channels);
}

} // namespace velanto
