/*
 * Runs the zone command's logic on models built in memory: arguments are parsed, a zone is looked
 * up, and the two results are combined into a change; the choice of project is tried separately. A
 * slot ending in _data fills a table and the slot of the same name runs once per row, so a new
 * case is usually just a new row. The functions under test return a variant that holds either the
 * wanted result or a ZC::Failure with a status and a message. The tests therefore check which
 * alternative is held before they read it.
 */
#include <QtTest>

#include "core/models/project_model.h"
#include "modules/cli/zone_command.h"

using namespace velanto;
namespace ZC = velanto::ZoneCommand;

namespace {

// A four-input master whose Z2 is renamed "Cozinha" and whose CH2 is "TV",
// and an eight-input slave whose pair 3 plays as two mono halves: "Zona 1"
// is on both devices.
ProjectModel project()
{
    // Both devices carry the project id P1 that the ProjectModel below is given. Many rows further
    // down depend on the names, volumes and modes set here, so a change to this fixture must be
    // checked against all the tables.
    auto master = DeviceModel::builder({.ip = QStringLiteral("127.0.0.2"), .macAddress = QStringLiteral("aa0001"),
                                        .name = QStringLiteral("Master 1"), .projectId = QStringLiteral("P1"),
                                        .projectName = QStringLiteral("Casa"), .zoneCount = 4,
                                        .serialNumber = QStringLiteral("S1"), .type = DeviceType::master,
                                        .version = QStringLiteral("1.23")});
    QList<ChannelModel> inputs = master.channels();
    // Index 1 is the second input. It keeps the id CH2 while its name becomes "TV", so a lookup by
    // name and one by id can be told apart.
    inputs[1] = ChannelModel(QStringLiteral("CH2"), QStringLiteral("TV"), false, 30, QStringLiteral("CH2"),
                             QStringLiteral("CH2"));
    QList<ZoneModel> zones = master.zones();
    // The copying calls return the edited model, so the result has to be assigned back. Volume 98
    // lies just under the top: a step of +5 would give 103 and has to stop at 100, while -8 gives
    // exactly 90.
    master = master.copyWith({.channels = inputs})
                 .updateZones({zones[1].copyWith({.name = QStringLiteral("Cozinha"), .volume = 98})});
    auto slave = DeviceModel::builder({.ip = QStringLiteral("127.0.0.3"), .macAddress = QStringLiteral("aa0002"),
                                       .name = QStringLiteral("Slave 1"), .projectId = QStringLiteral("P1"),
                                       .projectName = QStringLiteral("Casa"), .zoneCount = 8,
                                       .serialNumber = QStringLiteral("S2"), .type = DeviceType::slave,
                                       .version = QStringLiteral("1.23")});
    QList<ZoneWrapperModel> wrappers = slave.zoneWrappers();
    // Index 2 is the third wrapper. In mono mode it is reached as Z3L and Z3R, and Z3 no longer
    // names a zone on this device; the master's Z3 is untouched.
    wrappers[2] = wrappers[2].copyWith({.mode = ZoneMode::mono});
    slave = slave.copyWith({.zoneWrappers = wrappers});
    return ProjectModel(QStringLiteral("P1"), QStringLiteral("Casa"), {master, slave});
}

// The failure's message, for the test's log; empty when it is no failure.
template <typename Result>
QByteArray messageOf(const Result &result)
{
    // get_if gives null when the variant holds another alternative, so this can be called on a
    // success as well as on a failure.
    const auto *failure = std::get_if<ZC::Failure>(&result);
    return failure ? failure->message.toUtf8() : QByteArray();
}

} // namespace

class tst_zone_command : public QObject {
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void zoneLookup_data();
    void zoneLookup();
    void values_data();
    void values();
    void projectChoice_data();
    void projectChoice();
};

// The text in the second column is compared with the start of the message, so a row need not
// repeat all of it. A plain literal streamed into a row is stored as a QString, which is the type
// the column declares.
void tst_zone_command::parsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Empty: parsed; else the start of the usage message.
    QTest::addColumn<QString>("failure");

    QTest::newRow("zones") << QStringList{"zones"} << QString();
    QTest::newRow("project and json before the word") << QStringList{"--project", "Casa", "--json", "zones"} << QString();
    QTest::newRow("--option=value") << QStringList{"zone", "Sala", "--volume=+5"} << QString();
    // A value that begins with a minus sign must be taken as the value of --volume and not as the
    // next option.
    QTest::newRow("negative step") << QStringList{"zone", "Sala", "--volume", "-5"} << QString();
    QTest::newRow("every setting") << QStringList{"zone", "Cozinha", "--power", "OFF", "--volume", "35", "--input",
                                                  "TV", "--balance", "50", "--preset", "Jazz"}
                                   << QString();
    QTest::newRow("scene") << QStringList{"--project", "Casa", "scene", "Jantar"} << QString();
    QTest::newRow("scene without a name") << QStringList{"scene"} << "scene takes one scene name";
    QTest::newRow("scene, unquoted name") << QStringList{"scene", "Noite", "calma"} << "scene takes one scene name";
    QTest::newRow("scene with a setting") << QStringList{"scene", "Jantar", "--volume", "3"} << "scene takes no setting";
    QTest::newRow("no word") << QStringList{"--json"} << "a command is missing";
    QTest::newRow("unknown word") << QStringList{"zonez"} << "unknown command";
    QTest::newRow("unknown option") << QStringList{"zone", "Sala", "--mute"} << "unknown option --mute";
    QTest::newRow("zone without a setting") << QStringList{"zone", "Sala"} << "zone needs at least one";
    QTest::newRow("zone without a name") << QStringList{"zone", "--power", "on"} << "zone needs the zone";
    // Without quotes the shell hands over "Zona" and "1" as two arguments; the parser must refuse
    // them rather than join them or drop one.
    QTest::newRow("unquoted name") << QStringList{"zone", "Zona", "1", "--power", "on"} << "zone takes one zone";
    QTest::newRow("setting for all-off") << QStringList{"all-off", "--volume", "3"} << "all-off changes no zone";
    QTest::newRow("power maybe") << QStringList{"zone", "Sala", "--power", "maybe"} << "--power takes on or off";
    // An absolute volume outside the range is refused here, before any zone is known. A relative
    // step passes the parser and is limited later, against the zone's current volume.
    QTest::newRow("volume 101") << QStringList{"zone", "Sala", "--volume", "101"} << "volume 101 is out of range";
    QTest::newRow("volume text") << QStringList{"zone", "Sala", "--volume", "loud"} << "--volume takes a number";
    QTest::newRow("balance 101") << QStringList{"zone", "Sala", "--balance", "101"} << "balance 101 is out of range";
    // The sign makes this a step, which --volume accepts and --balance does not.
    QTest::newRow("balance step") << QStringList{"zone", "Sala", "--balance", "+5"} << "--balance takes a number";
    QTest::newRow("value missing") << QStringList{"zone", "Sala", "--volume"} << "--volume needs a value";
    QTest::newRow("twice") << QStringList{"zone", "Sala", "--volume", "1", "--volume", "2"} << "--volume is given twice";
}

void tst_zone_command::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, failure);
    const auto parsed = ZC::parse(arguments);
    // Every message starts with the empty string, so an empty expectation could not be checked as
    // a prefix; it marks success instead. Only the fact that the arguments parse is checked here,
    // not what the request holds.
    if (failure.isEmpty()) {
        QVERIFY2(std::holds_alternative<ZC::Request>(parsed), messageOf(parsed).constData());
        return;
    }
    QVERIFY(std::holds_alternative<ZC::Failure>(parsed));
    QCOMPARE(std::get<ZC::Failure>(parsed).status, ZC::UsageError);
    QVERIFY2(std::get<ZC::Failure>(parsed).message.startsWith(failure), messageOf(parsed).constData());
}

// A row fills either "found" or "message": a non-empty "found" selects the success check, and
// otherwise the failure must contain "message".
void tst_zone_command::zoneLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");   // "ID@DEVICE", or empty
    QTest::addColumn<QString>("message"); // a part of the failure

    QTest::newRow("name, other case") << "COZINHA" << "Z2@Master 1" << QString();
    QTest::newRow("id at device, blanks and case aside") << "z3@master1" << "Z3@Master 1" << QString();
    // The device part may be the MAC address in either case, but the zone found is still reported
    // under the device's name.
    QTest::newRow("id at MAC") << "Z3L@AA0002" << "Z3L@Slave 1" << QString();
    QTest::newRow("mono half by name") << "Zona 3R" << "Z3R@Slave 1" << QString();
    // The expected fragment spans both candidates, so it also fixes their order: the master's zone
    // before the slave's, as in the project's device list.
    QTest::newRow("ambiguous lists both") << "Zona 1" << QString() << "(Z1@Master 1), \"Zona 1\" (Z1@Slave 1)";
    QTest::newRow("unknown lists the zones") << "Sótão" << QString() << "\"Cozinha\" (Z2@Master 1)";
    // The device part does match "Slave 1"; the lookup fails because its third wrapper is mono and
    // offers only the two halves.
    QTest::newRow("pair of a mono wrapper") << "Z3@Slave1" << QString() << "no zone \"Z3@Slave1\"";
}

void tst_zone_command::zoneLookup()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    QFETCH(QString, message);
    const auto result = ZC::findZone(project(), name);
    if (!found.isEmpty()) {
        QVERIFY2(std::holds_alternative<ZC::Target>(result), messageOf(result).constData());
        // The qualified name holds both the zone's id and the device, so a match in the right zone
        // of the wrong device would fail here.
        QCOMPARE(ZC::qualifiedName(std::get<ZC::Target>(result)), found);
        return;
    }
    // QVERIFY leaves the function when it fails, so the std::get calls below are reached only with
    // a Failure in the variant.
    QVERIFY(std::holds_alternative<ZC::Failure>(result));
    QCOMPARE(std::get<ZC::Failure>(result).status, ZC::UsageError);
    QVERIFY2(std::get<ZC::Failure>(result).message.contains(message), messageOf(result).constData());
}

void tst_zone_command::values_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("expected"); // what the change holds, or "!" + a part of the failure

    QTest::newRow("step past the top stops at 100") << "Cozinha" << QStringList{"--volume", "+5"} << "volume 100";
    // The fixture sets no volume for this half, so the row relies on the builder's starting volume
    // being 80 or less.
    QTest::newRow("step below 0 stops at 0") << "Zona 3L" << QStringList{"--volume", "-80"} << "volume 0";
    QTest::newRow("step down") << "Cozinha" << QStringList{"--volume", "-8"} << "volume 90";
    QTest::newRow("input by name") << "Cozinha" << QStringList{"--input", "tv"} << "input CH2";
    QTest::newRow("input by id") << "Cozinha" << QStringList{"--input", "ch4"} << "input CH4";
    // CH8 belongs to the eight-input slave; the zone is on the four-input master, and only the
    // inputs of its own device count.
    QTest::newRow("input of another device") << "Cozinha" << QStringList{"--input", "CH8"} << "!no input \"CH8\"";
    QTest::newRow("preset, any case") << "Cozinha" << QStringList{"--preset", "dance music"} << "preset Dance Music";
    QTest::newRow("Custom is no preset") << "Cozinha" << QStringList{"--preset", "Custom"} << "!no preset \"Custom\"";
    QTest::newRow("balance of a stereo zone") << "Cozinha" << QStringList{"--balance", "0"} << "balance 0";
    QTest::newRow("balance of a mono half") << "Zona 3L" << QStringList{"--balance", "50"} << "!is a mono half";
}

void tst_zone_command::values()
{
    QFETCH(QString, zone);
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);
    // The zone name goes through the parser as well, then the same name is looked up in a fresh
    // copy of the fixture.
    const auto parsed = ZC::parse(QStringList{"zone", zone} + settings);
    QVERIFY(std::holds_alternative<ZC::Request>(parsed));
    const auto target = ZC::findZone(project(), zone);
    // A lookup failure passes only in a row that expects a failure and whose text fits; in a
    // success row it fails the test and shows the message.
    if (std::holds_alternative<ZC::Failure>(target)) {
        QVERIFY2(expected.startsWith(u'!') && std::get<ZC::Failure>(target).message.contains(expected.mid(1)),
                 messageOf(target).constData());
        return;
    }
    // The request says what was asked and the target supplies the current state, which a relative
    // step needs: 98 with "+5" becomes 100.
    const auto change = ZC::changeFor(std::get<ZC::Request>(parsed), std::get<ZC::Target>(target));
    if (expected.startsWith(u'!')) {
        QVERIFY(std::holds_alternative<ZC::Failure>(change));
        QCOMPARE(std::get<ZC::Failure>(change).status, ZC::UsageError);
        QVERIFY2(std::get<ZC::Failure>(change).message.contains(expected.mid(1)),
                 messageOf(change).constData());
        return;
    }
    QVERIFY2(std::holds_alternative<ZC::Change>(change), messageOf(change).constData());
    const ZC::Change &c = std::get<ZC::Change>(change);
    // The optional fields that are set are written out in a fixed order and joined with commas.
    // The whole text is compared, so a volume, balance, input or preset that was not asked for
    // fails the row too.
    QStringList held;
    if (c.volume)
        held << QStringLiteral("volume %1").arg(*c.volume);
    if (c.balance)
        held << QStringLiteral("balance %1").arg(*c.balance);
    if (c.channel)
        held << QStringLiteral("input %1").arg(c.channel->id());
    if (c.preset)
        held << QStringLiteral("preset %1").arg(c.preset->name());
    QCOMPARE(held.join(u','), expected);
}

// Ids follow the position in "names": the first project is P1, the second P2. "last" is the id of
// the project shown last, and a non-empty "wanted" takes precedence over it.
void tst_zone_command::projectChoice_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("chosen"); // project id, or "!" + a part of the failure

    QTest::newRow("the last shown") << QStringList{"Casa", "Praia"} << "P2" << QString() << "P2";
    QTest::newRow("last gone: the first") << QStringList{"Casa", "Praia"} << "P9" << QString() << "P1";
    QTest::newRow("by name, any case") << QStringList{"Casa", "Praia"} << "P1" << "praia" << "P2";
    // Both projects share a name here, so the id is the way to reach the second one; the next row
    // shows that the name alone is refused.
    QTest::newRow("by id") << QStringList{"Casa", "Casa"} << "P1" << "P2" << "P2";
    QTest::newRow("two of that name") << QStringList{"Casa", "Casa"} << "P1" << "Casa" << "!2 projects are named";
    QTest::newRow("unknown") << QStringList{"Casa"} << "P1" << "Sítio" << "!no project \"Sítio\"";
    QTest::newRow("none stored") << QStringList{} << QString() << QString() << "!no project is stored";
}

void tst_zone_command::projectChoice()
{
    QFETCH(QStringList, names);
    QFETCH(QString, last);
    QFETCH(QString, wanted);
    QFETCH(QString, chosen);
    QList<ProjectModel> projects;
    // The id is the index plus one, so "Casa", "Praia" become P1 and P2. The device lists stay
    // empty, since the rows choose by id and name only.
    for (qsizetype i = 0; i < names.size(); ++i)
        projects << ProjectModel(QStringLiteral("P%1").arg(i + 1), names.at(i), {});
    const auto result = ZC::chooseProject(projects, last, wanted);
    if (chosen.startsWith(u'!')) {
        QVERIFY(std::holds_alternative<ZC::Failure>(result));
        // Each refusal here is expected to carry StoreProblem, even for a mistyped project name,
        // unlike the UsageError of the parser and the zone lookup.
        QCOMPARE(std::get<ZC::Failure>(result).status, ZC::StoreProblem);
        QVERIFY2(std::get<ZC::Failure>(result).message.contains(chosen.mid(1)),
                 messageOf(result).constData());
        return;
    }
    QVERIFY(std::holds_alternative<ProjectModel>(result));
    QCOMPARE(std::get<ProjectModel>(result).id(), chosen);
}

// No GUI application is created, so the tests run without a display. The include that follows
// supplies the moc code which Q_OBJECT needs for a class defined in a source file.
QTEST_GUILESS_MAIN(tst_zone_command)
#include "tst_zone_command.moc"
