/*
 * Builds and copies groups of zones, and folds groups into the zone list shown to the user. A
 * group appears in that list as one zone: its first member, carrying the group's id and name.
 * grouped first keeps the zones no group claims, then adds at most one entry per group, taking
 * volume and other state from the zones list rather than from the group's own copy.
 */
#include "core/models/zone_group_model.h"

#include "core/extensions/list_ext.h"
#include "core/models/record_text.h"

#include <algorithm>

namespace velanto {

ZoneGroupModel ZoneGroupModel::builder(int n)
{
    return ZoneGroupModel(QStringLiteral("G%1").arg(n), QStringLiteral("Grupo %1").arg(n), {});
}

ZoneGroupModel ZoneGroupModel::copyWith(std::optional<QString> name, std::optional<QList<ZoneModel>> zones) const
{
    return ZoneGroupModel(m_id, name.value_or(m_name), zones.value_or(m_zones));
}

ZoneModel ZoneGroupModel::asZone() const
{
    if (m_zones.isEmpty())
        return ZoneModel::empty();
    // Only the group id and name change; the zone id stays the first member's, which grouped uses
    // to find the live zone.
    return m_zones.first().copyWith({.groupId = m_id, .name = m_name});
}

QString ZoneGroupModel::toString() const
{
    return RecordText::form("ZoneGroupModel", m_id, m_name, m_zones);
}

namespace ZoneListExt {

QList<ZoneModel> grouped(const QList<ZoneModel> &zones, const QList<ZoneGroupModel> &groups)
{
    auto inSomeGroup = [&](const ZoneModel &zone) {
        return std::any_of(groups.cbegin(), groups.cend(),
                           [&](const ZoneGroupModel &g) { return containsZone(g.zones(), zone); });
    };

    QList<ZoneModel> result;
    for (const ZoneModel &zone : zones)
        if (!inSomeGroup(zone))
            result.append(zone);

    for (const ZoneGroupModel &group : groups) {
        if (group.zones().isEmpty())
            continue;
        const ZoneModel standIn = group.asZone();
        // When two groups start with the same zone, the earlier group keeps the entry.
        if (getZoneById(result, standIn.id()))
            continue;
        // A group whose first member is not among the shown zones has nothing
        // live to stand for; leave it out rather than show stale state.
        const std::optional<ZoneModel> live = getZoneById(zones, standIn.id());
        if (!live)
            continue;
        const QList<ZoneModel> members = ListExt::withReplacement(
            group.zones(), [&](const ZoneModel &m) { return m.id() == live->id(); }, *live);
        result.append(members.first().copyWith({.groupId = group.id(), .name = group.name()}));
    }

    // Ids compare as text, so "Z10" sorts before "Z2".
    std::stable_sort(result.begin(), result.end(),
                     [](const ZoneModel &a, const ZoneModel &b) { return a.id() < b.id(); });
    return result;
}

} // namespace ZoneListExt

} // namespace velanto
