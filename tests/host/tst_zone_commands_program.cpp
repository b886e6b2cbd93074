/*
 * Runs the real program with zone commands and compares three places afterwards: the simulated
 * devices, the stored project and, when the test plays the running program, the zones on its live
 * page. Each test builds the home fixture, then either closes the store so the program can work
 * alone, or calls startRunningProgram so the command is handed over through the single-instance
 * socket. The devices and that socket are served by this process, so its event loop has to keep
 * running while a started program works. Exit statuses tell the outcomes apart: 0 done, 1 a device
 * did not answer, 2 bad input, 3 no such project.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "core/platform/single_instance.h"
#include "modules/cli/zone_command_runner.h"
#include "support/home_fixture.h"

using namespace velanto;

namespace {

constexpr int kBase = 80; // devices on 127.0.0.80 … 82; 83 answers nothing

struct Run {
    // Stays -1 when the program crashed or had to be killed, which matches none of the statuses
    // the tests expect.
    int status = -1;
    QString out;
    QString err;
};

// The zones of every device, as values: equal when nothing changed.
QList<QList<ZoneModel>> zonesOf(const ProjectModel &project)
{
    QList<QList<ZoneModel>> zones;
    for (const DeviceModel &device : project.devices())
        zones << device.zones();
    return zones;
}

} // namespace

// The real program started with a command word, against simulated devices:
// alone (it opens the store and the devices itself), and beside a running
// program, played here by the test's own single-instance socket, command
// runner and home controller over one store, as the window composes them.
class tst_zone_commands_program : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void offlineDevice_data();
    void offlineDevice();
    void zonesAsksTheDevices_data();
    void zonesAsksTheDevices();
    void parallelRelativeVolumesAddUp();
    void unansweredRelativeVolumeKeepsWhatTheProgramHeard();

private:
    // Runs the program to its end while this test's devices keep answering,
    // on the fixture's documents folder unless given another.
    Run run(const QStringList &arguments, const QString &documents = {});
    QProcessEnvironment programEnvironment(const QString &documents = {}) const;
    // The test becomes the program running on the documents folder, its home
    // page showing.
    void startRunningProgram();
    // Lets go of the test's own store, so that a program started alone can open it. Call it after
    // the last save and before run().
    void closeStore() { test::awaitTask(BoxUtils::closeBox(test::boxStore())); }

    QString m_program;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<testsupport::HomeFixture> f;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<ZoneCommandRunner> m_runner;
};

void tst_zone_commands_program::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/velanto");
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
}

void tst_zone_commands_program::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    // Set in the test's own environment, so both this process and the programs it starts, which
    // inherit it, look for the socket in the same private folder.
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
}

void tst_zone_commands_program::cleanup()
{
    // The order matters: the instance's command handler holds a bare pointer to the runner, and
    // the runner was given the fixture's settings. Each one goes before what it uses, and the
    // runtime folder goes last.
    m_instance.reset();
    m_runner.reset();
    f.reset();
    m_runtime.reset();
}

QProcessEnvironment tst_zone_commands_program::programEnvironment(const QString &documents) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no folder given the fixture must already exist, because its documents folder is read
    // here.
    environment.insert(QStringLiteral("VELANTO_DOCUMENTS_DIR"), documents.isEmpty() ? f->documents() : documents);
    // Any attempt at a window or a display would fail here.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

Run tst_zone_commands_program::run(const QStringList &arguments, const QString &documents)
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment(documents));
    process.start(m_program, arguments);
    // Waits in short turns of the event loop and not in waitForFinished, which would block it: the
    // devices and the command handler answer from this loop, and the program would wait for them
    // in vain.
    QDeadlineTimer bound(60000);
    while (process.state() != QProcess::NotRunning && !bound.hasExpired())
        QTest::qWait(20);
    Run result;
    // Out of time: the program is killed, and the caller gets status -1 with both texts empty.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_zone_commands_program::startRunningProgram()
{
    m_runner = std::make_unique<ZoneCommandRunner>(f->settings.get(), nullptr);
    m_instance = std::make_unique<SingleInstance>(f->documents());
    ZoneCommandRunner *runner = m_runner.get();
    // The handler is in place before claim() takes the name, so no request can arrive while there
    // is nobody to perform it.
    m_instance->setCommandHandler([runner](QStringList arguments) -> QCoro::Task<SingleInstance::CommandAnswer> {
        const ZoneCommandRunner::Answer answer = co_await runner->perform(std::move(arguments));
        co_return SingleInstance::CommandAnswer{answer.status, answer.out, answer.err};
    });
    // The runtime folder is new for each test row, so no other program can hold the name and this
    // claim has to be the first.
    QCOMPARE(m_instance->claim(), SingleInstance::Claim::First);
    test::awaitTask(f->controller->openSocketConnections());
    f->controller->setPageVisible(true);
}

void tst_zone_commands_program::commands_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("arguments");
    // Device index, zone id, then what the zone is afterwards: power, volume,
    // input number, balance, preset ("-" for a value left alone).
    QTest::addColumn<QStringList>("expected");

    // Each command runs once alone and once beside a running program, with the same expected
    // result: the way it is carried out must not show.
    for (const bool running : {false, true}) {
        const char *how = running ? "beside the window" : "alone";
        QTest::addRow("%s: a group by its name, off", how)
            << running << QStringList{"zone", "sala", "--power", "off"}
            << QStringList{"1", "Z2", "off", "-", "-", "-", "-"};
        // The device is stored as "Master 1" but may be written without its space; the relative
        // volume row below writes "Slave 2" with it.
        QTest::addRow("%s: by id at device, everything", how)
            << running
            << QStringList{"zone", "Z1@Master1", "--volume", "35", "--input", "CH2", "--balance", "40", "--preset",
                           "Jazz"}
            << QStringList{"0", "Z1", "-", "35", "2", "40", "Jazz"};
        // The zone starts at volume 50 in the fixture, so +5 has to give 55.
        QTest::addRow("%s: relative volume", how)
            << running << QStringList{"zone", "Z4@Slave 2", "--volume", "+5"}
            << QStringList{"2", "Z4", "-", "55", "-", "-", "-"};
        // An empty expected list stands for the check that every zone of every device is off.
        QTest::addRow("%s: all off", how) << running << QStringList{"all-off"} << QStringList{};
    }
}

void tst_zone_commands_program::commands()
{
    QFETCH(bool, running);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    f = std::make_unique<testsupport::HomeFixture>();
    QVERIFY(f->start(kBase));
    if (running)
        startRunningProgram();
    else
        closeStore();

    const Run result = run(arguments);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(result.err, QString());
    QVERIFY(!result.out.isEmpty());

    const ProjectModel stored = f->storedProject();
    if (expected.isEmpty()) {
        // Every zone off: on every device, in the store, and on the window's page.
        for (int d = 0; d < 3; ++d) {
            for (const ZoneModel &zone : stored.devices().at(d).zones()) {
                QVERIFY2(!f->devices[d].sim->state().zone(zone.id())->power, qPrintable(zone.id()));
                QVERIFY2(!zone.active(), qPrintable(zone.id()));
                // The device and the store are settled when the program ends and are compared at
                // once; the page hears of the change over its own connection, so it is given up to
                // 10 seconds.
                if (running)
                    QTRY_VERIFY_WITH_TIMEOUT(!f->liveZone(d, zone.id())->active(), 10000);
            }
        }
        return;
    }
    const int d = expected.at(0).toInt();
    const QString id = expected.at(1);
    const auto *device = f->devices[d].sim->state().zone(id);
    QVERIFY(device);
    const auto zone = testsupport::HomeFixture::zoneOf(stored, d, id);
    QVERIFY(zone);
    // From here each field is compared only when the row names a value; a "-" skips it on the
    // device, in the store and on the page.
    if (expected.at(2) != u"-") {
        QCOMPARE(device->power, expected.at(2) == u"on");
        QCOMPARE(zone->active(), expected.at(2) == u"on");
        if (running)
            QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(d, id)->active(), expected.at(2) == u"on", 10000);
    }
    if (expected.at(3) != u"-") {
        QCOMPARE(device->volume, expected.at(3).toInt());
        QCOMPARE(zone->volume(), expected.at(3).toInt());
        if (running)
            QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(d, id)->volume(), expected.at(3).toInt(), 10000);
    }
    if (expected.at(4) != u"-") {
        QCOMPARE(device->input, expected.at(4).toInt());
        // The device knows the input by number, the store by channel id: an expected "2" is input
        // 2 on the device and "CH2" in the store.
        QCOMPARE(zone->channel().id(), QStringLiteral("CH") + expected.at(4));
    }
    if (expected.at(5) != u"-") {
        QCOMPARE(device->balance, expected.at(5).toInt());
        QCOMPARE(zone->balance(), expected.at(5).toInt());
    }
    if (expected.at(6) != u"-") {
        QCOMPARE(zone->equalizer().name(), expected.at(6));
        if (running)
            QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(d, id)->equalizer().name(), expected.at(6), 10000);
    }
}

void tst_zone_commands_program::badInputChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown zone") << QStringList{"zone", "Sótão", "--power", "off"} << 2 << "no zone \"Sótão\"";
    // A name shared by several zones is refused, and no zone is picked from among them.
    QTest::newRow("ambiguous name") << QStringList{"zone", "Zona 1", "--power", "off"} << 2
                                    << "\"Zona 1\" names 3 zones";
    QTest::newRow("volume 101") << QStringList{"zone", "Sala", "--volume", "101"} << 2 << "volume 101 is out of range";
    QTest::newRow("balance on a mono half") << QStringList{"zone", "Z4L@Slave2", "--balance", "50"} << 2
                                            << "is a mono half and has no balance";
    QTest::newRow("unknown input") << QStringList{"zone", "Sala", "--input", "Vinil"} << 2 << "no input \"Vinil\"";
    QTest::newRow("unknown preset") << QStringList{"zone", "Sala", "--preset", "Funk"} << 2 << "no preset \"Funk\"";
    QTest::newRow("unknown scene") << QStringList{"scene", "Festa"} << 2 << "no scene \"Festa\"";
    // A missing project gives status 3, apart from the 2 used for a wrong zone, value, input,
    // preset or scene.
    QTest::newRow("unknown project") << QStringList{"--project", "Praia", "all-off"} << 3 << "no project \"Praia\"";
    QTest::newRow("no project") << QStringList{"zones"} << 3 << "no project is stored";
}

void tst_zone_commands_program::badInputChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    f = std::make_unique<testsupport::HomeFixture>();
    QVERIFY(f->start(kBase));
    // Pair 4 of the second slave plays as two mono halves.
    DeviceModel slave = f->project.devices().at(2);
    QList<ZoneWrapperModel> wrappers = slave.zoneWrappers();
    // Index 3 is pair 4, which makes Z4L on this slave a mono half. The models are changed through
    // copies, so the new wrapper list has to be carried up through device and project before it is
    // saved.
    wrappers[3] = wrappers[3].copyWith({.mode = ZoneMode::mono});
    QList<DeviceModel> devices = f->project.devices();
    devices[2] = slave.copyWith({.zoneWrappers = wrappers});
    const ProjectModel project = f->project.copyWith(devices);
    test::awaitTask(f->settings->saveProjects({project}));
    closeStore();
    QTemporaryDir empty;
    // The row's name chooses the folder: only "no project" runs on an empty one, so renaming that
    // row here or in the data function alone would break the test.
    const bool noProject = QTest::currentDataTag() == QByteArrayLiteral("no project");

    const Run result = run(arguments, noProject ? empty.path() : QString());
    QCOMPARE(result.status, status);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(QStringLiteral("velanto: ")) && result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.err.count(u'\n'), 1);
    // Nothing at all may have reached a device: the input is refused before the first command is
    // sent.
    for (const testsupport::SimDevice &device : f->devices)
        QCOMPARE(device.received, QStringList());
    // Looking for a project in an empty folder must not create a store there.
    QVERIFY(!QFile::exists(empty.filePath(QStringLiteral("orvana_db.box"))));
    QCOMPARE(zonesOf(f->storedProject()), zonesOf(project));
}

void tst_zone_commands_program::offlineDevice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("one zone") << QStringList{"zone", "Z1@Master1", "--power", "off"};
    QTest::newRow("all off") << QStringList{"all-off"};
}

void tst_zone_commands_program::offlineDevice()
{
    QFETCH(QStringList, arguments);
    f = std::make_unique<testsupport::HomeFixture>();
    // The master is stored where nothing answers.
    QVERIFY(f->start(kBase, 0));
    closeStore();

    const Run result = run(arguments);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("device \"Master 1\" (127.0.0.83)"))
                 && result.err.contains(QStringLiteral("is offline")),
             qPrintable(result.err));
    // The offline device is reported in a single line, also for all-off, which concerns the whole
    // project.
    QCOMPARE(result.err.count(u'\n'), 1);
    const ProjectModel stored = f->storedProject();
    // The store must not run ahead of the device: a zone whose device never took the command stays
    // on.
    QVERIFY(testsupport::HomeFixture::zoneOf(stored, 0, QStringLiteral("Z1"))->active());
    // The devices that answer are still switched off.
    if (arguments.first() == u"all-off")
        for (int d = 1; d < 3; ++d)
            for (const ZoneModel &zone : stored.devices().at(d).zones())
                QVERIFY2(!zone.active(), qPrintable(zone.id()));
}

void tst_zone_commands_program::zonesAsksTheDevices_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("table") << QStringList{"zones"};
    QTest::newRow("json") << QStringList{"zones", "--json"};
    QTest::newRow("stored") << QStringList{"zones", "--stored", "--json"};
}

// A state check with the master down: its zones are marked offline and the
// status says a device did not answer; --stored lists the store as it is.
void tst_zone_commands_program::zonesAsksTheDevices()
{
    QFETCH(QStringList, arguments);
    f = std::make_unique<testsupport::HomeFixture>();
    QVERIFY(f->start(kBase, 0));
    // What the devices have now differs from the store: the listing shows it.
    f->devices[1].sim->state().handle("qz_vol_set," + f->mac(1) + ",Z2,63");
    closeStore();

    const Run result = run(arguments);
    const bool stored = arguments.contains(QStringLiteral("--stored"));
    // With --stored no device is asked, so the master being down does not matter and the status is
    // 0.
    QCOMPARE(result.status, stored ? 0 : 1);
    if (!stored) {
        QVERIFY2(result.err.contains(QStringLiteral("\"Master 1\"")) && result.err.contains("did not answer"),
                 qPrintable(result.err));
        QCOMPARE(result.err.count(u'\n'), 1);
    }
    if (arguments.contains(QStringLiteral("--json"))) {
        const QJsonArray zones = QJsonDocument::fromJson(result.out.toUtf8()).array();
        QVERIFY(!zones.isEmpty());
        for (const QJsonValue &zone : zones) {
            const QJsonObject z = zone.toObject();
            // The online field exists only when the devices were asked; then it is false for the
            // zones of the master and true for the others.
            if (stored)
                QVERIFY(!z.contains(QStringLiteral("online")));
            else
                QCOMPARE(z.value(QStringLiteral("online")).toBool(),
                         z.value(QStringLiteral("device")).toString() != QStringLiteral("Master 1"));
            // Volume 63 was set on the device behind the store's back. The live listing must show
            // it, and the stored one must still show another value, hence the comparison with
            // !stored.
            if (z.value(QStringLiteral("deviceMac")).toString() == f->mac(1) && z.value("id").toString() == "Z2")
                QCOMPARE(z.value(QStringLiteral("volume")).toInt() == 63, !stored);
        }
        return;
    }
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.first().endsWith(QStringLiteral("STATE")));
    // After the header, a line ends in "offline" exactly when it starts with the master's name, so
    // both a missing and a wrong mark fail.
    for (const QString &line : lines.mid(1))
        QCOMPARE(line.endsWith(QStringLiteral("offline")), line.startsWith(QStringLiteral("Master 1")));
}

// Parallel "+5"s handed to the running program each start from the device's
// value at their turn: none is lost.
void tst_zone_commands_program::parallelRelativeVolumesAddUp()
{
    f = std::make_unique<testsupport::HomeFixture>();
    QVERIFY(f->start(kBase));
    startRunningProgram();
    auto &state = f->devices[0].sim->state();
    state.handle("qz_vol_set," + f->mac(0) + ",Z1,10");
    QList<QProcess *> processes;
    const QProcessEnvironment environment = programEnvironment();
    // All five are started before any is waited for, so their requests overlap. The waits below
    // run the event loop, which serves the command handler and the devices.
    for (int i = 0; i < 5; ++i) {
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->start(m_program, {QStringLiteral("zone"), QStringLiteral("Z1@Master1"), QStringLiteral("--volume"),
                                   QStringLiteral("+5")});
        processes << process;
    }
    for (QProcess *process : std::as_const(processes)) {
        QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 60000);
        QCOMPARE(process->exitCode(), 0);
        process->deleteLater();
    }
    // Starting from 10, five times +5 gives 35. If two commands had both read the same value, one
    // step would be lost and the result would be 30 or less.
    QCOMPARE(state.zone(QStringLiteral("Z1"))->volume, 35);
    QCOMPARE(testsupport::HomeFixture::zoneOf(f->storedProject(), 0, QStringLiteral("Z1"))->volume(), 35);
}

// The device takes the command line's setting but answers only the running
// program's listening connection: the setting fails for the command line, and
// the store keeps the value the program heard, not the one the command line
// read before it.
void tst_zone_commands_program::unansweredRelativeVolumeKeepsWhatTheProgramHeard()
{
    f = std::make_unique<testsupport::HomeFixture>();
    QVERIFY(f->start(kBase));
    startRunningProgram();
    auto &state = f->devices[0].sim->state();
    state.handle("qz_vol_set," + f->mac(0) + ",Z1,10");
    // The device still carries out the volume command but no longer replies to the sender, so the
    // command line cannot know that it worked.
    f->devices[0].sim->setNoReply({QStringLiteral("qz_vol_set")});
    const Run result = run({QStringLiteral("zone"), QStringLiteral("Z1@Master1"), QStringLiteral("--volume"),
                            QStringLiteral("+7")});
    // Status 1 although the volume did change: 10 + 7 = 17 on the device, but the command got no
    // answer.
    QCOMPARE(result.status, 1);
    QCOMPARE(state.zone(QStringLiteral("Z1"))->volume, 17);
    QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(0, QStringLiteral("Z1"))->volume(), 17, 10000);
    // Writing back the 10 read before the command would undo what the page has just heard, so the
    // store has to hold 17 as well.
    QCOMPARE(testsupport::HomeFixture::zoneOf(f->storedProject(), 0, QStringLiteral("Z1"))->volume(), 17);
}

QTEST_GUILESS_MAIN(tst_zone_commands_program)
#include "tst_zone_commands_program.moc"
