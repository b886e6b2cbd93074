// The scanner controller against simulated devices announcing over loopback:
// listing what is heard, adding devices to slots, and who holds the UDP port.
#include <QtTest>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUdpSocket>

#include "core/utils/datagram_data_parser.h"
#include "integration/scanner_fixture.h"

using namespace velanto;
using velanto::devicesim::SimulatedDevice;

namespace {
// 127.0.0.180 … 127.0.0.189; nothing serves on kNobody.
const QString kMasterIp = QStringLiteral("127.0.0.180");
const QString kSlave1Ip = QStringLiteral("127.0.0.181");
const QString kSlave2Ip = QStringLiteral("127.0.0.182");
const QString kOtherIp = QStringLiteral("127.0.0.183");
const QString kNobody = QStringLiteral("127.0.0.189");
const QString kBindFailure = QStringLiteral("Failed to create datagram socket");

struct Slots {
    bool master, slave1, slave2, free;
    bool operator==(const Slots &) const = default;
};
Slots slotsOf(const ScannerPageController &c)
{
    return {c.isMasterAvailable(), c.slave1Available(), c.slave2Available(), c.hasAvailableSlots()};
}
char *toString(const Slots &s) // for QCOMPARE
{
    return qstrdup(QStringLiteral("master %1 slave1 %2 slave2 %3 free %4")
                       .arg(s.master).arg(s.slave1).arg(s.slave2).arg(s.free).toLatin1().constData());
}
} // namespace

class tst_scanner_controller : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { f.tearDown(); }

    void projectNameValidity_data();
    void projectNameValidity();
    void masterThenTwoSlavesFillTheProject();
    void modelDecidesZoneCount_data();
    void modelDecidesZoneCount();
    void failedAdditionAddsNothing_data();
    void failedAdditionAddsNothing();
    void listsOnlyNewDevicesOnce();
    void floodOfSerialsStopsAtTheBound();
    void secondStartBindsOnce();
    void bindRetriesWhilePortIsTakenAndEndsWithTheList();
    void portHeldByOnePartyAtATime();
    void openingTheListKeepsOnlineFlags();
    void leavingDeletesEmptyProjects();
    void removeProjectForgetsIt();
    void sheetsFollowTheAnswers();

private:
    // An empty project made current through the page's operations.
    void newProject(const QString &name = QStringLiteral("Casa"))
    {
        f.controller->setProjectName(name);
        f.controller->addProject();
    }
    // Lists `device`, picks `slot` and adds it; waits for the whole addition
    // (its configuration page is then open).
    bool add(SimulatedDevice *device, NetworkDeviceType slot)
    {
        f.controller->startUdpServer();
        if (!QTest::qWaitFor([&] { return f.controller->isUdpListening(); }, f.kWaitMs)
            || !f.announceUntilListed(device))
            return false;
        const NetworkDeviceModel heard = f.controller->setSelectedDevice(f.listed(device));
        f.controller->setDeviceType(slot);
        try {
            test::awaitTask(f.controller->onConfirmAddDevice(heard));
        } catch (const std::exception &e) {
            qWarning() << e.what();
            return false;
        }
        return true;
    }
    // Closes the configuration page that an addition opened.
    void closeConfigurationPage()
    {
        QCOMPARE(f.router.currentRoute(), Router::kDeviceConfiguration);
        f.router.pop();
        QTRY_VERIFY_WITH_TIMEOUT(!f.controller->state().isLoading(), f.kWaitMs);
    }

    test::ScannerFixture f;
};

void tst_scanner_controller::projectNameValidity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one space") << QStringLiteral(" ") << true;
    QTest::newRow("a name") << QStringLiteral("Casa") << true;
}

void tst_scanner_controller::projectNameValidity()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QVERIFY(f.setUp());
    f.controller->setProjectName(QStringLiteral("x"));
    f.controller->setProjectName(name);
    QCOMPARE(f.controller->isProjectNameValid(), valid);
}

// The slots open one after the other; a full project stops listening. The
// first slave (four inputs) is linked to the master's inputs 3 and 4 in
// `virtualname`, the second (eight inputs) in `virtualname1`.
void tst_scanner_controller::masterThenTwoSlavesFillTheProject()
{
    QVERIFY(f.setUp());
    SimulatedDevice *master = f.addDevice(kMasterIp, QStringLiteral("RA4z4,slave"));
    SimulatedDevice *slave1 = f.addDevice(kSlave1Ip, QStringLiteral("RA4z4"));
    SimulatedDevice *slave2 = f.addDevice(kSlave2Ip, QStringLiteral("RE8r8"));
    QVERIFY(master && slave1 && slave2);
    f.controller->init();
    newProject();
    QCOMPARE(slotsOf(*f.controller), (Slots{true, false, false, true}));

    QVERIFY(add(master, NetworkDeviceType::master));
    QVERIFY(!master->state().isSlave());
    QCOMPARE(slotsOf(*f.controller), (Slots{false, true, false, true}));
    QVERIFY(f.controller->hasDevices());
    QCOMPARE(f.controller->deviceType(), NetworkDeviceType::undefined);
    QVERIFY(f.listed(master).serialNumber().isEmpty());
    QVERIFY(!f.controller->isUdpListening()); // the configuration page took over
    closeConfigurationPage();

    QVERIFY(add(slave1, NetworkDeviceType::slave1));
    QVERIFY(slave1->state().isSlave());
    QCOMPARE(slotsOf(*f.controller), (Slots{false, false, true, true}));
    closeConfigurationPage();

    QVERIFY(add(slave2, NetworkDeviceType::slave2));
    QCOMPARE(slotsOf(*f.controller), (Slots{false, false, false, false}));
    QVERIFY(!f.controller->isUdpListening());
    // The argument of the configuration page is the device just added.
    QCOMPARE(f.router.currentRoute(), Router::kDeviceConfiguration);
    closeConfigurationPage();
    QVERIFY(!f.sawAnyError());

    const QList<ProjectModel> stored = f.storedProjects();
    QCOMPARE(stored.size(), 1);
    const QList<DeviceModel> devices = stored.first().devices();
    QCOMPARE(devices.size(), 3);
    const QStringList names{devices[0].name(), devices[1].name(), devices[2].name()};
    QCOMPARE(names, (QStringList{"Master 1", "Slave 1", "Slave 2"}));
    QCOMPARE(devices[0].type(), DeviceType::master);
    QCOMPARE(devices[1].type(), DeviceType::slave);
    QCOMPARE(devices[2].type(), DeviceType::slave);
    QCOMPARE(devices[0].zones().size(), 4);
    QCOMPARE(devices[1].zones().size(), 4);
    QCOMPARE(devices[2].zones().size(), 8);
    QCOMPARE(devices[2].ip(), kSlave2Ip);
    QCOMPARE(devices[2].projectName(), QStringLiteral("Casa"));
    QCOMPARE(devices[2].version(), QStringLiteral("1.23"));

    const QList<ChannelModel> inputs = devices[0].channels();
    QCOMPARE(inputs.size(), 4);
    QCOMPARE(inputs[2].virtualname(), slave1->macAddress() + "-CH3");
    QCOMPARE(inputs[3].virtualname(), slave1->macAddress() + "-CH4");
    QCOMPARE(inputs[2].virtualname1(), slave2->macAddress() + "-CH7");
    QCOMPARE(inputs[3].virtualname1(), slave2->macAddress() + "-CH8");
    QCOMPARE(inputs[0].virtualname(), QStringLiteral("CH1"));
    QCOMPARE(inputs[1].virtualname1(), QStringLiteral("CH2"));
    // The slaves carry the master's inputs with their links.
    QCOMPARE(devices[2].channels(), inputs);
}

void tst_scanner_controller::modelDecidesZoneCount_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("zones");
    QTest::addColumn<QString>("error");
    QTest::newRow("RA4z4") << "RA4z4" << QString() << 4 << QString();
    QTest::newRow("RE8r8") << "RE8r8" << QString() << 8 << QString();
    QTest::newRow("model unknown") << "RA4z4" << "model-unknown" << 8 << QString();
    QTest::newRow("DEZOR") << "RA4z4" << "dezor" << 8 << "Detectado DEZOR. Contate o suporte da Lumetra.";
}

// Whatever the device reports as its model decides the zones; "DEZOR" is
// shown and the device is still added.
void tst_scanner_controller::modelDecidesZoneCount()
{
    QFETCH(QString, model);
    QFETCH(QString, fault);
    QFETCH(int, zones);
    QFETCH(QString, error);
    QVERIFY(f.setUp());
    SimulatedDevice *device = f.addDevice(kMasterIp, model);
    QVERIFY(device);
    if (!fault.isEmpty())
        QVERIFY(f.simulator->runControl(fault + ' ' + kMasterIp + " on").ok);
    f.controller->init();
    newProject();
    QVERIFY(add(device, NetworkDeviceType::master));

    const QList<DeviceModel> devices = f.controller->currentProject().devices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices[0].zones().size(), zones);
    if (error.isEmpty())
        QVERIFY(!f.sawAnyError());
    else
        QVERIFY(f.sawError(error));
}

void tst_scanner_controller::failedAdditionAddsNothing_data()
{
    QTest::addColumn<QString>("target");  // where the listed device says it is
    QTest::addColumn<QString>("control"); // simulator fault, %1 the device's address
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("withMaster"); // the project already has a master
    QTest::addColumn<QString>("error");   // empty: no error shown

    const int master = int(NetworkDeviceType::master);
    const int slave1 = int(NetworkDeviceType::slave1);
    QTest::newRow("connection refused") << kNobody << QString() << master << false << "*";
    QTest::newRow("mode refused") << kOtherIp << "error %1 qz_exp_mode_set" << master << false
                                  << "Erro ao enviar comando";
    QTest::newRow("model refused") << kOtherIp << "error %1 qz_leds_cfg_get" << slave1 << true
                                   << "Erro ao enviar comando";
    QTest::newRow("model unanswered") << kOtherIp << "noreply %1 qz_leds_cfg_get" << master << false << "*";
    QTest::newRow("slave without master") << kOtherIp << QString() << slave1 << false << QString();
}

// A refused connection, a refused or unanswered command or a slave with no
// master adds nothing: the project and the store stay, the device stays
// listed and the chosen slot is kept.
void tst_scanner_controller::failedAdditionAddsNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, control);
    QFETCH(int, slot);
    QFETCH(bool, withMaster);
    QFETCH(QString, error);
    QVERIFY(f.setUp());
    SimulatedDevice *other = f.addDevice(kOtherIp, QStringLiteral("RA4z4"));
    QVERIFY(other);
    if (!control.isEmpty())
        QVERIFY(f.simulator->runControl(control.arg(kOtherIp)).ok);
    f.controller->init();
    newProject();
    if (withMaster) {
        SimulatedDevice *master = f.addDevice(kMasterIp, QStringLiteral("RE8r8"));
        QVERIFY(master && add(master, NetworkDeviceType::master));
        closeConfigurationPage();
        f.states.clear();
    }
    const ProjectModel before = f.controller->currentProject();
    const QList<ProjectModel> storedBefore = f.storedProjects();

    f.controller->startUdpServer();
    QVERIFY(f.announceUntilListed(other));
    NetworkDeviceModel heard = f.listed(other);
    heard = NetworkDeviceModel(target, heard.firmware(), heard.serialNumber(), heard.macAddress());
    f.controller->setDeviceType(NetworkDeviceType(slot));
    test::awaitTask(f.controller->onConfirmAddDevice(heard));

    QVERIFY(f.controller->currentProject() == before);
    QCOMPARE(f.controller->currentProject().devices().size(), withMaster ? 1 : 0);
    QCOMPARE(f.storedProjects().first().devices().size(), storedBefore.first().devices().size());
    QCOMPARE(f.listed(other).serialNumber(), other->serial());
    QCOMPARE(f.controller->deviceType(), NetworkDeviceType(slot));
    QCOMPARE(f.router.currentRoute(), Router::kScanner);
    if (error.isEmpty())
        QVERIFY(!f.sawAnyError());
    else if (error == QStringLiteral("*"))
        QVERIFY(f.sawAnyError());
    else
        QVERIFY(f.sawError(error));
}

// A device of any stored project is never listed; repeated announcements
// (also from another address) give one row, with the first address; a short
// datagram is dropped and listening goes on. Each device heard is logged
// once, whatever it repeats; what was dropped is said when the scan ends.
void tst_scanner_controller::listsOnlyNewDevicesOnce()
{
    SimulatedDevice *stored = nullptr;
    {
        velanto::devicesim::DeviceProfile profile;
        QString error;
        QVERIFY(velanto::devicesim::parseDeviceOption(kMasterIp + ",RE8r8", profile, &error));
        velanto::devicesim::completeProfile(profile);
        const DeviceModel record = DeviceModel::builder({.ip = kMasterIp, .macAddress = profile.macAddress,
                                                         .name = "Master 1", .projectId = "P1", .projectName = "Outro",
                                                         .zoneCount = 8,
                                                         .serialNumber = QString::fromLatin1(profile.serial)});
        QVERIFY(f.setUp({ProjectModel("P1", "Outro", {record})}));
        stored = f.addDevice(kMasterIp, QStringLiteral("RE8r8"));
    }
    SimulatedDevice *fresh = f.addDevice(kOtherIp, QStringLiteral("RA4z4"));
    SimulatedDevice *last = f.addDevice(kSlave1Ip, QStringLiteral("RA4z4"));
    QVERIFY(stored && fresh && last);
    f.controller->init();
    f.controller->startUdpServer();
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);
    const auto heardLines = [&](SimulatedDevice *device) {
        return int(f.log->messages().filter(QStringLiteral(" | MAC ADDRESS DATA --> ") + device->macAddress()).size());
    };

    stored->announceNow();
    QTRY_VERIFY_WITH_TIMEOUT(heardLines(stored) == 1, f.kWaitMs);
    QVERIFY(f.announceUntilListed(fresh));
    fresh->announceNow();
    QVERIFY(fresh->announceFrom(QHostAddress(kSlave2Ip)));
    fresh->announceNow();
    QVERIFY(fresh->sendShortDatagram(46));
    stored->announceNow();
    // Datagrams to one socket are handled in the order sent: once the last
    // device is listed, everything before it has been handled.
    QVERIFY(f.announceUntilListed(last));

    QCOMPARE(f.controller->networkDevices().size(), 2);
    QCOMPARE(f.controller->networkDevices().first().ip(), kOtherIp);
    QCOMPARE(f.controller->networkDeviceList()->count(), 2);
    QVERIFY(f.controller->isUdpListening());
    QCOMPARE(heardLines(stored), 1);
    QCOMPARE(heardLines(fresh), 1);
    QCOMPARE(heardLines(last), 1);
    QCOMPARE(int(f.log->messages().filter(QStringLiteral("UDP DATA --> [")).size()), 3);
    QVERIFY(f.log->messages().filter(QStringLiteral("Datagram parse error")).isEmpty());

    f.controller->stopUdpServer(false);
    const QStringList dropped = f.log->messages().filter(QStringLiteral("Scan dropped "));
    QCOMPARE(int(dropped.size()), 1);
    QVERIFY2(dropped.first().startsWith(QStringLiteral("Scan dropped 1 announcements: 0 of devices beyond the 64 "
                                                       "the network list holds, 1 unreadable (the last: "
                                                       "Datagram parse error [")
                                        + kSlave2Ip + QStringLiteral("]-> ")),
             qPrintable(dropped.first()));
}

// Anyone on the network can announce any number of serial numbers: the list
// stops at its bound; the log has one line per device listed and one line for
// all the rest, however many more arrive.
void tst_scanner_controller::floodOfSerialsStopsAtTheBound()
{
    QVERIFY(f.setUp());
    f.controller->init();
    f.controller->startUdpServer();
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);

    // The longest turn of the event loop while the flood is handled: printed,
    // never judged (bench/ measures).
    QElapsedTimer sinceTurn;
    qint64 longestTurnMs = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestTurnMs = std::max(longestTurnMs, sinceTurn.restart());
    });
    sinceTurn.start();
    turns.start();

    QUdpSocket forger;
    constexpr int kDatagrams = 2000;
    for (int n = 0; n < kDatagrams; ++n) {
        QByteArray payload(DatagramDataParser::kMinimumAnnouncementSize, '\0');
        payload.replace(29, 16, QStringLiteral("FORGED%1").arg(n, 10, 10, QChar(u'0')).toLatin1());
        forger.writeDatagram(payload, QHostAddress::LocalHost, f.port);
        if (n % 100 == 99)
            QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.controller->networkDevices().size(), ScannerPageController::kMaxNetworkDevices,
                              f.kWaitMs);
    QTest::qWait(200); // whatever is still queued arrives too
    turns.stop();
    qInfo("longest event-loop turn during the flood: %lld ms", longestTurnMs);

    QCOMPARE(f.controller->networkDeviceList()->count(), int(ScannerPageController::kMaxNetworkDevices));
    QVERIFY(f.controller->isUdpListening());
    QCOMPARE(f.log->messages().filter(QStringLiteral("UDP DATA --> [")).size(),
             ScannerPageController::kMaxNetworkDevices);
    QVERIFY(f.log->messages().filter(QStringLiteral("Scan dropped ")).isEmpty());

    f.controller->stopUdpServer(false);
    const QStringList dropped = f.log->messages().filter(QStringLiteral("Scan dropped "));
    QCOMPARE(int(dropped.size()), 1);
    static const QRegularExpression summary(QStringLiteral("^Scan dropped (\\d+) announcements: (\\d+) of devices "
                                                           "beyond the 64 the network list holds, 0 unreadable$"));
    const QRegularExpressionMatch match = summary.match(dropped.first());
    QVERIFY2(match.hasMatch(), qPrintable(dropped.first()));
    QCOMPARE(match.captured(1), match.captured(2));
    // Loopback may drop datagrams when the socket's queue is full: most arrive.
    QVERIFY2(match.captured(1).toInt() >= 1 && match.captured(1).toInt() <= kDatagrams - 64,
             qPrintable(dropped.first()));
}

// Opening the network list twice binds once.
void tst_scanner_controller::secondStartBindsOnce()
{
    QVERIFY(f.setUp());
    f.controller->init();
    f.controller->startUdpServer();
    f.controller->startUdpServer();
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);
    f.controller->startUdpServer();
    const QString listening = QStringLiteral("UDP LISTENING ON --> 0.0.0.0:%1 ").arg(f.port);
    QCOMPARE(f.log->count(listening), 1);
    QVERIFY(!f.log->containsPrefix(QStringLiteral("Exception: ") + kBindFailure));
}

// Another program holds the port: the scanner tries again after a pause and
// binds once the port is free; closing the list ends the retries.
void tst_scanner_controller::bindRetriesWhilePortIsTakenAndEndsWithTheList()
{
    QVERIFY(f.setUp());
    f.controller->init();
    auto holder = std::make_unique<QUdpSocket>();
    QVERIFY(holder->bind(QHostAddress::AnyIPv4, f.port, QAbstractSocket::DontShareAddress));

    f.controller->startUdpServer();
    QTRY_VERIFY_WITH_TIMEOUT(f.log->containsPrefix(QStringLiteral("Exception: ") + kBindFailure), f.kWaitMs);
    QVERIFY(!f.controller->isUdpListening());
    holder.reset();
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);
    QVERIFY(!f.sawAnyError());

    f.controller->stopUdpServer(false);
    holder = std::make_unique<QUdpSocket>();
    QVERIFY(holder->bind(QHostAddress::AnyIPv4, f.port, QAbstractSocket::DontShareAddress));
    f.controller->startUdpServer();
    f.controller->stopUdpServer(false);
    holder.reset();
    QTest::qWait(int(3 * ScannerPageController::kBindRetryPause.count()));
    QVERIFY(!f.controller->isUdpListening());
    QUdpSocket probe; // nobody took the port after the list closed
    QVERIFY(probe.bind(QHostAddress::AnyIPv4, f.port, QAbstractSocket::DontShareAddress));
}

// The page's visibility and the network list hand the port between the
// monitor and the scanner; neither ever finds it taken.
void tst_scanner_controller::portHeldByOnePartyAtATime()
{
    QVERIFY(f.setUp());
    f.controller->init();
    f.controller->startDeviceMonitor();
    f.controller->setPageVisible(true);
    for (int round = 0; round < 3; ++round) {
        f.controller->startUdpServer();
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);
        f.controller->stopUdpServer();
        QVERIFY(!f.controller->isUdpListening());
    }
    // Covered, then visible again; then the list while visible; then leaving.
    f.controller->setPageVisible(false);
    f.controller->stopUdpServer(false);
    f.controller->setPageVisible(true);
    f.controller->startDeviceMonitor();
    f.controller->startUdpServer();
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);
    f.controller->dispose();
    QUdpSocket probe; // both let go of the port
    QVERIFY(probe.bind(QHostAddress::AnyIPv4, f.port, QAbstractSocket::DontShareAddress));
    const QStringList lines = f.log->messages();
    QVERIFY2(!lines.join('\n').contains(kBindFailure), qPrintable(lines.join('\n')));
    QCOMPARE(f.log->count(QStringLiteral("UDP LISTENING ON --> 0.0.0.0:%1 ").arg(f.port)), 4);
}

// Opening the network list takes the port from the monitor in the middle of
// its window: a device of a project that was online stays online.
void tst_scanner_controller::openingTheListKeepsOnlineFlags()
{
    const DeviceModel online = DeviceModel::builder({.ip = kMasterIp,
                                                     .macAddress = QStringLiteral("0a0b0c"),
                                                     .name = QStringLiteral("Master 1"),
                                                     .projectId = QStringLiteral("P1"),
                                                     .projectName = QStringLiteral("Casa"),
                                                     .zoneCount = 4,
                                                     .serialNumber = QStringLiteral("OV-SCN-ONLINE"),
                                                     .type = DeviceType::master,
                                                     .version = QStringLiteral("1.23")});
    QVERIFY(online.active());
    QVERIFY(f.setUp({ProjectModel(QStringLiteral("P1"), QStringLiteral("Casa"), {online})}));
    f.controller->init();
    f.controller->setPageVisible(true);
    f.controller->startDeviceMonitor();
    f.controller->startUdpServer();
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);
    f.controller->stopUdpServer(false);

    const QList<ProjectModel> stored = f.storedProjects();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().devices().value(0).active(), true);
    QVERIFY(f.controller->projects().first().devices().value(0).active());
}

// Leaving the scanner deletes the projects left without devices, and only them.
void tst_scanner_controller::leavingDeletesEmptyProjects()
{
    const DeviceModel device = DeviceModel::builder({.ip = kNobody, .macAddress = "0a0b0c", .name = "Master 1",
                                                     .projectId = "P1", .projectName = "Casa", .zoneCount = 4,
                                                     .serialNumber = "S1"});
    QVERIFY(f.setUp({ProjectModel("P1", "Casa", {device}), ProjectModel("P2", "Vazio", {})}));
    f.controller->init();
    QVERIFY(f.controller->hasDevices());
    newProject(QStringLiteral("Novo"));
    QCOMPARE(f.controller->projects().size(), 3);
    QCOMPARE(f.store->projects().size(), 3); // saved at once

    f.controller->dispose();
    QCOMPARE(f.controller->projects().size(), 0);
    const QList<ProjectModel> stored = f.storedProjects();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().id(), QStringLiteral("P1"));
    QCOMPARE(stored.first().devices().size(), 1);
}

void tst_scanner_controller::removeProjectForgetsIt()
{
    QVERIFY(f.setUp({ProjectModel("P1", "Casa", {}), ProjectModel("P2", "Sala", {})}));
    f.controller->init();
    f.controller->setProjectName(QStringLiteral("meio"));
    f.controller->removeProject(f.controller->projects().first());
    QCOMPARE(f.controller->projects().size(), 1);
    QCOMPARE(f.controller->projects().first().id(), QStringLiteral("P2"));
    QVERIFY(f.controller->currentProject().id().isEmpty());
    QVERIFY(f.controller->projectName().isEmpty());
    QCOMPARE(f.storedProjects().size(), 1);
}

// The controller, not the page, decides which sheet follows an answer; a
// dismissed sheet ends the sequence, and listening lasts as long as the list.
void tst_scanner_controller::sheetsFollowTheAnswers()
{
    using Sheet = ScannerPageController::Sheet;
    QVERIFY(f.setUp({ProjectModel("P1", "Casa", {})}));
    f.controller->init();
    QSignalSpy asked(f.controller.get(), &ScannerPageController::sheetRequested);
    const auto last = [&] { return asked.isEmpty() ? -1 : asked.last().at(0).toInt(); };

    f.controller->startAddingDevice();
    QCOMPARE(last(), int(Sheet::ProjectList));
    f.controller->sheetAnswered(Sheet::ProjectList, QVariantMap{{"newProject", true}});
    QCOMPARE(last(), int(Sheet::AddProject));
    f.controller->setProjectName(QStringLiteral("Sala"));
    f.controller->sheetAnswered(Sheet::AddProject, true);
    QCOMPARE(last(), int(Sheet::NetworkDevices));
    QCOMPARE(f.controller->currentProject().name(), QStringLiteral("Sala"));
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), f.kWaitMs);

    // Dismissed: the port goes back and nothing more is asked.
    const qsizetype before = asked.size();
    f.controller->sheetAnswered(Sheet::NetworkDevices, QVariant());
    QVERIFY(!f.controller->isUdpListening());
    QCOMPARE(asked.size(), before);

    // An existing project leads straight to the network list.
    f.controller->sheetAnswered(Sheet::ProjectList,
                                QVariantMap{{"project", QVariant::fromValue(f.controller->projects().first())}});
    QCOMPARE(last(), int(Sheet::NetworkDevices));
    QCOMPARE(f.controller->currentProject().id(), QStringLiteral("P1"));
    f.controller->sheetAnswered(Sheet::NetworkDevices, QVariant());

    // Deleting asks first, with the project's name, and a refusal keeps it.
    f.controller->askRemoveProject(f.controller->projects().first());
    QCOMPARE(last(), int(Sheet::DeleteConfirmation));
    QCOMPARE(asked.last().at(1).toMap().value("name").toString(), QStringLiteral("Casa"));
    f.controller->sheetAnswered(Sheet::DeleteConfirmation, false);
    QCOMPARE(f.controller->projects().size(), 2);
    f.controller->askRemoveProject(f.controller->projects().first());
    f.controller->sheetAnswered(Sheet::DeleteConfirmation, true);
    QCOMPARE(f.controller->projects().size(), 1);
}

QTEST_MAIN(tst_scanner_controller)
#include "tst_scanner_controller.moc"
