// The home controller's connections, state sync and received lines against
// three simulated devices.
#include <QtTest>

#include "support/test_box_store.h"
#include "support/home_fixture.h"
#include "support/silent_listener.h"

#include "core/utils/qz_cmd_builder.h"

using namespace velanto;
using namespace testsupport;

namespace {
// Runs the home controller against three simulated devices on loopback and checks how it opens,
// keeps and replaces their connections and where the lines they send end up. A typical test starts
// the fixture, opens the connections through the controller, then makes a device announce a
// change, stay silent or drop its connection. The outcome is read from the live zone, the listed
// zone, the stored project, the recorded page states and the captured log. Controller tasks are
// awaited directly, while effects of received lines are polled, because they arrive through the
// event loop.
constexpr int kBase = 150; // 127.0.0.150 … 127.0.0.153
// Upper bound in milliseconds for a polled check. The QTRY macros return as soon as their
// condition holds, so the full time is spent only when a check fails.
constexpr int kWait = 8000;
} // namespace

class tst_home_connections : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeFixture> f;
    // Members are destroyed in reverse order of declaration, which would release the log before
    // the fixture; cleanup() therefore resets both explicitly, fixture first.
    std::unique_ptr<LogCapture> log;

    HomePageController &c() { return *f->controller; }
    // Looks the session up afresh on each call, so a test that polls it sees a replacement. The
    // result can be null when the address has no session.
    DeviceSession *connection(int device) { return c().connections().find(f->ip(device)); }
    // A missing session counts as not listening, so this can be polled while a connection is being
    // replaced.
    bool listening(int device)
    {
        const DeviceSession *conn = connection(device);
        return conn && conn->isListening();
    }
    // Returns when the opening task has ended, not when every device is connected: a device that
    // cannot be reached shows up in the controller's state and log instead of failing the task.
    void open()
    {
        test::awaitTask(c().openSocketConnections());
    }

private slots:
    // QtTest calls this before each test function and each data row, so rows share neither devices
    // nor log entries. The log comes first so that it also captures what the fixture writes while
    // it is being built.
    void init()
    {
        log = std::make_unique<LogCapture>();
        f = std::make_unique<HomeFixture>();
    }
    void cleanup()
    {
        // The fixture goes first, so that lines written during its teardown still find the capture
        // in place.
        f.reset();
        log.reset();
    }

    void openingTwiceLeavesOneListenerPerDevice()
    {
        QVERIFY(f->start(kBase));
        open();
        open();
        QCOMPARE(c().connections().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(listening(i), qPrintable(f->ip(i)));
            // Counted on the device's side: a second socket would show here even if the
            // controller's own collection still held three sessions.
            QCOMPARE(f->devices[i].sim->connectionCount(), 1);
            // The first open() logs "Socket open" once per address and the second logs "Ignoring"
            // once, so a count of one for each proves that the second call took the early way out.
            QCOMPARE(log->count("[DBG] Ignoring open socket to [" + f->ip(i) + "]"), 1);
            QCOMPARE(log->count("[DBG] Socket open on address [" + f->ip(i) + "]"), 1);
        }
        QVERIFY(!f->sawError(QStringLiteral("Erro ao abrir conexão com o Orvana")));
    }

    // A stored address or MAC is outside text (a shared project, an edited
    // box): a control character in it is written out in the log, so that it
    // cannot end its line and forge the next.
    void storedDeviceTextIsWrittenOut_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("expected");
        const QString forged = QStringLiteral("\n12:00:00.000 E velanto.app: forged");
        // The doubled backslash makes this a literal backslash followed by n, two printable
        // characters, where the forged text has one line feed.
        const QString writtenOut = QStringLiteral("\\n12:00:00.000 E velanto.app: forged");
        QTest::newRow("line feed in the address")
            << "127.0.0.1" + forged << "aabbcc" << "[DBG] Error to open socket on [127.0.0.1" + writtenOut + "]";
        QTest::newRow("terminal escape in the address")
            << "127.0.0.1\x1b[2J" << "aabbcc" << "[DBG] Error to open socket on [127.0.0.1\\x1b[2J]";
        // The read-back line carries the MAC in lower case, so the whole expected tail is lowered
        // too: " E velanto" becomes " e velanto". The address rows keep their case.
        QTest::newRow("line feed in the MAC")
            << "no address" << "aabbcc" + forged
            << "[DBG] read back [aabbcc" + writtenOut.toLower() + "] --> Exception: sem resposta";
        QTest::newRow("carriage return in the MAC")
            << "no address" << "aabbcc\r" << "[DBG] read back [aabbcc\\r] --> Exception: sem resposta";
    }
    void storedDeviceTextIsWrittenOut()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QFETCH(QString, expected);
        const DeviceModel device = DeviceModel::builder({.ip = ip, .macAddress = mac, .name = "Master 1",
                                                         .projectId = "P1", .projectName = "Casa"});
        // This test starts no simulated device and builds the connections by hand. The owner is
        // declared first so that it outlives the two objects that are given its address.
        QObject owner;
        DeviceSessions sessions(SessionSettings{});
        HomeConnections connections(&owner, &sessions, {}, {}, {});
        int unreachable = 0;
        test::awaitTask(connections.open({device}, [&unreachable](const DeviceModel &) { ++unreachable; }));
        // Holds for the MAC rows too, since "no address" cannot be dialled either. Both the open
        // error and the read-back error are thus logged in every row, and the expected column
        // picks the one that carries the control character.
        QCOMPARE(unreachable, 1);
        // The first callback accepts any MAC and the second always throws, so the read back ends
        // in the log line with "sem resposta".
        ReadBackSchedule readBack(
            &owner, [](const QString &) { return true; },
            [](const QString &) { throw AppException(QStringLiteral("sem resposta")); });
        // The MAC is taken from the built model rather than from the test column, so any change
        // the builder makes to it is part of what is checked.
        readBack.settingUnconfirmed(device.macAddress());
        QTRY_COMPARE_WITH_TIMEOUT(log->count(QStringLiteral("[DBG] read back [")), 1, kWait);

        QCOMPARE(log->count(expected), 1);
        // Goes through every captured entry, not just the expected one, so a raw control character
        // in any other message fails the row as well.
        for (const LogCapture::Entry &entry : log->entries) {
            const bool control = std::any_of(entry.text.cbegin(), entry.text.cend(),
                                             [](QChar c) { return c.unicode() < 0x20; });
            QVERIFY2(!control, qPrintable(entry.text));
        }
    }

    void unreachableSecondDeviceLeavesTheOthersConnected()
    {
        QVERIFY(f->start(kBase, 1));
        open();
        QVERIFY(listening(0));
        QVERIFY(listening(2));
        // The failed device leaves no session behind, so two remain out of three.
        QCOMPARE(c().connections().size(), 2);
        QVERIFY(c().state().isError());
        QCOMPARE(c().state().message(), QStringLiteral("Erro ao abrir conexão com o Orvana"));
        QCOMPARE(c().currentDevice().serialNumber(), f->project.devices().at(1).serialNumber());
        // The device left out by start(kBase, 1) is dialled at the fourth address of the range,
        // kBase + 3, which is why the log names that one.
        QCOMPARE(log->count("[DBG] Error to open socket on [" + HomeFixture::address(kBase + 3) + "]"), 1);

        // The third device is listened to: its announcement arrives.
        f->devices[2].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z2"), QStringLiteral("7")});
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(2, QStringLiteral("Z2"))->volume(), 7, kWait);
    }

    // Every zone of every device answers the four whole-device queries; the
    // stored project then holds the devices' own values.
    void fullSyncReadsEveryZoneIntoTheStore()
    {
        QVERIFY(f->start(kBase));
        for (int i = 0; i < 3; ++i) {
            // The values are put straight into the simulators before any connection exists, so no
            // announcement carries them and the controller has to ask for them.
            auto &state = f->devices[i].sim->state();
            for (const QString &zone : state.currentZoneIds()) {
                // The zone number drives all four values. For "Z8" of the second device, i = 1 and
                // n = 8 give volume 18, balance 40, power on and input CH1; "Z3" of the same
                // device gets 13, 15, off and CH2.
                const int n = zone.mid(1).toInt();
                const QString mac = f->mac(i);
                state.handle(QStringLiteral("qz_vol_set,%1,%2,%3").arg(mac, zone).arg(10 * i + n));
                state.handle(QStringLiteral("qz_bal_set,%1,%2,%3").arg(mac, zone).arg(5 * n));
                state.handle(QStringLiteral("qz_power_set,%1,%2,%3").arg(mac, zone, n % 2 ? "off" : "on"));
                state.handle(QStringLiteral("qz_zone_channel_set,%1,%2,%3").arg(mac, zone, n % 4 == 0 ? "CH1" : "CH2"));
            }
        }
        open();
        c().refresh();
        test::awaitTask(c().whenDone());
        // The balances awaited are 5 * 4 = 20 for Z4 and 5 * 8 = 40 for Z8. The end of the refresh
        // task is not taken as proof that the last replies have been applied.
        QTRY_VERIFY_WITH_TIMEOUT(f->liveZone(2, QStringLiteral("Z4"))->balance() == 20
                                     && f->liveZone(1, QStringLiteral("Z8"))->balance() == 40
                                     && f->liveZone(0, QStringLiteral("Z4"))->balance() == 20,
                                 kWait);
        QVERIFY(c().allDevicesOnline());

        const ProjectModel stored = f->storedProject();
        QCOMPARE(stored.devices().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const DeviceModel &device = stored.devices().at(i);
            QVERIFY(device.active());
            for (const ZoneModel &zone : device.zones()) {
                const int n = zone.id().mid(1).toInt();
                QCOMPARE(zone.volume(), 10 * i + n);
                QCOMPARE(zone.balance(), 5 * n);
                QCOMPARE(zone.active(), n % 2 == 0);
                QCOMPARE(zone.channel().id(), n % 4 == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"));
            }
        }
        // The group's entry carries its first member's state under the group's
        // name; the member itself keeps its own name in the store.
        const std::optional<ZoneModel> sala = f->listedZone(1, QStringLiteral("Z2"));
        QVERIFY(sala);
        QCOMPARE(sala->name(), QStringLiteral("Sala"));
        // 10 * 1 + 2: the volume given above to Z2 of the second device.
        QCOMPARE(sala->volume(), 12);
        const ZoneModel member = *HomeFixture::zoneOf(stored, 1, QStringLiteral("Z2"));
        QCOMPARE(member.name(), QStringLiteral("Zona 2"));
        QVERIFY(member.groupId().isEmpty());
        QVERIFY(!f->listedZone(1, QStringLiteral("Z3")));
    }

    // A change made by another controller reaches the zone, the list the
    // screens show and the store.
    void announcedChangeReachesZoneAndStore_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected"); // volume, power, input id or equaliser name

        QTest::newRow("volume") << 0 << "qz_vol_set" << QStringList{"Z3", "40"} << "Z3" << "40";
        QTest::newRow("power") << 1 << "qz_power_set" << QStringList{"Z5", "off"} << "Z5" << "off";
        // A four-input slave names its fourth input CH8.
        QTest::newRow("input of four-input slave") << 2 << "qz_zone_channel_set" << QStringList{"Z1", "CH4"} << "Z1"
                                                   << "CH4";
        // The announcement carries six band levels and no name, so "Pop" can only come from
        // matching the levels to a preset.
        QTest::newRow("equaliser preset") << 0 << "qz_eq_all_set" << QStringList{"Z2", "20", "10", "20", "30", "20", "20"}
                                          << "Z2" << "Pop";
    }
    void announcedChangeReachesZoneAndStore()
    {
        QFETCH(int, device);
        QFETCH(QString, word);
        QFETCH(QStringList, arguments);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        QVERIFY(f->start(kBase));
        open();
        f->devices[device].sim->announceChange(word, arguments);

        // Turns the field that the announced word changes into text, so that one expected column
        // serves all rows. Any other word falls through to the equaliser name, so a row with a new
        // word needs its own branch.
        auto shown = [&](const ZoneModel &z) {
            if (word == QLatin1String("qz_vol_set"))
                return QString::number(z.volume());
            if (word == QLatin1String("qz_power_set"))
                return QString::fromLatin1(z.active() ? "on" : "off");
            if (word == QLatin1String("qz_zone_channel_set"))
                return z.channel().id();
            return z.equalizer().name();
        };
        // Only the live zone is waited for. The list and the store are compared straight
        // afterwards, so they must already agree once the live zone has changed.
        QTRY_COMPARE_WITH_TIMEOUT(shown(*f->liveZone(device, zone)), expected, kWait);
        QCOMPARE(shown(*f->listedZone(device, zone)), expected);
        QCOMPARE(shown(*HomeFixture::zoneOf(f->storedProject(), device, zone)), expected);
    }

    void timeoutIsOnlyLogged()
    {
        QVERIFY(f->start(kBase));
        open();
        f->devices[0].sim->setNoReply({QStringLiteral("qz_vol_get")});
        // A QPointer turns null when its object is deleted, so the later comparison cannot be
        // fooled by a new transport allocated at the old address.
        const QPointer<DeviceTransport> socket = connection(0)->transport();
        // Drops the states recorded while opening, so the loop below judges just those caused by
        // the refresh.
        f->states.clear();
        c().refresh();
        test::awaitTask(c().whenDone());
        const QString report = "Socket Error --> Cmd Timeout 2 - [" + f->mac(0) + "][qz_vol_get]";
        QTRY_COMPARE_WITH_TIMEOUT(log->count(report), 1, kWait);
        QCOMPARE(log->matching(report).first().type, QtCriticalMsg);
        for (const PageState &state : f->states)
            QVERIFY2(!state.isError(), qPrintable(state.toString()));
        QCOMPARE(c().currentDevice().serialNumber(), f->project.devices().at(0).serialNumber());
        QCOMPARE(connection(0)->transport(), socket.data());
        QCOMPARE(log->count("[DBG] Socket restart"), 0);
    }

    // The device drops the listening connection: the user sees the failure,
    // and the device gets exactly one new listening connection while the
    // others keep theirs.
    void closedConnectionIsReplacedByOneListener()
    {
        QVERIFY(f->start(kBase));
        open();
        const QPointer<DeviceTransport> first = connection(0)->transport();
        const QPointer<DeviceTransport> third = connection(2)->transport();
        const QPointer<DeviceTransport> dropped = connection(1)->transport();
        // The device drops this one connection only: the fault ends the
        // moment it has, however late this test looks again.
        auto *device = f->devices[1].sim;
        device->setCloseAfter(1);
        // The fault is cleared when the count reaches zero, before the replacement connects;
        // otherwise the new connection would be dropped in its turn. The device is also the
        // context object, so the handler goes away with it.
        QObject::connect(device, &devicesim::SimulatedDevice::connectionsChanged, device, [device] {
            if (device->connectionCount() == 0)
                device->clearFaults();
        });
        // An ordinary query, sent to give the device the line on which it closes the connection.
        c().connections().send(QzCmdBuilder::getPowerAll(f->mac(1)), f->ip(1));
        QTRY_VERIFY_WITH_TIMEOUT(f->sawError(QStringLiteral("Erro ao enviar comando")), kWait);
        // Listening alone would not prove a replacement, as the old session may still report it;
        // the transport must differ too.
        QTRY_VERIFY_WITH_TIMEOUT(listening(1) && connection(1)->transport() != dropped.data(), kWait);
        QCOMPARE(log->count("[DBG] Socket restart [" + f->ip(1) + "]"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f->devices[1].sim->connectionCount(), 1, kWait);

        QCOMPARE(connection(0)->transport(), first.data());
        QCOMPARE(connection(2)->transport(), third.data());
        // The reachability probe's short connections go away too.
        QTRY_COMPARE_WITH_TIMEOUT(f->devices[0].sim->connectionCount(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f->devices[2].sim->connectionCount(), 1, kWait);

        f->devices[1].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z7"), QStringLiteral("33")});
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(1, QStringLiteral("Z7"))->volume(), 33, kWait);
    }

    // The probe waits for each device in turn; what the devices report
    // meanwhile must survive it.
    void probeKeepsRepliesAppliedMeanwhile()
    {
        QVERIFY(f->start(kBase));
        test::awaitTask(c().openSocketConnections());
        // A read of every device probes them first; the change arrives on the
        // listening connection while the probe still waits for its devices.
        c().refresh();
        // Announced without returning to the event loop after refresh(), so the change arrives
        // with the read already under way.
        f->devices[2].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z3"), QStringLiteral("61")});
        test::awaitTask(c().whenDone());
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(2, QStringLiteral("Z3"))->volume(), 61, kWait);
        QCOMPARE(f->liveZone(2, QStringLiteral("Z3"))->volume(), 61);
        // A probe that wrote back a project copied before it began waiting would put the old
        // volume here.
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 2, QStringLiteral("Z3"))->volume(), 61);
    }

    // Quitting while an offline device is being dialled: the controller goes
    // away under the wait, which must then end without touching it.
    void deletedWhileDiallingIsNeverTouchedAgain()
    {
        QVERIFY(f->start(kBase, 1));
        // Something must accept the dial at the second device's address, or the attempt could be
        // refused at once and there would be no wait to interrupt.
        SilentListener silent(HomeFixture::address(kBase + 3), c().port());
        QVERIFY(silent.isListening());
        // The task is kept rather than awaited, so it is still pending when the controller is
        // deleted.
        QCoro::Task<void> opening = c().openSocketConnections();
        QTRY_COMPARE_WITH_TIMEOUT(f->devices[0].sim->connectionCount(), 1, kWait);
        QTest::qWait(50); // let the second dial start
        // From here on c() must not be called, as it dereferences the controller.
        f->controller.reset();
        test::awaitTask(std::move(opening), kWait);
        // The interrupted dial must end without going through the usual failure report.
        QCOMPARE(log->count("[DBG] Error to open socket on ["), 0);
    }

    // Sharing and import close the store while devices keep sending.
    void writesWhileTheStoreIsClosedFailCleanly()
    {
        QVERIFY(f->start(kBase));
        open();
        // Closes the box under a running controller: received changes still reach the live zones,
        // but saving them fails.
        test::awaitTask(BoxUtils::closeBox(test::boxStore()));
        f->devices[2].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z2"), QStringLiteral("17")});
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(2, QStringLiteral("Z2"))->volume(), 17, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f->sawError(QStringLiteral("Erro ao salvar os dados")), kWait);
        // At least one, because more than one write may be attempted while the box is closed.
        QVERIFY(log->count("Erro ao salvar os dados --> Exception: Box has already been closed.") >= 1);
        QVERIFY(listening(2));

        // Opened again: the next write stores the whole project, the change
        // made while it was closed included.
        f->settings->updateReference(test::awaitTask(BoxUtils::loadBox(test::boxStore())));
        // The change comes from a different device than before, so finding 17 as well as 23 in the
        // store shows that the whole project was written, not just the latest zone.
        f->devices[0].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z1"), QStringLiteral("23")});
        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(0, QStringLiteral("Z1"))->volume(), 23, kWait);
        const ProjectModel stored = f->storedProject();
        QCOMPARE(HomeFixture::zoneOf(stored, 2, QStringLiteral("Z2"))->volume(), 17);
        QCOMPARE(HomeFixture::zoneOf(stored, 0, QStringLiteral("Z1"))->volume(), 23);
    }

    void lastDeviceRemovedElsewhereLeadsToConfigs()
    {
        QVERIFY(f->start(kBase));
        QCOMPARE(f->router.stack(), QStringList());
        // Changes the store without telling the controller, so open() has to act on the stored
        // project and not on the one the fixture started with.
        test::awaitTask(f->settings->saveProject(f->project.copyWith({})));
        open();
        QCOMPARE(f->router.stack(), QStringList{Router::kConfigs});
        QCOMPARE(c().connections().size(), 0);
    }
};

// Supplies main() with the application object and event loop the sockets need. The moc include
// after it is required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_home_connections)
#include "tst_home_connections.moc"
