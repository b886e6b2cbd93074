// The home controller's zone commands against three simulated devices.
#include <QtTest>

#include "support/home_fixture.h"

using namespace velanto;
using namespace testsupport;

namespace {
constexpr int kBase = 160; // 127.0.0.160 … 127.0.0.163
constexpr int kWait = 8000;

QStringList withWord(const QStringList &lines, const QString &word)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(word + u','))
            found.append(line);
    return found;
}
} // namespace

class tst_home_commands : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeFixture> f;
    std::unique_ptr<LogCapture> log;

    HomePageController &c() { return *f->controller; }
    QStringList &received(int device) { return f->devices[device].received; }

    // Opens the connections and makes a zone of `device` current, as a tap on
    // its row does.
    void openWithCurrent(int device, const QString &zone)
    {
        test::awaitTask(c().openSocketConnections());
        c().setCurrentZone(*f->listedZone(device, zone));
        QCOMPARE(c().currentZone().id(), zone);
    }

private slots:
    void init()
    {
        log = std::make_unique<LogCapture>();
        f = std::make_unique<HomeFixture>();
    }
    void cleanup()
    {
        f.reset();
        log.reset();
    }

    // A slider drag: the model follows every value, the device gets the last
    // one only, once, a debounce period after the last move.
    void volumeBurstSendsOneLine()
    {
        QVERIFY(f->start(kBase));
        openWithCurrent(0, QStringLiteral("Z2"));
        qint64 lastMove = 0;
        for (int volume = 11; volume <= 20; ++volume) {
            c().setVolume(volume);
            lastMove = log->now();
            QCOMPARE(c().currentZone().volume(), volume);
            QCOMPARE(f->listedZone(0, QStringLiteral("Z2"))->volume(), volume);
            QTest::qWait(12);
        }
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(0), "qz_vol_set").size(), 1, kWait);
        QTest::qWait(400);
        QCOMPARE(withWord(received(0), "qz_vol_set"), QStringList{"qz_vol_set," + f->mac(0) + ",Z2,20"});
        const QList<LogCapture::Entry> sent = log->matching("[DBG] >>> qz_vol_set");
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().atMs - lastMove >= 200, qPrintable(QString::number(sent.first().atMs - lastMove)));
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 0, QStringLiteral("Z2"))->volume(), 20);
    }

    // A command whose device has no connection: the user sees the failure and
    // the zone returns to what it was, in the model and in the store.
    void failedCommandRestoresZone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("power") << "power";
        QTest::newRow("volume") << "volume";
        QTest::newRow("balance") << "balance";
        QTest::newRow("equaliser band") << "band";
    }
    void failedCommandRestoresZone()
    {
        QFETCH(QString, command);
        QVERIFY(f->start(kBase));
        openWithCurrent(2, QStringLiteral("Z1"));
        const ZoneModel before = c().currentZone();
        c().closeConnections();

        if (command == QLatin1String("power"))
            c().setZoneActive(false, before);
        else if (command == QLatin1String("volume"))
            c().setVolume(77);
        else if (command == QLatin1String("balance"))
            c().setBalance(20);
        else
            c().setFrequency(before.equalizer().frequencies().at(2).copyWith(9));
        QVERIFY(c().currentZone() != before);

        QTRY_VERIFY_WITH_TIMEOUT(f->sawError(QStringLiteral("Erro ao enviar comando")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(c().currentZone(), before, kWait);
        QCOMPARE(*f->liveZone(2, QStringLiteral("Z1")), before);
        QCOMPARE(*HomeFixture::zoneOf(f->storedProject(), 2, QStringLiteral("Z1")), before);
        QCOMPARE(c().currentDevice().serialNumber(), f->project.devices().at(2).serialNumber());
        QCOMPARE(log->matching("Erro no comando [").size(), 1);
    }

    // Each zone's setting is a burst of its own: two zones moved within the
    // delay both reach their device; a failed burst goes back to what the
    // device had before its first change, not before its last.
    void burstsPerZoneAndSetting()
    {
        QVERIFY(f->start(kBase));
        openWithCurrent(0, QStringLiteral("Z2"));
        const ZoneModel z1 = *f->listedZone(0, QStringLiteral("Z1"));
        const ZoneModel z2 = *f->listedZone(0, QStringLiteral("Z2"));
        c().setVolume(33, z1);
        c().setVolume(44, z2);
        c().setBalance(60);
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(0), "qz_vol_set").size(), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(0), "qz_bal_set").size(), 1, kWait);
        QCOMPARE(f->devices[0].sim->state().zone(QStringLiteral("Z1"))->volume, 33);
        QCOMPARE(f->devices[0].sim->state().zone(QStringLiteral("Z2"))->volume, 44);

        QTRY_COMPARE_WITH_TIMEOUT(f->liveZone(0, QStringLiteral("Z2"))->volume(), 44, kWait);
        c().setVolume(50);
        c().closeConnections();
        c().setVolume(51);
        QTRY_VERIFY_WITH_TIMEOUT(f->sawError(QStringLiteral("Erro ao enviar comando")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(c().currentZone().volume(), 44, kWait);
        QCOMPARE(f->liveZone(0, QStringLiteral("Z2"))->volume(), 44);
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 0, QStringLiteral("Z2"))->volume(), 44);
        // Only the volume goes back: the balance the device took stays.
        QCOMPARE(f->liveZone(0, QStringLiteral("Z2"))->balance(), 60);
    }

    // A command given while the connections are still being opened waits for
    // them (within the connect bound) instead of failing.
    // An error on another device's connection makes that device current; an
    // edit of the zone shown still lands in its own device's record (zone ids
    // repeat across devices), and the other device's zone is left alone.
    void editGoesToTheZonesOwnDevice()
    {
        QVERIFY(f->start(kBase));
        openWithCurrent(1, QStringLiteral("Z1"));
        const ZoneModel other = *f->liveZone(0, QStringLiteral("Z1"));
        QVERIFY(f->devices[0].sim->dropConnections() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(c().currentDevice().serialNumber(), f->project.devices().at(0).serialNumber(),
                                  kWait);
        c().setBalance(66);
        QCOMPARE(f->liveZone(1, QStringLiteral("Z1"))->balance(), 66);
        QCOMPARE(f->liveZone(0, QStringLiteral("Z1"))->balance(), other.balance());
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(1), "qz_bal_set").size(), 1, kWait);
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 1, QStringLiteral("Z1"))->balance(), 66);
        QCOMPARE(HomeFixture::zoneOf(f->storedProject(), 0, QStringLiteral("Z1"))->balance(), other.balance());
    }

    void commandWhileConnectionsOpenWaits()
    {
        QVERIFY(f->start(kBase));
        QCoro::Task<void> opening = c().openSocketConnections();
        const ZoneModel zone = *f->listedZone(1, QStringLiteral("Z1"));
        c().setZoneActive(false, zone);
        test::awaitTask(std::move(opening));
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(1), "qz_power_set"),
                                  QStringList{"qz_power_set," + f->mac(1) + ",Z1,off"}, kWait);
        QVERIFY(!f->sawError(QStringLiteral("Erro ao enviar comando")));
        QVERIFY(!f->devices[1].sim->state().zone(QStringLiteral("Z1"))->power);
    }

    void jazzPresetSendsLockAndSixPacedBands()
    {
        QVERIFY(f->start(kBase));
        openWithCurrent(0, QStringLiteral("Z3"));
        const EqualizerModel jazz = c().presets().at(3);
        QCOMPARE(jazz.name(), QStringLiteral("Jazz"));
        c().choosePreset(jazz);
        test::awaitTask(c().whenDone());

        const QString mac = f->mac(0);
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(0), "qz_eq_set").size(), 6, kWait);
        QStringList expected{"qz_eq_lock_set," + mac + ",Z3,on", "qz_eq_lock_set," + mac + ",Z3,off"};
        const QStringList levels{"10", "0", "20", "30", "20", "10"};
        for (int band = 0; band < 6; ++band)
            expected.append(QStringLiteral("qz_eq_set,%1,Z3,B%2,%3").arg(mac).arg(band + 1).arg(levels.at(band)));
        QCOMPARE(received(0), expected);

        const QList<LogCapture::Entry> bands = log->matching("[DBG] >>> qz_eq_set");
        QCOMPARE(bands.size(), 6);
        for (int i = 1; i < bands.size(); ++i)
            QVERIFY2(bands.at(i).atMs - bands.at(i - 1).atMs >= 100,
                     qPrintable(QString::number(bands.at(i).atMs - bands.at(i - 1).atMs)));
        // The device's confirmations name the preset again.
        QTRY_COMPARE_WITH_TIMEOUT(c().currentEqualizer().name(), QStringLiteral("Jazz"), kWait);
        QVERIFY(c().state().kind() == PageState::Kind::InitialState);
    }

    // The master has four inputs: a slave's inputs 3 and 4 are its CH7 and CH8.
    void inputLineFollowsTheMasterModel_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("sent");
        QTest::newRow("four-input slave") << 2 << "CH8";
        QTest::newRow("master") << 0 << "CH4";
    }
    void inputLineFollowsTheMasterModel()
    {
        QFETCH(int, device);
        QFETCH(QString, sent);
        QVERIFY(f->start(kBase));
        openWithCurrent(device, QStringLiteral("Z1"));
        const DeviceModel record = f->project.devices().at(device);
        c().setCurrentChannel(record.channels().at(3), c().currentZone(), record.channels());
        QCOMPARE(c().currentZone().channel().id(), QStringLiteral("CH4"));
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(device), "qz_zone_channel_set"),
                                  QStringList{"qz_zone_channel_set," + f->mac(device) + ",Z1," + sent}, kWait);
        // The device's confirmation is read back as the same input.
        QTRY_COMPARE_WITH_TIMEOUT(log->count("[DBG] -> [" + f->mac(device) + "][qz_zone_channel_set][Z1]"), 1, kWait);
        QCOMPARE(f->liveZone(device, QStringLiteral("Z1"))->channel().id(), QStringLiteral("CH4"));
    }

    void factoryRestoreStopsAtAnUnconnectedDevice()
    {
        QVERIFY(f->start(kBase, 1));
        test::awaitTask(c().openSocketConnections());
        f->states.clear();
        QSignalSpy restored(&c(), &HomePageController::factoryRestored);
        c().restoreFactoryDefaults();
        test::awaitTask(c().whenDone());
        QCOMPARE(restored.count(), 0);
        QVERIFY(f->sawError(QStringLiteral("Erro ao enviar comando")));
        QCOMPARE(c().currentDevice().serialNumber(), f->project.devices().at(1).serialNumber());
        QCOMPARE(log->matching("Erro ao resetar dispositivo --> ").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(0), "qz_par_default_set").size(), 1, kWait);
        // The reset device is read again once it confirms.
        QTRY_COMPARE_WITH_TIMEOUT(withWord(received(0), "qz_bal_get").size(), 1, kWait);
        QTest::qWait(200);
        QCOMPARE(withWord(received(2), "qz_par_default_set").size(), 0);
    }
};

QTEST_MAIN(tst_home_commands)
#include "tst_home_commands.moc"
