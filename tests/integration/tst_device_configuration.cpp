// Technician configuration of one device against simulated devices: the read,
// its failures, the edits, and what the store holds afterwards.
#include <QtTest>

#include <QTemporaryDir>

#include "support/test_box_store.h"
#include "device_simulator.h"
#include "support/await_task.h"
#include "support/wire_lines.h"

#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/toasts.h"
#include "modules/configs/controllers/configs_page_controller.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"

using namespace velanto;
using test::withWord;
namespace sim = velanto::devicesim;

namespace {

// The controller is given one command port for both devices, so the address alone tells them
// apart.
const QString kMasterIp = QStringLiteral("127.0.1.10");
const QString kSlaveIp = QStringLiteral("127.0.1.11");
const QString kNobodyIp = QStringLiteral("127.0.1.19"); // nothing listens: connection refused
const QString kProjectId = QStringLiteral("P1700000000001");
// Milliseconds, as an upper bound: the QTRY macros poll and go on as soon as their condition
// holds, so a large value costs time only in a failing run.
constexpr int kWait = 8000;


// Keeps the list's order, so comparing the result checks the sequence of the members as well as
// which ones are there.
QStringList ids(const QList<ZoneModel> &zones)
{
    QStringList out;
    for (const ZoneModel &zone : zones)
        out << zone.id();
    return out;
}

// pair counts from 1 as the zone names do: pair 2 reads index 1, which is Z2. The result is a
// reference, so a caller that passes a temporary record, as visibility() does with storedDevice(),
// has to copy what it needs within the same statement.
const ZoneWrapperModel &wrapperOf(const DeviceModel &device, int pair)
{
    return device.zoneWrappers().at(pair - 1);
}

// An eight-zone master and a four-input slave in one stored project; the
// controller reads one of them.
class Fixture {
public:
    // Builds the world in dependency order: the box store, the devices, their records, and last
    // the controller that works on all of them. On false the fixture is only partly built, which
    // the destructor copes with.
    bool start()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Must come before BoxUtils::init(), so that the box is opened in this test's own folder.
        test::boxStore().setHomeDirectory(m_dir->path());
        settings = std::make_unique<BoxSettings>(test::awaitTask(BoxUtils::init(test::boxStore())));
        simulator = std::make_unique<sim::DeviceSimulator>();
        // Index 0 is the master and index 1 the slave. The same index is used for devices, for
        // received and for the int argument of the helpers below.
        const QStringList options{kMasterIp + QStringLiteral(",RE8r8,master"), kSlaveIp + QStringLiteral(",RA4z4,slave")};
        QList<DeviceModel> records;
        for (int i = 0; i < 2; ++i) {
            sim::DeviceProfile profile;
            QString error;
            if (!sim::parseDeviceOption(options.at(i), profile, &error))
                return false;
            sim::SimulatedDevice *device = simulator->addDevice(profile, &error);
            if (!device)
                return false;
            // Leaves the devices quiet unless a test acts on them. Changes made through change()
            // still reach a connected controller.
            device->setAnnouncing(false);
            devices.append(device);
            // The empty list has to exist before the connection below is made, because the slot
            // writes to received[i]. It looks the list up by index on each call, so appending the
            // second device's list does no harm to the first connection.
            received.append(QStringList());
            QObject::connect(device, &sim::SimulatedDevice::requestReceived, device,
                             [this, i](const QString &line) { received[i].append(line); });
            const int inputs = profile.inputCount();
            QList<ChannelModel> channels;
            for (int n = 1; n <= inputs; ++n) {
                // The slave's optical inputs carry the link names the scanner gives them.
                const bool link = i == 1 && n > inputs - 2;
                // For the slave with four inputs, n = 3 passes 3 > 4 - 2, so input 3 gets the MAC
                // address followed by "-CH3" as its link name while its own name stays CH3. Inputs
                // 1 and 2, and all the master's inputs, use the plain name for both.
                const QString own = QStringLiteral("CH%1").arg(n);
                channels.append(ChannelModel::builder(n, QStringLiteral("Entrada %1").arg(n),
                                                      link ? device->macAddress() + u'-' + own : own, own));
            }
            // The zone count is taken from the input count, 8 for the master and 4 for the slave.
            // No mode, limit, group or base volume is given here, so a test that finds something
            // other than the default knows that it came from a read or an edit.
            records.append(DeviceModel::builder({
                .channels = channels,
                .ip = profile.address.toString(),
                .macAddress = device->macAddress(),
                .name = i == 0 ? QStringLiteral("Master 1") : QStringLiteral("Slave 1"),
                .projectId = kProjectId,
                .projectName = QStringLiteral("Casa"),
                .zoneCount = inputs,
                .serialNumber = device->serial(),
                .type = i == 0 ? DeviceType::master : DeviceType::slave,
                .version = QStringLiteral("1.23"),
            }));
        }
        // The records must be in the store before the first read, since read() hands the
        // controller the stored copy.
        test::awaitTask(settings->saveProjects({ProjectModel(kProjectId, QStringLiteral("Casa"), records)}));
        // The short read timeout keeps the tests with silent devices quick. It also bounds the
        // latency a test may give a device: debouncedSendAndCoveredEditTakeTurns uses 150 ms, well
        // under the 400 ms after which an answer counts as missing.
        controller = std::make_unique<DeviceConfigurationPageController>(
            settings.get(), &toasts, nullptr, kDeviceCommandPort,
            SocketMixinTimeouts{.connect = std::chrono::milliseconds(2000), .read = std::chrono::milliseconds(400),
                                .longReplyPause = std::chrono::milliseconds(20)});
        // Collects only the error messages, in the order they were reported, so tests can compare
        // the whole list. The listener captures this, so the fixture must stay at one address; the
        // test class holds it by pointer.
        controller->addListener([this](const PageState &state) {
            if (state.isError())
                errors.append(state.message());
        });
        return true;
    }

    // The controller goes first because it holds plain pointers to settings and toasts and may be
    // connected to a device. The box is closed in the body, while the temporary folder still
    // exists. settings is null if start() never ran.
    ~Fixture()
    {
        controller.reset();
        simulator.reset();
        if (settings)
            test::awaitTask(BoxUtils::closeBox(test::boxStore()));
    }

    // The stored record as the box file holds it (the box read again).
    DeviceModel storedDevice(int i)
    {
        // The store is handed the freshly loaded box, so the record returned is what reached the
        // file. Later liveStored() calls read from that box too.
        settings->updateReference(test::awaitTask(BoxUtils::loadBox(test::boxStore())));
        // Looks the record up by serial number, not by position: once a device is removed, the
        // records no longer line up with the indexes used here.
        const QString serial = devices.at(i)->serial();
        for (const DeviceModel &device : settings->devices())
            if (device.serialNumber() == serial)
                return device;
        // A device that is not stored yields an empty record. The removal tests recognise it by
        // its empty serial number.
        return DeviceModel::empty();
    }
    // The same lookup without loading the box again, for checks on what the store shows at this
    // moment, such as a base volume that has not been sent yet.
    DeviceModel liveStored(int i) const
    {
        const QString serial = devices.at(i)->serial();
        for (const DeviceModel &device : settings->devices())
            if (device.serialNumber() == serial)
                return device;
        return DeviceModel::empty();
    }

    // QVERIFY2 returns from this helper only. A rejected command marks the test as failed, but the
    // calling test function still runs on.
    void control(const QString &command)
    {
        const auto result = simulator->runControl(command);
        QVERIFY2(result.ok, qPrintable(result.output));
    }
    // Alters the device as another controller would, without passing through the page's
    // controller. As in control(), a failed check ends only this helper.
    void change(int i, const QString &word, const QStringList &arguments)
    {
        QVERIFY(!devices.at(i)->announceChange(word, arguments).error);
    }
    // Works on the stored record as it is at the time of the call, so a test that wants a
    // different starting point saves it first. The 30 s leave room for a read in which several
    // queries run into their timeout.
    void read(int i) { test::awaitTask(controller->init(liveStored(i)), 30000); }
    // init, then the edits start from a clean slate of requests and messages.
    void readForEdits(int i)
    {
        read(i);
        received[i].clear();
        errors.clear();
    }

    std::unique_ptr<BoxSettings> settings;
    std::unique_ptr<sim::DeviceSimulator> simulator;
    // Plain pointers obtained from addDevice() and never deleted here. They may be used only while
    // simulator exists.
    QList<sim::SimulatedDevice *> devices;
    // received[i] holds the request lines that devices[i] got, in order of arrival.
    QList<QStringList> received;
    // Declared before controller, which keeps a pointer to it, so that it is destroyed after it.
    Toasts toasts{nullptr};
    std::unique_ptr<DeviceConfigurationPageController> controller;
    QStringList errors;

private:
    // As the last member it is destroyed first, which is fine because the destructor's body has
    // closed the box by then.
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so a fault, a
// stored edit or a changed device state does not carry over to the next one.
class tst_device_configuration : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    DeviceConfigurationPageController &c() { return *f->controller; }
    // The MAC address is the second field of the request lines the tests compare, as in
    // qz_channel_vol_get, then the address, then CH7.
    QString mac(int i) const { return f->devices.at(i)->macAddress(); }

private slots:
    void init()
    {
        f = std::make_unique<Fixture>();
        QVERIFY(f->start());
    }
    void cleanup()
    {
        // Closes this test's box now, before the next start() points the shared store at another
        // folder.
        f.reset();
    }

    // Everything the read asks lands in the record and the store, and agrees
    // with the device's own state.
    void fullReadAgreesWithTheDevice()
    {
        // The settings differ between the two sides and from the defaults, so a swapped side or an
        // unread value shows up: Z1 is limited to 80 on the left and 70 on the right, Z2 only on
        // the right. Z2 is made mono first, as later lines address its halves Z2L and Z2R.
        f->change(0, QStringLiteral("qz_zone_mode_set"), {QStringLiteral("Z2"), QStringLiteral("mono")});
        f->change(0, QStringLiteral("qz_power_set"), {QStringLiteral("Z1"), QStringLiteral("off")});
        f->change(0, QStringLiteral("qz_power_set"), {QStringLiteral("Z2R"), QStringLiteral("off")});
        f->change(0, QStringLiteral("qz_lim_per_set"), {QStringLiteral("Z1L"), QStringLiteral("80")});
        f->change(0, QStringLiteral("qz_lim_per_set"), {QStringLiteral("Z1R"), QStringLiteral("70")});
        f->change(0, QStringLiteral("qz_lim_per_set"), {QStringLiteral("Z2R"), QStringLiteral("45")});
        f->change(0, QStringLiteral("qz_group_set"), {QStringLiteral("1"), QStringLiteral("Z1"), QStringLiteral("Z2L")});
        f->change(0, QStringLiteral("qz_group_set"), {QStringLiteral("3"), QStringLiteral("Z5")});
        f->change(0, QStringLiteral("qz_channel_vol_set"), {QStringLiteral("CH7"), QStringLiteral("40")});
        f->change(0, QStringLiteral("qz_channel_vol_set"), {QStringLiteral("CH8"), QStringLiteral("55")});
        // CH2 is not an optical input, so its base volume is not asked for: this 5 must not appear
        // in the record, where the check below expects 30.
        f->change(0, QStringLiteral("qz_channel_vol_set"), {QStringLiteral("CH2"), QStringLiteral("5")});

        f->read(0);
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'|')));
        QVERIFY(c().state().kind() == PageState::Kind::InitialState);

        const DeviceModel stored = f->storedDevice(0);
        // A reference to the device's live state, which serves as the truth the stored record is
        // compared with.
        const sim::DeviceState &state = f->devices.at(0)->state();
        QCOMPARE(stored.zoneWrappers().size(), 8);
        for (int pair = 1; pair <= 8; ++pair) {
            const ZoneWrapperModel &w = wrapperOf(stored, pair);
            const sim::PairState &p = state.pair(pair);
            QCOMPARE(w.mode() == ZoneMode::mono, p.mono);
            // Power is compared only for the form the pair is in: both halves in mono, the joined
            // zone in stereo.
            if (p.mono) {
                QCOMPARE(w.monoZones().left().active(), p.left.power);
                QCOMPARE(w.monoZones().right().active(), p.right.power);
            } else {
                QCOMPARE(w.zone().active(), p.stereo.power);
            }
            // The limits belong to the two sides of the pair, whatever its mode, so the stereo
            // zone and the matching mono half must show the same number.
            QCOMPARE(w.zone().maxVolumeLeft(), p.maxLeft);
            QCOMPARE(w.zone().maxVolumeRight(), p.maxRight);
            QCOMPARE(w.monoZones().left().maxVolumeLeft(), p.maxLeft);
            QCOMPARE(w.monoZones().right().maxVolumeRight(), p.maxRight);
        }
        // The loop only shows that record and device agree. This fixed number rules out that they
        // agree because both stand at a default.
        QCOMPARE(wrapperOf(stored, 2).monoZones().right().maxVolumeRight(), 45);
        for (int g = 1; g <= 8; ++g)
            QCOMPARE(ids(stored.groups().at(g - 1).zones()), state.group(g));
        // The read takes the members of a group from the device but leaves its name as the record
        // has it.
        QCOMPARE(stored.groups().at(0).name(), QStringLiteral("Grupo 1"));
        // Inputs 7 and 8 carry the 40 and 55 set above; the others keep the record's default of
        // 30.
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(stored.channels().at(n - 1).volbase(), n >= 7 ? state.baseVolume(n) : 30);
        QCOMPARE(stored.channels().at(0).name(), QStringLiteral("Entrada 1"));

        // Exactly the two optical inputs are asked, and the model once.
        QCOMPARE(withWord(f->received[0], QStringLiteral("qz_channel_vol_get")),
                 QStringList({QStringLiteral("qz_channel_vol_get,%1,CH7").arg(mac(0)),
                              QStringLiteral("qz_channel_vol_get,%1,CH8").arg(mac(0))}));
        QCOMPARE(withWord(f->received[0], QStringLiteral("qz_leds_cfg_get")).size(), 1);
        // The right half's limit is asked before the left one's.
        const QStringList limits = withWord(f->received[0], QStringLiteral("qz_lim_per_get"));
        QCOMPARE(limits.mid(0, 2), QStringList({QStringLiteral("qz_lim_per_get,%1,Z1R").arg(mac(0)),
                                                QStringLiteral("qz_lim_per_get,%1,Z1L").arg(mac(0))}));
        // Grouped zones are not offered for another group.
        QVERIFY(!ids(c().availableZones()).contains(QStringLiteral("Z1")));
        // The halves of a mono pair are offered one by one: Z2L is in group 1, yet Z2R can still
        // be chosen.
        QVERIFY(ids(c().availableZones()).contains(QStringLiteral("Z2R")));

        // The four-input slave: inputs 3 and 4 are its optical inputs.
        c().dispose();
        f->change(1, QStringLiteral("qz_channel_vol_set"), {QStringLiteral("CH3"), QStringLiteral("22")});
        f->read(1);
        const DeviceModel slave = f->storedDevice(1);
        QCOMPARE(slave.channels().size(), 4);
        QCOMPARE(slave.channels().at(2).volbase(), 22);
        // CH4 was not changed by the test, so the expected value is taken from the device instead
        // of being written out.
        QCOMPARE(slave.channels().at(3).volbase(), f->devices.at(1)->state().baseVolume(4));
        QCOMPARE(withWord(f->received[1], QStringLiteral("qz_channel_vol_get")).size(), 2);
        QVERIFY(f->errors.isEmpty());
    }

    // Each way a read can go wrong, with what the record keeps and what the user is told.
    void readFailures_data()
    {
        // Commands for the simulator's control interface, run just before the read. An empty list
        // means that the failure is arranged in the stored record instead.
        QTest::addColumn<QStringList>("faults");
        // Selects the expectations in readFailures(). Several flags there are derived from it, so
        // a new name counts as a full read unless it is added to them.
        QTest::addColumn<QString>("check");
        // The expected messages in order. "refused" and "timeout" stand for a text that is not
        // pinned down; there the message only has to be non-empty.
        QTest::addColumn<QStringList>("errors");
        const QString read = QStringLiteral("Erro ao ler informações do dispositivo");
        const QString send = QStringLiteral("Erro ao enviar comando");
        const QString m = kMasterIp;
        // A missing answer about the mode is tolerated: no message appears, the zones count as
        // stereo and the read goes on.
        QTest::newRow("silent mode query") << QStringList{"noreply " + m + " qz_zone_mode_get"}
                                           << "allStereo" << QStringList{};
        // A missing answer about power ends the read. Zones, groups and base volumes all stay as
        // they were stored.
        QTest::newRow("power query fails") << QStringList{"noreply " + m + " qz_power_get"} << "zonesKept"
                                           << QStringList{read};
        // An unusable limit is reported, but costs only that value: it becomes 100 and the read
        // carries on to its last query.
        QTest::newRow("maximum not a number")
            << QStringList{"reply " + m + " qz_lim_per_get,Z1R qz_lim_per_set,{mac},Z1R,abc"} << "maxDefault"
            << QStringList{send};
        QTest::newRow("group NULL") << QStringList{"reply " + m + " qz_group_get,1 qz_group_set,{mac},1,NULL"}
                                    << "group1Empty" << QStringList{};
        QTest::newRow("group Null") << QStringList{"reply " + m + " qz_group_get,1 qz_group_set,{mac},1,Null"}
                                    << "group1Empty" << QStringList{};
        // The second Z1, the unknown Z99 and the input CH2 are dropped, and the rest keep their
        // order, which leaves Z1 and Z3.
        QTest::newRow("group members repeated or unknown")
            << QStringList{"reply " + m + " qz_group_get,1 qz_group_set,{mac},1,Z1,Z1,Z99,Z3,CH2"} << "group1Z1Z3"
            << QStringList{};
        // Here only the groups are lost. The zones read before them and the base volumes are still
        // taken from the device.
        QTest::newRow("group query refused") << QStringList{"error " + m + " qz_group_get"} << "groupsKept"
                                             << QStringList{"refused"};
        QTest::newRow("model unknown") << QStringList{"model-unknown " + m + " on"} << "complete" << QStringList{};
        QTest::newRow("DEZOR") << QStringList{"dezor " + m + " on"} << "complete"
                               << QStringList{QStringLiteral("Detectado DEZOR, contate o suporte.")};
        // Two messages are expected, one for the missing answer and one for the read as a whole.
        // What was read up to then is kept.
        QTest::newRow("model query silent") << QStringList{"noreply " + m + " qz_leds_cfg_get"} << "readKept"
                                            << QStringList{"timeout", read};
        QTest::newRow("connection refused") << QStringList{} << "refused" << QStringList{read};
    }
    void readFailures()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, check);
        QFETCH(QStringList, errors);
        // The stored record differs from the device, so that "kept" and "read" tell apart.
        f->change(0, QStringLiteral("qz_zone_mode_set"), {QStringLiteral("Z2"), QStringLiteral("mono")});
        f->change(0, QStringLiteral("qz_group_set"), {QStringLiteral("1"), QStringLiteral("Z1"), QStringLiteral("Z3")});
        f->change(0, QStringLiteral("qz_channel_vol_set"), {QStringLiteral("CH7"), QStringLiteral("41")});
        DeviceModel stored = f->liveStored(0);
        QList<ZoneGroupModel> groups = stored.groups();
        // Index 1 is the second group and zone index 3 is Z4, while the device's second group is
        // empty. Afterwards an empty group means it was read, and Z4 means it was kept.
        groups[1] = groups[1].copyWith(QStringLiteral("Sala"), QList<ZoneModel>{stored.zones().at(3)});
        // For the refused case the record points to an address where nobody listens. The serial
        // number stays the same, so storedDevice(0) still finds the record.
        stored = stored.copyWith({.groups = groups, .ip = check == "refused" ? kNobodyIp : stored.ip()});
        test::awaitTask(f->settings->saveDevice(stored));
        for (const QString &fault : faults)
            f->control(fault);

        f->read(0);
        const DeviceModel after = f->storedDevice(0);

        // Comparing the sizes first keeps the index in the loop below valid for both lists.
        QCOMPARE(f->errors.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i)
            QVERIFY2(errors.at(i) == "refused" || errors.at(i) == "timeout" ? !f->errors.at(i).isEmpty()
                                                                             : f->errors.at(i) == errors.at(i),
                     qPrintable(f->errors.join(u'|')));
        // A failed read must also leave the loading state, or the page would stay blocked.
        QVERIFY(c().state().kind() != PageState::Kind::LoadingState);

        const bool zonesRead = check != "zonesKept" && check != "refused";
        // Z2 is mono on the device and stereo in the record, so its mode tells whether the zones
        // were read. With silent mode queries it is stereo although the read went on.
        QCOMPARE(wrapperOf(after, 2).mode(), zonesRead && check != "allStereo" ? ZoneMode::mono : ZoneMode::stereo);
        if (check == "allStereo") {
            for (const ZoneWrapperModel &w : after.zoneWrappers())
                QCOMPARE(w.mode(), ZoneMode::stereo);
            // Eight power queries for eight pairs: the unanswered mode queries did not cut the
            // read short.
            QCOMPARE(withWord(f->received[0], QStringLiteral("qz_power_get")).size(), 8);
        }
        if (check == "maxDefault") {
            QCOMPARE(wrapperOf(after, 1).zone().maxVolumeRight(), 100);
            // The model query was still sent, so the bad number did not end the read.
            QCOMPARE(withWord(f->received[0], QStringLiteral("qz_leds_cfg_get")).size(), 1);
        }
        if (check == "group1Empty")
            QVERIFY(after.groups().at(0).zones().isEmpty());
        if (check == "group1Z1Z3")
            QCOMPARE(ids(after.groups().at(0).zones()), QStringList({"Z1", "Z3"}));
        // Groups that were not read keep what was stored, names and members.
        const bool groupsRead = zonesRead && check != "groupsKept";
        // groupsKept expects the stored Z4 here, while a row that reads the groups expects an
        // empty list.
        QCOMPARE(ids(after.groups().at(1).zones()), groupsRead ? QStringList{} : QStringList{"Z4"});
        QCOMPARE(after.groups().at(1).name(), QStringLiteral("Sala"));
        // The base volumes are read even when the groups were refused. With zonesKept both parts
        // are false, so CH7 keeps 30; with groupsKept the second part is true, so the device's 41
        // is expected.
        const bool channelsRead = groupsRead || check == "groupsKept";
        QCOMPARE(after.channels().at(6).volbase(), channelsRead ? 41 : 30);
        if (check == "refused") {
            // The page still saves what the technician changes.
            c().setDeviceName(QStringLiteral("Rack"));
            // One toggle opens the edit and the next one closes it; after the pair the new name
            // must be in the box file.
            c().toggleEditingDevice();
            c().toggleEditingDevice();
            QCOMPARE(f->storedDevice(0).name(), QStringLiteral("Rack"));
        }
    }

    // A device the monitor saw offline is shown from the store and never contacted.
    void inactiveDeviceIsNotContacted()
    {
        // Only the copy passed to init() is marked inactive. The stored record is left alone.
        const DeviceModel offline = f->liveStored(0).copyWith({.active = false});
        test::awaitTask(c().init(offline));
        QVERIFY(f->received[0].isEmpty());
        // Stronger than the empty request list: not even a connection was opened.
        QCOMPARE(f->devices.at(0)->connectionCount(), 0);
        QCOMPARE(c().device().zoneWrappers(), offline.zoneWrappers());
        c().setDeviceName(QStringLiteral("Rack"));
        c().toggleEditingDevice();
        c().toggleEditingDevice();
        QCOMPARE(c().device().name(), QStringLiteral("Rack"));
        // Unlike the refused case in readFailures(), the new name stays in the page's record and
        // the stored one keeps the old name.
        QCOMPARE(f->storedDevice(0).name(), QStringLiteral("Master 1"));
        // An edit that needs the device fails with the channel's own failure.
        test::awaitTask(c().onChangeZoneMode(wrapperOf(c().device(), 1), false));
        QCOMPARE(f->errors, QStringList{QStringLiteral("Erro ao enviar comando")});
        // The edit that failed must leave the pair's mode as it was.
        QCOMPARE(wrapperOf(c().device(), 1).mode(), ZoneMode::stereo);
    }

    void baseVolumeBurstSendsTheLastValueOnce()
    {
        f->readForEdits(0);
        // The ten calls follow each other without a return to the event loop, so no timer can fire
        // between them and they form one burst.
        for (int value = 11; value <= 20; ++value)
            c().setVolume(value, c().device().channels().at(6), DeviceType::master);
        // The store shows the value before the device has it.
        QCOMPARE(f->liveStored(0).channels().at(6).volbase(), 20);
        // At this point the new value exists only on this side, in the record and the store.
        QVERIFY(f->received[0].isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f->received[0].size(), 1, kWait);
        // Channel index 6 is CH7. Only the last value, 20, is sent; 11 to 19 never leave the page.
        QCOMPARE(f->received[0].first(), QStringLiteral("qz_channel_vol_set,%1,CH7,20").arg(mac(0)));
        QTRY_COMPARE_WITH_TIMEOUT(f->devices.at(0)->state().baseVolume(7), 20, kWait);
        QCOMPARE(c().editingChannel().volbase(), 20);
        QVERIFY(f->errors.isEmpty());

        // Refused: what the device last confirmed comes back (not the value
        // before the burst's last change), in the record and the store.
        f->control("error " + kMasterIp + " qz_channel_vol_set");
        c().setVolume(30, c().device().channels().at(6), DeviceType::master);
        // The values run 20, 30, 31, and 20 is the last one the device accepted. Going back just
        // one step would give 30, so the checks below tell the two apart.
        c().setVolume(31, c().device().channels().at(6), DeviceType::master);
        // One message for two calls, because the burst is sent as a single request.
        QTRY_COMPARE_WITH_TIMEOUT(f->errors, QStringList{QStringLiteral("Erro ao enviar comando")}, kWait);
        QCOMPARE(c().device().channels().at(6).volbase(), 20);
        QCOMPARE(c().editingChannel().volbase(), 20);
        QCOMPARE(f->storedDevice(0).channels().at(6).volbase(), 20);
        QCOMPARE(f->devices.at(0)->state().baseVolume(7), 20);
    }

    // Closing the page before a moved slider's value went out: the store
    // keeps what the device has.
    void closingDropsAnUnsentBaseVolume()
    {
        f->readForEdits(0);
        // Taken after the read and before the slider moves, so it is the device's own value.
        const int onDevice = c().device().channels().at(7).volbase();
        c().setVolume(77, c().device().channels().at(7), DeviceType::master);
        c().setVolume(78, c().device().channels().at(7), DeviceType::master);
        c().dispose();
        // Gives a send that outlived dispose() the time to show up; without the wait the check
        // below would pass too early.
        QTest::qWait(400);
        QVERIFY(f->received[0].isEmpty());
        QCOMPARE(f->storedDevice(0).channels().at(7).volbase(), onDevice);
        // Disposing also leaves the controller with an empty record.
        QCOMPARE(c().device().serialNumber(), QString());
    }

    void groupEdits()
    {
        f->readForEdits(0);
        // These are copies from before the edits. They do not follow the controller's record, so
        // later steps fetch the group again wherever its current members matter.
        const DeviceModel device = c().device();
        const ZoneGroupModel g1 = device.groups().at(0);
        const ZoneModel z1 = device.zones().at(0);

        // Refused by the device: nothing changes, the zone stays available.
        f->control("error " + kMasterIp + " qz_group_set");
        // Noted before the refused edit, to show that the list of free zones comes back unchanged.
        const QList<ZoneModel> available = c().availableZones();
        test::awaitTask(c().onAddZoneToGroup(g1, z1));
        QCOMPARE(f->errors, QStringList{QStringLiteral("Erro ao enviar comando")});
        QCOMPARE(c().availableZones(), available);
        QVERIFY(c().device().groups().at(0).zones().isEmpty());
        // Removes the fault, so that the same edit can now succeed.
        f->control("clear " + kMasterIp);

        test::awaitTask(c().onAddZoneToGroup(g1, z1));
        // The group is fetched again because g1 was copied while it was still empty.
        test::awaitTask(c().onAddZoneToGroup(c().device().groups().at(0), c().device().zones().at(2)));
        // A group change sends the whole member list, not just the added zone: Z1 is repeated
        // along with the new Z3.
        QCOMPARE(withWord(f->received[0], QStringLiteral("qz_group_set")).last(),
                 QStringLiteral("qz_group_set,%1,1,Z1,Z3").arg(mac(0)));
        QCOMPARE(f->devices.at(0)->state().group(1), QStringList({"Z1", "Z3"}));
        QVERIFY(!ids(c().availableZones()).contains(QStringLiteral("Z3")));
        QCOMPARE(ids(f->storedDevice(0).groups().at(0).zones()), QStringList({"Z1", "Z3"}));

        // A zone the group does not list: nothing is sent.
        const qsizetype sent = f->received[0].size();
        // Zone index 1 is Z2, while the group holds Z1 and Z3.
        test::awaitTask(c().onRemoveZoneFromGroup(c().device().groups().at(0), c().device().zones().at(1)));
        QCOMPARE(f->received[0].size(), sent);

        test::awaitTask(c().onRemoveZoneFromGroup(c().device().groups().at(0), z1));
        QCOMPARE(f->received[0].last(), QStringLiteral("qz_group_set,%1,1,Z3").arg(mac(0)));
        QCOMPARE(ids(c().device().groups().at(0).zones()), QStringList{"Z3"});

        // Group names live in the record only.
        c().toggleEditingGroup(c().device().groups().at(0));
        c().onChangeGroupName(c().device().groups().at(0), QStringLiteral("Sala"));
        c().toggleEditingGroup(c().device().groups().at(0));
        QCOMPARE(f->storedDevice(0).groups().at(0).name(), QStringLiteral("Sala"));
        // G0 is what editingGroup() returns when no group is being edited.
        QCOMPARE(c().editingGroup().id(), QStringLiteral("G0"));
        // The single request since sent was noted is the removal of Z1; the renaming added none.
        QCOMPARE(f->received[0].size(), sent + 1);
    }

    // A group change the silent device carried out is still asked for when
    // the page is closed and opened again while the device stays silent:
    // the store ends with what the device has.
    void unknownSettingOutlivesAReopenWhoseReadFails()
    {
        f->readForEdits(0);
        f->control("noreply " + kMasterIp + " all");
        test::awaitTask(c().onAddZoneToGroup(c().device().groups().at(2), c().device().zones().at(2)), 30000);
        // The silent device did carry out the change, so the controller lacks only the
        // confirmation.
        QCOMPARE(f->devices.at(0)->state().group(3), QStringList{"Z3"});
        // Settling means that the outcome of a sent setting is still unknown to the controller.
        QVERIFY(c().isSettling());

        c().dispose();
        f->read(0);
        QVERIFY(!f->errors.isEmpty());
        // Neither dispose() nor the failed read may drop the open question, or the store would
        // keep a group without Z3.
        QVERIFY(c().isSettling());
        f->control("clear " + kMasterIp);
        // No further call is made here: once the device answers again, the controller settles the
        // matter by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!c().isSettling(), 30000);
        QCOMPARE(ids(c().device().groups().at(2).zones()), QStringList{"Z3"});
        QCOMPARE(ids(f->storedDevice(0).groups().at(2).zones()), QStringList{"Z3"});

        // Another device's page does not inherit it.
        f->control("noreply " + kMasterIp + " all");
        // Leaves a second change, Z4 into the same group, unconfirmed on the master before the
        // page switches to the slave.
        test::awaitTask(c().onAddZoneToGroup(c().device().groups().at(2), c().device().zones().at(3)), 30000);
        QVERIFY(c().isSettling());
        c().dispose();
        // The fault applies to the master's address only, so the slave's read gets its answers.
        f->read(1);
        QVERIFY(!c().isSettling());
    }

    void maximumVolumeOfAStereoZone()
    {
        f->readForEdits(0);
        // These two calls only set the values held by the page. onSetMaxVolume() then applies them
        // to the zone it is given.
        c().setMaxVolumeL(60);
        c().setMaxVolumeR(35);
        test::awaitTask(c().onSetMaxVolume(wrapperOf(c().device(), 2)));
        // A stereo zone takes one request for each side, left before right, each with its own
        // limit.
        QCOMPARE(f->received[0], QStringList({QStringLiteral("qz_lim_per_set,%1,Z2L,60").arg(mac(0)),
                                              QStringLiteral("qz_lim_per_set,%1,Z2R,35").arg(mac(0))}));
        const ZoneModel stereo = wrapperOf(f->storedDevice(0), 2).zone();
        QCOMPARE(stereo.maxVolumeLeft(), 60);
        QCOMPARE(stereo.maxVolumeRight(), 35);
        QCOMPARE(f->devices.at(0)->state().pair(2).maxRight, 35);
        QVERIFY(f->errors.isEmpty());
    }

    void zoneModeAndNames()
    {
        f->readForEdits(0);
        // Z1 and Z3 in group 2; renaming Z3 "Sala" reaches the group's copy of it.
        test::awaitTask(c().onAddZoneToGroup(c().device().groups().at(1), c().device().zones().at(0)));
        test::awaitTask(c().onAddZoneToGroup(c().device().groups().at(1), c().device().zones().at(2)));
        c().toggleEditingZone(wrapperOf(c().device(), 3), wrapperOf(c().device(), 3).zone());
        c().onChangeZoneName(wrapperOf(c().device(), 3).zone(), QStringLiteral("Sala"));
        c().toggleEditingZone(wrapperOf(c().device(), 3), wrapperOf(c().device(), 3).zone());
        QCOMPARE(wrapperOf(c().device(), 3).zone().name(), QStringLiteral("Sala"));
        // The group holds its own copy of the zone, at index 1 after Z1, so the renaming has to
        // reach it there as well.
        QCOMPARE(c().device().groups().at(1).zones().at(1).name(), QStringLiteral("Sala"));
        // The device's halves start from the stereo zone's equaliser, which
        // the record never had.
        f->change(0, QStringLiteral("qz_eq_set"), {QStringLiteral("Z3"), QStringLiteral("B4"), QStringLiteral("-100")});
        // Drops the two group requests, so that the list below holds just what the mode change
        // sends.
        f->received[0].clear();

        test::awaitTask(c().onChangeZoneMode(wrapperOf(c().device(), 3), false));
        // The order counts: the mode is changed first, then the equaliser of each new half is
        // read, and last group 2 is sent without Z3, because the joined zone gives way to Z3L and
        // Z3R.
        QCOMPARE(f->received[0], QStringList({QStringLiteral("qz_zone_mode_set,%1,Z3,mono").arg(mac(0)),
                                              QStringLiteral("qz_eq_all_get,%1,Z3L").arg(mac(0)),
                                              QStringLiteral("qz_eq_all_get,%1,Z3R").arg(mac(0)),
                                              QStringLiteral("qz_group_set,%1,2,Z1").arg(mac(0))}));
        const DeviceModel stored = f->storedDevice(0);
        for (const ZoneModel &half : wrapperOf(stored, 3).zones())
            QCOMPARE(half.equalizer().frequencies().at(3).value(), -10);
        QCOMPARE(wrapperOf(stored, 3).mode(), ZoneMode::mono);
        // The names of the halves are built from the stereo zone's name with " L" and " R" added.
        QCOMPARE(wrapperOf(stored, 3).monoZones().left().name(), QStringLiteral("Sala L"));
        QCOMPARE(wrapperOf(stored, 3).monoZones().right().name(), QStringLiteral("Sala R"));
        QCOMPARE(ids(stored.groups().at(1).zones()), QStringList{"Z1"});
        QVERIFY(f->devices.at(0)->state().pair(3).mono);
        QVERIFY(!c().isEditingZone());

        // "zone_mode_error" is the device's report on the mode, not a refusal:
        // no error, and the edit stands.
        f->control("reply " + kMasterIp + " qz_zone_mode_set qz_zone_mode_set,{mac},Z4,zone_mode_error");
        test::awaitTask(c().onChangeZoneMode(wrapperOf(c().device(), 4), false));
        QCOMPARE(wrapperOf(c().device(), 4).mode(), ZoneMode::mono);
        QVERIFY(f->errors.isEmpty());
    }

    void visibility()
    {
        f->readForEdits(0);
        const ZoneWrapperModel w = wrapperOf(c().device(), 1);
        // Hiding the joined zone hides both halves with it.
        c().onChangeZoneVisible(w, w.zone(), false);
        ZoneWrapperModel after = wrapperOf(f->storedDevice(0), 1);
        QVERIFY(!after.zone().visible() && !after.monoZones().left().visible() && !after.monoZones().right().visible());
        // In the other direction a half stands alone: showing the right one brings back neither
        // the left half nor the joined zone.
        c().onChangeZoneVisible(after, after.monoZones().right(), true);
        after = wrapperOf(f->storedDevice(0), 1);
        QVERIFY(!after.zone().visible() && !after.monoZones().left().visible() && after.monoZones().right().visible());
        // Visibility is kept in the record only; the device is not told.
        QVERIFY(f->received[0].isEmpty());
    }

    void factoryRestoreOfAFourZoneDevice()
    {
        f->readForEdits(1);
        // Gives the restore something to undo: Z2 is mono beforehand and has to be stereo
        // afterwards.
        test::awaitTask(c().onChangeZoneMode(wrapperOf(c().device(), 2), false));
        f->received[1].clear();
        test::awaitTask(c().onFactoryRestore());
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'|')));
        // Only the first four requests are pinned. The two resets come first, then the slave role
        // is set again, and the model query follows them.
        QCOMPARE(f->received[1].mid(0, 4), QStringList({QStringLiteral("qz_cfg_default_set,%1").arg(mac(1)),
                                                        QStringLiteral("qz_par_default_set,%1").arg(mac(1)),
                                                        QStringLiteral("qz_exp_mode_set,%1,slave").arg(mac(1)),
                                                        QStringLiteral("qz_leds_cfg_get,%1").arg(mac(1))}));
        const DeviceModel stored = f->storedDevice(1);
        QCOMPARE(stored.zoneWrappers().size(), 4);
        QCOMPARE(stored.groups().size(), 4);
        for (const ZoneGroupModel &group : stored.groups())
            QVERIFY(group.zones().isEmpty());
        QCOMPARE(wrapperOf(stored, 2).mode(), ZoneMode::stereo);
        QCOMPARE(stored.channels().at(0).name(), QStringLiteral("Entrada 1"));
        // The restore has to bring back the link name of the optical input, with the MAC address
        // in front, and not just the plain CH4.
        QCOMPARE(stored.channels().at(3).virtualname(), mac(1) + QStringLiteral("-CH4"));
        QCOMPARE(f->toasts.count(), 1);
        QCOMPARE(f->toasts.entries().first().title(), QStringLiteral("Dispositivo restaurado"));
    }

    void removeDeviceAndStartAgain()
    {
        f->readForEdits(1);
        // Puts the page's passing state away from its defaults, so that the checks after dispose()
        // have something to prove.
        c().setMaxVolumeL(20);
        c().toggleEditingGroup(c().device().groups().at(0));
        c().toggleEditingZone(wrapperOf(c().device(), 1), wrapperOf(c().device(), 1).zone());
        c().onRemoveDevice();
        // onRemoveDevice() is not awaited here, so the result is polled for.
        QTRY_COMPARE_WITH_TIMEOUT(f->settings->devices().size(), 1, kWait);
        QCOMPARE(f->storedDevice(0).serialNumber(), f->devices.at(0)->serial());
        QCOMPARE(f->storedDevice(1).serialNumber(), QString());
        // Removing a device changes the store only; the device itself gets no request.
        QVERIFY(f->received[1].isEmpty());

        c().dispose();
        QCOMPARE(c().maxVolumeL(), 100);
        QCOMPARE(c().maxVolumeR(), 100);
        QCOMPARE(c().editingGroup().id(), QStringLiteral("G0"));
        QVERIFY(!c().isEditingGroup() && !c().isEditingZone() && !c().isEditingDevice());
        QCOMPARE(c().editingChannel().id(), QStringLiteral("CH1"));
        QCOMPARE(c().editingChannel().volbase(), 30);
        QVERIFY(c().availableZones().isEmpty());
        QCOMPARE(c().deviceName(), QString());
        f->read(0);
        QCOMPARE(c().device().serialNumber(), f->devices.at(0)->serial());
        // The 20 set for the removed device must not come back when another one is opened.
        QCOMPARE(c().maxVolumeL(), 100);
    }

    // A base-volume send still waiting for its answer when a covered edit
    // starts: the edit waits its turn instead of restarting the connection
    // under it, and both land on the device, in the record and in the store.
    void debouncedSendAndCoveredEditTakeTurns()
    {
        f->readForEdits(0);
        // Long enough that the answer is still on its way when the next edit starts, and short
        // enough to stay within the 400 ms read timeout.
        f->devices.at(0)->setLatency(150);
        c().setVolume(45, c().device().channels().at(6), DeviceType::master);
        // Waits until the request has reached the device. From here its answer is outstanding,
        // which is the moment the limit edit has to arrive in.
        QTRY_COMPARE_WITH_TIMEOUT(withWord(f->received[0], "qz_channel_vol_set").size(), 1, kWait);
        c().setMaxVolumeL(70);
        c().setMaxVolumeR(80);
        test::awaitTask(c().onSetMaxVolume(wrapperOf(c().device(), 1)));
        QTRY_COMPARE_WITH_TIMEOUT(f->devices.at(0)->state().baseVolume(7), 45, kWait);
        QCOMPARE(f->devices.at(0)->state().pair(1).maxLeft, 70);
        QCOMPARE(f->devices.at(0)->state().pair(1).maxRight, 80);
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'|')));
        const DeviceModel stored = f->storedDevice(0);
        QCOMPARE(c().device().channels().at(6).volbase(), 45);
        QCOMPARE(stored.channels().at(6).volbase(), 45);
        QCOMPARE(wrapperOf(stored, 1).maxVolumeLeft(), 70);
        QCOMPARE(wrapperOf(stored, 1).maxVolumeRight(), 80);
    }

    // Each optical input has its own burst: input 7 then input 8 within the
    // delay both reach the device.
    void bothOpticalInputsAreSent()
    {
        f->readForEdits(0);
        // With one delay shared by both inputs, the second call would replace the first and CH7
        // would never get its 41.
        c().setVolume(41, c().device().channels().at(6), DeviceType::master);
        c().setVolume(42, c().device().channels().at(7), DeviceType::master);
        QTRY_COMPARE_WITH_TIMEOUT(f->devices.at(0)->state().baseVolume(8), 42, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f->devices.at(0)->state().baseVolume(7), 41, kWait);
        const DeviceModel stored = f->storedDevice(0);
        QCOMPARE(stored.channels().at(6).volbase(), 41);
        QCOMPARE(stored.channels().at(7).volbase(), 42);
        QVERIFY(f->errors.isEmpty());
    }

    // Changes another controller makes — during the read or while the page is
    // open — are never taken as an answer, and the record and store follow them.
    void anotherControllersChangesAreFollowed()
    {
        f->change(0, QStringLiteral("qz_power_set"), {QStringLiteral("Z1"), QStringLiteral("on")});
        bool pushed = false;
        QObject::connect(f->devices.at(0), &sim::SimulatedDevice::requestReceived, f->devices.at(0),
                         [this, &pushed](const QString &line) {
                             // Z1 has been read; its pair's maximum changes elsewhere.
                             if (pushed || !line.startsWith(QLatin1String("qz_zone_mode_get")) || !line.endsWith("Z2"))
                                 return;
                             // Set before the changes are made, so that they are injected only
                             // once even if another matching request comes in.
                             pushed = true;
                             // Arrives while the controller waits for its answer about Z2, so the
                             // notices for Z1 travel among the answers of the read.
                             f->change(0, QStringLiteral("qz_lim_per_set"), {QStringLiteral("Z1L"), QStringLiteral("55")});
                             f->change(0, QStringLiteral("qz_vol_set"), {QStringLiteral("Z1"), QStringLiteral("40")});
                         });
        f->read(0);
        // Without this check the comparisons below could pass with no change having been made
        // during the read.
        QVERIFY(pushed);
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'|')));
        const sim::DeviceState &device = f->devices.at(0)->state();
        // The page's record and the one in the box file must both match the device.
        for (const DeviceModel &record : {c().device(), f->storedDevice(0)}) {
            for (int pair = 1; pair <= device.pairCount(); ++pair) {
                const ZoneWrapperModel &w = wrapperOf(record, pair);
                QCOMPARE(w.mode() == ZoneMode::mono, device.pair(pair).mono);
                QCOMPARE(w.maxVolumeLeft(), device.pair(pair).maxLeft);
                QCOMPARE(w.maxVolumeRight(), device.pair(pair).maxRight);
            }
            QVERIFY(wrapperOf(record, 1).zone().active());
            // Fixes the number changed during the read, so the test does not rest on the
            // comparison with the device alone.
            QCOMPARE(wrapperOf(record, 1).maxVolumeLeft(), 55);
        }

        // While the page is open: a base volume, a group and a mode.
        f->change(0, QStringLiteral("qz_channel_vol_set"), {QStringLiteral("CH8"), QStringLiteral("12")});
        f->change(0, QStringLiteral("qz_group_set"), {QStringLiteral("1"), QStringLiteral("Z2"), QStringLiteral("Z4")});
        f->change(0, QStringLiteral("qz_zone_mode_set"), {QStringLiteral("Z3"), QStringLiteral("mono")});
        // The mode was changed last, so once it has arrived the base volume and the group
        // announced before it are expected too.
        QTRY_VERIFY_WITH_TIMEOUT(wrapperOf(c().device(), 3).mode() == ZoneMode::mono, kWait);
        const DeviceModel stored = f->storedDevice(0);
        for (const DeviceModel &record : {c().device(), stored}) {
            QCOMPARE(record.channels().at(7).volbase(), 12);
            // The outer parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(ids(record.groups().at(0).zones()), (QStringList{"Z2", "Z4"}));
            QCOMPARE(wrapperOf(record, 3).mode(), ZoneMode::mono);
        }
    }

    void configsListForgetsProjectsWithoutDevices()
    {
        // Copied now, because the next save replaces the whole stored list and the project is
        // needed again further down.
        const ProjectModel full = f->settings->projects().first();
        const ProjectModel empty1(QStringLiteral("P1"), QStringLiteral("Vazio"), {});
        const ProjectModel empty2(QStringLiteral("P2"), QStringLiteral("Vazio 2"), {});

        test::awaitTask(f->settings->saveProjects({empty1, empty2}));
        ConfigsPageController configs(f->settings.get());
        QCOMPARE(configs.projects().size(), 2);
        // No project has a device here, so the synchronisation empties both the page's list and
        // the store.
        configs.syncDevices();
        QVERIFY(configs.projects().isEmpty());
        QVERIFY(f->storedDevice(0).serialNumber().isEmpty());
        QCOMPARE(f->settings->projects().size(), 0);

        test::awaitTask(f->settings->saveProjects({empty1, full}));
        // With one project that has devices, the empty one stays as well: both are still listed.
        // It takes removeProject() to drop it.
        configs.syncDevices();
        QCOMPARE(configs.projects().size(), 2);
        configs.removeProject(empty1);
        QCOMPARE(configs.projects().size(), 1);
        // The removal is already in the store when the call returns, with nothing to wait for.
        QCOMPARE(f->settings->projects().size(), 1);
        configs.dispose();
        QVERIFY(configs.projects().isEmpty());
    }
};

QTEST_MAIN(tst_device_configuration)
#include "tst_device_configuration.moc"
