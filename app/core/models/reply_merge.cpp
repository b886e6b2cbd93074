/*
 * Applies the lines of device replies to a project and returns what changed, without touching the
 * project or presets passed in. mergeReplies finds the device and zone of each line, rejects
 * implausible values, and collects updated devices in a working map, so that later lines build on
 * earlier ones. Equaliser lines go through equalizerFromReport, which swaps reported levels for a
 * known preset where one matches. After the last line each changed device is written back once
 * through withListedZones and put into a copy of the project.
 */
#include "core/models/reply_merge.h"

#include <QHash>

#include <algorithm>

#include "core/models/zone_data.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/qz_reply_parser.h"

namespace velanto {

namespace {

// The ids and names must stay the same as those Frequency::build gives; an unknown id yields an
// empty name.
QString bandName(const QString &id)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("B1"), QStringLiteral("60")},  {QStringLiteral("B2"), QStringLiteral("250")},
        {QStringLiteral("B3"), QStringLiteral("1k")},  {QStringLiteral("B4"), QStringLiteral("3k")},
        {QStringLiteral("B5"), QStringLiteral("6k")},  {QStringLiteral("B6"), QStringLiteral("16k")},
    };
    return names.value(id);
}

int levelOf(const QString &text)
{
    // Unreadable text counts as 0; the equaliser lines that reach this have already passed isLevel
    // in plausible().
    return QzCmdBuilder::readInteger(text).value_or(0);
}

// A device with four inputs names its inputs 3 and 4 CH7 and CH8 when it runs
// as a slave.
QString inputId(const QString &reported, const DeviceModel &device)
{
    // With any other number of inputs the reported name stands: CH7 of an eight-input device stays
    // CH7.
    if (device.channels().size() == 4) {
        if (reported == QLatin1String("CH7"))
            return QStringLiteral("CH3");
        if (reported == QLatin1String("CH8"))
            return QStringLiteral("CH4");
    }
    return reported;
}

// An equaliser level as the device writes it (tenths of a decibel): the
// bands go from -12 to +12 dB.
constexpr int kLowestLevel = -120;
constexpr int kHighestLevel = 120;

bool isLevel(const QString &text)
{
    // Both ends are allowed: "-120" and "120" pass, "121" and text that is no integer fail.
    const std::optional<int> level = QzCmdBuilder::readInteger(text);
    return level && *level >= kLowestLevel && *level <= kHighestLevel;
}

// Whether a reply's value is one the device can have: a volume or balance
// 0-100, "on" or "off", an input of the device, equaliser levels within the
// bands' range. A line that fails is never stored: the zone keeps its last
// good value.
bool plausible(const ParsedResponse &line, const DeviceModel &device)
{
    switch (line.cmd) {
    case OrvanaCommands::qzVolSet:
    case OrvanaCommands::qzBalSet: {
        const std::optional<int> value = QzCmdBuilder::readInteger(line.data);
        return value && *value >= 0 && *value <= 100;
    }
    case OrvanaCommands::qzPwrSet:
        return line.data.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
               || line.data.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0;
    case OrvanaCommands::qzZoneChannelSet: {
        // With no known inputs there is nothing to check against; mergeReplies then leaves the
        // input unset.
        if (device.channels().isEmpty())
            return true;
        const QString id = inputId(line.data, device);
        return std::any_of(device.channels().cbegin(), device.channels().cend(),
                           [&](const ChannelModel &channel) { return channel.id() == id; });
    }
    case OrvanaCommands::qzEqSet: {
        // Exactly a band id and a level: "B3,40" passes, "B3" alone does not.
        const QStringList parts = line.data.split(u',');
        return parts.size() == 2 && isLevel(parts.last());
    }
    case OrvanaCommands::qzEqSetAll: {
        // Only the first six levels are checked, the same six that mergeReplies reads.
        const QStringList parts = line.data.split(u',');
        // A short one is refused as a whole below.
        return parts.size() < 6 || std::all_of(parts.cbegin(), parts.cbegin() + 6, isLevel);
    }
    // Other commands are not checked here.
    default:
        return true;
    }
}

std::optional<DeviceModel> deviceWithMac(const QList<DeviceModel> &devices, const QString &mac)
{
    for (const DeviceModel &device : devices)
        if (device.macAddress().compare(mac, Qt::CaseInsensitive) == 0)
            return device;
    return std::nullopt;
}

} // namespace

// Converts reported tenths to whole steps and names the result. For a zone with all six bands, a
// report of 20, 0, 10, 20, 20, 10 becomes 2, 0, 1, 2, 2, 1, which is the preset "Rock". Levels
// that match no preset come back as "Custom" and also overwrite the "Custom" entry in the presets,
// so the caller's list changes.
EqualizerModel equalizerFromReport(const QList<Frequency> &reported, const ZoneModel &zone,
                                   QList<EqualizerModel> &presets)
{
    // Starting from the zone's own bands lets a report of one band leave the others as they are; a
    // reported id the zone lacks is ignored.
    QList<Frequency> bands = zone.equalizer().frequencies();
    for (const Frequency &band : reported)
        for (Frequency &own : bands)
            if (own.id() == band.id())
                // Integer division truncates toward zero: -25 is -2.
                own = Frequency(band.id(), band.name(), band.value() / 10);
    const EqualizerModel candidate = EqualizerModel::custom(bands);

    // The first match wins and is returned with the preset's own name, so the order of the presets
    // decides between equal ones.
    for (const EqualizerModel &preset : presets)
        if (candidate.frequencies().size() >= preset.frequencies().size() && candidate.equalsFrequencies(preset))
            return preset;
    for (EqualizerModel &preset : presets)
        if (preset.name() == QLatin1String("Custom"))
            preset = candidate;
    return candidate;
}

// Gives a grouped zone back the group id and name that the device holds for it, while the rest of
// its state comes from the zone passed in. A zone without a group, or one the device does not
// know, passes unchanged.
ZoneModel asStoredZone(const ZoneModel &zone, const DeviceModel &device)
{
    if (zone.groupId().isEmpty())
        return zone;
    const std::optional<ZoneModel> own = ZoneListExt::getZoneById(device.zones(), zone.id());
    if (!own)
        return zone;
    return zone.copyWith({.groupId = own->groupId(), .name = own->name()});
}

// The names and group ids are looked up in the device before updateZones builds the new one, so
// the device passed in must still hold the stored ones.
DeviceModel withListedZones(const DeviceModel &device, const QList<ZoneModel> &zones)
{
    QList<ZoneModel> stored;
    stored.reserve(zones.size());
    for (const ZoneModel &zone : zones)
        stored.append(asStoredZone(zone, device));
    return device.updateZones(stored);
}

ReplyMerge mergeReplies(const ProjectModel &project, const QList<ParsedResponse> &lines,
                        const QList<EqualizerModel> &presets)
{
    ReplyMerge merge;
    merge.project = project;
    merge.presets = presets;
    // Keyed by MAC address in lower case: replies and stored records may spell
    // it in different cases.
    QList<QString> order;
    // Holds the state after the lines so far; order remembers when each device first changed,
    // because a hash has no fixed order.
    QHash<QString, DeviceModel> working;

    for (const ParsedResponse &line : lines) {
        const QString key = line.macAddress.toLower();
        // The working copy comes first. If a volume line and then a balance line arrive for one
        // zone, starting the second from the project would lose the volume.
        std::optional<DeviceModel> found =
            working.contains(key) ? std::optional(working.value(key)) : deviceWithMac(project.devices(), key);
        if (!found) {
            merge.unknown.append(line);
            continue;
        }
        // A reply shows that the device is there. The flag reaches the result only if the line
        // goes on to update a zone or reports a restore.
        const DeviceModel device = found->copyWith({.active = true});

        if (line.cmd == OrvanaCommands::qzParDefaultSet) {
            // Carries the changes from earlier lines but is not itself put into the working map.
            merge.restored.append(device);
            continue;
        }

        // Must come before the equaliser code below, which relies on a single-band line having
        // exactly two parts.
        if (!plausible(line, device)) {
            qCWarning(lcController).noquote() << "Value out of range ignored: "
                                                     + loggedText(OrvanaCommandsExt::wireText(line.cmd) + u','
                                                                  + line.macAddress + u',' + line.zoneId + u','
                                                                  + line.data);
            continue;
        }
        const ZoneData values = ZoneData::fromResponse(line);
        const QList<ZoneModel> zones = device.zones();
        const std::optional<ZoneModel> zone = ZoneListExt::getZoneById(zones, line.zoneId);
        if (!zone)
            continue;

        std::optional<EqualizerModel> equalizer;
        if (line.cmd == OrvanaCommands::qzEqSet) {
            const QStringList parts = line.data.split(u',');
            const QString band = parts.first();
            equalizer = equalizerFromReport({Frequency(band, bandName(band), levelOf(parts.last()))}, *zone,
                                            merge.presets);
        } else if (line.cmd == OrvanaCommands::qzEqSetAll) {
            const QStringList parts = line.data.split(u',');
            // Ends the whole merge, dropping the results of earlier lines too; the caller's
            // presets stay as they were, since merge.presets is a copy.
            if (parts.size() < 6)
                throw AppException(QStringLiteral("Equalizador incompleto"), loggedText(line.data));
            QList<int> levels;
            for (int i = 0; i < 6; ++i)
                levels.append(levelOf(parts.at(i)));
            // The levels are still in tenths here; equalizerFromReport divides them.
            equalizer = equalizerFromReport(Frequency::buildFromList(levels), *zone, merge.presets);
        }

        std::optional<ChannelModel> input;
        if (line.cmd == OrvanaCommands::qzZoneChannelSet && !device.channels().isEmpty()) {
            const QString id = inputId(line.data, device);
            // Only a starting value: plausible() has already made sure that one of the inputs has
            // this id.
            input = device.channels().first();
            for (const ChannelModel &channel : device.channels())
                if (channel.id() == id) {
                    input = channel;
                    break;
                }
        }

        const ZoneModel updated = zone->copyWith({.active = values.values.power,
                                                  .balance = values.values.balance,
                                                  .channel = input,
                                                  .equalizer = equalizer,
                                                  .volume = values.values.volume});
        // Built from the device's plain zone list, not the grouped one, so the next line finds its
        // zone by the same id.
        QList<ZoneModel> replaced = zones;
        for (ZoneModel &z : replaced)
            if (z.id() == updated.id())
                z = updated;
        if (!working.contains(key))
            order.append(key);
        working.insert(key, device.updateZones(replaced));
    }

    // The project keeps its identity here, so it still compares equal to the one passed in; after
    // a change copyWith gives it a new one.
    if (order.isEmpty())
        return merge;
    QList<DeviceModel> devices = project.devices();
    for (const QString &key : order) {
        const DeviceModel device = working.value(key);
        // Written back the way the screens list the zones, so that a group's
        // members follow the state its stand-in shows.
        const DeviceModel stored = withListedZones(device, ZoneListExt::grouped(device.zones(), device.groups()));
        merge.changed.append(stored);
        // Lines are matched by MAC address, but the project's entry is replaced by serial number.
        for (DeviceModel &d : devices)
            if (d.serialNumber() == stored.serialNumber())
                d = stored;
    }
    merge.project = project.copyWith(devices);
    return merge;
}

} // namespace velanto
