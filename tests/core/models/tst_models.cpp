/*
 * Tests the project, device, zone, group, channel and equaliser records as values that are changed
 * by copying. The device() helper builds a sample device, and the tests derive new records from it
 * with copyWith() or updateZones() and check both what changed and what stayed. A device keeps one
 * wrapper for each zone number, and its zone list follows from the mode of those wrappers. Groups
 * hold zones of their own, which ZoneListExt::grouped() folds into single entries for display.
 */
#include <QtTest>

#include "core/models/project_model.h"

using namespace velanto;

namespace {

// Without channels the builder makes the inputs itself. The other fields are fixed, so two calls
// with the same zone count give equal wrappers and zones, though not equal devices.
DeviceModel device(int zones, std::optional<QList<ChannelModel>> channels = std::nullopt)
{
    return DeviceModel::builder({.channels = channels, .ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Master 1",
                                 .projectId = "P1", .projectName = "Casa", .zoneCount = zones,
                                 .serialNumber = "SN0000000000001", .type = DeviceType::master, .version = "1.23"});
}

// Reduces a zone list to its ids, so that one comparison checks membership and order together.
QStringList ids(const QList<ZoneModel> &zones)
{
    QStringList out;
    for (const auto &z : zones)
        out << z.id();
    return out;
}

} // namespace

class tst_models : public QObject {
    Q_OBJECT
private slots:
    void builderOfFourZoneDevice()
    {
        const DeviceModel d = device(4);
        QCOMPARE(d.zoneWrappers().size(), 4);
        QCOMPARE(ids(d.zones()), (QStringList{"Z1", "Z2", "Z3", "Z4"}));
        QVERIFY(d.active());
        // Ids and names count from 1, list positions from 0: n = 1 reads position 0 and expects
        // ZW1, Z1, G1 and CH1.
        for (int n = 1; n <= 4; ++n) {
            const ZoneWrapperModel &w = d.zoneWrappers().at(n - 1);
            QCOMPARE(w.id(), QStringLiteral("ZW%1").arg(n));
            QCOMPARE(w.mode(), ZoneMode::stereo);
            QCOMPARE(w.zone().name(), QStringLiteral("Zona %1").arg(n));
            QCOMPARE(w.zone().wrapperId(), w.id());
            // Both mono halves exist even while the wrapper is in stereo mode, so a later switch
            // to mono finds them ready. They take the zone's id with L or R added.
            QCOMPARE(w.monoZones().left().id(), QStringLiteral("Z%1L").arg(n));
            QCOMPARE(w.monoZones().left().name(), QStringLiteral("Zona %1L").arg(n));
            QCOMPARE(w.monoZones().right().side(), MonoSide::right);
            QCOMPARE(w.zone().channel().id(), QStringLiteral("CH%1").arg(n));
            QCOMPARE(w.monoZones().left().channel(), w.zone().channel());
            QCOMPARE(w.zone().deviceMacAddress(), QStringLiteral("a1b2c3"));
            const ZoneGroupModel &g = d.groups().at(n - 1);
            QCOMPARE(g.id(), QStringLiteral("G%1").arg(n));
            QCOMPARE(g.name(), QStringLiteral("Grupo %1").arg(n));
            QVERIFY(g.zones().isEmpty());
            const ChannelModel &c = d.channels().at(n - 1);
            // The last two fields both start out as the channel's own id. Comparing the whole
            // record also fixes the defaults false and 30.
            QCOMPARE(c, ChannelModel(QStringLiteral("CH%1").arg(n), QStringLiteral("Input %1").arg(n), false, 30,
                                     c.id(), c.id()));
        }
        const ZoneModel z = d.zones().first();
        QVERIFY(z.active() && z.visible());
        QCOMPARE(z.volume(), 50);
        QCOMPARE(z.balance(), 50);
        QCOMPARE(z.maxVolumeLeft(), 100);
        QCOMPARE(z.equalizer(), EqualizerModel::builder("Custom"));
    }

    void builderWithShortInputList()
    {
        // Eight zones get just four given inputs. Zones 1 to 4 take them by position. From zone 5
        // on each zone gets a default input with its own number, CH5 to CH8, while the device's
        // channel list stays at four. So a zone's channel need not be found in channels().
        const QList<ChannelModel> four = device(4).channels();
        const DeviceModel d = device(8, four);
        QCOMPARE(d.channels(), four);
        QCOMPARE(d.zones().at(3).channel(), four.at(3));
        QCOMPARE(d.zones().at(4).channel().id(), QStringLiteral("CH5"));
        QCOMPARE(d.zones().at(7).channel().name(), QStringLiteral("Input 8"));
    }

    void emptyRecords()
    {
        const ZoneModel z = ZoneModel::empty();
        QCOMPARE(z.id(), QStringLiteral("Z0"));
        QVERIFY(!z.active() && !z.visible());
        // The empty zone still has a channel with the id CH1, but its name and both trailing ids
        // are empty, so it differs from a built first input.
        QCOMPARE(z.channel(), ChannelModel("CH1", "", false, 30, "", ""));
        QCOMPARE(z.maxVolumeRight(), 100);
        QVERIFY(z.equalizer().frequencies().isEmpty());
        QCOMPARE(ZoneWrapperModel::empty().id(), QStringLiteral("ZW0"));
        // Unlike an empty zone, an empty device counts as active.
        QVERIFY(DeviceModel::empty().active());
        QCOMPARE(DeviceModel::empty().type(), DeviceType::master);
    }

    void monoSwitchChangesZoneList()
    {
        const DeviceModel d = device(4);
        QList<ZoneWrapperModel> wrappers = d.zoneWrappers();
        // The list is a copy, so replacing an entry leaves d as it was until copyWith() makes a
        // new device from it.
        wrappers[1] = wrappers[1].copyWith({.mode = ZoneMode::mono});
        const DeviceModel mono = d.copyWith({.zoneWrappers = wrappers});
        // The zone list is derived from the modes: a mono wrapper puts its two halves where its
        // stereo zone stood. Four wrappers, one of them mono, therefore give five zones, and
        // positions after it shift by one.
        QCOMPARE(ids(mono.zones()), (QStringList{"Z1", "Z2L", "Z2R", "Z3", "Z4"}));
        QCOMPARE(mono.zoneWrappers().at(1).maxVolumeLeft(), 100);
    }

    void wrapperReplacementRule()
    {
        const ZoneWrapperModel stereo = device(4).zoneWrappers().first();
        const ZoneWrapperModel mono = stereo.copyWith({.mode = ZoneMode::mono});
        // A half carries a side and the stereo zone has none. That is what tells the two apart
        // when a mono wrapper is given a zone.
        const ZoneModel left = mono.monoZones().left().copyWith({.volume = 10});
        const ZoneModel stereoZone = stereo.zone().copyWith({.volume = 20});

        // Mono wrapper: a left zone replaces only the left half; the stereo zone stays.
        const ZoneWrapperModel a = mono.copyWith({.zone = left});
        QCOMPARE(a.monoZones().left().volume(), 10);
        QCOMPARE(a.monoZones().right(), mono.monoZones().right());
        QCOMPARE(a.zone(), mono.zone());
        // Mono wrapper: a zone without side changes nothing, and given halves are ignored.
        QCOMPARE(mono.copyWith({.monoZones = MonoZones::empty(), .zone = stereoZone}), mono);
        // Mono wrapper without zone: halves and mode replace.
        QCOMPARE(mono.copyWith({.monoZones = MonoZones::empty()}).monoZones(), MonoZones::empty());
        // Stereo wrapper: every given field replaces, even a half given as zone.
        QCOMPARE(stereo.copyWith({.zone = stereoZone}).zone().volume(), 20);
        // The half lands in the stereo slot as it is, so the wrapper's zone then has the id Z1L.
        QCOMPARE(stereo.copyWith({.zone = left}).zone(), left);
        // The branch follows the current mode, not the new one.
        const ZoneWrapperModel switched = stereo.copyWith({.mode = ZoneMode::mono, .zone = stereoZone});
        QCOMPARE(switched.mode(), ZoneMode::mono);
        QCOMPARE(switched.zone().volume(), 20);
        // The wrapper is still mono when the copy is made, so the zone without a side is dropped
        // even though stereo mode is asked for in the same call.
        QCOMPARE(mono.copyWith({.mode = ZoneMode::stereo, .zone = stereoZone}).zone(), mono.zone());
    }

    void updateZonesPutsZoneIntoGroupAndWrapper()
    {
        DeviceModel d = device(4);
        QList<ZoneGroupModel> groups = d.groups();
        // The first argument is the group's name. Passing nullopt gives no new one, so just the
        // members are replaced.
        groups[0] = groups[0].copyWith(std::nullopt, QList<ZoneModel>{d.zones().at(1), d.zones().at(2)});
        d = d.copyWith({.groups = groups});
        // Z3 now lives in two places, its wrapper and group G1. The update has to reach both, or
        // the zone list and the group would show different volumes.
        const ZoneModel changed = d.zones().at(2).copyWith({.volume = 7});
        const DeviceModel updated = d.updateZones({changed});
        QCOMPARE(updated.zones().at(2).volume(), 7);
        // Z3 is the second member of the group, hence position 1 here and position 2 in the zone
        // list.
        QCOMPARE(updated.groups().at(0).zones().at(1).volume(), 7);
        QCOMPARE(updated.groups().at(0).zones().at(0), d.zones().at(1));
        QCOMPARE(updated.serialNumber(), d.serialNumber());
        QVERIFY(updated.isZoneInGroup(changed));
        QVERIFY(!updated.isZoneInGroup(d.zones().at(0)));
    }

    void groupedOrderAndStandIns()
    {
        const DeviceModel base = device(4);
        const QList<ZoneModel> zones = base.zones();
        QList<ZoneGroupModel> groups = base.groups();
        const ZoneModel liveZ2 = zones.at(1).copyWith({.volume = 33});
        QList<ZoneModel> shown = zones;
        shown[1] = liveZ2;
        groups[0] = ZoneGroupModel("G1", "Sala", {zones.at(1), zones.at(2)});

        const QList<ZoneModel> result = ZoneListExt::grouped(shown, groups);
        // Z2 stands in for the whole group and keeps its own id, while Z3 is a later member and
        // disappears. Z1 and Z4 belong to no group and pass through.
        QCOMPARE(ids(result), (QStringList{"Z1", "Z2", "Z4"}));
        QCOMPARE(result.at(1).name(), QStringLiteral("Sala"));
        QCOMPARE(result.at(1).groupId(), QStringLiteral("G1"));
        QCOMPARE(result.at(1).volume(), 33); // live state of the first member
        QVERIFY(result.at(0).groupId().isEmpty());

        // No members anywhere: zones sorted by id, character by character.
        QList<ZoneModel> mixed{zones.at(1), base.zoneWrappers().at(0).monoZones().right(), zones.at(0),
                               base.zoneWrappers().at(0).monoZones().left()};
        // Groups without members hide nothing. Z1 comes before Z1L because a text sorts before a
        // longer one that begins with it.
        QCOMPARE(ids(ZoneListExt::grouped(mixed, base.groups())), (QStringList{"Z1", "Z1L", "Z1R", "Z2"}));
        // Two groups with the same first member: only the first one shows.
        groups[1] = ZoneGroupModel("G2", "Cozinha", {zones.at(1)});
        QCOMPARE(ZoneListExt::grouped(shown, groups).at(1).groupId(), QStringLiteral("G1"));
    }

    void asZone()
    {
        const DeviceModel d = device(4);
        // A group without members has no first zone to stand in for it, so it gives the empty
        // zone.
        QCOMPARE(ZoneGroupModel::builder(1).asZone(), ZoneModel::empty());
        const ZoneModel standIn = ZoneGroupModel("G3", "Área", {d.zones().at(2)}).asZone();
        QCOMPARE(standIn.id(), QStringLiteral("Z3"));
        QCOMPARE(standIn.name(), QStringLiteral("Área"));
        QCOMPARE(standIn.groupId(), QStringLiteral("G3"));
        QCOMPARE(standIn.label(), QStringLiteral("Área"));
    }

    void zoneListLookupsById()
    {
        const QList<ZoneModel> zones = device(4).zones();
        const ZoneModel renamed = zones.at(1).copyWith({.name = "Outra"});
        // The renamed zone is no longer equal to the one in the list but is still found, as the id
        // alone decides.
        QVERIFY(ZoneListExt::containsZone(zones, renamed));
        QVERIFY(!ZoneListExt::containsZone(zones, ZoneModel::empty()));
        QCOMPARE(ZoneListExt::getZoneById(zones, "Z2"), zones.at(1));
        // An id that is not in the list gives an empty optional, not the empty zone.
        QVERIFY(!ZoneListExt::getZoneById(zones, "Z9"));
    }

    void identityVersusValueEquality()
    {
        const DeviceModel a = device(4);
        const DeviceModel sameVariable = a;
        QCOMPARE(a, sameVariable);
        // Devices and projects compare by identity: copies of one variable are equal, a record
        // built anew is not, even with the same fields. An equal result therefore means that no
        // new record was made.
        QVERIFY(!(a == DeviceModel(a.fields()))); // identical fields, another record
        QVERIFY(!(a == a.copyWith({})));
        const ProjectModel p = ProjectModel::builder("Casa");
        QVERIFY(!(p == p.copyWith(p.devices())));
        QVERIFY(!(ProjectModel::empty() == ProjectModel::empty()));

        const ZoneModel z = a.zones().first();
        // Zones and wrappers compare by value, so separate reads, and even wrappers of two
        // separately built devices, are equal.
        QCOMPARE(z, a.zones().first());
        QVERIFY(!(z == z.copyWith({.visible = false})));
        QCOMPARE(a.zoneWrappers().first(), device(4).zoneWrappers().first());
    }

    void projectBuilderId()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const ProjectModel p = ProjectModel::builder("Casa");
        QVERIFY(p.id().startsWith('P'));
        // The id is P followed by the milliseconds since the epoch; mid(1) drops the letter. The
        // limits are inclusive because the clock may not move on between the readings.
        const qint64 ms = p.id().mid(1).toLongLong();
        QVERIFY(ms >= before && ms <= QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(p.name(), QStringLiteral("Casa"));
        QVERIFY(p.devices().isEmpty());
    }

    void deviceTypeFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DeviceType>("expected");
        // Upper or lower case makes no difference, and a number may follow with or without a
        // blank. The empty text and an unknown word fall back to master.
        QTest::newRow("Slave") << "Slave" << DeviceType::slave;
        QTest::newRow("slave1") << "slave1" << DeviceType::slave;
        QTest::newRow("slave2") << "slave2" << DeviceType::slave;
        QTest::newRow("SLAVE 2") << "SLAVE 2" << DeviceType::slave;
        QTest::newRow("master") << "master" << DeviceType::master;
        QTest::newRow("empty") << "" << DeviceType::master;
        QTest::newRow("undefined") << "undefined" << DeviceType::master;
    }

    void deviceTypeFromString()
    {
        QFETCH(QString, text);
        QFETCH(DeviceType, expected);
        QCOMPARE(DeviceTypes::fromString(text), expected);
    }

    void equalizerPresetsAndBands()
    {
        const QList<EqualizerModel> presets = equalizerPresets();
        QCOMPARE(presets.size(), 7);
        QCOMPARE(presets.last().name(), QStringLiteral("Custom"));
        QCOMPARE(presets.at(2).name(), QStringLiteral("Clássico"));
        const EqualizerModel jazz = presets.at(3);
        // The arguments run from the lowest band to the highest: the third value, 2, belongs to B3
        // at 1k.
        QCOMPARE(jazz.frequencies(), Frequency::build(1, 0, 2, 3, 2, 1));
        QCOMPARE(jazz.frequencies().at(2), Frequency("B3", "1k", 2));
        QCOMPARE(jazz.frequencies().at(5).name(), QStringLiteral("16k"));
        // The list has seven values, but a preset has six bands, so the trailing 99 must be
        // ignored for this to match.
        QVERIFY(jazz.equalsFrequencies(EqualizerModel::custom(Frequency::buildFromList({1, 0, 2, 3, 2, 1, 99}))));
        QVERIFY(!jazz.equalsFrequencies(presets.at(0)));
        QVERIFY(presets.at(5).equalsFrequencies(presets.at(6))); // names are not compared
        QVERIFY(!EqualizerModel().equalsFrequencies(jazz));      // fewer bands: no match, no crash
    }

    void textForms()
    {
        QCOMPARE(Frequency("B1", "60", 2).toString(), QStringLiteral("Frequency(B1, 60, 2)"));
        QCOMPARE(ZoneGroupModel::builder(2).toString(), QStringLiteral("ZoneGroupModel(G2, Grupo 2, [])"));
        // builder() takes just the ids and the name; false and 30 are the defaults it fills in.
        QCOMPARE(ChannelModel::builder(1, "Input 1", "CH1", "CH1").toString(),
                 QStringLiteral("ChannelModel(CH1, Input 1, false, 30, CH1, CH1)"));
        // Nested records print inside their owner in full, so only the beginning is compared. The
        // zone text goes from its id and wrapper id to the name, state, volume, balance and
        // equaliser.
        QVERIFY(device(4).zoneWrappers().first().toString().startsWith("ZoneWrapperModel(ZW1, ZoneMode.stereo, ZoneModel(Z1, ZW1, Zona 1, true, 50, 50, EqualizerModel(Custom, [Frequency(B1, 60, 0), "));
        QVERIFY(device(4).toString().contains(", DeviceType.master, Casa, true, P1, a1b2c3, [ChannelModel(CH1"));
    }
};

QTEST_GUILESS_MAIN(tst_models)
#include "tst_models.moc"
