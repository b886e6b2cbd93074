// The simulator's answers, checked over real loopback sockets with a plain client.
#include "tools/devicesim_test_client.h"

#include "device_simulator.h"

#include <QtTest>

#include <memory>

using namespace velanto::devicesim;

namespace {
const QHostAddress kFourInputAddress(QStringLiteral("127.0.0.50"));
const QHostAddress kEightInputAddress(QStringLiteral("127.0.0.51"));
const QString kFourMac = QStringLiteral("a1b2c3");
const QString kEightMac = QStringLiteral("d4e5f6");

// Writes the MAC address of the device under test wherever "MAC" stands.
QString withMac(QString text, const QString &mac)
{
    // The text is taken by value, so the caller's string stays as it was. With a1b2c3,
    // "qz_vol_get,MAC,Z1" becomes "qz_vol_get,a1b2c3,Z1"; the match is case-sensitive.
    return text.replace(QLatin1String("MAC"), mac);
}
QStringList withMac(QStringList texts, const QString &mac)
{
    for (QString &text : texts)
        text = withMac(text, mac);
    return texts;
}
} // namespace

// Runs a simulator with two devices inside the test process, a four-input master and an
// eight-input slave, and talks to them line by line over TCP. Requests and expected answers are
// written with "MAC" as a placeholder, which withMac() fills in just before use. The _data
// functions hold tables of exchanges; the other tests follow state across several requests or
// several connections.
class tst_devicesim_protocol : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void queries_data();
    void queries();
    void settings_data();
    void settings();
    void zallFollowsZoneModes();
    void lineEndings_data();
    void lineEndings();
    void settingIsAnnouncedToOtherConnections();
    void changeByAnotherController();
    void defaultsRestore();
    void fourInputExpansionChannels_data();
    void fourInputExpansionChannels();
    void volumeIsCappedByMaximum();
    void equaliserLockRefusesChanges();

private:
    SimulatedDevice *deviceFor(bool eightInputs) const { return eightInputs ? m_eight : m_four; }
    // Returns null when the connection fails, because QVERIFY returns without a value and so
    // cannot be used in this function. Callers check the pointer themselves.
    std::unique_ptr<TestLineClient> connectTo(SimulatedDevice *device)
    {
        auto client = std::make_unique<TestLineClient>();
        if (!client->connectTo(device->address(), device->port()))
            return nullptr;
        return client;
    }

    // Set up again by init() for each run. The two device pointers come from its addDevice() and
    // are used only between init() and cleanup().
    std::unique_ptr<DeviceSimulator> m_simulator;
    SimulatedDevice *m_four = nullptr;
    SimulatedDevice *m_eight = nullptr;
};

// QtTest calls this before each test function and again before each data row, so a row starts from
// default device state and cannot see what an earlier one changed.
void tst_devicesim_protocol::init()
{
    m_simulator = std::make_unique<DeviceSimulator>();
    QString error;
    DeviceProfile four;
    QVERIFY(parseDeviceOption(QStringLiteral("127.0.0.50,RA4z4,master,mac=A1B2C3"), four, &error));
    DeviceProfile eight;
    // The firmware is given as 205 and reported as 2.05 in the firmware row. Being a slave matters
    // for the expansion mode row.
    QVERIFY(parseDeviceOption(QStringLiteral("127.0.0.51,RE8r8,slave,mac=d4e5f6,fw=205"), eight, &error));
    m_four = m_simulator->addDevice(four, &error);
    QVERIFY2(m_four, qPrintable(error));
    m_eight = m_simulator->addDevice(eight, &error);
    QVERIFY2(m_eight, qPrintable(error));
}

void tst_devicesim_protocol::cleanup()
{
    // The simulator goes away after every row, so that the next init() can set up the same two
    // addresses afresh.
    m_simulator.reset();
}

void tst_devicesim_protocol::queries_data()
{
    QTest::addColumn<bool>("eightInputs");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("reply");

    // A state query is mostly answered with the matching _set word, the same line that a change of
    // that value produces. A client can therefore handle answers and announcements alike.
    QTest::newRow("volume") << false << "qz_vol_get,MAC,Z1" << QStringList{"qz_vol_set,MAC,Z1,50"};
    // ZALL is answered with one line for each zone, in zone order, so this four-zone device sends
    // four lines.
    QTest::newRow("volume of every zone") << false << "qz_vol_get,MAC,ZALL"
                                          << QStringList{"qz_vol_set,MAC,Z1,50", "qz_vol_set,MAC,Z2,50",
                                                         "qz_vol_set,MAC,Z3,50", "qz_vol_set,MAC,Z4,50"};
    QTest::newRow("balance") << false << "qz_bal_get,MAC,Z2" << QStringList{"qz_bal_set,MAC,Z2,50"};
    QTest::newRow("power") << false << "qz_power_get,MAC,Z3" << QStringList{"qz_power_set,MAC,Z3,ON"};
    // By default a zone plays the input with its own number, so Z8 reports CH8.
    QTest::newRow("input") << true << "qz_zone_channel_get,MAC,Z8" << QStringList{"qz_zone_channel_set,MAC,Z8,CH8"};
    QTest::newRow("equaliser") << false << "qz_eq_all_get,MAC,Z1" << QStringList{"qz_eq_all_set,MAC,Z1,0,0,0,0,0,0"};
    QTest::newRow("one band") << false << "qz_eq_get,MAC,Z1,B3" << QStringList{"qz_eq_set,MAC,Z1,B3,0"};
    QTest::newRow("zone mode") << false << "qz_zone_mode_get,MAC,Z1" << QStringList{"qz_zone_mode_set,MAC,Z1,STEREO"};
    // The maximum volume can be asked for one half even while the zone is stereo. Power cannot, as
    // the row for half of a stereo pair shows.
    QTest::newRow("maximum volume of a half") << false << "qz_lim_per_get,MAC,Z1R" << QStringList{"qz_lim_per_set,MAC,Z1R,100"};
    QTest::newRow("empty group") << false << "qz_group_get,MAC,2" << QStringList{"qz_group_set,MAC,2,null"};
    QTest::newRow("model, four inputs") << false << "qz_leds_cfg_get,MAC" << QStringList{"qz_leds_cfg_get,MAC,RA4z4"};
    QTest::newRow("model, eight inputs") << true << "qz_leds_cfg_get,MAC" << QStringList{"qz_leds_cfg_get,MAC,RE8r8"};
    QTest::newRow("expansion mode") << true << "qz_exp_mode_get,MAC" << QStringList{"qz_exp_mode_set,MAC,slave"};
    QTest::newRow("firmware") << true << "get_firmware_version,MAC" << QStringList{"get_firmware_version,MAC,2.05"};
    // Base volume, equaliser lock, model and firmware answers keep the word of the request instead
    // of turning it into _set.
    QTest::newRow("base volume") << true << "qz_channel_vol_get,MAC,CH7" << QStringList{"qz_channel_vol_get,MAC,CH7,30"};
    QTest::newRow("equaliser lock") << false << "qz_eq_lock_get,MAC,Z1" << QStringList{"qz_eq_lock_get,MAC,Z1,OFF"};
    // The MAC address is compared without regard to case, and the reply carries the device's own
    // spelling. The command word, by contrast, must be in lower case, as the capitals row below
    // shows.
    QTest::newRow("MAC address in capitals") << false << "qz_vol_get,A1B2C3,Z2" << QStringList{"qz_vol_set,MAC,Z2,50"};
    QTest::newRow("unknown word") << false << "qz_volume_get,MAC,Z1" << QStringList{"Unknown command!"};
    QTest::newRow("word in capitals") << false << "QZ_VOL_GET,MAC,Z1" << QStringList{"Unknown command!"};
    // An error keeps the word of the request and puts the reason where the zone would stand. An
    // unknown word gets a fixed line without any MAC address.
    QTest::newRow("no such zone") << false << "qz_vol_get,MAC,Z5" << QStringList{"qz_vol_get,MAC,ERROR bad zone"};
    QTest::newRow("half of a stereo pair") << false << "qz_power_get,MAC,Z1L" << QStringList{"qz_power_get,MAC,ERROR bad zone"};
    // The reply names the device that was reached, not the address that was asked for.
    QTest::newRow("another device's MAC") << false << "qz_vol_get,000000,Z1" << QStringList{"qz_vol_get,MAC,ERROR not this device"};
    QTest::newRow("mode of a half") << false << "qz_zone_mode_set,MAC,Z1L,mono" << QStringList{"qz_zone_mode_set,MAC,Z1L,zone_mode_error"};
}

void tst_devicesim_protocol::queries()
{
    QFETCH(bool, eightInputs);
    QFETCH(QString, request);
    QFETCH(QStringList, reply);
    SimulatedDevice *device = deviceFor(eightInputs);
    auto client = connectTo(device);
    QVERIFY(client);
    // The number of expected lines is passed along because one request may bring several, as with
    // ZALL.
    QCOMPARE(client->ask(withMac(request, device->macAddress()), int(reply.size())),
             withMac(reply, device->macAddress()));
}

// Each row sends a setting, checks its confirmation and then reads the value back with a query.
// The second step shows that the device stored the value and did not merely echo the request.
void tst_devicesim_protocol::settings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("answer");

    QTest::newRow("volume") << "qz_vol_set,MAC,Z2,35" << "qz_vol_set,MAC,Z2,35"
                            << "qz_vol_get,MAC,Z2" << "qz_vol_set,MAC,Z2,35";
    QTest::newRow("balance") << "qz_bal_set,MAC,Z1,20" << "qz_bal_set,MAC,Z1,20"
                             << "qz_bal_get,MAC,Z1" << "qz_bal_set,MAC,Z1,20";
    // Values are accepted in any case and confirmed in capitals: "Off" is reported as "OFF".
    QTest::newRow("power off, any case") << "qz_power_set,MAC,Z3,Off" << "qz_power_set,MAC,Z3,OFF"
                                         << "qz_power_get,MAC,Z3" << "qz_power_set,MAC,Z3,OFF";
    // This device is a master, so CH4 keeps its name. As a slave it would report CH8, which
    // fourInputExpansionChannels() covers.
    QTest::newRow("input") << "qz_zone_channel_set,MAC,Z1,CH4" << "qz_zone_channel_set,MAC,Z1,CH4"
                           << "qz_zone_channel_get,MAC,Z1" << "qz_zone_channel_set,MAC,Z1,CH4";
    // Bands count from 1, so B4 is the fourth of the six levels: 0,0,0,-25,0,0.
    QTest::newRow("one band") << "qz_eq_set,MAC,Z1,B4,-25" << "qz_eq_set,MAC,Z1,B4,-25"
                              << "qz_eq_all_get,MAC,Z1" << "qz_eq_all_set,MAC,Z1,0,0,0,-25,0,0";
    // The reverse of the row above: a whole list is set, and its fourth level, 30, is read back as
    // B4.
    QTest::newRow("all bands") << "qz_eq_all_set,MAC,Z2,20,10,20,30,20,20" << "qz_eq_all_set,MAC,Z2,20,10,20,30,20,20"
                               << "qz_eq_get,MAC,Z2,B4" << "qz_eq_set,MAC,Z2,B4,30";
    QTest::newRow("maximum volume") << "qz_lim_per_set,MAC,Z1L,60" << "qz_lim_per_set,MAC,Z1L,60"
                                    << "qz_lim_per_get,MAC,Z1L" << "qz_lim_per_set,MAC,Z1L,60";
    QTest::newRow("base volume") << "qz_channel_vol_set,MAC,CH3,45" << "qz_channel_vol_set,MAC,CH3,45"
                                 << "qz_channel_vol_get,MAC,CH3" << "qz_channel_vol_get,MAC,CH3,45";
    QTest::newRow("expansion mode") << "qz_exp_mode_set,MAC,slave" << "qz_exp_mode_set,MAC,slave"
                                    << "qz_exp_mode_get,MAC" << "qz_exp_mode_set,MAC,slave";
    QTest::newRow("zone mode") << "qz_zone_mode_set,MAC,Z3,mono" << "qz_zone_mode_set,MAC,Z3,MONO"
                               << "qz_zone_mode_get,MAC,Z3" << "qz_zone_mode_set,MAC,Z3,MONO";
    QTest::newRow("group") << "qz_group_set,MAC,2,Z1,Z3" << "qz_group_set,MAC,2,Z1,Z3"
                           << "qz_group_get,MAC,2" << "qz_group_set,MAC,2,Z1,Z3";
    // The trailing comma with nothing after it means a group without zones, which is reported as
    // "null".
    QTest::newRow("group emptied") << "qz_group_set,MAC,1," << "qz_group_set,MAC,1,null"
                                   << "qz_group_get,MAC,1" << "qz_group_set,MAC,1,null";
    QTest::newRow("equaliser lock") << "qz_eq_lock_set,MAC,Z4,on" << "qz_eq_lock_set,MAC,Z4,ON"
                                    << "qz_eq_lock_get,MAC,Z4" << "qz_eq_lock_get,MAC,Z4,ON";
    // 100 is the highest volume, so 101 is refused rather than cut down, and the volume stays at
    // its default of 50.
    QTest::newRow("volume out of range changes nothing") << "qz_vol_set,MAC,Z1,101" << "qz_vol_set,MAC,ERROR bad value"
                                                         << "qz_vol_get,MAC,Z1" << "qz_vol_set,MAC,Z1,50";
    // Only the third level is bad, yet the two good ones before it must not be applied either: the
    // list is taken whole or not at all.
    QTest::newRow("bad level in a band list changes nothing")
        << "qz_eq_all_set,MAC,Z1,10,10,x,10,10,10" << "qz_eq_all_set,MAC,ERROR bad value"
        << "qz_eq_all_get,MAC,Z1" << "qz_eq_all_set,MAC,Z1,0,0,0,0,0,0";
}

void tst_devicesim_protocol::settings()
{
    QFETCH(QString, setting);
    QFETCH(QString, confirmation);
    QFETCH(QString, query);
    QFETCH(QString, answer);
    const QString mac = m_four->macAddress();
    auto client = connectTo(m_four);
    QVERIFY(client);
    QCOMPARE(client->ask(withMac(setting, mac)), QStringList{withMac(confirmation, mac)});
    // The query goes over the same connection after the confirmation was read, so the setting is
    // already in force.
    QCOMPARE(client->ask(withMac(query, mac)), QStringList{withMac(answer, mac)});
}

// Follows ZALL while the mode of one zone changes. A stereo zone counts as one line and a mono
// zone as two, so eight zones with Z2 in mono give nine lines.
void tst_devicesim_protocol::zallFollowsZoneModes()
{
    const QString mac = m_eight->macAddress();
    auto client = connectTo(m_eight);
    QVERIFY(client);
    // 30 differs from the default of 50, so the halves can be seen to take over the zone's volume
    // and not the default.
    QCOMPARE(client->ask(withMac("qz_vol_set,MAC,Z2,30", mac)), QStringList{withMac("qz_vol_set,MAC,Z2,30", mac)});
    QCOMPARE(client->ask(withMac("qz_zone_mode_set,MAC,Z2,mono", mac)),
             QStringList{withMac("qz_zone_mode_set,MAC,Z2,MONO", mac)});

    // The halves start from what the stereo zone played.
    QStringList expected{"qz_vol_set,MAC,Z1,50", "qz_vol_set,MAC,Z2L,30", "qz_vol_set,MAC,Z2R,30"};
    // Z3 to Z8 add six lines to the three above, which makes the nine that are asked for.
    for (int n = 3; n <= 8; ++n)
        expected << QStringLiteral("qz_vol_set,MAC,Z%1,50").arg(n);
    QCOMPARE(client->ask(withMac("qz_vol_get,MAC,ZALL", mac), 9), withMac(expected, mac));
    // The mode belongs to the whole zone and is still asked for as Z2, while the volume now exists
    // only for Z2L and Z2R and asking for Z2 is an error.
    QCOMPARE(client->ask(withMac("qz_zone_mode_get,MAC,Z2", mac)),
             QStringList{withMac("qz_zone_mode_set,MAC,Z2,MONO", mac)});
    QVERIFY(client->ask(withMac("qz_vol_get,MAC,Z2", mac)).value(0).contains("ERROR"));

    // A setting for every zone is confirmed zone by zone, halves included.
    const QStringList off = client->ask(withMac("qz_power_set,MAC,ZALL,off", mac), 9);
    QCOMPARE(off.size(), 9);
    // Z1 is confirmed at index 0, so the halves of Z2 follow at 1 and 2.
    QCOMPARE(off.at(1), withMac("qz_power_set,MAC,Z2L,OFF", mac));
    QCOMPARE(off.at(2), withMac("qz_power_set,MAC,Z2R,OFF", mac));

    QCOMPARE(client->ask(withMac("qz_zone_mode_set,MAC,Z2,stereo", mac)),
             QStringList{withMac("qz_zone_mode_set,MAC,Z2,STEREO", mac)});
    // Back in stereo the halves are joined again and ZALL returns to eight lines.
    QCOMPARE(client->ask(withMac("qz_power_get,MAC,ZALL", mac), 8).size(), 8);
}

// All rows carry the same two requests and differ only in how the lines end, so one expected
// result serves them all.
void tst_devicesim_protocol::lineEndings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("carriage return and line feed") << QByteArray("qz_vol_get,MAC,Z1\r\nqz_bal_get,MAC,Z1\r\n");
    QTest::newRow("lone carriage return") << QByteArray("qz_vol_get,MAC,Z1\rqz_bal_get,MAC,Z1\r");
    QTest::newRow("lone line feed") << QByteArray("qz_vol_get,MAC,Z1\nqz_bal_get,MAC,Z1\n");
    // The leading line ending and the doubled line feed form empty lines, which must bring no
    // answer, not even "Unknown command!".
    QTest::newRow("mixed, with blank lines") << QByteArray("\r\nqz_vol_get,MAC,Z1\n\nqz_bal_get,MAC,Z1\r");
}

void tst_devicesim_protocol::lineEndings()
{
    QFETCH(QByteArray, bytes);
    const QString mac = m_four->macAddress();
    auto client = connectTo(m_four);
    QVERIFY(client);
    client->send(bytes.replace("MAC", mac.toLatin1()));
    QCOMPARE(client->readLines(2), withMac(QStringList{"qz_vol_set,MAC,Z1,50", "qz_bal_set,MAC,Z1,50"}, mac));
    // Answers end in carriage return and line feed whatever ending the request used. Exactly two
    // carriage returns mean that blank lines brought no extra answer.
    QVERIFY(client->raw.endsWith("\r\n"));
    QCOMPARE(client->raw.count('\r'), 2);

    // A request that arrives in pieces is one request.
    client->send(withMac("qz_vol_g", mac).toLatin1());
    // The pause lets the first piece travel alone. Without it both writes could arrive together
    // and the joining of pieces would go untested.
    QTest::qWait(20);
    client->send(withMac("et,MAC,Z2\r\n", mac).toLatin1());
    QCOMPARE(client->readLine(), withMac("qz_vol_set,MAC,Z2,50", mac));
}

void tst_devicesim_protocol::settingIsAnnouncedToOtherConnections()
{
    const QString mac = m_four->macAddress();
    auto home = connectTo(m_four);
    auto config = connectTo(m_four);
    QVERIFY(home && config);
    // A client may count as connected before the device has accepted it. Without this wait the
    // setting could be announced before the second connection is known, and its line would be
    // missed.
    QTRY_COMPARE(m_four->connectionCount(), 2);

    QCOMPARE(config->ask(withMac("qz_vol_set,MAC,Z1,40", mac)), QStringList{withMac("qz_vol_set,MAC,Z1,40", mac)});
    // The announcement is the same line as the confirmation the sender got.
    QCOMPARE(home->readLine(), withMac("qz_vol_set,MAC,Z1,40", mac));

    // Queries are answered to the asker only: the next line the other
    // connection sees is the answer to its own query.
    QCOMPARE(config->ask(withMac("qz_bal_get,MAC,Z1", mac)), QStringList{withMac("qz_bal_set,MAC,Z1,50", mac)});
    // Had the balance answer gone to both connections, "home" would read that line first and this
    // comparison would fail. This shows that nothing was sent without waiting for silence.
    QCOMPARE(home->ask(withMac("qz_power_get,MAC,Z1", mac)), QStringList{withMac("qz_power_set,MAC,Z1,ON", mac)});
    // A refused setting is not announced either.
    QVERIFY(config->ask(withMac("qz_vol_set,MAC,Z1,x", mac)).value(0).contains("ERROR"));
    // The same check again: a broadcast error line would be read in place of this answer. The
    // value also shows that the refused setting left the volume at 40.
    QCOMPARE(home->ask(withMac("qz_vol_get,MAC,Z1", mac)), QStringList{withMac("qz_vol_set,MAC,Z1,40", mac)});
}

void tst_devicesim_protocol::changeByAnotherController()
{
    const QString mac = m_four->macAddress();
    auto first = connectTo(m_four);
    auto second = connectTo(m_four);
    QVERIFY(first && second);
    QTRY_COMPARE(m_four->connectionCount(), 2);

    // The command names the device by its IP address and leaves out the MAC address, which the
    // device adds to the line it sends. No connection made this change, so both must hear of it.
    const auto result = m_simulator->runControl(QStringLiteral("announce 127.0.0.50 qz_vol_set Z1 40"));
    QVERIFY(result.ok);
    QCOMPARE(first->readLine(), withMac("qz_vol_set,MAC,Z1,40", mac));
    QCOMPARE(second->readLine(), withMac("qz_vol_set,MAC,Z1,40", mac));
    // The change is also stored, so a later query would agree with what was announced.
    QCOMPARE(m_four->state().zone("Z1")->volume, 40);

    // The same kind of change made directly on the device. The outcome holds the lines that were
    // sent, with the value normalised from "off" to "OFF".
    const Outcome outcome = m_four->announceChange(QStringLiteral("qz_power_set"), {"Z2", "off"});
    QCOMPARE(outcome.lines, QStringList{withMac("qz_power_set,MAC,Z2,OFF", mac)});
    QCOMPARE(first->readLine(), withMac("qz_power_set,MAC,Z2,OFF", mac));

    // The four-zone device has no Z9, so the command must report failure.
    QVERIFY(!m_simulator->runControl(QStringLiteral("announce 127.0.0.50 qz_vol_set Z9 40")).ok);
}

// Tells the two resets apart: qz_par_default_set leaves zone modes and groups alone, while
// qz_cfg_default_set also restores modes, groups, maximum volumes, base volumes and the expansion
// mode.
void tst_devicesim_protocol::defaultsRestore()
{
    const QString mac = m_four->macAddress();
    auto config = connectTo(m_four);
    auto home = connectTo(m_four);
    QVERIFY(config && home);
    QTRY_COMPARE(m_four->connectionCount(), 2);
    for (const char *setting : {"qz_vol_set,MAC,Z1,10", "qz_zone_mode_set,MAC,Z2,mono",
                                "qz_group_set,MAC,1,Z1,Z3", "qz_lim_per_set,MAC,Z4R,20",
                                "qz_channel_vol_set,MAC,CH4,70", "qz_exp_mode_set,MAC,slave"}) {
        QVERIFY(!config->ask(withMac(setting, mac)).value(0).contains("ERROR"));
        // Each setting is announced to "home" as well. Its line is read here so that the next line
        // read there is the reset and not an old announcement.
        QVERIFY(!home->readLine().isEmpty());
    }

    QCOMPARE(config->ask(withMac("qz_par_default_set,MAC", mac)), QStringList{withMac("qz_par_default_set,MAC", mac)});
    QCOMPARE(home->readLine(), withMac("qz_par_default_set,MAC", mac));
    // Z2L exists only while Z2 is mono, so an answer for it shows that the mode survived this
    // reset. The group below keeps its zones too.
    QCOMPARE(config->ask(withMac("qz_vol_get,MAC,Z2L", mac)), QStringList{withMac("qz_vol_set,MAC,Z2L,50", mac)});
    QCOMPARE(config->ask(withMac("qz_group_get,MAC,1", mac)), QStringList{withMac("qz_group_set,MAC,1,Z1,Z3", mac)});

    QCOMPARE(config->ask(withMac("qz_cfg_default_set,MAC", mac)), QStringList{withMac("qz_cfg_default_set,MAC", mac)});
    QCOMPARE(home->readLine(), withMac("qz_cfg_default_set,MAC", mac));
    // Modes are listed by whole zone, so there are four lines and index 1 is Z2.
    QCOMPARE(config->ask(withMac("qz_zone_mode_get,MAC,ZALL", mac), 4).value(1), withMac("qz_zone_mode_set,MAC,Z2,STEREO", mac));
    QCOMPARE(config->ask(withMac("qz_group_get,MAC,1", mac)), QStringList{withMac("qz_group_set,MAC,1,null", mac)});
    QCOMPARE(config->ask(withMac("qz_lim_per_get,MAC,Z4R", mac)), QStringList{withMac("qz_lim_per_set,MAC,Z4R,100", mac)});
    QCOMPARE(config->ask(withMac("qz_channel_vol_get,MAC,CH4", mac)), QStringList{withMac("qz_channel_vol_get,MAC,CH4,30", mac)});
    // "master" is the mode the device was given in init(); the loop above had changed it to slave.
    QCOMPARE(config->ask(withMac("qz_exp_mode_get,MAC", mac)), QStringList{withMac("qz_exp_mode_set,MAC,master", mac)});
}

// The third and fourth inputs of a four-input device go by two names. A slave reports them as CH7
// and CH8, a master as CH3 and CH4, and either name is accepted: CH4 sent to a slave comes back as
// CH8, CH8 sent to a master as CH4. The first two inputs keep their names.
void tst_devicesim_protocol::fourInputExpansionChannels_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("reported");
    QTest::newRow("slave, link name") << "slave" << "CH7" << "CH7";
    QTest::newRow("slave, own name") << "slave" << "CH4" << "CH8";
    QTest::newRow("slave, first inputs") << "slave" << "CH2" << "CH2";
    QTest::newRow("master, link name") << "master" << "CH8" << "CH4";
    QTest::newRow("master, own name") << "master" << "CH3" << "CH3";
    // Accepting CH7 and CH8 as link names does not open up the numbers between: CH5 is refused.
    QTest::newRow("no fifth input") << "master" << "CH5" << "ERROR bad value";
}

void tst_devicesim_protocol::fourInputExpansionChannels()
{
    QFETCH(QString, mode);
    QFETCH(QString, sent);
    QFETCH(QString, reported);
    const QString mac = m_four->macAddress();
    auto client = connectTo(m_four);
    QVERIFY(client);
    QCOMPARE(client->ask(withMac("qz_exp_mode_set,MAC," + mode, mac)), QStringList{withMac("qz_exp_mode_set,MAC," + mode, mac)});
    // value(0) gives an empty string when no line came, so a missing reply fails the comparison
    // below instead of reading past the end of the list.
    const QString reply = client->ask(withMac("qz_zone_channel_set,MAC,Z1," + sent, mac)).value(0);
    // An error line has no zone field, so it is compared in its own form, and there is no new
    // input to read back.
    if (reported.startsWith("ERROR")) {
        QCOMPARE(reply, withMac("qz_zone_channel_set,MAC," + reported, mac));
        return;
    }
    QCOMPARE(reply, withMac("qz_zone_channel_set,MAC,Z1," + reported, mac));
    QCOMPARE(client->ask(withMac("qz_zone_channel_get,MAC,Z1", mac)), QStringList{withMac("qz_zone_channel_set,MAC,Z1," + reported, mac)});
}

// A volume above the maximum is lowered to it, not refused. A stereo zone obeys the lower of its
// two halves, min(40, 60) = 40, so 80 becomes 40. Once the zone is mono each half has its own
// limit, and 80 on Z1R becomes 60.
void tst_devicesim_protocol::volumeIsCappedByMaximum()
{
    const QString mac = m_four->macAddress();
    auto client = connectTo(m_four);
    QVERIFY(client);
    QVERIFY(!client->ask(withMac("qz_lim_per_set,MAC,Z1L,40", mac)).value(0).contains("ERROR"));
    QVERIFY(!client->ask(withMac("qz_lim_per_set,MAC,Z1R,60", mac)).value(0).contains("ERROR"));
    QCOMPARE(client->ask(withMac("qz_lim_per_get,MAC,Z1", mac)), QStringList{withMac("qz_lim_per_set,MAC,Z1,40", mac)});
    QCOMPARE(client->ask(withMac("qz_vol_set,MAC,Z1,80", mac)), QStringList{withMac("qz_vol_set,MAC,Z1,40", mac)});
    // The mode must change first, since volume can be set on a half only when the zone is mono.
    QCOMPARE(client->ask(withMac("qz_zone_mode_set,MAC,Z1,mono", mac)).size(), 1);
    QCOMPARE(client->ask(withMac("qz_vol_set,MAC,Z1R,80", mac)), QStringList{withMac("qz_vol_set,MAC,Z1R,60", mac)});
}

void tst_devicesim_protocol::equaliserLockRefusesChanges()
{
    const QString mac = m_four->macAddress();
    auto client = connectTo(m_four);
    QVERIFY(client);
    QCOMPARE(client->ask(withMac("qz_eq_lock_set,MAC,Z1,on", mac)).size(), 1);
    // A locked equaliser answers with the zone and "lock_error", not with the "ERROR" form used
    // for bad values, so a client has to look for both.
    QCOMPARE(client->ask(withMac("qz_eq_set,MAC,Z1,B1,20", mac)), QStringList{withMac("qz_eq_set,MAC,Z1,lock_error", mac)});
    QCOMPARE(client->ask(withMac("qz_eq_lock_set,MAC,Z1,off", mac)).size(), 1);
    // The very request that was refused now passes, so the lock alone had stopped it.
    QCOMPARE(client->ask(withMac("qz_eq_set,MAC,Z1,B1,20", mac)), QStringList{withMac("qz_eq_set,MAC,Z1,B1,20", mac)});
}

QTEST_GUILESS_MAIN(tst_devicesim_protocol)
#include "tst_devicesim_protocol.moc"
