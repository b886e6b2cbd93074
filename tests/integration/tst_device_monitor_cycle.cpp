// The monitor's own cycle: the first window of a start and the windows of the
// timer. Kept apart from the other monitor tests because a cycle lasts at
// least 8 seconds.
#include <QtTest>

#include "integration/monitor_fixture.h"
#include "support/await_task.h"

using namespace velanto;
using test::storedDevice;

namespace {
const QByteArray kSerialSilent = test::serialBytes("OV-CYC-SILENT");
const QByteArray kSerialLate = test::serialBytes("OV-CYC-LATE");
constexpr const char *kAddressSilent = "127.0.0.70";
constexpr const char *kAddressLate = "127.0.0.71";
constexpr const char *kAddressLateMoved = "127.0.0.72";
const QString kScanner = QStringLiteral("ScannerPageController");
constexpr int kCycleWaitMs = 15000; // bounds a wait for the 8-second window's end
} // namespace

class tst_device_monitor_cycle : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { f.tearDown(); }

    // The first window ends with an online-flag update and the timer's window
    // follows; stopping cancels that window, which ends with what it heard.
    void timerWindowsFollowTheFirst()
    {
        QVERIFY(f.setUp({storedDevice(kSerialSilent, kAddressSilent, "1.23", true),
                         storedDevice(kSerialLate, kAddressLate, "1.23", false)}));
        auto *late = f.addDevice(kAddressLate, kSerialLate);
        QVERIFY(late);

        test::awaitTask(f.monitor->startDeviceMonitor(kScanner));
        QVERIFY(QTest::qWaitFor([&] { return !f.stored(kSerialSilent).active(); }, kCycleWaitMs));
        QCOMPARE(f.stored(kSerialLate).active(), false);
        f.monitor->ingestStateChanges();

        // Only a window of the timer can hear this: the first one is over.
        QVERIFY(late->announceFrom(QHostAddress(QString::fromLatin1(kAddressLateMoved))));
        late->setAnnounceInterval(100);
        QVERIFY(QTest::qWaitFor([&] { return f.stored(kSerialLate).ip() == QLatin1String(kAddressLateMoved); },
                                kCycleWaitMs));
        QVERIFY(f.monitor->monitorHasStateChanges());
        QCOMPARE(f.stored(kSerialLate).active(), false);

        f.monitor->stopDeviceMonitor();
        QCOMPARE(f.stored(kSerialLate).active(), true);
        QCOMPARE(f.stored(kSerialSilent).active(), false);
        QVERIFY(!f.monitor->udpSocket());
        QCOMPARE(f.log->messages().filter("STOP"), QStringList{"MONITOR [ScannerPageController] --> STOP"});
    }

private:
    test::MonitorFixture f;
};

QTEST_GUILESS_MAIN(tst_device_monitor_cycle)
#include "tst_device_monitor_cycle.moc"
