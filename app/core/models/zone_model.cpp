/*
 * Creates zones with their starting values, copies them with chosen fields replaced, and searches
 * zone lists by id. A zone has no setters, so a change goes through copyWith, which copies the
 * Fields struct, overwrites what the caller supplied and wraps the result in a new ZoneModel. The
 * list helpers compare ids alone, so two differing states of one zone count as the same zone.
 */
#include "core/models/zone_model.h"

#include "core/models/record_text.h"

namespace velanto {

ZoneModel ZoneModel::builder(const ChannelModel &input, const QString &deviceSerial, const QString &suffix,
                             const QString &deviceMacAddress, const QString &name, const QString &wrapperId,
                             MonoSide side)
{
    Fields f;
    // The suffix carries the pair number and the half: "1" gives "Z1", "1L" gives "Z1L".
    f.id = QStringLiteral("Z") + suffix;
    f.wrapperId = wrapperId;
    f.name = name;
    f.active = true;
    f.volume = 50;
    f.balance = 50;
    f.equalizer = EqualizerModel::builder(QStringLiteral("Custom"));
    f.side = side;
    f.channel = input;
    f.maxVolumeLeft = 100;
    f.maxVolumeRight = 100;
    f.deviceSerial = deviceSerial;
    f.deviceMacAddress = deviceMacAddress;
    f.visible = true;
    return ZoneModel(std::move(f));
}

ZoneModel ZoneModel::copyWith(const With &with) const
{
    // Id, wrapper id, side and the device fields cannot be replaced here and carry over. An absent
    // optional keeps the old value, while a present empty string overwrites it, so an empty
    // groupId clears the group.
    Fields n = f;
    if (with.active) n.active = *with.active;
    if (with.balance) n.balance = *with.balance;
    if (with.channel) n.channel = *with.channel;
    if (with.equalizer) n.equalizer = *with.equalizer;
    if (with.groupId) n.groupId = *with.groupId;
    if (with.maxVolumeLeft) n.maxVolumeLeft = *with.maxVolumeLeft;
    if (with.maxVolumeRight) n.maxVolumeRight = *with.maxVolumeRight;
    if (with.name) n.name = *with.name;
    if (with.visible) n.visible = *with.visible;
    if (with.volume) n.volume = *with.volume;
    return ZoneModel(std::move(n));
}

QString ZoneModel::toString() const
{
    return RecordText::form("ZoneModel", f.id, f.wrapperId, f.name, f.active, f.volume, f.balance, f.equalizer,
                            f.side, f.channel, f.groupId, f.maxVolumeLeft, f.maxVolumeRight, f.deviceSerial,
                            f.deviceMacAddress, f.visible);
}

namespace ZoneListExt {

bool containsZone(const QList<ZoneModel> &zones, const ZoneModel &zone)
{
    return std::any_of(zones.cbegin(), zones.cend(), [&](const ZoneModel &z) { return z.id() == zone.id(); });
}

std::optional<ZoneModel> getZoneById(const QList<ZoneModel> &zones, const QString &id)
{
    for (const ZoneModel &z : zones)
        if (z.id() == id)
            return z;
    return std::nullopt;
}

} // namespace ZoneListExt

} // namespace velanto
