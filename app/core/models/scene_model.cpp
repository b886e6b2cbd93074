/*
 * Captures zone state as scenes, turns scenes into plain maps and lists and back, and works out
 * the lines that would bring a project to a scene. Saving goes from captureZones to
 * withProjectScenes, which puts the stored form under the project's id; reading goes from
 * storedProjects to fromStoredScenes. Bounds are enforced on reading, not on writing, so a new
 * name has to pass nameProblem before it is saved. planRecall sends nothing: it compares a scene
 * with the project record it is given and returns a plan. Nothing is remembered between calls.
 */
#include "core/models/scene_model.h"

#include "core/box/box_map.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/zone_settings.h"

#include <QSet>

namespace velanto::SceneExt {

namespace {

// Writing and reading share these keys. After a rename, scenes already stored would lack the
// field: a missing balance reads as that of a mono half, any other missing field drops the scene.
const QString kName = QStringLiteral("name");
const QString kZones = QStringLiteral("zones");
const QString kDevice = QStringLiteral("device");
const QString kZone = QStringLiteral("zone");
const QString kPower = QStringLiteral("power");
const QString kInput = QStringLiteral("input");
const QString kVolume = QStringLiteral("volume");
const QString kBalance = QStringLiteral("balance");
const QString kPreset = QStringLiteral("preset");
const QString kLevels = QStringLiteral("levels");

constexpr int kBands = 6;
// Wider than any device allows: the bounds keep out nonsense, the devices
// keep their own limits.
constexpr int kMaxLevel = 100;

// Entries keep the order given here. Repeated keys are not caught, although fieldsOf refuses a map
// that has them.
BoxMap mapOf(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    BoxMap map;
    for (const auto &[key, value] : entries)
        map.entries.append({key, value});
    return map;
}

// Each key once, texts only: a map that repeats a key or has other keys is
// not one we wrote.
std::optional<QHash<QString, QVariant>> fieldsOf(const QVariant &value)
{
    // The kind must match exactly; nothing is converted. Looking up an absent key in the result
    // gives an invalid QVariant, so the callers' kind checks also catch missing fields.
    if (value.metaType() != QMetaType::fromType<BoxMap>())
        return std::nullopt;
    QHash<QString, QVariant> fields;
    for (const auto &[key, field] : value.value<BoxMap>().entries) {
        if (key.metaType().id() != QMetaType::QString || fields.contains(key.toString()))
            return std::nullopt;
        fields.insert(key.toString(), field);
    }
    return fields;
}

// An empty text passes, so callers that need content check for it themselves.
bool isText(const QVariant &v, int maxLength)
{
    return v.metaType().id() == QMetaType::QString && v.toString().size() <= maxLength;
}

// Booleans, fractions and numeric texts are refused rather than converted. The range is tested on
// the 64-bit value, before narrowing could turn a huge number into a small one.
std::optional<int> integerIn(const QVariant &v, int low, int high)
{
    if (v.metaType().id() != QMetaType::LongLong && v.metaType().id() != QMetaType::Int)
        return std::nullopt;
    const qint64 n = v.toLongLong();
    if (n < low || n > high)
        return std::nullopt;
    return int(n);
}

// Accepts the typed integer list that storedZone writes and also a general list of values. A bad
// level is marked as 101, one above the limit, and the last loop then refuses the whole list: -100
// is kept, while -150 becomes 101 and fails.
std::optional<QList<int>> levelsOf(const QVariant &v)
{
    QList<int> levels;
    if (v.metaType() == QMetaType::fromType<QList<qint64>>()) {
        for (qint64 n : v.value<QList<qint64>>())
            levels.append(n < -kMaxLevel || n > kMaxLevel ? kMaxLevel + 1 : int(n));
    } else if (v.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &n : v.toList()) {
            const auto level = integerIn(n, -kMaxLevel, kMaxLevel);
            levels.append(level.value_or(kMaxLevel + 1));
        }
    } else {
        return std::nullopt;
    }
    // Five or seven levels are refused, not padded or cut, because planRecall matches bands by
    // position.
    if (levels.size() != kBands)
        return std::nullopt;
    for (int level : levels)
        if (level > kMaxLevel)
            return std::nullopt;
    return levels;
}

std::optional<SceneZone> zoneFrom(const QVariant &value)
{
    const auto f = fieldsOf(value);
    // A zone name may be twice as long as a scene name, 80 characters against 40.
    if (!f || !isText(f->value(kDevice), kMaxIdLength) || !isText(f->value(kZone), kMaxIdLength)
        || !isText(f->value(kName), 2 * kMaxNameLength) || f->value(kPower).metaType().id() != QMetaType::Bool
        || !isText(f->value(kInput), kMaxIdLength) || !isText(f->value(kPreset), kMaxIdLength))
        return std::nullopt;
    SceneZone zone;
    zone.deviceSerial = f->value(kDevice).toString();
    zone.zoneId = f->value(kZone).toString();
    zone.zoneName = f->value(kName).toString();
    zone.power = f->value(kPower).toBool();
    zone.inputId = f->value(kInput).toString();
    zone.preset = f->value(kPreset).toString();
    const auto volume = integerIn(f->value(kVolume), 0, 100);
    const auto levels = levelsOf(f->value(kLevels));
    // Serial and id are what planRecall finds the zone by, so neither may be empty. An empty
    // input, preset or zone name is accepted.
    if (!volume || !levels || zone.deviceSerial.isEmpty() || zone.zoneId.isEmpty())
        return std::nullopt;
    zone.volume = *volume;
    zone.levels = *levels;
    const QVariant balance = f->value(kBalance);
    // No balance is valid and marks a mono half. A balance that is present but unusable, such as
    // 101, refuses the zone instead of passing for a missing one.
    if (balance.isValid() && !balance.isNull()) {
        zone.balance = integerIn(balance, 0, 100);
        if (!zone.balance)
            return std::nullopt;
    }
    return zone;
}

std::optional<SceneModel> sceneFrom(const QVariant &value)
{
    const auto f = fieldsOf(value);
    // One bad zone refuses the whole scene, so a scene is never brought back in part. A scene
    // without zones passes, as do 48 zones; 49 do not.
    if (!f || !isText(f->value(kName), kMaxNameLength) || f->value(kZones).metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    SceneModel scene;
    scene.name = f->value(kName).toString();
    const QVariantList zones = f->value(kZones).toList();
    if (scene.name.trimmed().isEmpty() || zones.size() > kMaxZonesPerScene)
        return std::nullopt;
    QSet<QString> seen;
    for (const QVariant &stored : zones) {
        const auto zone = zoneFrom(stored);
        if (!zone)
            return std::nullopt;
        // One zone set twice: which one wins would be a guess.
        const QString key = zone->deviceSerial + u'/' + zone->zoneId;
        if (seen.contains(key))
            return std::nullopt;
        seen.insert(key);
        scene.zones.append(*zone);
    }
    return scene;
}

// Integers are widened to 64 bits, a kind that integerIn and levelsOf accept. A missing balance
// becomes an invalid value, which zoneFrom reads back as none.
QVariant storedZone(const SceneZone &zone)
{
    QList<qint64> levels;
    for (int level : zone.levels)
        levels.append(level);
    return QVariant::fromValue(mapOf({
        {kDevice, zone.deviceSerial},
        {kZone, zone.zoneId},
        {kName, zone.zoneName},
        {kPower, zone.power},
        {kInput, zone.inputId},
        {kVolume, qint64(zone.volume)},
        {kBalance, zone.balance ? QVariant(qint64(*zone.balance)) : QVariant()},
        {kPreset, zone.preset},
        {kLevels, QVariant::fromValue(levels)},
    }));
}

} // namespace

SceneZone capture(const ZoneModel &zone)
{
    SceneZone captured;
    captured.deviceSerial = zone.deviceSerial();
    captured.zoneId = zone.id();
    captured.zoneName = zone.name();
    captured.power = zone.active();
    captured.inputId = zone.channel().id();
    captured.volume = zone.volume();
    // A defined side means a mono half, whose balance stays unset so that a recall leaves it
    // alone.
    if (zone.side() == MonoSide::undefined)
        captured.balance = zone.balance();
    // The preset name is only a record of what was chosen; planRecall compares the levels and does
    // not look at it.
    captured.preset = zone.equalizer().name();
    for (const Frequency &band : zone.equalizer().frequencies())
        captured.levels.append(band.value());
    // An equaliser never reported reads as flat.
    captured.levels.resize(kBands, 0);
    return captured;
}

// Entries of `unticked` have the form serial/id, the same key sceneFrom uses to find repeated
// zones.
QList<SceneZone> captureZones(const QList<ZoneModel> &zones, const QStringList &unticked)
{
    QList<SceneZone> captured;
    for (const ZoneModel &zone : zones)
        if (zone.visible() && !unticked.contains(zone.deviceSerial() + u'/' + zone.id()))
            captured.append(capture(zone));
    return captured;
}

// Upper and lower case count as equal, so "Jantar" and "jantar" are one name. Outer spaces do
// count; nameProblem trims before it asks.
qsizetype indexOf(const QList<SceneModel> &scenes, const QString &name)
{
    for (qsizetype i = 0; i < scenes.size(); ++i)
        if (scenes.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The checks use the trimmed name, but only a message is returned: a caller that stores `name` as
// typed stores its outer spaces too.
QString nameProblem(const QString &name, const QList<SceneModel> &scenes, const QString &renaming)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Informe o nome da cena");
    if (trimmed.size() > kMaxNameLength)
        return QStringLiteral("O nome da cena tem no máximo %1 caracteres").arg(kMaxNameLength);
    const qsizetype same = indexOf(scenes, trimmed);
    // A scene may be renamed to its own name, for instance to change only the case.
    if (same >= 0 && scenes.at(same).name.compare(renaming, Qt::CaseInsensitive) != 0)
        return QStringLiteral("Já existe uma cena com este nome");
    // The limit applies to new scenes only. With 32 scenes a new name is refused, while a rename
    // still goes through.
    if (same < 0 && renaming.isEmpty() && scenes.size() >= kMaxScenesPerProject)
        return QStringLiteral("O projeto já tem %1 cenas").arg(kMaxScenesPerProject);
    return {};
}

QVariant toStoredScenes(const QList<SceneModel> &scenes)
{
    QVariantList list;
    for (const SceneModel &scene : scenes) {
        QVariantList zones;
        for (const SceneZone &zone : scene.zones)
            zones.append(storedZone(zone));
        list.append(QVariant::fromValue(mapOf({{kName, scene.name}, {kZones, zones}})));
    }
    return list;
}

// A bad scene is left out and the others stay. The limit counts accepted scenes, so 35 entries
// with three bad ones still give 32. Of names that differ only in case, the first is kept.
QList<SceneModel> fromStoredScenes(const QVariant &stored)
{
    QList<SceneModel> scenes;
    if (stored.metaType().id() != QMetaType::QVariantList)
        return scenes;
    for (const QVariant &value : stored.toList()) {
        if (scenes.size() >= kMaxScenesPerProject)
            break;
        const auto scene = sceneFrom(value);
        if (scene && indexOf(scenes, scene->name) < 0)
            scenes.append(*scene);
    }
    return scenes;
}

// The scene values are passed on unchecked; fromStoredScenes judges them. Entries whose id is not
// a text are dropped, and repeated ids are kept.
QList<std::pair<QString, QVariant>> storedProjects(const QVariant &key)
{
    QList<std::pair<QString, QVariant>> projects;
    if (key.metaType() != QMetaType::fromType<BoxMap>())
        return projects;
    for (const auto &[id, scenes] : key.value<BoxMap>().entries)
        if (id.metaType().id() == QMetaType::QString)
            projects.append({id.toString(), scenes});
    return projects;
}

// Values of other projects are copied as they are, even if their scenes cannot be read here. The
// project keeps its first place and loses repeats: A, B, A with new scenes for A gives A, B. An
// empty list removes the project, and a project not yet present goes to the end.
QVariant withProjectScenes(const QVariant &key, const QString &projectId, const QList<SceneModel> &scenes)
{
    BoxMap map;
    bool placed = false;
    for (const auto &[id, stored] : storedProjects(key)) {
        if (id != projectId) {
            map.entries.append({id, stored});
        } else if (!placed && !scenes.isEmpty()) {
            map.entries.append({id, toStoredScenes(scenes)});
            placed = true;
        }
    }
    if (!placed && !scenes.isEmpty())
        map.entries.append({projectId, toStoredScenes(scenes)});
    return QVariant::fromValue(map);
}

namespace {

// What the user hears was refused, by the setting it was.
QString recallWhat(ZoneDataType field)
{
    switch (field) {
    case ZoneDataType::power: return QStringLiteral("energia");
    case ZoneDataType::channel: return QStringLiteral("entrada");
    case ZoneDataType::volume: return QStringLiteral("volume");
    case ZoneDataType::balance: return QStringLiteral("balanço");
    case ZoneDataType::equalizer: return QStringLiteral("equalizador");
    }
    return {};
}

} // namespace

RecallPlan planRecall(const ProjectModel &project, const SceneModel &scene)
{
    RecallPlan plan;
    const QList<DeviceModel> devices = project.devices();
    for (const DeviceModel &device : devices) {
        // One burst per device, in project order; inside it the lines follow the order of the
        // scene's zones.
        RecallBurst burst{device.serialNumber(), device.name(), device.macAddress(), {}};
        const QString mac = device.macAddress();
        const QList<ZoneModel> zones = device.zones();
        for (const SceneZone &wanted : scene.zones) {
            if (wanted.deviceSerial != device.serialNumber())
                continue;
            // The name comes from the scene, as there is no present zone to ask.
            const auto found = ZoneListExt::getZoneById(zones, wanted.zoneId);
            if (!found) {
                plan.skippedZones.append(wanted.zoneName);
                continue;
            }
            const ZoneModel &zone = *found;
            ZoneSettings::Change change;
            if (zone.active() != wanted.power)
                change.power = wanted.power;
            if (zone.channel().id() != wanted.inputId) {
                const auto input = std::find_if(device.channels().cbegin(), device.channels().cend(),
                                                [&](const ChannelModel &c) { return c.id() == wanted.inputId; });
                // Only the input is given up; the zone's other settings are still compared and
                // sent.
                if (input == device.channels().cend())
                    plan.skippedSettings.append(zone.name() + QStringLiteral(": entrada"));
                else
                    change.channel = *input;
            }
            if (zone.volume() != wanted.volume)
                change.volume = wanted.volume;
            // Both sides must have a balance: a zone that has since become a mono half gets none,
            // even if the scene holds one.
            if (wanted.balance && zone.side() == MonoSide::undefined && zone.balance() != *wanted.balance)
                change.balance = *wanted.balance;
            const QList<Frequency> bands = Frequency::buildFromList(wanted.levels);
            const QList<Frequency> &now = zone.equalizer().frequencies();
            // A band the zone has not reported counts as different, even when the wanted level is
            // 0. With three known bands that match, the last three are still sent.
            for (qsizetype i = 0; i < bands.size(); ++i)
                if (i >= now.size() || now.at(i).value() != bands.at(i).value())
                    change.bands.append(bands.at(i));
            for (const ZoneSettings::Line &line : ZoneSettings::lines(project, device, zone, change)) {
                // Every band after the burst's first, whichever zone it is of.
                const bool paced = !line.band.isEmpty()
                                   && std::any_of(burst.lines.cbegin(), burst.lines.cend(),
                                                  [](const RecallLine &l) { return !l.band.isEmpty(); });
                // `paced` is worked out before this append; afterwards the line would find itself
                // in the burst and even the first band would be paced. Lock lines carry no `what`
                // and are not awaited.
                burst.lines.append({line.line, zone.id(), zone.name(), line.band,
                                    line.lock ? QString() : recallWhat(line.field), !line.lock, paced});
            }
        }
        // A device that already matches gets no burst, so a plan may have none at all.
        if (!burst.lines.isEmpty())
            plan.bursts.append(burst);
    }
    // Zones of devices the project no longer has.
    for (const SceneZone &wanted : scene.zones) {
        // The loop above passes over these zones without a report, because their serial matches no
        // device.
        const bool known = std::any_of(devices.cbegin(), devices.cend(), [&](const DeviceModel &d) {
            return d.serialNumber() == wanted.deviceSerial;
        });
        if (!known)
            plan.skippedZones.append(wanted.zoneName);
    }
    return plan;
}

} // namespace velanto::SceneExt
