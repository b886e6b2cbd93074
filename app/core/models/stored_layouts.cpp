/*
 * Defines how the project records are laid out in the box, and registers those layouts with a
 * store. For each record a class gives its type number, type name and numbered fields; values()
 * takes a model apart for writing and make() builds it again on reading. Records nest: a project
 * holds devices, a device holds wrappers, groups and channels, and wrappers and groups hold zones
 * with their equaliser and input. The layouts keep no state of their own and check no ranges.
 * registerStoredLayouts is the only entry point and may be called again for the same store.
 */
#include "core/models/stored_layouts.h"

#include "core/box/box_store.h"
#include "core/box/enum_adapter.h"
#include "core/box/record_adapter.h"
#include "core/models/project_model.h"

namespace velanto {

namespace {

// Field numbers, kinds and type numbers are shared with every other
// installation that reads these files: they never change.

qint64 integerValue(int v) { return v; }
// Files hold 64-bit integers and the models hold int. Values written through integerValue came
// from an int, so they return unchanged.
int toInt(qint64 v) { return static_cast<int>(v); }

class ChannelLayout final : public RecordLayout<ChannelModel> {
public:
    // The leading number and text are the type number and type name, the pair registerOnce
    // compares. The field numbers after them are the ones make() reads by.
    ChannelLayout()
        : RecordLayout(0, QStringLiteral("ChannelModel"),
                       {field<QString>(0, "id"), field<QString>(1, "name"), field<bool>(2, "flag"),
                        field<qint64>(3, "volbase"), field<QString>(4, "virtualname"),
                        field<QString>(5, "virtualname1")})
    {
    }

protected:
    // Values stand in field-number order: position 3 is volbase, widened to match its qint64
    // field. A new field has to be added to the table, here and in make() together.
    QVariantList values(const ChannelModel &c) const override
    {
        return {c.id(), c.name(), c.flag(), integerValue(c.volbase()), c.virtualname(), c.virtualname1()};
    }
    ChannelModel make(const RecordFields &f) const override
    {
        // Arguments go by position, and several are texts, so swapping virtualname and
        // virtualname1 would still compile and silently exchange them.
        return ChannelModel(f.text(0), f.text(1), f.boolean(2), toInt(f.integer(3)), f.text(4), f.text(5));
    }
};

// The device record carries its wrappers, groups and inputs in full, so reading one needs no
// lookup elsewhere.
class DeviceLayout final : public RecordLayout<DeviceModel> {
public:
    DeviceLayout()
        : RecordLayout(1, QStringLiteral("DeviceModel"),
                       {field<QString>(0, "serialNumber"), field<QString>(1, "name"), field<QString>(2, "ip"),
                        listField<ZoneWrapperModel>(3, "zoneWrappers"), listField<ZoneGroupModel>(4, "groups"),
                        field<QString>(5, "version"), field<DeviceType>(6, "type"), field<QString>(7, "projectName"),
                        field<bool>(8, "active"), field<QString>(9, "projectId"), field<QString>(10, "macAddress"),
                        listField<ChannelModel>(11, "channels")})
    {
    }

protected:
    QVariantList values(const DeviceModel &d) const override
    {
        return {d.serialNumber(),
                d.name(),
                d.ip(),
                toVariantList(d.zoneWrappers()),
                toVariantList(d.groups()),
                d.version(),
                QVariant::fromValue(d.type()),
                d.projectName(),
                d.active(),
                d.projectId(),
                d.macAddress(),
                toVariantList(d.channels())};
    }
    DeviceModel make(const RecordFields &f) const override
    {
        // With this many fields of the same kind, filling them by name keeps a mix-up visible that
        // a long argument list would hide.
        DeviceModel::Fields d;
        d.serialNumber = f.text(0);
        d.name = f.text(1);
        d.ip = f.text(2);
        d.zoneWrappers = f.records<ZoneWrapperModel>(3);
        d.groups = f.records<ZoneGroupModel>(4);
        d.version = f.text(5);
        d.type = f.record<DeviceType>(6);
        d.projectName = f.text(7);
        d.active = f.boolean(8);
        d.projectId = f.text(9);
        d.macAddress = f.text(10);
        d.channels = f.records<ChannelModel>(11);
        return DeviceModel(std::move(d));
    }
    // Devices are the only record here that hands its own identity to the base class; the other
    // layouts leave that function as it is.
    quint64 identity(const DeviceModel &d) const override { return d.identity(); }
};

// The number of bands is not checked. An equaliser without bands is stored as an empty list, and a
// scene captured from such a zone gets zeros instead.
class EqualizerLayout final : public RecordLayout<EqualizerModel> {
public:
    EqualizerLayout()
        : RecordLayout(2, QStringLiteral("EqualizerModel"),
                       {field<QString>(0, "name"), listField<Frequency>(1, "frequencies")})
    {
    }

protected:
    QVariantList values(const EqualizerModel &e) const override { return {e.name(), toVariantList(e.frequencies())}; }
    EqualizerModel make(const RecordFields &f) const override
    {
        return EqualizerModel(f.text(0), f.records<Frequency>(1));
    }
};

class FrequencyLayout final : public RecordLayout<Frequency> {
public:
    FrequencyLayout()
        : RecordLayout(3, QStringLiteral("Frequency"),
                       {field<QString>(0, "id"), field<QString>(1, "name"), field<qint64>(2, "value")})
    {
    }

protected:
    // The sign survives the widening: a level of -20 is written as a 64-bit -20 and comes back as
    // the same int.
    QVariantList values(const Frequency &b) const override { return {b.id(), b.name(), integerValue(b.value())}; }
    Frequency make(const RecordFields &f) const override { return Frequency(f.text(0), f.text(1), toInt(f.integer(2))); }
};

// Scenes are not a field of the project. They are stored apart, as plain maps under the project
// id, so this record stays the same with or without them.
class ProjectLayout final : public RecordLayout<ProjectModel> {
public:
    ProjectLayout()
        : RecordLayout(4, QStringLiteral("ProjectModel"),
                       {field<QString>(0, "id"), field<QString>(1, "name"), listField<DeviceModel>(2, "devices")})
    {
    }

protected:
    QVariantList values(const ProjectModel &p) const override { return {p.id(), p.name(), toVariantList(p.devices())}; }
    ProjectModel make(const RecordFields &f) const override
    {
        return ProjectModel(f.text(0), f.text(1), f.records<DeviceModel>(2));
    }
};

// A group stores whole zone records, not ids. The state of a grouped zone is therefore written
// with the group, apart from what the device's wrappers hold.
class GroupLayout final : public RecordLayout<ZoneGroupModel> {
public:
    GroupLayout()
        : RecordLayout(5, QStringLiteral("ZoneGroupModel"),
                       {field<QString>(0, "id"), field<QString>(1, "name"), listField<ZoneModel>(2, "zones")})
    {
    }

protected:
    QVariantList values(const ZoneGroupModel &g) const override { return {g.id(), g.name(), toVariantList(g.zones())}; }
    ZoneGroupModel make(const RecordFields &f) const override
    {
        return ZoneGroupModel(f.text(0), f.text(1), f.records<ZoneModel>(2));
    }
};

// The equaliser and the input are embedded as whole records, not referred to by name or id, so a
// zone keeps them even if a preset or the device's input list changes.
class ZoneLayout final : public RecordLayout<ZoneModel> {
public:
    ZoneLayout()
        : RecordLayout(6, QStringLiteral("ZoneModel"),
                       {field<QString>(0, "id"), field<QString>(1, "name"), field<bool>(2, "active"),
                        field<qint64>(3, "volume"), field<qint64>(4, "balance"),
                        field<EqualizerModel>(5, "equalizer"), field<MonoSide>(6, "side"),
                        field<QString>(7, "wrapperId"), field<ChannelModel>(8, "channel"),
                        field<QString>(9, "groupId"), field<qint64>(10, "maxVolumeLeft"),
                        field<qint64>(11, "maxVolumeRight"), field<QString>(12, "deviceSerial"),
                        field<QString>(13, "deviceMacAddress"), field<bool>(14, "visible")})
    {
    }

protected:
    // QVariant takes texts, booleans and integers directly, but the models and enums need
    // fromValue. The order must stay that of the field numbers, 0 for the id to 14 for visible.
    QVariantList values(const ZoneModel &z) const override
    {
        return {z.id(),
                z.name(),
                z.active(),
                integerValue(z.volume()),
                integerValue(z.balance()),
                QVariant::fromValue(z.equalizer()),
                QVariant::fromValue(z.side()),
                z.wrapperId(),
                QVariant::fromValue(z.channel()),
                z.groupId(),
                integerValue(z.maxVolumeLeft()),
                integerValue(z.maxVolumeRight()),
                z.deviceSerial(),
                z.deviceMacAddress(),
                z.visible()};
    }
    // Files written before a zone knew its wrapper, group, limits or device
    // lack those fields; they read as empty and unlimited.
    ZoneModel make(const RecordFields &f) const override
    {
        ZoneModel::Fields z;
        z.id = f.text(0);
        z.name = f.text(1);
        z.active = f.boolean(2);
        z.volume = toInt(f.integer(3));
        z.balance = toInt(f.integer(4));
        z.equalizer = f.record<EqualizerModel>(5);
        z.side = f.record<MonoSide>(6);
        // The readers with a second argument supply the value for a field the file lacks, here an
        // empty text.
        z.wrapperId = f.textOr(7, QString());
        z.channel = f.record<ChannelModel>(8);
        z.groupId = f.textOr(9, QString());
        // 100 is the top of the volume range, so a limit of 100 on either side holds nothing back.
        z.maxVolumeLeft = toInt(f.integerOr(10, 100));
        z.maxVolumeRight = toInt(f.integerOr(11, 100));
        z.deviceSerial = f.textOr(12, QString());
        z.deviceMacAddress = f.textOr(13, QString());
        z.visible = f.boolean(14);
        return ZoneModel(std::move(z));
    }
};

// Both forms are stored whatever the mode: the stereo zone and the pair of mono halves. The form
// not in use keeps its state in the file, and the mode has to be read along with them.
class WrapperLayout final : public RecordLayout<ZoneWrapperModel> {
public:
    WrapperLayout()
        : RecordLayout(7, QStringLiteral("ZoneWrapperModel"),
                       {field<QString>(0, "id"), field<ZoneMode>(1, "mode"), field<ZoneModel>(2, "zone"),
                        field<MonoZones>(3, "monoZones")})
    {
    }

protected:
    QVariantList values(const ZoneWrapperModel &w) const override
    {
        return {w.id(), QVariant::fromValue(w.mode()), QVariant::fromValue(w.zone()), QVariant::fromValue(w.monoZones())};
    }
    ZoneWrapperModel make(const RecordFields &f) const override
    {
        return ZoneWrapperModel(f.text(0), f.record<ZoneMode>(1), f.record<ZoneModel>(2), f.record<MonoZones>(3));
    }
};

// Its number is 11 because 8 to 10 belong to the enums registered below.
class MonoZonesLayout final : public RecordLayout<MonoZones> {
public:
    MonoZonesLayout()
        : RecordLayout(11, QStringLiteral("MonoZones"), {field<ZoneModel>(0, "left"), field<ZoneModel>(1, "right")})
    {
    }

protected:
    QVariantList values(const MonoZones &m) const override
    {
        // Left is field 0 and right is field 1. Both are zones, so exchanging them here or in
        // make() would compile and swap the halves of stored pairs.
        return {QVariant::fromValue(m.left()), QVariant::fromValue(m.right())};
    }
    MonoZones make(const RecordFields &f) const override
    {
        return MonoZones(f.record<ZoneModel>(0), f.record<ZoneModel>(1));
    }
};

} // namespace

void registerStoredLayouts(BoxStore &store)
{
    // A layout already bound under its own number is kept, so whoever opens the
    // store need not know whether someone in the process registered first; a
    // different layout on a bound number still fails.
    const auto registerOnce = [&store](std::shared_ptr<const TypeAdapter> layout) {
        // Number and name must both agree for the bound layout to be kept. Field tables are not
        // compared, so a changed table under the same name does not replace a layout that is
        // already bound.
        const TypeAdapter *bound = store.registry().adapterForTypeId(layout->typeId());
        if (bound && bound->typeName() == layout->typeName())
            return;
        // Reached when the number is free, or when it is bound under another name, which is the
        // case that fails.
        store.registerAdapter(std::move(layout));
    };
    // In type-number order.
    registerOnce(std::make_shared<ChannelLayout>());
    registerOnce(std::make_shared<DeviceLayout>());
    registerOnce(std::make_shared<EqualizerLayout>());
    registerOnce(std::make_shared<FrequencyLayout>());
    registerOnce(std::make_shared<ProjectLayout>());
    registerOnce(std::make_shared<GroupLayout>());
    registerOnce(std::make_shared<ZoneLayout>());
    registerOnce(std::make_shared<WrapperLayout>());
    // Unknown codes read as the first value: an older or newer file never fails on them.
    registerOnce(std::make_shared<EnumLayout<DeviceType>>(
        8, QStringLiteral("DeviceType"),
        QList<EnumLayout<DeviceType>::Value>{{DeviceType::master, 0, "master"}, {DeviceType::slave, 1, "slave"}},
        DeviceType::master));
    // The codes are written out instead of taken from the enum, so reordering MonoSide in the code
    // leaves files readable. A stored 2 reads as right; an unlisted 7 reads as undefined, a zone
    // that is no mono half.
    registerOnce(std::make_shared<EnumLayout<MonoSide>>(
        9, QStringLiteral("MonoSide"),
        QList<EnumLayout<MonoSide>::Value>{
            {MonoSide::undefined, 0, "undefined"}, {MonoSide::left, 1, "left"}, {MonoSide::right, 2, "right"}},
        MonoSide::undefined));
    // An unlisted code reads as stereo, and the mono halves stored in the same wrapper are still
    // read.
    registerOnce(std::make_shared<EnumLayout<ZoneMode>>(
        10, QStringLiteral("ZoneMode"),
        QList<EnumLayout<ZoneMode>::Value>{{ZoneMode::stereo, 0, "stereo"}, {ZoneMode::mono, 1, "mono"}},
        ZoneMode::stereo));
    // Wrappers, registered above as 7, contain this record, so both layouts are needed to read
    // one.
    registerOnce(std::make_shared<MonoZonesLayout>());
}

} // namespace velanto
