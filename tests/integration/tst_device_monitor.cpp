// The device monitor against simulated devices announcing over loopback.
#include <QtTest>

#include "integration/monitor_fixture.h"
#include "support/await_task.h"

using namespace velanto;
using namespace std::chrono_literals;
using test::storedDevice;

namespace {
const QByteArray kSerialA = test::serialBytes("OV-MON-A");
const QByteArray kSerialB = test::serialBytes("OV-MON-B");
const QByteArray kSerialUnknown = test::serialBytes("OV-MON-UNKNOWN");
constexpr const char *kAddressA = "127.0.0.60";
constexpr const char *kAddressB = "127.0.0.61";
const QString kOverlay = QStringLiteral("LoadingOverlayController");
const QString kScanner = QStringLiteral("ScannerPageController");
constexpr auto kLongWindow = 60s; // ended by the test, never by its time-out
constexpr auto kShortWindow = 2s; // runs its whole length
} // namespace

class tst_device_monitor : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { f.tearDown(); }

    void refreshDuringWindow_data();
    void refreshDuringWindow();
    void onlineFlagsAtWindowEnds();
    void flappingAddressIsWrittenAtAPace();
    void windowCutShortMarksNobodyOffline_data();
    void windowCutShortMarksNobodyOffline();
    void silentDeviceOfflineWhenWindowTimesOut();
    void startUpScanKeepsOnlineFlags();
    void cycleBounds_data();
    void cycleBounds();
    void restartUnderAnotherLabel();
    void stopInTheMiddleOfAWindow();
    void bindFailureFailsTheScan();

private:
    test::MonitorFixture f;
};

void tst_device_monitor::refreshDuringWindow_data()
{
    QTest::addColumn<QString>("storedIp");
    QTest::addColumn<QString>("storedVersion");
    QTest::addColumn<QByteArray>("announcedSerial");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("expectedVersion");

    QTest::newRow("new address") << "127.0.0.79" << "1.23" << kSerialA << 123 << true << "1.23";
    QTest::newRow("new firmware") << kAddressA << "1.22" << kSerialA << 205 << true << "2.05";
    QTest::newRow("nothing new") << kAddressA << "1.23" << kSerialA << 123 << false << "1.23";
    QTest::newRow("serial not stored") << "127.0.0.79" << "1.22" << kSerialUnknown << 123 << false << "1.22";
}

// An announcement refreshes the stored device while the window is still open.
void tst_device_monitor::refreshDuringWindow()
{
    QFETCH(QString, storedIp);
    QFETCH(QString, storedVersion);
    QFETCH(QByteArray, announcedSerial);
    QFETCH(int, firmware);
    QFETCH(bool, written);
    QFETCH(QString, expectedVersion);

    QVERIFY(f.setUp({storedDevice(kSerialA, storedIp, storedVersion, false),
                     storedDevice(kSerialB, kAddressB, "1.23", true)}));
    auto *device = f.addDevice(kAddressA, announcedSerial, quint16(firmware));
    auto *b = f.addDevice(kAddressB, kSerialB);
    QVERIFY(device && b);

    test::awaitTask(f.monitor->scanDevices(false, kLongWindow, true));
    QVERIFY(f.monitor->udpSocket()); // the scan returned with its window open
    QVERIFY(device->announceNow());
    // Datagrams are handled in the order sent: once B's is, the first one is too.
    QVERIFY(f.announceAndWait(b, f.heardLine("", kSerialB, kAddressB)));
    // A serial of no project is not logged: strangers could fill the log.
    QCOMPARE(f.log->count(f.heardLine("", announcedSerial, kAddressA)), announcedSerial == kSerialUnknown ? 0 : 1);

    const DeviceModel a = f.stored(kSerialA);
    QCOMPARE(a.ip(), written ? QString::fromLatin1(kAddressA) : storedIp);
    QCOMPARE(a.version(), expectedVersion);
    QCOMPARE(a.active(), false); // online flags wait for the window's end
    QCOMPARE(a.name(), QStringLiteral("Sala"));
    QCOMPARE(f.settings->deviceWrites, written ? 1 : 0);
    QCOMPARE(f.monitor->monitorHasStateChanges(), written);
    QCOMPARE(f.stored(kSerialB).ip(), QString::fromLatin1(kAddressB));
    QCOMPARE(f.settings->devices().size(), 2); // the monitor never adds devices

    f.monitor->ingestStateChanges();
    QCOMPARE(f.monitor->monitorHasStateChanges(), false);
}

// One device heard from two addresses in turn, hundreds of times: the first
// change is written at once, the rest at most once per pace, and the last
// address heard is the one stored.
void tst_device_monitor::flappingAddressIsWrittenAtAPace()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, kAddressA, "1.23", false)}));
    constexpr const char *kOther = "127.0.0.62";
    auto *here = f.addDevice(kAddressA, kSerialA);
    auto *there = f.addDevice(kOther, kSerialA);
    QVERIFY(here && there);
    test::awaitTask(f.monitor->scanDevices(false, kLongWindow, true));
    QElapsedTimer flood;
    flood.start();
    constexpr int kRounds = 200;
    const QString last = f.heardLine("", kSerialA, kOther);
    for (int i = 1; i <= kRounds; ++i) {
        QVERIFY(here->announceNow());
        QVERIFY(there->announceNow());
        // A few dozen datagrams in flight at most: a stalled reader must not
        // lose any to a full socket buffer.
        if (i % 20 == 0)
            QTRY_COMPARE_WITH_TIMEOUT(f.log->count(last), i, 30000);
    }
    // The pace after the flood writes what was heard last, and says how much
    // it left out.
    QTRY_VERIFY_WITH_TIMEOUT(!f.log->messages().filter(QStringLiteral("address or firmware changes heard")).isEmpty(),
                             10000);
    const qint64 elapsed = flood.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(f.stored(kSerialA).ip(), QString::fromLatin1(kOther), 10000);
    // Once at once, then at most once per pace while the flood lasted, and
    // once after it; one write per announcement before.
    const int bound = 3 + int(elapsed / 250);
    QVERIFY2(f.settings->deviceWrites <= bound,
             qPrintable(QStringLiteral("%1 writes in %2 ms").arg(f.settings->deviceWrites).arg(elapsed)));
    QVERIFY(f.settings->deviceWrites < kRounds);
}

// Windows that run their whole length: each end uses the serials of its own
// window only.
void tst_device_monitor::onlineFlagsAtWindowEnds()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, kAddressA, "1.23", true),
                     storedDevice(kSerialB, kAddressB, "1.23", true)}));
    auto *a = f.addDevice(kAddressA, kSerialA);
    auto *b = f.addDevice(kAddressB, kSerialB);
    QVERIFY(a && b);
    const auto windowOver = [&] { return QTest::qWaitFor([&] { return !f.monitor->udpSocket(); }, test::kWaitMs); };

    test::awaitTask(f.monitor->scanDevices(false, kShortWindow, true));
    QVERIFY(f.announceAndWait(a, f.heardLine("", kSerialA, kAddressA)));
    QCOMPARE(f.settings->deviceWrites, 0);
    QVERIFY(windowOver());
    QCOMPARE(f.stored(kSerialA).active(), true);
    QCOMPARE(f.stored(kSerialB).active(), false);
    QCOMPARE(f.settings->deviceWrites, 1);
    QVERIFY(f.monitor->monitorHasStateChanges());
    f.monitor->ingestStateChanges();

    // Nobody announces in the second window: A was heard only in the first one,
    // and B, already offline, is not written again.
    test::awaitTask(f.monitor->scanDevices(true, kShortWindow, true));
    QVERIFY(windowOver());
    QCOMPARE(f.stored(kSerialA).active(), false);
    QCOMPARE(f.stored(kSerialB).active(), false);
    QCOMPARE(f.settings->deviceWrites, 2);

    // B comes back in the third window.
    test::awaitTask(f.monitor->scanDevices(false, kShortWindow, true));
    QVERIFY(f.announceAndWait(b, f.heardLine("", kSerialB, kAddressB)));
    QVERIFY(windowOver());
    QCOMPARE(f.stored(kSerialB).active(), true);
    QCOMPARE(f.stored(kSerialA).active(), false);
    QCOMPARE(f.settings->deviceWrites, 3);
}

// A window that does not run its whole length has not listened long enough to
// call a device silent: it marks nobody offline, but a device it heard is
// online. However it is cut short: the scanner stopping the monitor to take
// the port, the socket closed, or a window bound in its place.
void tst_device_monitor::windowCutShortMarksNobodyOffline_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("monitor stopped, port freed") << 0;
    QTest::newRow("socket closed") << 1;
    QTest::newRow("another window bound") << 2;
}

void tst_device_monitor::windowCutShortMarksNobodyOffline()
{
    QFETCH(int, how);
    QVERIFY(f.setUp({storedDevice(kSerialA, kAddressA, "1.23", true),
                     storedDevice(kSerialB, kAddressB, "1.23", false)}));
    auto *b = f.addDevice(kAddressB, kSerialB);
    QVERIFY(b);

    test::awaitTask(f.monitor->scanDevices(false, kLongWindow, true));
    QVERIFY(f.announceAndWait(b, f.heardLine("", kSerialB, kAddressB)));
    if (how == 0)
        f.monitor->stopDeviceMonitor(true);
    else if (how == 1)
        f.monitor->stopServer();
    else
        test::awaitTask(f.monitor->scanDevices(false, kLongWindow, true));

    QCOMPARE(f.stored(kSerialA).active(), true);
    QCOMPARE(f.stored(kSerialB).active(), true);
    QCOMPARE(f.settings->deviceWrites, 1);
    f.reopenStore();
    QCOMPARE(f.stored(kSerialA).active(), true);
    f.monitor->stopServer();
}

void tst_device_monitor::silentDeviceOfflineWhenWindowTimesOut()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, kAddressA, "1.23", true)}));
    test::awaitTask(f.monitor->scanDevices(true, 300ms, true));
    QCOMPARE(f.stored(kSerialA).active(), false);
    QVERIFY(f.monitor->monitorHasStateChanges());
    QVERIFY(!f.monitor->udpSocket()); // the window closed its own socket
}

// The start-up page's scan: 4 seconds, awaited, online flags left as stored.
void tst_device_monitor::startUpScanKeepsOnlineFlags()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, "127.0.0.79", "1.23", false),
                     storedDevice(kSerialB, kAddressB, "1.23", true)}));
    auto *a = f.addDevice(kAddressA, kSerialA, 124);
    QVERIFY(a);
    QTimer::singleShot(50ms, a, [a] { a->announceNow(); });

    test::awaitTask(f.monitor->scanDevices(true, 4s));

    QCOMPARE(f.log->count(f.heardLine("", kSerialA, kAddressA)), 1);
    QCOMPARE(f.stored(kSerialA).ip(), QString::fromLatin1(kAddressA));
    QCOMPARE(f.stored(kSerialA).version(), QStringLiteral("1.24"));
    QCOMPARE(f.stored(kSerialA).active(), false);
    QCOMPARE(f.stored(kSerialB).active(), true);
    QCOMPARE(f.settings->deviceWrites, 1);
    QVERIFY(!f.monitor->udpSocket());

    f.reopenStore();
    QCOMPARE(f.stored(kSerialA).ip(), QString::fromLatin1(kAddressA));
    QCOMPARE(f.stored(kSerialA).version(), QStringLiteral("1.24"));
}

void tst_device_monitor::cycleBounds_data()
{
    QTest::addColumn<int>("cycle"); // -1: none given
    QTest::addColumn<QString>("startLine");
    QTest::newRow("default") << -1 << "MONITOR [ScannerPageController] --> START [8000ms]";
    QTest::newRow("below the range") << 5 << "MONITOR [ScannerPageController] --> START [8000ms]";
    QTest::newRow("inside the range") << 12 << "MONITOR [ScannerPageController] --> START [12000ms]";
    QTest::newRow("above the range") << 30 << "MONITOR [ScannerPageController] --> START [20000ms]";
}

void tst_device_monitor::cycleBounds()
{
    QFETCH(int, cycle);
    QFETCH(QString, startLine);
    QVERIFY(f.setUp({}));
    test::awaitTask(f.monitor->startDeviceMonitor(kScanner, cycle < 0 ? std::nullopt : std::optional<int>(cycle)));
    QCOMPARE(f.log->messages().filter("START"), QStringList{startLine});
    f.monitor->stopDeviceMonitor(true);
}

void tst_device_monitor::restartUnderAnotherLabel()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, "127.0.0.79", "1.23", true)}));
    auto *a = f.addDevice(kAddressA, kSerialA);
    QVERIFY(a);

    test::awaitTask(f.monitor->startDeviceMonitor(kOverlay));
    QVERIFY(f.announceAndWait(a, f.heardLine(kOverlay, kSerialA, kAddressA)));
    QVERIFY(f.monitor->monitorHasStateChanges());

    test::awaitTask(f.monitor->startDeviceMonitor(kScanner, 8));
    QCOMPARE(f.log->count("MONITOR [LoadingOverlayController] --> STOP"), 1);
    QCOMPARE(f.log->count("MONITOR [ScannerPageController] --> START [8000ms]"), 1);
    QVERIFY(!f.monitor->monitorHasStateChanges());
    // The new user's window listens under its own label.
    QVERIFY(f.announceAndWait(a, f.heardLine(kScanner, kSerialA, kAddressA)));

    // The same user again changes nothing: no second START, same window.
    QUdpSocket *socket = f.monitor->udpSocket();
    test::awaitTask(f.monitor->startDeviceMonitor(kScanner, 20));
    QCOMPARE(f.log->messages().filter("START").size(), 2);
    QCOMPARE(f.monitor->udpSocket(), socket);

    f.monitor->stopDeviceMonitor(true);
    QCOMPARE(f.log->count("MONITOR [ScannerPageController] --> STOP"), 1);
    QVERIFY(!f.monitor->udpSocket());
}

// The first window of a start, cut short the way the scanner stops the monitor
// before it listens itself.
void tst_device_monitor::stopInTheMiddleOfAWindow()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, kAddressA, "1.23", false),
                     storedDevice(kSerialB, kAddressB, "1.23", true)}));
    auto *a = f.addDevice(kAddressA, kSerialA);
    auto *b = f.addDevice(kAddressB, kSerialB);
    QVERIFY(a && b);

    test::awaitTask(f.monitor->startDeviceMonitor(kScanner));
    QVERIFY(f.announceAndWait(a, f.heardLine(kScanner, kSerialA, kAddressA)));
    QCOMPARE(f.settings->deviceWrites, 0);

    // A was heard; B, silent so far, is not called offline by half a window.
    f.monitor->stopDeviceMonitor(true);
    QCOMPARE(f.stored(kSerialA).active(), true);
    QCOMPARE(f.stored(kSerialB).active(), true);
    QCOMPARE(f.settings->deviceWrites, 1);
    QCOMPARE(f.log->count("MONITOR [ScannerPageController] --> STOP"), 1);
    QVERIFY(!f.monitor->udpSocket());

    // Nothing listens any more: the port is free for the scanner.
    QUdpSocket scanner;
    QVERIFY(scanner.bind(QHostAddress::AnyIPv4, f.port, QAbstractSocket::DontShareAddress));
    QVERIFY(b->announceNow());
    QVERIFY(QTest::qWaitFor([&] { return scanner.hasPendingDatagrams(); }, test::kWaitMs));
    QCOMPARE(f.settings->deviceWrites, 1);
}

void tst_device_monitor::bindFailureFailsTheScan()
{
    QVERIFY(f.setUp({storedDevice(kSerialA, kAddressA, "1.23", true)}));
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, f.port, QAbstractSocket::DontShareAddress));
    QVERIFY_THROWS_EXCEPTION(AppException, test::awaitTask(f.monitor->scanDevices(true, 200ms, true)));
    QCOMPARE(f.settings->deviceWrites, 0);
    QCOMPARE(f.stored(kSerialA).active(), true);
}

QTEST_GUILESS_MAIN(tst_device_monitor)
#include "tst_device_monitor.moc"
