/*
 * Turns lines from a device and edits by a technician into new records; the record passed in stays
 * as it was. withDeviceLine takes a line, checks whose it is and handles groups and base volumes
 * itself, while power, mode and maximum-volume lines go to withPairLine. That one finds the output
 * pair, builds a changed copy and puts it back into the device through withWrapper. An empty
 * result means there is nothing new to store, either because the line could not be used or because
 * the record already says the same.
 */
#include "core/models/device_configuration.h"

#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace velanto::DeviceConfiguration {

namespace {

// Compares identifiers alone, so a copy of a zone with an older name or volume still matches.
bool listsId(const QList<ZoneModel> &zones, const QString &id)
{
    return std::any_of(zones.cbegin(), zones.cend(), [&](const ZoneModel &z) { return z.id() == id; });
}

} // namespace

QList<ZoneModel> availableZones(const DeviceModel &device)
{
    QList<ZoneModel> available;
    for (const ZoneModel &zone : device.zones())
        if (!device.isZoneInGroup(zone))
            available.append(zone);
    return available;
}

// Members come out in the order of the reply, not of `lookup`: "Z2, Z1,Z2" gives Z2 and then Z1,
// provided `lookup` has both. The text "null" anywhere in the value empties the whole result.
QList<ZoneModel> groupMembers(const QString &value, const QList<ZoneModel> &lookup)
{
    QList<ZoneModel> members;
    if (value.toLower().contains(QLatin1String("null")))
        return members;
    for (const QString &item : value.split(u',')) {
        const QString id = item.trimmed();
        for (const ZoneModel &zone : lookup) {
            if (zone.id() == id && !listsId(members, id)) {
                members.append(zone);
                break;
            }
        }
    }
    return members;
}

// Both maxima go to the stereo zone, while a half receives just the one for its own side. Writing
// them in either mode keeps the zones that are not shown up to date for a later mode change.
ZoneWrapperModel readWrapper(const ZoneWrapperModel &wrapper, ZoneMode mode, ZoneStatus status, int maxLeft,
                             int maxRight)
{
    const MonoZones &halves = wrapper.monoZones();
    return ZoneWrapperModel(
        wrapper.id(), mode,
        wrapper.zone().copyWith({.active = status.stereo, .maxVolumeLeft = maxLeft, .maxVolumeRight = maxRight}),
        MonoZones(halves.left().copyWith({.active = status.left, .maxVolumeLeft = maxLeft}),
                  halves.right().copyWith({.active = status.right, .maxVolumeRight = maxRight})));
}

// Unlike readWrapper, this leaves the zones of the other mode with the maxima they had.
ZoneWrapperModel withMaxVolumes(const ZoneWrapperModel &wrapper, int maxLeft, int maxRight)
{
    const MonoZones &halves = wrapper.monoZones();
    if (wrapper.mode() == ZoneMode::stereo)
        return ZoneWrapperModel(wrapper.id(), wrapper.mode(),
                                wrapper.zone().copyWith({.maxVolumeLeft = maxLeft, .maxVolumeRight = maxRight}),
                                halves);
    return ZoneWrapperModel(wrapper.id(), wrapper.mode(), wrapper.zone(),
                            MonoZones(halves.left().copyWith({.maxVolumeLeft = maxLeft}),
                                      halves.right().copyWith({.maxVolumeRight = maxRight})));
}

ZoneWrapperModel withVisibility(const ZoneWrapperModel &wrapper, const ZoneModel &zone, bool visible)
{
    const MonoZones &halves = wrapper.monoZones();
    const ZoneModel::With show{.visible = visible};
    // A zone without a side is the stereo zone. The halves follow it, so switching the pair to
    // mono does not bring back something that was hidden.
    if (zone.side() == MonoSide::undefined)
        return ZoneWrapperModel(wrapper.id(), wrapper.mode(), wrapper.zone().copyWith(show),
                                MonoZones(halves.left().copyWith(show), halves.right().copyWith(show)));
    // The side is read from the identifier: "Z3L" changes the left half, and a sided zone without
    // an L falls through to the right half.
    if (zone.id().contains(u'L'))
        return ZoneWrapperModel(wrapper.id(), wrapper.mode(), wrapper.zone(),
                                MonoZones(halves.left().copyWith(show), halves.right()));
    return ZoneWrapperModel(wrapper.id(), wrapper.mode(), wrapper.zone(),
                            MonoZones(halves.left(), halves.right().copyWith(show)));
}

// A stereo zone named "Sala" gives halves "Sala L" and "Sala R", replacing the names they had.
// Going to stereo leaves the names of the halves alone.
ZoneWrapperModel withMode(const ZoneWrapperModel &wrapper, ZoneMode mode)
{
    MonoZones halves = wrapper.monoZones();
    if (mode == ZoneMode::mono) {
        const QString name = wrapper.zone().name();
        halves = MonoZones(halves.left().copyWith({.name = name + QStringLiteral(" L")}),
                           halves.right().copyWith({.name = name + QStringLiteral(" R")}));
    }
    return ZoneWrapperModel(wrapper.id(), mode, wrapper.zone(), halves);
}

// Pass the pair after its mode has changed; with the old mode the result would be the zones that
// are about to disappear from the opposite side of the switch.
QList<ZoneModel> hiddenZones(const ZoneWrapperModel &wrapper)
{
    if (wrapper.mode() == ZoneMode::stereo)
        return {wrapper.monoZones().left(), wrapper.monoZones().right()};
    return {wrapper.zone()};
}

// The order of the groups decides, not that of `zones`: if the first group lists Z2 and the second
// lists Z1, asking for Z1 and Z2 returns 0.
qsizetype groupHolding(const QList<ZoneGroupModel> &groups, const QList<ZoneModel> &zones)
{
    for (qsizetype i = 0; i < groups.size(); ++i)
        for (const ZoneModel &zone : zones)
            if (listsId(groups.at(i).zones(), zone.id()))
                return i;
    return -1;
}

DeviceModel withWrapper(const DeviceModel &device, const ZoneWrapperModel &wrapper)
{
    // The list is a copy that detaches when it is written to, so the wrappers of `device` stay
    // unchanged.
    QList<ZoneWrapperModel> wrappers = device.zoneWrappers();
    std::replace_if(
        wrappers.begin(), wrappers.end(), [&](const ZoneWrapperModel &w) { return w.id() == wrapper.id(); }, wrapper);
    return device.copyWith({.zoneWrappers = wrappers});
}

DeviceModel withGroup(const DeviceModel &device, const ZoneGroupModel &group)
{
    QList<ZoneGroupModel> groups = device.groups();
    std::replace_if(
        groups.begin(), groups.end(), [&](const ZoneGroupModel &g) { return g.id() == group.id(); }, group);
    return device.copyWith({.groups = groups});
}

DeviceModel withChannel(const DeviceModel &device, const ChannelModel &channel)
{
    QList<ChannelModel> channels = device.channels();
    std::replace_if(
        channels.begin(), channels.end(), [&](const ChannelModel &c) { return c.id() == channel.id(); }, channel);
    return device.copyWith({.channels = channels});
}

// Groups hold their own copies of zones, which withWrapper does not reach. After a zone has
// changed, this brings the copy in its group into line.
DeviceModel withGroupMember(const DeviceModel &device, const ZoneModel &zone)
{
    const qsizetype at = groupHolding(device.groups(), {zone});
    // Without this check, -1 would be used as an index below.
    if (at < 0)
        return device;
    QList<ZoneGroupModel> groups = device.groups();
    QList<ZoneModel> members = groups.at(at).zones();
    for (ZoneModel &member : members) {
        if (member.id() == zone.id()) {
            member = zone;
            break;
        }
    }
    groups[at] = groups.at(at).copyWith(std::nullopt, members);
    return device.copyWith({.groups = groups});
}

namespace {

// The pair a zone target belongs to ("Z3", "Z3L" and "Z3R" belong to "ZW3").
qsizetype wrapperOf(const DeviceModel &device, const QString &target)
{
    // For "Z3L", dropping the first letter gives "3L" and dropping the side gives "3", so the pair
    // looked for is "ZW3".
    QString number = target.mid(1);
    if (number.endsWith(u'L') || number.endsWith(u'R'))
        number.chop(1);
    // "G3" fails on its first letter; "Z" and "ZL" fail because no number is left.
    if (!target.startsWith(u'Z') || number.isEmpty())
        return -1;
    const QString id = QStringLiteral("ZW") + number;
    const QList<ZoneWrapperModel> wrappers = device.zoneWrappers();
    for (qsizetype i = 0; i < wrappers.size(); ++i)
        if (wrappers.at(i).id() == id)
            return i;
    return -1;
}

// Applies `change` to one of the pair's three zones, chosen by the suffix of `target`: "Z3R" is
// the right half and "Z3" the stereo zone. The other two are carried over.
ZoneWrapperModel withZone(const ZoneWrapperModel &wrapper, const QString &target,
                          const std::function<ZoneModel(const ZoneModel &)> &change)
{
    const MonoZones &halves = wrapper.monoZones();
    if (target.endsWith(u'L'))
        return ZoneWrapperModel(wrapper.id(), wrapper.mode(), wrapper.zone(),
                                MonoZones(change(halves.left()), halves.right()));
    if (target.endsWith(u'R'))
        return ZoneWrapperModel(wrapper.id(), wrapper.mode(), wrapper.zone(),
                                MonoZones(halves.left(), change(halves.right())));
    return ZoneWrapperModel(wrapper.id(), wrapper.mode(), change(wrapper.zone()), halves);
}

std::optional<DeviceModel> withPairLine(const DeviceModel &device, const ParsedResponse &line)
{
    const qsizetype at = wrapperOf(device, line.zoneId);
    if (at < 0)
        return std::nullopt;
    const ZoneWrapperModel wrapper = device.zoneWrappers().at(at);
    ZoneWrapperModel changed = wrapper;
    switch (line.cmd) {
    case OrvanaCommands::qzPwrSet:
        // "on" in any letter case means active; other text reads as off.
        changed = withZone(wrapper, line.zoneId, [&](const ZoneModel &zone) {
            return zone.copyWith({.active = line.data.toLower() == QLatin1String("on")});
        });
        break;
    case OrvanaCommands::qzZoneModeSet: {
        const QString mode = line.data.toUpper();
        // An error text such as "zone_mode_error" is neither word and must not be taken for a
        // mode.
        if (mode != QLatin1String("MONO") && mode != QLatin1String("STEREO"))
            return std::nullopt;
        const ZoneMode read = mode == QLatin1String("MONO") ? ZoneMode::mono : ZoneMode::stereo;
        // Has to come before withMode: a repeated MONO line would otherwise name the halves after
        // the stereo zone again and lose names of their own.
        if (read == wrapper.mode())
            return std::nullopt;
        changed = withMode(wrapper, read);
        break;
    }
    case OrvanaCommands::qzVolMaxSet: {
        const std::optional<int> limit = QzCmdBuilder::readInteger(line.data);
        if (!limit)
            return std::nullopt;
        const MonoZones &halves = wrapper.monoZones();
        const bool left = line.zoneId.endsWith(u'L');
        const bool right = line.zoneId.endsWith(u'R');
        // A line without a side sets both maxima. "Z3L" with 40 sets the left one to 40 and keeps
        // the pair's present right one.
        const int maxLeft = left || !right ? *limit : wrapper.maxVolumeLeft();
        const int maxRight = right || !left ? *limit : wrapper.maxVolumeRight();
        // readWrapper writes power states too, so the present ones are handed back to it and stay
        // as they are.
        const ZoneStatus status{halves.left().active(), halves.right().active(), wrapper.zone().active()};
        changed = readWrapper(wrapper, wrapper.mode(), status, maxLeft, maxRight);
        break;
    }
    default:
        return std::nullopt;
    }
    // A line that repeats what the record holds yields nothing, so an echo does not count as a
    // change.
    if (changed == wrapper)
        return std::nullopt;
    return withWrapper(device, changed);
}

} // namespace

std::optional<DeviceModel> withDeviceLine(const DeviceModel &device, const ParsedResponse &line)
{
    // Just the record's address is lower-cased here; the line must already carry its own in lower
    // case, or it is taken for another device's.
    if (line.macAddress != device.macAddress().toLower())
        return std::nullopt;
    switch (line.cmd) {
    case OrvanaCommands::qzPwrSet:
    case OrvanaCommands::qzZoneModeSet:
    case OrvanaCommands::qzVolMaxSet:
        return withPairLine(device, line);
    case OrvanaCommands::qzGroupSet: {
        // In a group line the zone field holds the group's number: "2" means group "G2".
        const QString id = QStringLiteral("G") + line.zoneId;
        const QList<ZoneGroupModel> groups = device.groups();
        for (const ZoneGroupModel &group : groups) {
            if (group.id() != id)
                continue;
            const ZoneGroupModel changed = group.copyWith(std::nullopt, groupMembers(line.data, device.zones()));
            if (changed == group)
                return std::nullopt;
            return withGroup(device, changed);
        }
        return std::nullopt;
    }
    // The base-volume query is answered with its own word.
    case OrvanaCommands::qzChannelVolGet:
    case OrvanaCommands::qzChannelVolSet: {
        const std::optional<int> volume = QzCmdBuilder::readInteger(line.data);
        const QList<ChannelModel> channels = device.channels();
        // An unreadable number leaves `volume` empty, which ends the loop before its first pass.
        for (qsizetype i = 0; volume && i < channels.size(); ++i) {
            // The line names the input by the identifier that resolveChannelId gives for this
            // device and type, so it is compared with that and not with the record's own id.
            if (!isOpticalInput(channels, i)
                || QzCmdBuilder::resolveChannelId(channels.at(i), device.macAddress(), device.type()) != line.zoneId)
                continue;
            if (channels.at(i).volbase() == *volume)
                return std::nullopt;
            return withChannel(device, channels.at(i).copyWith({.volbase = *volume}));
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool isOpticalInput(const QList<ChannelModel> &channels, qsizetype index)
{
    // With 8 inputs, indexes 6 and 7 qualify. The size is signed, so a single input gives a lower
    // bound of -1 and index 0 still qualifies. Indexes are expected to start at 0.
    return index >= channels.size() - 2 && index < channels.size();
}

} // namespace velanto::DeviceConfiguration
