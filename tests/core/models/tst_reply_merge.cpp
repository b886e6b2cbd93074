// Received state lines merged into a project: a pure function of the project,
// the lines and the equaliser presets.
#include <QtTest>

#include "core/models/reply_merge.h"
#include "core/utils/app_exception.h"
#include "core/utils/qz_reply_parser.h"

using namespace velanto;

namespace {

const QString kMaster = QStringLiteral("aa:bb:cc:00:00:01");
const QString kSlave = QStringLiteral("aa:bb:cc:00:00:02");

DeviceModel device(int n, const QString &mac, int zoneCount, DeviceType type)
{
    return DeviceModel::builder({.ip = QStringLiteral("127.0.0.%1").arg(n + 1),
                                 .macAddress = mac,
                                 .name = QStringLiteral("Device %1").arg(n),
                                 .projectId = QStringLiteral("P1"),
                                 .projectName = QStringLiteral("Casa"),
                                 .zoneCount = zoneCount,
                                 .serialNumber = QStringLiteral("S%1").arg(n),
                                 .type = type});
}

// A four-input master and an eight-input slave, offline, whose zones Z2 and
// Z3 form the group "Sala".
ProjectModel project()
{
    const DeviceModel master = device(1, kMaster, 4, DeviceType::master);
    DeviceModel slave = device(2, kSlave, 8, DeviceType::slave);
    QList<ZoneGroupModel> groups = slave.groups();
    const QList<ZoneModel> zones = slave.zones();
    groups[0] = groups[0].copyWith(QStringLiteral("Sala"), QList<ZoneModel>{zones[1], zones[2]});
    // The slave starts offline so that a test can see a received line bring it back online.
    slave = slave.copyWith({.groups = groups}).copyWith({.active = false});
    // The master is device 0 and the slave device 1, the numbers used in texts such as "1/Z5
    // volume". Each call builds a new project with the same values.
    return ProjectModel(QStringLiteral("P1"), QStringLiteral("Casa"), {master, slave});
}

ZoneModel zoneOf(const ProjectModel &p, int device, const QString &id)
{
    // The id must be one of the device's current zones, as value() has no fallback for an empty
    // result.
    return ZoneListExt::getZoneById(p.devices().at(device).zones(), id).value();
}

// "device/zone field" -> the field's value as text.
QString field(const ProjectModel &p, const QString &what)
{
    // "0/Z1 volume" splits at the blank into "0/Z1" and "volume", and the first part at the slash
    // into device 0 and zone Z1.
    const QStringList parts = what.split(u' ');
    const int device = parts.at(0).section(u'/', 0, 0).toInt();
    const ZoneModel zone = zoneOf(p, device, parts.at(0).section(u'/', 1, 1));
    const QString name = parts.at(1);
    if (name == QLatin1String("volume"))
        return QString::number(zone.volume());
    if (name == QLatin1String("balance"))
        return QString::number(zone.balance());
    if (name == QLatin1String("active"))
        return zone.active() ? QStringLiteral("true") : QStringLiteral("false");
    if (name == QLatin1String("input"))
        return zone.channel().id();
    if (name == QLatin1String("equalizer"))
        return zone.equalizer().name();
    // A name not handled above gives "?", so a row that checks another field needs a branch here
    // first.
    return QStringLiteral("?");
}

} // namespace

class tst_reply_merge : public QObject {
    Q_OBJECT

private slots:
    void appliesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");

        // A line holds the command, the device's MAC address, the zone id and then the value or
        // values.
        QTest::newRow("volume") << "qz_vol_set," + kMaster + ",Z1,61\n" << "0/Z1 volume" << "61";
        // Devices are found by MAC address without regard to case: the project stores it in lower
        // case.
        QTest::newRow("address in upper case") << "qz_vol_set," + kSlave.toUpper() + ",Z5,12\n" << "1/Z5 volume"
                                               << "12";
        // Lines are applied in the order received, so the second value for the same zone, 11,
        // replaces 10.
        QTest::newRow("later line wins") << "qz_vol_set," + kMaster + ",Z2,10\nqz_vol_set," + kMaster + ",Z2,11\n"
                                         << "0/Z2 volume" << "11";
        QTest::newRow("power") << "qz_power_set," + kMaster + ",Z3,ON\n" << "0/Z3 active" << "true";
        // On this four-input device CH7 is stored as CH3, its number less the four inputs: 7 - 4 =
        // 3.
        QTest::newRow("slave input 7 of a four-input device") << "qz_zone_channel_set," + kMaster + ",Z1,CH7\n"
                                                              << "0/Z1 input" << "CH3";
        // Z2 is a member of the group "Sala". The value is read from the device's zone list, so it
        // has to arrive there and not just in the group.
        QTest::newRow("zone in a group") << "qz_vol_set," + kSlave + ",Z2,33\n" << "1/Z2 volume" << "33";
        // Whole equaliser lines give tenths: 20, 0, 10, 20, 20, 10 become the bands 2, 0, 1, 2, 2,
        // 1. These equal the preset Rock, so the zone takes its name.
        QTest::newRow("whole equaliser matching a preset")
            << "qz_eq_all_set," + kMaster + ",Z1,20,0,10,20,20,10\n" << "0/Z1 equalizer" << "Rock";
        QTest::newRow("whole equaliser matching none")
            << "qz_eq_all_set," + kMaster + ",Z1,50,0,0,0,0,0\n" << "0/Z1 equalizer" << "Custom";
        // The expected text is read from a fresh project, so the row does not depend on what the
        // default volume is.
        QTest::newRow("unknown device changes nothing")
            << "qz_vol_set,ff:ff:ff:ff:ff:ff,Z1,99\n" << "0/Z1 volume" << QString::number(zoneOf(project(), 0, "Z1").volume());
    }
    void appliesLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        const ProjectModel before = project();
        const ReplyMerge merge = mergeReplies(before, QzCmdBuilder::parseResponse(text), equalizerPresets());
        QCOMPARE(field(merge.project, what), expected);
        // The record read before is not changed behind its holder's back.
        QCOMPARE(field(before, what), field(project(), what));
    }

    // A value no device can have is never stored: the zone keeps its last
    // good value, and a good line beside it still counts.
    void implausibleValuesAreIgnored_data()
    {
        // There is no column for an expected value, because the right result is whatever the zone
        // had before.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("what");
        QTest::newRow("volume 1000") << "qz_vol_set," + kMaster + ",Z1,1000" << "0/Z1 volume";
        QTest::newRow("volume -5") << "qz_vol_set," + kMaster + ",Z1,-5" << "0/Z1 volume";
        // The number does not fit an int. It must be refused as unreadable, not cut down to
        // something that might fall in range.
        QTest::newRow("volume past int") << "qz_vol_set," + kMaster + ",Z1,99999999999999" << "0/Z1 volume";
        // 42 alone would be a good volume; the blank before it is enough to refuse the line.
        QTest::newRow("volume with a blank") << "qz_vol_set," + kMaster + ",Z1, 42" << "0/Z1 volume";
        QTest::newRow("balance 9999") << "qz_bal_set," + kMaster + ",Z1,9999" << "0/Z1 balance";
        QTest::newRow("balance unreadable") << "qz_bal_set," + kMaster + ",Z1,abc" << "0/Z1 balance";
        // The zone starts switched on, so a word that was simply taken as "not ON" would switch it
        // off and show up here.
        QTest::newRow("power neither on nor off") << "qz_power_set," + kMaster + ",Z3,maybe" << "0/Z3 active";
        // CH9 is refused even with the shift that turns CH7 into CH3: 9 - 4 = 5 is still past the
        // four inputs.
        QTest::newRow("input the device lacks") << "qz_zone_channel_set," + kMaster + ",Z1,CH9" << "0/Z1 input";
        QTest::newRow("band beyond 12 dB") << "qz_eq_set," + kMaster + ",Z1,B1,500" << "0/Z1 equalizer";
        // The six bands count together or not at all. With 10 in place of x this would be the
        // preset Rock; with one band unreadable the zone keeps the equaliser it had.
        QTest::newRow("whole equaliser, one band unreadable")
            << "qz_eq_all_set," + kMaster + ",Z1,20,0,x,20,20,10" << "0/Z1 equalizer";
    }
    void implausibleValuesAreIgnored()
    {
        QFETCH(QString, line);
        QFETCH(QString, what);
        const ProjectModel before = project();
        const QString good = "qz_vol_set," + kMaster + ",Z2,37\n";
        // The good line comes second, so this also shows that a refused line does not stop the
        // merge. The rows carry no line end, hence the one added between the two.
        const ReplyMerge merge =
            mergeReplies(before, QzCmdBuilder::parseResponse(line + u'\n' + good), equalizerPresets());
        QCOMPARE(field(merge.project, what), field(before, what));
        QCOMPARE(field(merge.project, "0/Z2 volume"), QStringLiteral("37"));
    }

    void reportsWhatChanged()
    {
        const ProjectModel before = project();
        // Four lines: a volume for the slave, one for an address not in the project, a volume for
        // the master and a reset of the master to its defaults.
        const QString text = "qz_vol_set," + kSlave + ",Z1,5\nqz_vol_set,ff:ff:ff:ff:ff:ff,Z1,9\nqz_vol_set," + kMaster
                             + ",Z1,7\nqz_par_default_set," + kMaster + "\n";
        const ReplyMerge merge = mergeReplies(before, QzCmdBuilder::parseResponse(text), equalizerPresets());
        // The master has two lines but is listed once, and the unknown address adds no changed
        // device.
        QCOMPARE(merge.changed.size(), 2);
        // The slave comes first because its line does, although it is the second device of the
        // project.
        QCOMPARE(merge.changed.at(0).serialNumber(), QStringLiteral("S2")); // order of first line
        QVERIFY(merge.changed.at(0).active());                             // it spoke, so it is online
        QCOMPARE(merge.unknown.size(), 1);
        // Only the device named by the reset line is listed as restored; the volume lines do not
        // count.
        QCOMPARE(merge.restored.size(), 1);
        QCOMPARE(merge.restored.at(0).serialNumber(), QStringLiteral("S1"));
        // Projects compare by identity, so a changed one is a new record, but it keeps its id.
        QVERIFY(!(merge.project == before));
        QCOMPARE(merge.project.id(), before.id());

        const ReplyMerge none = mergeReplies(before, QzCmdBuilder::parseResponse("qz_vol_set,ff:ff,Z1,9\n"),
                                             equalizerPresets());
        // When no line belongs to a known device, the merge hands back the very project it was
        // given. An equal copy would fail here, so callers can tell from this comparison that
        // nothing happened.
        QVERIFY(none.project == before);
        QVERIFY(none.changed.isEmpty());
    }

    void customPresetFollowsUnmatchedEqualiser()
    {
        const ReplyMerge merge = mergeReplies(
            project(), QzCmdBuilder::parseResponse("qz_eq_all_set," + kMaster + ",Z1,50,-25,0,0,0,0\n"),
            equalizerPresets());
        // The merge also returns the presets. Custom is the last of them and takes over the bands
        // that matched no preset, so it can be offered with the received values.
        const EqualizerModel custom = merge.presets.last();
        QCOMPARE(custom.name(), QStringLiteral("Custom"));
        // Tenths truncated toward zero.
        QCOMPARE(custom.frequencies().at(0).value(), 5);
        // -25 tenths are -2.5 and become -2; rounding down would give -3.
        QCOMPARE(custom.frequencies().at(1).value(), -2);
        QCOMPARE(merge.presets.first(), equalizerPresets().first());
    }

    // Three values where six bands are needed throw, and the caller gets no merge at all. This
    // differs from a line with six values of which one is unreadable: that one is skipped and the
    // rest of the reply still counts.
    void incompleteEqualiserIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 mergeReplies(project(),
                                              QzCmdBuilder::parseResponse("qz_eq_all_set," + kMaster + ",Z1,1,2,3\n"),
                                              equalizerPresets()));
    }
};

QTEST_GUILESS_MAIN(tst_reply_merge)
#include "tst_reply_merge.moc"
