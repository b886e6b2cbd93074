/*
 * Pins the exact text of the lines sent to a device, the table of command words behind them and
 * the lookup that reads a word back. QtTest runs each slot ending in _data first and then its
 * namesake once per row, so the two share column names and types. In the lines pair the builder is
 * already called while the table is being filled, and the test slot only compares. Most cases draw
 * their zones and channels from one fixture device, so expected ids such as Z3L or CH2 rest on
 * what that fixture generates. The later slots move from single lines to choices that need more
 * context: a slave's links, the project's master and the order of a whole zone change.
 */
#include <QtTest>

#include "core/enums/orvana_commands.h"
#include "core/models/device_model.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/zone_settings.h"

using namespace velanto;
namespace B = velanto::QzCmdBuilder;

// QFETCH and addColumn carry values through Qt's metatype system, which has to know this optional
// type before it can be a column.
Q_DECLARE_METATYPE(std::optional<velanto::OrvanaCommands>)

namespace {

// The expected lines below spell this address out as text, so changing it here means changing them
// too.
const QString kMac = QStringLiteral("a1b2c3");

// Supplies a master from which the builder derives zones, zone pairs and channels by position.
// Index 2 of zones() is Z3, its pair's left half is Z3L, and index 1 of channels() is CH2.
DeviceModel device()
{
    return DeviceModel::builder({.ip = "127.0.0.2", .macAddress = kMac, .name = "Master 1", .projectId = "P1",
                                 .projectName = "Casa", .zoneCount = 8, .serialNumber = "S", .type = DeviceType::master,
                                 .version = "1.0"});
}

} // namespace

class tst_qz_cmd_builder : public QObject {
    Q_OBJECT
private slots:
    void commandTable()
    {
        const auto &all = OrvanaCommandsExt::values();
        // The size and both ends are fixed on purpose: adding, removing or reordering a command at
        // the ends shows up here first, and the count must be updated with the table.
        QCOMPARE(all.size(), 29);
        QCOMPARE(all.first(), OrvanaCommands::qzParShow);
        QCOMPARE(all.last(), OrvanaCommands::qzChannelVolSet);
        QCOMPARE(OrvanaCommandsExt::wireText(OrvanaCommands::qzPwrGet), QStringLiteral("qz_power_get"));
        // Wire words don't follow from the enumerator names: VolMax travels as lim_per, EqBlock as
        // eq_lock, and the firmware query has no qz_ prefix. Deriving one from the other would
        // break these.
        QCOMPARE(OrvanaCommandsExt::wireText(OrvanaCommands::qzVolMaxSet), QStringLiteral("qz_lim_per_set"));
        QCOMPARE(OrvanaCommandsExt::wireText(OrvanaCommands::qzEqBlockSet), QStringLiteral("qz_eq_lock_set"));
        QCOMPARE(OrvanaCommandsExt::wireText(OrvanaCommands::qzFirmwareGet), QStringLiteral("get_firmware_version"));
        QCOMPARE(OrvanaCommandsExt::toString(OrvanaCommands::qzVolSet), QStringLiteral("OrvanaCommands.qzVolSet"));
        int distinctSetForms = 0;
        for (OrvanaCommands c : all) {
            QCOMPARE(OrvanaCommandsExt::fromString(OrvanaCommandsExt::wireText(c)), c); // wire texts are unique
            // The comparison adds 1 when the set form differs from the command and 0 when asSet
            // hands back its input, which it does for set commands and for some queries.
            distinctSetForms += OrvanaCommandsExt::asSet(c) != c;
        }
        QCOMPARE(distinctSetForms, 10);
    }

    // The word is what stands before the first comma, or the whole text if there is none. It is
    // matched exactly, with no trimming and no case folding, and a miss gives an empty optional.
    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<OrvanaCommands>>("expected");
        QTest::newRow("line") << "qz_vol_set,aa:bb,Z1,50" << std::optional(OrvanaCommands::qzVolSet);
        QTest::newRow("bare word") << "qz_vol_set" << std::optional(OrvanaCommands::qzVolSet);
        QTest::newRow("upper case") << "QZ_VOL_SET,x" << std::optional<OrvanaCommands>();
        QTest::newRow("leading blank") << " qz_vol_set,aa:bb,Z1,50" << std::optional<OrvanaCommands>();
        // With no comma to end the word, the CR remains part of it and the lookup misses. A caller
        // has to strip line ends first.
        QTest::newRow("trailing CR on word") << "qz_vol_set\r" << std::optional<OrvanaCommands>();
        QTest::newRow("empty") << "" << std::optional<OrvanaCommands>();
        QTest::newRow("firmware") << "get_firmware_version,x" << std::optional(OrvanaCommands::qzFirmwareGet);
    }

    void fromString()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<OrvanaCommands>, expected);
        QCOMPARE(OrvanaCommandsExt::fromString(text), expected);
    }

    void asSet()
    {
        QCOMPARE(OrvanaCommandsExt::asSet(OrvanaCommands::qzPwrGet), OrvanaCommands::qzPwrSet);
        // This query and qzEqBlockGet map to themselves even though the table holds
        // qzChannelVolSet and qzEqBlockSet, so asSet can't be relied on to give a set command for
        // each query.
        QCOMPARE(OrvanaCommandsExt::asSet(OrvanaCommands::qzChannelVolGet), OrvanaCommands::qzChannelVolGet);
        QCOMPARE(OrvanaCommandsExt::asSet(OrvanaCommands::qzEqBlockGet), OrvanaCommands::qzEqBlockGet);
        QCOMPARE(OrvanaCommandsExt::asSet(OrvanaCommands::qzVolMaxGet), OrvanaCommands::qzVolMaxSet);
        QCOMPARE(OrvanaCommandsExt::asSet(OrvanaCommands::qzEqGetAll), OrvanaCommands::qzEqSetAll);
    }

    void lines_data()
    {
        const DeviceModel d = device();
        // Z3 stands for a whole zone and Z3L for the left half of the same pair. Using both shows
        // that the builders put the id they are given into the line unchanged.
        const ZoneModel z3 = d.zones().at(2);
        const ZoneModel z3l = d.zoneWrappers().at(2).monoZones().left();
        const ChannelModel ch2 = d.channels().at(1);
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("getPowerAll") << B::getPowerAll(kMac) << "qz_power_get,a1b2c3,ZALL";
        QTest::newRow("getChannelAll") << B::getChannelAll(kMac) << "qz_zone_channel_get,a1b2c3,ZALL";
        QTest::newRow("getVolumeAll") << B::getVolumeAll(kMac) << "qz_vol_get,a1b2c3,ZALL";
        QTest::newRow("getBalanceAll") << B::getBalanceAll(kMac) << "qz_bal_get,a1b2c3,ZALL";
        // Unlike the other queries named All, this one needs a zone and puts its id where they put
        // ZALL.
        QTest::newRow("getEqualizerAll") << B::getEqualizerAll(kMac, z3l) << "qz_eq_all_get,a1b2c3,Z3L";
        QTest::newRow("getPower") << B::getPower(kMac, z3) << "qz_power_get,a1b2c3,Z3";
        QTest::newRow("getZoneMode") << B::getZoneMode(kMac, z3) << "qz_zone_mode_get,a1b2c3,Z3";
        QTest::newRow("getMaxVolume") << B::getMaxVolume(kMac, z3) << "qz_lim_per_get,a1b2c3,Z3";
        QTest::newRow("getModel") << B::getModel(kMac) << "qz_leds_cfg_get,a1b2c3";
        QTest::newRow("setPower on") << B::setPower(true, kMac, z3) << "qz_power_set,a1b2c3,Z3,on";
        QTest::newRow("setPower off") << B::setPower(false, kMac, z3l) << "qz_power_set,a1b2c3,Z3L,off";
        // There is no state argument: the line for the whole device carries off.
        QTest::newRow("setPowerAll") << B::setPowerAll(kMac) << "qz_power_set,a1b2c3,ZALL,off";
        QTest::newRow("setVolume") << B::setVolume(kMac, 35, z3) << "qz_vol_set,a1b2c3,Z3,35";
        QTest::newRow("setBalance negative") << B::setBalance(-5, kMac, z3) << "qz_bal_set,a1b2c3,Z3,-5";
        // The gain is sent in tenths, so 2 becomes 20 and -3 becomes -30. It comes from the
        // separate argument; the 0 held by the Frequency is not what goes out.
        QTest::newRow("setEqualizer x10") << B::setEqualizer(Frequency("B2", "250", 0), 2, kMac, z3)
                                          << "qz_eq_set,a1b2c3,Z3,B2,20";
        QTest::newRow("setEqualizer negative") << B::setEqualizer(Frequency("B6", "16k", 0), -3, kMac, z3)
                                               << "qz_eq_set,a1b2c3,Z3,B6,-30";
        QTest::newRow("setEqualizerBlock") << B::setEqualizerBlock("on", kMac, z3) << "qz_eq_lock_set,a1b2c3,Z3,on";
        QTest::newRow("setMaxVolume") << B::setMaxVolume(kMac, 80, z3l) << "qz_lim_per_set,a1b2c3,Z3L,80";
        // The pair's id loses its W, so ZW12 is addressed as Z12 with both digits kept. The mode
        // sent is the requested mono, not the stereo the wrapper currently holds.
        QTest::newRow("setZoneMode") << B::setZoneMode(kMac, ZoneMode::mono, ZoneWrapperModel("ZW12", ZoneMode::stereo, {}, {}))
                                     << "qz_zone_mode_set,a1b2c3,Z12,mono";
        QTest::newRow("setZoneMode stereo") << B::setZoneMode(kMac, ZoneMode::stereo, d.zoneWrappers().at(0))
                                            << "qz_zone_mode_set,a1b2c3,Z1,stereo";
        // The group goes out by number alone, G10 as 10, with the member zone ids appended in list
        // order.
        QTest::newRow("setGroup") << B::setGroup(ZoneGroupModel("G10", "x", {}), kMac, {d.zones().at(0), d.zones().at(1)})
                                  << "qz_group_set,a1b2c3,10,Z1,Z2";
        // The comma after the group number stays when there are no members, so the line still has
        // a fourth, empty field.
        QTest::newRow("setGroup no members") << B::setGroup(ZoneGroupModel::builder(2), kMac, {})
                                             << "qz_group_set,a1b2c3,2,";
        QTest::newRow("setExpansionMode") << B::setExpansionMode(kMac, DeviceType::slave) << "qz_exp_mode_set,a1b2c3,slave";
        QTest::newRow("setDefaultParams") << B::setDefaultParams(kMac) << "qz_par_default_set,a1b2c3";
        QTest::newRow("setDefaultConfigs") << B::setDefaultConfigs(kMac) << "qz_cfg_default_set,a1b2c3";
        QTest::newRow("getVolBase master") << B::getVolBase(ch2, kMac, DeviceType::master) << "qz_channel_vol_get,a1b2c3,CH2";
    }

    void lines()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // On a slave under a four-input master text, CH3 and CH4 are sent four higher, as CH7 and CH8,
    // while CH2 keeps its number. A master device, or a slave under RE8r8, sends the channel as it
    // is.
    void channelMapping_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("masterModel");
        QTest::addColumn<DeviceType>("type");
        QTest::addColumn<QString>("sent");
        QTest::newRow("slave RA4z4 CH2") << "CH2" << "RA4z4" << DeviceType::slave << "CH2";
        QTest::newRow("slave RA4z4 CH3") << "CH3" << "RA4z4" << DeviceType::slave << "CH7";
        QTest::newRow("slave RA4z4 CH4") << "CH4" << "RA4z4" << DeviceType::slave << "CH8";
        QTest::newRow("slave RE8r8 CH4") << "CH4" << "RE8r8" << DeviceType::slave << "CH4";
        QTest::newRow("master RA4z4 CH4") << "CH4" << "RA4z4" << DeviceType::master << "CH4";
        // DEZOR shifts the channel just as RA4z4 does, so the mapping can't be keyed on the RA4z4
        // text alone.
        QTest::newRow("slave DEZOR CH3") << "CH3" << "DEZOR" << DeviceType::slave << "CH7";
    }

    void channelMapping()
    {
        QFETCH(QString, channel);
        QFETCH(QString, masterModel);
        QFETCH(DeviceType, type);
        QFETCH(QString, sent);
        const ZoneModel zone = device().zones().first();
        // The last two arguments repeat the plain channel id, so a difference between the channel
        // and sent columns can only come from the mapping.
        const ChannelModel input(channel, "x", false, 30, channel, channel);
        QCOMPARE(B::setChannel(input, kMac, masterModel, type, zone), "qz_zone_channel_set,a1b2c3,Z1," + sent);
    }

    void channelResolutionForSlaves()
    {
        // Master input CH1 linked to CH3 of the first slave and CH7 of the second.
        const ChannelModel linked("CH1", "Input 1", false, 30, "d4e5f6-CH3", "778899-CH7");
        // A slave's channel is found by its address: the link whose part before the dash equals
        // the given address supplies the part after it. For d4e5f6 that is CH3, for 778899 CH7,
        // while the master uses the channel's own id, CH1.
        QCOMPARE(B::getVolBase(linked, "d4e5f6", DeviceType::slave), QStringLiteral("qz_channel_vol_get,d4e5f6,CH3"));
        QCOMPARE(B::getVolBase(linked, "778899", DeviceType::slave), QStringLiteral("qz_channel_vol_get,778899,CH7"));
        QCOMPARE(B::setBaseVol(linked, "a1b2c3", DeviceType::master, 40), QStringLiteral("qz_channel_vol_set,a1b2c3,CH1,40"));
        QCOMPARE(B::setBaseVol(linked, "d4e5f6", DeviceType::slave, 40), QStringLiteral("qz_channel_vol_set,d4e5f6,CH3,40"));
        // Turns an input count into the model text that setChannel takes, which is how a count of
        // 4 leads to the shifted numbering.
        QCOMPARE(B::masterModelText(4), QStringLiteral("RA4z4"));
        QCOMPARE(B::masterModelText(8), QStringLiteral("RE8r8"));
    }

    // A slave numbers the inputs it shares by its master's input count; a
    // project without a master leaves it to the device's own count.
    void slaveNumbersInputsByItsMaster()
    {
        QList<ChannelModel> four;
        for (int n = 1; n <= 4; ++n)
            four.append(ChannelModel(QStringLiteral("CH%1").arg(n), "x", false, 30, {}, {}));
        // Only the channel list is replaced. The address and the master type stay, and the four
        // inputs are what makes the slave's CH3 go out as CH7.
        const DeviceModel master = device().copyWith({.channels = four});
        const DeviceModel slave = DeviceModel::builder({.ip = "127.0.0.3", .macAddress = "d4e5f6", .name = "Slave",
                                                        .projectId = "P1", .projectName = "Casa", .zoneCount = 8,
                                                        .serialNumber = "S2", .type = DeviceType::slave,
                                                        .version = "1.0"});
        const ZoneModel zone = slave.zones().first();
        const ChannelModel input("CH3", "x", false, 30, "CH3", "CH3");
        QCOMPARE(B::setChannelIn(ProjectModel("P1", "Casa", {master, slave}), slave, input, zone),
                 QStringLiteral("qz_zone_channel_set,d4e5f6,Z1,CH7"));
        // The slave is listed first to show that the master is found by its type and not by its
        // place in the project. Without a master the result tests as false, so check it before
        // dereferencing.
        QCOMPARE(masterOf(ProjectModel("P1", "Casa", {slave, master}))->macAddress(), kMac);
        QVERIFY(!masterOf(ProjectModel("P1", "Casa", {slave})));
        QList<ChannelModel> eight = four;
        for (int n = 5; n <= 8; ++n)
            eight.append(ChannelModel(QStringLiteral("CH%1").arg(n), "x", false, 30, {}, {}));
        // With no master to ask, the slave's own eight inputs decide, and CH3 is sent unshifted.
        const DeviceModel alone = slave.copyWith({.channels = eight});
        QCOMPARE(B::setChannelIn(ProjectModel("P1", "Casa", {alone}), alone, input, zone),
                 QStringLiteral("qz_zone_channel_set,d4e5f6,Z1,CH3"));
    }

    // A zone change in the order it goes out; the lock pair before the bands,
    // a pause before every band after the first.
    void zoneSettingLines()
    {
        const DeviceModel master = device();
        const ZoneModel zone = master.zones().at(1);
        // Fields left unset produce no line, which is why the empty change at the end of this slot
        // gives an empty list.
        ZoneSettings::Change change;
        change.power = true;
        change.volume = 35;
        change.balance = 40;
        // Here the gain is read from the Frequency itself, so 3 goes out as 30 and -2 as -20.
        change.bands = {Frequency("B1", "60", 3), Frequency("B6", "16k", -2)};
        const QList<ZoneSettings::Line> lines = ZoneSettings::lines(ProjectModel("P1", "Casa", {master}), master,
                                                                    zone, change);
        QStringList text;
        for (const ZoneSettings::Line &line : lines)
            text << line.line + (line.lock ? " lock" : "") + (line.pausedBefore ? " paused" : "");
        QCOMPARE(text, (QStringList{"qz_power_set,a1b2c3,Z2,on", "qz_vol_set,a1b2c3,Z2,35", "qz_bal_set,a1b2c3,Z2,40",
                                    "qz_eq_lock_set,a1b2c3,Z2,on lock", "qz_eq_lock_set,a1b2c3,Z2,off lock",
                                    "qz_eq_set,a1b2c3,Z2,B1,30", "qz_eq_set,a1b2c3,Z2,B6,-20 paused"}));
        // The band id is also kept beside the text, so a line can be tied to its band without
        // parsing it. Index 6 follows three plain settings, two lock lines and the first band.
        QCOMPARE(lines.at(6).band, QStringLiteral("B6"));
        QVERIFY(ZoneSettings::lines(ProjectModel("P1", "Casa", {master}), master, zone, {}).isEmpty());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_qz_cmd_builder)
#include "tst_qz_cmd_builder.moc"
