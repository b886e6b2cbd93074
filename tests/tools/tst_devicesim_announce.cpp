// UDP announcements of the simulator and the identities they carry.
#include "announcement.h"
#include "device_simulator.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace velanto::devicesim;

namespace {
// The device options and control commands below spell these addresses out again, so a change here
// has to be made there too.
const QHostAddress kAddress(QStringLiteral("127.0.0.56"));
const QHostAddress kOtherAddress(QStringLiteral("127.0.0.57"));
constexpr int kQuietMs = 3600 * 1000; // no periodic announcement gets in the way
} // namespace

// Each test gets a fresh simulator and a fresh UDP socket that stands for the listening
// application. start() directs the announcements to that socket and receive() takes them from it
// one at a time, in the order they were queued.
class tst_devicesim_announce : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void periodicAnnouncements();
    void stopAnnouncing();
    void newSenderAddress();
    void shortDatagram();
    void derivedIdentity();
    void deviceOptions_data();
    void deviceOptions();

private:
    // Target and interval are set before the device is added, so it never exists here with another
    // target. Returns null after printing the reason, which is why the callers check the pointer
    // first; they use it only until cleanup() destroys the simulator.
    SimulatedDevice *start(const QString &deviceOption, int intervalMs = kQuietMs)
    {
        DeviceProfile profile;
        QString error;
        if (!parseDeviceOption(deviceOption, profile, &error)) {
            qWarning() << error;
            return nullptr;
        }
        m_simulator->setAnnounceTarget(QHostAddress::LocalHost, m_receiver->localPort());
        m_simulator->setAnnounceInterval(intervalMs);
        SimulatedDevice *device = m_simulator->addDevice(profile, &error);
        if (!device)
            qWarning() << error;
        return device;
    }
    // Waits up to three seconds while the event loop runs, which the simulator needs in order to
    // send. On a time-out the datagram is empty, so a size or content check in the caller fails
    // instead of hanging.
    QNetworkDatagram receive()
    {
        if (!QTest::qWaitFor([&] { return m_receiver->hasPendingDatagrams(); }, 3000))
            return {};
        return m_receiver->receiveDatagram();
    }

    std::unique_ptr<DeviceSimulator> m_simulator;
    std::unique_ptr<QUdpSocket> m_receiver;
};

void tst_devicesim_announce::init()
{
    m_receiver = std::make_unique<QUdpSocket>();
    // Port 0 lets the system pick a free port; start() reads it back with localPort(), so the
    // socket must be bound before a device is added.
    QVERIFY(m_receiver->bind(QHostAddress::LocalHost, 0));
    m_simulator = std::make_unique<DeviceSimulator>();
}

void tst_devicesim_announce::cleanup()
{
    // The sender goes before the receiver, the reverse of init().
    m_simulator.reset();
    m_receiver.reset();
}

void tst_devicesim_announce::layout_data()
{
    QTest::addColumn<QString>("deviceOption");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("firmware");

    // The expected bytes are those on the wire: the hex text 1A2B3C becomes three bytes, and
    // firmware 123 is 0x007b, sent low byte first as 7b 00. The explicit lengths keep zero bytes,
    // at which a plain C string would end.
    QTest::newRow("full serial") << "127.0.0.56,RE8r8,mac=1A2B3C,serial=SN0123456789ABCD,fw=123"
                                 << QByteArray("\x1a\x2b\x3c", 3) << QByteArray("SN0123456789ABCD")
                                 << QByteArray("\x7b\x00", 2);
    // A serial of three characters is filled up with 13 zero bytes to the fixed 16. Firmware 256
    // is 0x0100 and arrives as 00 01, which a swapped byte order would turn into 1.
    QTest::newRow("short serial, high firmware") << "127.0.0.56,RA4z4,mac=000aff,serial=ABC,fw=256"
                                                 << QByteArray("\x00\x0a\xff", 3)
                                                 << QByteArray("ABC") + QByteArray(13, '\0')
                                                 << QByteArray("\x00\x01", 2);
}

void tst_devicesim_announce::layout()
{
    QFETCH(QString, deviceOption);
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, firmware);
    SimulatedDevice *device = start(deviceOption);
    QVERIFY(device);
    QVERIFY(device->announceNow());

    const QNetworkDatagram datagram = receive();
    const QByteArray payload = datagram.data();
    // The last field checked starts at 45 and takes two bytes, hence 47. The serial covers 29 to
    // 44 and the MAC 23 to 25.
    QVERIFY(payload.size() >= 47);
    QCOMPARE(payload.mid(23, 3), mac);
    QCOMPARE(payload.mid(29, 16), serial);
    QCOMPARE(payload.mid(45, 2), firmware);
    QCOMPARE(datagram.senderAddress(), kAddress);
}

void tst_devicesim_announce::periodicAnnouncements()
{
    SimulatedDevice *device = start(QStringLiteral("127.0.0.56,RE8r8"), 50);
    QVERIFY(device);
    // The spy counts the announcements sent from here on; three of them show that the timer
    // repeats and does not fire just once.
    QSignalSpy announced(device, &SimulatedDevice::announced);
    QTRY_VERIFY_WITH_TIMEOUT(announced.size() >= 3, 5000);
    // The datagrams wait in the socket's queue and this reads the oldest. It equals the current
    // announcement because nothing about the device has changed in between.
    QVERIFY(receive().data() == device->announcement());
}

void tst_devicesim_announce::stopAnnouncing()
{
    SimulatedDevice *device = start(QStringLiteral("127.0.0.56,RE8r8"));
    QVERIFY(device);
    QVERIFY(m_simulator->runControl(QStringLiteral("announcing 127.0.0.56 off")).ok);
    // While announcing is off, a direct call is refused as well and says so by returning false.
    // The short datagram below is still sent, and so serves as a marker.
    QVERIFY(!device->announceNow());
    QVERIFY(device->sendShortDatagram(10));
    // The first datagram to arrive is the short one: nothing was announced before it.
    QCOMPARE(receive().data().size(), 10);
    QVERIFY(m_simulator->runControl(QStringLiteral("announcing 127.0.0.56 on")).ok);
    // With the interval of an hour no periodic announcement would come within the wait, so one is
    // asked for.
    QVERIFY(m_simulator->runControl(QStringLiteral("announce-now 127.0.0.56")).ok);
    QCOMPARE(receive().data(), device->announcement());
}

void tst_devicesim_announce::newSenderAddress()
{
    SimulatedDevice *device = start(QStringLiteral("127.0.0.56,RE8r8"));
    QVERIFY(device);
    // Only the source address of the announcements changes; the device itself keeps its address,
    // as checked below.
    QVERIFY(m_simulator->runControl(QStringLiteral("announce-from 127.0.0.56 127.0.0.57")).ok);
    QVERIFY(device->announceNow());
    QCOMPARE(receive().senderAddress(), kOtherAddress);
    // The command port has stayed where it was.
    QCOMPARE(device->address(), kAddress);

    QVERIFY(m_simulator->runControl(QStringLiteral("announce-from 127.0.0.56 127.0.0.56")).ok);
    QVERIFY(m_simulator->runControl(QStringLiteral("move 127.0.0.56 127.0.0.58")).ok);
    QVERIFY(device->announceNow());
    QCOMPARE(receive().senderAddress(), QHostAddress(QStringLiteral("127.0.0.58")));
}

void tst_devicesim_announce::shortDatagram()
{
    SimulatedDevice *device = start(QStringLiteral("127.0.0.56,RE8r8"));
    QVERIFY(device);
    QVERIFY(m_simulator->runControl(QStringLiteral("short-datagram 127.0.0.56")).ok);
    const QNetworkDatagram datagram = receive();
    // Without a size the command sends 46 bytes, one fewer than the 47 that layout() needs: the
    // second firmware byte, at offset 46, is cut off.
    QCOMPARE(datagram.data().size(), 46);
    QCOMPARE(datagram.data(), device->announcement().left(46));
}

void tst_devicesim_announce::derivedIdentity()
{
    DeviceProfile first;
    DeviceProfile again;
    DeviceProfile other;
    QVERIFY(parseDeviceOption(QStringLiteral("127.0.0.2,RE8r8"), first, nullptr));
    // Same address but another model and role: the derived MAC and serial may depend on the
    // address alone, so that a device keeps its identity from run to run.
    QVERIFY(parseDeviceOption(QStringLiteral("127.0.0.2,RA4z4,slave"), again, nullptr));
    QVERIFY(parseDeviceOption(QStringLiteral("127.0.0.3,RE8r8"), other, nullptr));
    QCOMPARE(first.macAddress, again.macAddress);
    QCOMPARE(first.serial, again.serial);
    QVERIFY(first.macAddress != other.macAddress);
    QVERIFY(first.serial != other.serial);
    // A derived MAC is six lower-case hex digits, and a derived serial fills all 16 characters, so
    // it needs no padding in the announcement.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{6}$")).match(first.macAddress).hasMatch());
    QCOMPARE(first.serial.size(), 16);
}

// The limits follow from the announcement's fields: 65535 is the largest firmware number that fits
// in two bytes, and the rejected serial has 17 characters for a field of 16.
void tst_devicesim_announce::deviceOptions_data()
{
    QTest::addColumn<QString>("deviceOption");
    QTest::addColumn<bool>("valid");
    QTest::newRow("smallest") << "127.0.0.2,RA4z4" << true;
    QTest::newRow("every field") << "127.0.0.2,RE8r8,slave,mac=ABCDEF,serial=X,fw=65535" << true;
    QTest::newRow("outside loopback") << "192.168.0.2,RE8r8" << false;
    QTest::newRow("unknown model") << "127.0.0.2,RA8z8" << false;
    QTest::newRow("no model") << "127.0.0.2" << false;
    QTest::newRow("short MAC") << "127.0.0.2,RE8r8,mac=abcde" << false;
    QTest::newRow("long serial") << "127.0.0.2,RE8r8,serial=0123456789abcdefg" << false;
    QTest::newRow("firmware too big") << "127.0.0.2,RE8r8,fw=65536" << false;
    QTest::newRow("unknown field") << "127.0.0.2,RE8r8,colour=red" << false;
}

void tst_devicesim_announce::deviceOptions()
{
    QFETCH(QString, deviceOption);
    QFETCH(bool, valid);
    DeviceProfile profile;
    QString error;
    QCOMPARE(parseDeviceOption(deviceOption, profile, &error), valid);
    // An error text is set exactly when the option is refused; start() relies on it to report why.
    QCOMPARE(error.isEmpty(), valid);
}

QTEST_GUILESS_MAIN(tst_devicesim_announce)
#include "tst_devicesim_announce.moc"
