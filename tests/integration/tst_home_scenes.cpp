// Scenes of the home page against three simulated devices: what a recall
// sends, and what it tells when devices refuse or stay silent.
#include <QtTest>

#include "modules/cli/zone_command_runner.h"
#include "support/home_fixture.h"
#include "support/wire_lines.h"

using namespace velanto;
using namespace testsupport;

namespace {
// A range of its own: tst_home_page.cpp starts its devices from 170, so the two programs never ask
// for the same loopback address.
constexpr int kBase = 180; // 127.0.0.180 … 127.0.0.183
// Milliseconds, and an upper bound only: the QTRY macros go on as soon as their condition holds,
// so a long wait costs time only in a failing run.
constexpr int kWait = 8000;

using Problem = SceneController::ZoneProblem;
} // namespace

// The recall cases share one course: start, openAndSync(), save a scene, move some devices away
// from it with changeOnDevice(), wait until the controller shows that, then recall and compare the
// exact lines each device received. Every case gets its own fixture, so saved scenes and zone
// values never carry over.
class tst_home_scenes : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeFixture> f;
    // Declared after f, so plain member destruction would end it first; cleanup() resets the two
    // by hand to keep it alive for as long as the fixture.
    std::unique_ptr<LogCapture> log;

    // The three shortcuts dereference f, so they work only between init() and cleanup().
    // received() returns the list itself, so a later call sees the lines that came in meanwhile.
    HomePageController &c() { return *f->controller; }
    SceneController &scenes() { return *f->controller->scenes(); }
    QStringList &received(int device) { return f->devices[device].received; }

    // The devices' own state read into the controller, the traffic quiet.
    void openAndSync()
    {
        // The order matters: the sockets must be open before refresh() can query over them, and
        // whenDone() is awaited before isSettling() is polled.
        test::awaitTask(c().openSocketConnections());
        c().refresh();
        test::awaitTask(c().whenDone());
        QTRY_VERIFY_WITH_TIMEOUT(!c().isSettling(), kWait);
    }
    // As another controller would: the device changes and tells the page.
    void changeOnDevice(int device, const QString &word, const QString &zone, const QString &value)
    {
        // Nothing is written to the controller here. The new value reaches it over the connection
        // some time later, which is why callers wait on liveZone() before they go on.
        QVERIFY(!f->devices[device].sim->announceChange(word, {zone, value}).error);
    }
    void clearReceived()
    {
        // By reference, to empty the fixture's own lists. Without this the queries of
        // openAndSync() would still be in them and the exact comparisons after a recall would
        // fail.
        for (SimDevice &device : f->devices)
            device.received.clear();
    }
    SceneController::Report recall(const QString &name)
    {
        // A limit of 15 seconds, longer than kWait, since a recall may have to wait for a device
        // that never answers.
        return test::awaitTask(scenes().recallScene(name), 15000);
    }

private slots:
    void init()
    {
        log = std::make_unique<LogCapture>();
        f = std::make_unique<HomeFixture>();
    }
    void cleanup()
    {
        // The fixture goes first, so whatever its devices and controller still do while shutting
        // down happens with the log capture in place.
        f.reset();
        log.reset();
    }

    // Only what differs from the scene reaches the devices, one burst each,
    // and the page and the store follow the devices' answers.
    void recallSendsOnlyTheChanges()
    {
        QVERIFY(f->start(kBase));
        openAndSync();
        QVERIFY(scenes().save(QStringLiteral("Jantar")));
        QCOMPARE(scenes().sceneNames(), QStringList{"Jantar"});
        const int volume = f->liveZone(0, "Z1")->volume();
        // Picks a value sure to differ from the saved one: a volume of 30 becomes 12, while 12
        // becomes 13. An equal value would leave the recall nothing to send.
        changeOnDevice(0, "qz_vol_set", "Z1", QString::number(volume == 12 ? 13 : 12));
        const bool z4 = f->liveZone(1, "Z4")->active();
        changeOnDevice(1, "qz_power_set", "Z4", z4 ? "off" : "on");
        QTRY_VERIFY_WITH_TIMEOUT(f->liveZone(0, "Z1")->volume() != volume && f->liveZone(1, "Z4")->active() != z4,
                                 kWait);
        clearReceived();

        // Saved as "Jantar" and recalled in lower case: names match whatever their case.
        const SceneController::Report report = recall(QStringLiteral("jantar"));
        QVERIFY(report.complete());
        // One volume line for Z1 of the first device and one power line for Z4 of the second. The
        // third device still matches the scene and gets none.
        QCOMPARE(report.linesSent, 2);
        QCOMPARE(received(0), QStringList{QStringLiteral("qz_vol_set,%1,Z1,%2").arg(f->mac(0)).arg(volume)});
        QCOMPARE(received(1),
                 QStringList{QStringLiteral("qz_power_set,%1,Z4,%2").arg(f->mac(1), z4 ? "on" : "off")});
        QCOMPARE(received(2), QStringList());
        QCOMPARE(f->liveZone(0, "Z1")->volume(), volume);
        // Read from the stored project, so the answer is shown to have reached the file and not
        // just the live zone.
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 1, "Z4")->active(), z4);
    }

    // A refusal and a silence are told zone by zone; the other devices'
    // changes stay applied.
    void refusedAndSilentDevicesAreReportedPerZone()
    {
        QVERIFY(f->start(kBase));
        openAndSync();
        QVERIFY(scenes().save(QStringLiteral("Festa")));
        const int volume0 = f->liveZone(0, "Z1")->volume();
        const int volume2 = f->liveZone(2, "Z2")->volume();
        const bool power1 = f->liveZone(1, "Z1")->active();
        changeOnDevice(0, "qz_vol_set", "Z1", QString::number(volume0 + 1));
        changeOnDevice(1, "qz_power_set", "Z1", power1 ? "off" : "on");
        changeOnDevice(2, "qz_vol_set", "Z2", QString::number(volume2 + 1));
        QTRY_VERIFY_WITH_TIMEOUT(f->liveZone(2, "Z2")->volume() == volume2 + 1
                                     && f->liveZone(1, "Z1")->active() != power1
                                     && f->liveZone(0, "Z1")->volume() == volume0 + 1,
                                 kWait);
        // Set after the changes above, which use these same words and have to go through.
        f->devices[0].sim->setErrorReply({QStringLiteral("qz_vol_set")});
        f->devices[1].sim->setNoReply({QStringLiteral("qz_power_set")});

        const SceneController::Report report = recall(QStringLiteral("Festa"));
        QVERIFY(report.found);
        // Zone name, device name, then what was refused and what stayed unanswered. The third
        // device carried out its line and so has no entry.
        const QList<Problem> expected{{"Zona 1", "Master 1", {"volume"}, {}}, {"Zona 1", "Slave 1", {}, {"energia"}}};
        QCOMPARE(report.problems, expected);
        QCOMPARE(f->liveZone(2, "Z2")->volume(), volume2);
        QCOMPARE(f->liveZone(0, "Z1")->volume(), volume0 + 1);
    }

    // A device removed since the scene was saved: the rest is recalled and
    // the zones it had are named as skipped.
    void removedDeviceIsSkipped()
    {
        QVERIFY(f->start(kBase));
        openAndSync();
        QVERIFY(scenes().save(QStringLiteral("Noite")));
        // The connections are closed before the device is removed, then opened again for the two
        // that remain.
        c().closeConnections();
        test::awaitTask(f->settings->removeDevice(f->project.devices().at(2).serialNumber(), f->project.id()));
        openAndSync();
        const int volume = f->liveZone(0, "Z3")->volume();
        changeOnDevice(0, "qz_vol_set", "Z3", QString::number(volume + 2));
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(0, "Z3")->volume(), volume + 2, kWait);
        clearReceived();

        const SceneController::Report report = recall(QStringLiteral("Noite"));
        // A zone whose device is gone counts as skipped and not as a problem; the list below names
        // the removed device's four zones.
        QVERIFY(report.problems.isEmpty());
        QCOMPARE(report.skippedZones, (QStringList{"Zona 1", "Zona 2", "Zona 3", "Zona 4"}));
        QCOMPARE(received(0), QStringList{QStringLiteral("qz_vol_set,%1,Z3,%2").arg(f->mac(0)).arg(volume)});
        QCOMPARE(received(2), QStringList());
    }

    // `velanto scene NAME`: the same lines, each confirmed over a channel of
    // its own; a refusal is told and fails the command, the rest is stored.
    void commandLineRecallsAScene()
    {
        QVERIFY(f->start(kBase));
        openAndSync();
        QVERIFY(scenes().save(QStringLiteral("Jantar")));
        const int volume0 = f->liveZone(0, "Z2")->volume();
        const int volume1 = f->liveZone(1, "Z5")->volume();
        changeOnDevice(0, "qz_vol_set", "Z2", QString::number(volume0 + 5));
        changeOnDevice(1, "qz_vol_set", "Z5", QString::number(volume1 + 5));
        QTRY_VERIFY_WITH_TIMEOUT(f->liveZone(0, "Z2")->volume() == volume0 + 5
                                     && f->liveZone(1, "Z5")->volume() == volume1 + 5,
                                 kWait);
        clearReceived();
        f->devices[1].sim->setErrorReply({QStringLiteral("qz_vol_set")});

        // The runner gets only the settings, not the page's controller, so it finds the scene and
        // the devices from what is stored.
        ZoneCommandRunner runner(f->settings.get(), nullptr);
        const auto answer = test::awaitTask(runner.perform(QStringList{"scene", "JANTAR"}), 15000);
        // One refusal decides the status, even though the first device took its line and its
        // volume is stored.
        QCOMPARE(answer.status, int(ZoneCommand::DeviceFailed));
        QVERIFY2(answer.err.contains("\"Slave 1\"") && answer.err.contains("refused it"), qPrintable(answer.err));
        QCOMPARE(received(0), QStringList{QStringLiteral("qz_vol_set,%1,Z2,%2").arg(f->mac(0)).arg(volume0)});
        QCOMPARE(received(1), QStringList{QStringLiteral("qz_vol_set,%1,Z5,%2").arg(f->mac(1)).arg(volume1)});
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 0, "Z2")->volume(), volume0);

        const auto unknown = test::awaitTask(runner.perform(QStringList{"scene", "Festa"}), 15000);
        QCOMPARE(unknown.status, int(ZoneCommand::UsageError));
        QVERIFY2(unknown.err.contains("saved: \"Jantar\""), qPrintable(unknown.err));
    }

    void renameUpdateAndDelete()
    {
        QVERIFY(f->start(kBase));
        openAndSync();
        // The second argument names the zones to leave out, here Z1 of the first device.
        QVERIFY(scenes().save(QStringLiteral("Jantar"), {scenes().zoneKey(*f->listedZone(0, "Z1"))}));
        QVERIFY(scenes().save(QStringLiteral("Noite")));
        // A name that differs from a saved one only in case counts as taken, for save() and for
        // rename() alike.
        QVERIFY(!scenes().save(QStringLiteral("noite")));
        QVERIFY(!scenes().rename(QStringLiteral("Jantar"), QStringLiteral("NOITE")));
        QVERIFY(scenes().rename(QStringLiteral("Jantar"), QStringLiteral("Almoço")));
        QCOMPARE(scenes().sceneNames(), (QStringList{"Almoço", "Noite"}));

        const int volume = f->liveZone(0, "Z2")->volume();
        changeOnDevice(0, "qz_vol_set", "Z2", QString::number(volume + 3));
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(0, "Z2")->volume(), volume + 3, kWait);
        // No values are passed: the scene takes the zones' present state, so Z2 must now be stored
        // with volume + 3.
        QVERIFY(scenes().update(QStringLiteral("Almoço")));
        QVERIFY(scenes().remove(QStringLiteral("Noite")));

        // Called for its effect alone; the project it returns is not needed.
        f->storedProject(); // the box read again from its file
        const QList<SceneModel> stored = f->settings->scenes(f->project.id());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().name, QStringLiteral("Almoço"));
        // The zone left out when saving stays out when updating.
        QVERIFY(std::none_of(stored.first().zones.cbegin(), stored.first().zones.cend(),
                             [](const SceneZone &z) { return z.zoneId == "Z1" && z.deviceSerial.endsWith("0"); })
                || stored.first().zones.size() < c().projectZones().size());
        for (const SceneZone &zone : stored.first().zones)
            if (zone.deviceSerial == f->project.devices().at(0).serialNumber() && zone.zoneId == "Z2")
                QCOMPARE(zone.volume, volume + 3);
    }
};

// No window or QML here, so a core application is enough, unlike in tst_home_page.cpp.
QTEST_GUILESS_MAIN(tst_home_scenes)
#include "tst_home_scenes.moc"
