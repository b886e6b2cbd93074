// The device link in process, against the simulator's own device state: the
// test decides how the device's answers fall into reads, and checks that every
// command is answered however they fall, from one session up to the home page.
#include <QtTest>

#include "support/await_task.h"
#include "support/simulated_transport.h"
#include "support/test_box_store.h"

#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/router.h"
#include "core/utils/qz_reply_parser.h"
#include "modules/home/controllers/home_page_controller.h"

using namespace velanto;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {
const QString kAddress = QStringLiteral("127.0.0.9");
// Far beyond any wait here: a command is left unconfirmed only when it truly
// went unanswered, never because the machine was slow.
const CommandTimeouts kPatient{60s, 60s};

// The messages of the error states a page went through, in order.
QStringList errorsTold(const QList<PageState> &states)
{
    QStringList told;
    for (const PageState &s : states)
        if (s.isError())
            told.append(s.message());
    return told;
}

// A store holding one project with one eight-zone master, and that device's
// state in process. The store is closed when the test ends.
struct OneDeviceHome {
    QTemporaryDir dir;
    std::optional<BoxSettings> settings;
    SimulatedDevices devices;
    const devicesim::DeviceState *state = nullptr;

    OneDeviceHome()
    {
        test::boxStore().setHomeDirectory(dir.path());
        settings.emplace(test::awaitTask(BoxUtils::init(test::boxStore())));
        state = devices.add(kAddress + QStringLiteral(",RE8r8,master"));
        const DeviceModel device = DeviceModel::builder({.ip = kAddress, .macAddress = state->macAddress(),
                                                         .name = "Master 1", .projectId = "P1",
                                                         .projectName = "Casa", .zoneCount = 8,
                                                         .serialNumber = "S1", .type = DeviceType::master,
                                                         .version = "1.23"});
        test::awaitTask(settings->saveProjects({ProjectModel("P1", "Casa", {device})}));
        test::awaitTask(settings->setLastProjectId("P1"));
    }
    ~OneDeviceHome() { test::awaitTask(BoxUtils::closeBox(test::boxStore())); }
};
} // namespace

class tst_session_reads : public QObject {
    Q_OBJECT

private slots:
    // Lines sent at once; how the answers are cut into reads. Every command is
    // answered, nothing is reported, and every line arrives whole, once.
    void everyAnswerCountsHoweverTheReadsFall_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("together"); // all answers held back, then one read
        QTest::addColumn<int>("cut");       // bytes per read (0: what there is)
        QTest::addColumn<int>("answers");
        const QStringList lock{"qz_eq_lock_set,MAC,Z1,on", "qz_eq_lock_set,MAC,Z1,off"};
        const QStringList volumes{"qz_vol_set,MAC,Z1,10", "qz_vol_set,MAC,Z2,20"};
        QTest::newRow("lock pair in one read") << lock << true << 0 << 2;
        QTest::newRow("two zones' volumes in one read") << volumes << true << 0 << 2;
        QTest::newRow("whole-device query across two reads") << QStringList{"qz_vol_get,MAC,ZALL"} << true << 100
                                                             << 8;
        QTest::newRow("a reply split mid-line") << QStringList{"qz_vol_set,MAC,Z3,33"} << false << 7 << 1;
        QTest::newRow("everything byte by byte")
            << (lock + volumes + QStringList{"qz_vol_get,MAC,ZALL", "qz_eq_get,MAC,Z2"}) << true << 1 << 18;
    }
    void everyAnswerCountsHoweverTheReadsFall()
    {
        QFETCH(QStringList, sent);
        QFETCH(bool, together);
        QFETCH(int, cut);
        QFETCH(int, answers);
        SimulatedDevices devices;
        const auto *state = devices.add(kAddress + QStringLiteral(",RE8r8,master"));
        QVERIFY(state);
        DeviceSessions sessions({.connector = devices.connector(), .replies = kPatient});
        DeviceSession *session = sessions.session(kAddress, state->macAddress());
        test::awaitTask(session->open());
        QStringList received;
        QList<UnconfirmedCommand> unconfirmed;
        connect(session, &DeviceSession::received, this,
                [&](const QString &text) { received += text.split(u'\n', Qt::SkipEmptyParts); });
        connect(session, &DeviceSession::unconfirmed, this,
                [&](const UnconfirmedCommand &command) { unconfirmed.append(command); });
        session->listen();
        SimulatedTransport *transport = devices.transport(kAddress);
        transport->setCut(cut);
        if (together)
            transport->hold();
        for (const QString &line : sent)
            session->send(QString(line).replace(QLatin1String("MAC"), state->macAddress()));
        QCOMPARE(session->pending().waiting(), sent.size());
        transport->release();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), answers, 10000);
        QCOMPARE(session->pending().waiting(), qsizetype(0));
        QCOMPARE(unconfirmed.size(), 0);
        for (const QString &line : std::as_const(received))
            QVERIFY2(QzCmdBuilder::parseResponse(line).size() == 1, qPrintable(line));
    }

    // The home page chooses a preset: the equaliser lock pair's two
    // confirmations come back in one read. Both count: nothing waits, the
    // device is not read again, the page is not covered after the preset.
    void presetLeavesNothingWaiting()
    {
        OneDeviceHome f;
        BoxSettings &settings = *f.settings;
        SimulatedDevices &devices = f.devices;
        Router router;
        DeviceSessions sessions({.connector = devices.connector(), .replies = kPatient});
        {
            // Outlives the controller, which tells its listeners as it goes.
            QList<PageState> states;
            HomePageController home(&settings, &router, &sessions);
            home.addListener([&](const PageState &s) { states.append(s); });
            test::awaitTask(home.openSocketConnections());
            home.refresh();
            test::awaitTask(home.whenDone());
            QTRY_VERIFY_WITH_TIMEOUT(!home.isSettling(), 10000);
            // The page's own connection: the probe before the read made one of its own.
            auto *transport = static_cast<SimulatedTransport *>(home.connections().find(kAddress)->transport());
            const qsizetype before = transport->written.size();
            states.clear();
            home.setCurrentZone(home.projectZones().first());
            const EqualizerModel preset = home.presets().first();
            home.choosePreset(preset);
            test::awaitTask(home.whenDone());
            QTRY_VERIFY_WITH_TIMEOUT(!home.isSettling(), 10000);
            const QStringList written = transport->written.mid(before);
            QCOMPARE(written.size(), 2 + preset.frequencies().size());
            QVERIFY(written.first().startsWith(QLatin1String("qz_eq_lock_set,")));
            // Covered only while the preset itself goes out.
            int covered = 0;
            for (const PageState &s : std::as_const(states)) {
                QVERIFY2(!s.isError(), qPrintable(s.toString()));
                covered += s.isLoading();
            }
            QCOMPARE(covered, 1);
            QCOMPARE(home.currentEqualizer().name(), preset.name());
        }
    }

    // A device that takes the connection and then answers nothing: the setting
    // shows as pending once its command times out, and when the read made to
    // settle it brings nothing back either, the zone returns to what the
    // device last confirmed, the device shows offline and the user is told
    // which one. The first line it sends again brings it back.
    void silentDeviceIsReported_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("power") << "power";
        QTest::newRow("volume") << "volume";
    }
    void silentDeviceIsReported()
    {
        QFETCH(QString, setting);
        OneDeviceHome f;
        BoxSettings &settings = *f.settings;
        SimulatedDevices &devices = f.devices;
        Router router;
        // Every answer is held back below, so a short wait decides nothing
        // that a slow machine could change.
        DeviceSessions sessions({.connector = devices.connector(), .replies = {300ms, 300ms}});
        {
            QList<PageState> states;
            HomePageController home(&settings, &router, &sessions);
            home.addListener([&](const PageState &s) { states.append(s); });
            test::awaitTask(home.openSocketConnections());
            auto *transport = static_cast<SimulatedTransport *>(home.connections().find(kAddress)->transport());
            transport->hold();
            const ZoneModel zone = home.projectZones().first();
            QVERIFY(home.allDevicesOnline());
            if (setting == "power")
                home.setZoneActive(!zone.active(), zone);
            else
                home.setVolume(zone.volume() + 20, zone);
            const QString key = UnconfirmedSettings::zoneKey(zone.deviceMacAddress(), zone.id());
            QTRY_VERIFY_WITH_TIMEOUT(home.pendingZones().contains(key), 10000);
            QCOMPARE(home.zoneStatus(zone, home.pendingZones(), home.silentDevices()),
                     QStringLiteral("Aguardando confirmação"));
            QTRY_VERIFY_WITH_TIMEOUT(home.silentDevices().contains(zone.deviceMacAddress().toLower()), 10000);
            QVERIFY(home.pendingZones().isEmpty());
            QCOMPARE(home.zoneStatus(zone, home.pendingZones(), home.silentDevices()),
                     QStringLiteral("Dispositivo sem resposta"));
            const ZoneModel shown = home.projectZones().first();
            QCOMPARE(shown.active(), zone.active());
            QCOMPARE(shown.volume(), zone.volume());
            QVERIFY(!home.allDevicesOnline());
            QVERIFY(!settings.projects().first().devices().first().active());
            QCOMPARE(errorsTold(states), QStringList{QStringLiteral("O dispositivo \"Master 1\" não responde")});
            // Speaking again: whatever it says, it is back.
            transport->release();
            QTRY_VERIFY_WITH_TIMEOUT(home.silentDevices().isEmpty(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(home.allDevicesOnline(), 10000);
        }
    }

    // A refusal and a good answer in one read: the good one is applied, the
    // refused command alone fails (the user is told), and the connection is
    // kept.
    void refusalBesideAGoodAnswer()
    {
        OneDeviceHome f;
        BoxSettings &settings = *f.settings;
        SimulatedDevices &devices = f.devices;
        const auto *state = f.state;
        Router router;
        DeviceSessions sessions({.connector = devices.connector(), .replies = kPatient});
        {
            QList<PageState> states;
            HomePageController home(&settings, &router, &sessions);
            home.addListener([&](const PageState &s) { states.append(s); });
            test::awaitTask(home.openSocketConnections());
            auto *transport = static_cast<SimulatedTransport *>(home.connections().find(kAddress)->transport());
            transport->hold();
            const ZoneModel zone = home.projectZones().first();
            home.connections().send("qz_vol_set," + state->macAddress() + ",Z2,500", kAddress);
            home.setVolume(41, zone);
            QTRY_COMPARE_WITH_TIMEOUT(transport->written.size(), 2, 10000);
            transport->release();
            QTRY_VERIFY_WITH_TIMEOUT(!home.isSettling(), 10000);
            QCOMPARE(home.projectZones().first().volume(), 41);
            QCOMPARE(settings.projects().first().devices().first().zones().first().volume(), 41);
            QCOMPARE(home.connections().find(kAddress)->transport(), transport);
            QCOMPARE(errorsTold(states), QStringList{QStringLiteral("Erro ao enviar comando")});
        }
    }
};

QTEST_GUILESS_MAIN(tst_session_reads)
#include "tst_session_reads.moc"
