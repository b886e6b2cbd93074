// Fault modes of the simulator, set through the library and the control language.
#include "tools/devicesim_test_client.h"

#include "device_simulator.h"

#include <QtTest>

#include <memory>

using namespace velanto::devicesim;

namespace {
// Kept as text because it is pasted into device options and control commands; the other one is
// compared with what the device reports.
const QString kAddress = QStringLiteral("127.0.0.53");
const QHostAddress kMovedAddress(QStringLiteral("127.0.0.54"));
} // namespace

// Every test starts with one new RE8r8 device without faults. A fault is set on it directly or by
// a control command, and its effect is then read over real TCP connections, as a controller would
// see it.
class tst_devicesim_faults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noReplyStillActs();
    void errorText_data();
    void errorText();
    void splitReplyArrivesWhole();
    void latencyKeepsOrder();
    void closeAfterRequests();
    void modelFaults();
    void clearRestoresAnswers();
    void moveToAnotherAddress();
    void dropClosesOpenConnections();
    void controlCommands_data();
    void controlCommands();

private:
    // Puts the device's MAC in place of the word MAC, for requests and expected replies alike, so
    // that "qz_vol_get,MAC,Z1" fits whatever identity the device was given. The copy is needed
    // because replace() changes the string it is called on.
    QString line(const QString &text) const
    {
        return QString(text).replace(QLatin1String("MAC"), m_device->macAddress());
    }
    // Returns null when no connection is made within the client's wait of three seconds, so
    // callers check it before use. A connected client does not yet mean that the device has taken
    // the connection; tests that depend on this also wait for connectionCount().
    std::unique_ptr<TestLineClient> connectClient(const QHostAddress &address)
    {
        auto client = std::make_unique<TestLineClient>();
        if (!client->connectTo(address, m_device->port()))
            return nullptr;
        return client;
    }
    std::unique_ptr<TestLineClient> connectClient() { return connectClient(m_device->address()); }

    std::unique_ptr<DeviceSimulator> m_simulator;
    SimulatedDevice *m_device = nullptr;
};

void tst_devicesim_faults::init()
{
    m_simulator = std::make_unique<DeviceSimulator>();
    DeviceProfile profile;
    QString error;
    QVERIFY(parseDeviceOption(kAddress + QStringLiteral(",RE8r8"), profile, &error));
    m_device = m_simulator->addDevice(profile, &error);
    // The later tests use m_device without checking it, so a failure to add the device ends the
    // test here, with the reason.
    QVERIFY2(m_device, qPrintable(error));
}

void tst_devicesim_faults::cleanup()
{
    m_simulator.reset();
}

void tst_devicesim_faults::noReplyStillActs()
{
    auto client = connectClient();
    auto other = connectClient();
    QVERIFY(client && other);
    // Both connections must be known to the device before the change, or the second client could
    // miss the news of it.
    QTRY_COMPARE(m_device->connectionCount(), 2);
    m_device->setNoReply({QStringLiteral("qz_vol_set"), QStringLiteral("qz_bal_get")});

    client->sendLine(line("qz_vol_set,MAC,Z1,30"));
    client->sendLine(line("qz_bal_get,MAC,Z1"));
    // This word is not silenced and marks the end of the silence. A get is answered in the form of
    // a set, and the 30 in it shows that the unanswered set took effect.
    client->sendLine(line("qz_vol_get,MAC,Z1"));
    // Nothing for the two silenced words comes before the answer to the third.
    QCOMPARE(client->readLines(1), QStringList{line("qz_vol_set,MAC,Z1,30")});
    // The other controllers still hear of the change.
    QCOMPARE(other->readLine(), line("qz_vol_set,MAC,Z1,30"));

    QVERIFY(m_simulator->runControl("noreply " + kAddress + " all").ok);
    QSignalSpy received(m_device, &SimulatedDevice::requestReceived);
    client->sendLine(line("qz_power_get,MAC,Z1"));
    // The request must have arrived while every word was still silenced; lifting the silence
    // earlier could let its answer through.
    QTRY_COMPARE(received.size(), 1);
    QVERIFY(m_simulator->runControl("noreply " + kAddress + " none").ok);
    // An answer to the earlier power request would be read here first and fail the comparison.
    QCOMPARE(client->ask(line("qz_eq_lock_get,MAC,Z1")), QStringList{line("qz_eq_lock_get,MAC,Z1,OFF")});
}

// ADDR and MAC are placeholders that the test fills in, since the rows are written without a
// device at hand.
void tst_devicesim_faults::errorText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("failed");
    QTest::newRow("named word") << "error ADDR qz_vol_set" << "qz_vol_set,MAC,Z1,30" << true;
    QTest::newRow("other word unaffected") << "error ADDR qz_vol_set" << "qz_bal_set,MAC,Z1,30" << false;
    QTest::newRow("every word") << "error ADDR all" << "qz_leds_cfg_get,MAC" << true;
}

void tst_devicesim_faults::errorText()
{
    QFETCH(QString, control);
    QFETCH(QString, request);
    QFETCH(bool, failed);
    QVERIFY(m_simulator->runControl(control.replace("ADDR", kAddress)).ok);
    auto client = connectClient();
    QVERIFY(client);
    // A reply that never comes gives an empty string. It is ruled out first, because it would
    // otherwise pass as "no error" in the row for the unaffected word.
    const QString reply = client->ask(line(request)).value(0);
    QVERIFY(!reply.isEmpty());
    QCOMPARE(reply.toUpper().contains("ERROR"), failed);
    if (failed) {
        // The forced error has to differ from the zone mode error, so that the two can be told
        // apart.
        QVERIFY(!reply.contains("zone_mode_error"));
        // A refused setting changes nothing.
        QCOMPARE(m_device->state().zone("Z1")->volume, 50);
    }
}

void tst_devicesim_faults::splitReplyArrivesWhole()
{
    QVERIFY(m_simulator->runControl("split " + kAddress + " 3 60").ok);
    auto client = connectClient();
    QVERIFY(client);
    int reads = 0;
    QByteArray firstPiece;
    connect(&client->socket, &QTcpSocket::readyRead, this, [&] {
        // peek() looks at the first piece without taking it, so the client still reads every byte
        // and can put the lines together.
        if (++reads == 1)
            firstPiece = client->socket.peek(client->socket.bytesAvailable());
    });
    // ZALL is answered with one line for each zone, Z1 to Z8, hence eight lines.
    const QStringList replies = client->ask(line("qz_vol_get,MAC,ZALL"), 8);
    QCOMPARE(replies.size(), 8);
    QCOMPARE(replies.first(), line("qz_vol_set,MAC,Z1,50"));
    QCOMPARE(replies.last(), line("qz_vol_set,MAC,Z8,50"));
    // At least two and not an exact number: TCP may join pieces before they are read.
    QVERIFY2(reads >= 2, qPrintable(QString::number(reads)));
    // The first piece stops in the middle of a line.
    QVERIFY(!firstPiece.isEmpty());
    QVERIFY(!firstPiece.endsWith("\r\n"));
}

void tst_devicesim_faults::latencyKeepsOrder()
{
    m_device->setLatency(150);
    // Replies are also sent in pieces, so two replies that overlapped would mix their bytes and no
    // longer give two whole lines.
    m_device->setSplit(2, 10);
    auto client = connectClient();
    QVERIFY(client);
    QSignalSpy received(m_device, &SimulatedDevice::requestReceived);
    client->sendLine(line("qz_vol_set,MAC,Z1,30"));
    // The first request must be taken while the delay is still 150 ms; only then does the second
    // one, without delay, have a reply to overtake.
    QTRY_COMPARE(received.size(), 1);
    m_device->setLatency(0);
    client->sendLine(line("qz_vol_get,MAC,Z1"));
    // A later reply with less delay still waits for the earlier one.
    QCOMPARE(client->readLines(2), (QStringList{line("qz_vol_set,MAC,Z1,30"), line("qz_vol_set,MAC,Z1,30")}));
}

void tst_devicesim_faults::closeAfterRequests()
{
    QVERIFY(m_simulator->runControl("close-after " + kAddress + " 2").ok);
    auto client = connectClient();
    QVERIFY(client);
    QCOMPARE(client->ask(line("qz_vol_get,MAC,Z1")).size(), 1);
    // The request that reaches the limit is still answered in full; the connection closes only
    // after that reply.
    QCOMPARE(client->ask(line("qz_vol_get,MAC,Z2")), QStringList{line("qz_vol_set,MAC,Z2,50")});
    QVERIFY(client->waitForDisconnected());
    // The client may see the end of the connection before the device has removed it from its
    // count, so this waits.
    QTRY_COMPARE(m_device->connectionCount(), 0);

    // Every new connection gets its own count.
    auto next = connectClient();
    QVERIFY(next);
    // One request of the two allowed, so this connection must still be open afterwards.
    QCOMPARE(next->ask(line("qz_vol_get,MAC,Z3")).size(), 1);
    QVERIFY(next->socket.state() == QAbstractSocket::ConnectedState);
}

void tst_devicesim_faults::modelFaults()
{
    auto client = connectClient();
    QVERIFY(client);
    QVERIFY(m_simulator->runControl("dezor " + kAddress + " on").ok);
    QCOMPARE(client->ask(line("qz_leds_cfg_get,MAC")), QStringList{line("qz_leds_cfg_get,MAC,DEZOR")});
    // The first fault is still on: when both are set, the unknown command reply wins over the
    // DEZOR one.
    QVERIFY(m_simulator->runControl("model-unknown " + kAddress + " on").ok);
    QCOMPARE(client->ask(line("qz_leds_cfg_get,MAC")), QStringList{"Unknown command!"});
    // Only the model query is affected.
    QCOMPARE(client->ask(line("qz_vol_get,MAC,Z1")), QStringList{line("qz_vol_set,MAC,Z1,50")});
}

void tst_devicesim_faults::clearRestoresAnswers()
{
    // Both this and the next fault would alter the reply to the model query below, so the plain
    // RE8r8 shows that neither is left.
    m_device->setErrorReply({QStringLiteral("all")});
    m_device->setDezor(true);
    m_device->setLatency(100);
    QVERIFY(m_simulator->runControl("clear " + kAddress).ok);
    auto client = connectClient();
    QVERIFY(client);
    QCOMPARE(client->ask(line("qz_leds_cfg_get,MAC")), QStringList{line("qz_leds_cfg_get,MAC,RE8r8")});
}

void tst_devicesim_faults::moveToAnotherAddress()
{
    auto before = connectClient();
    QVERIFY(before);
    // The move should meet a connection that the device already holds, so that closing it is
    // really put to the test.
    QTRY_COMPARE(m_device->connectionCount(), 1);
    QVERIFY(m_simulator->runControl("move " + kAddress + " " + kMovedAddress.toString()).ok);
    QCOMPARE(m_device->address(), kMovedAddress);
    QVERIFY(before->waitForDisconnected());

    auto after = connectClient(kMovedAddress);
    QVERIFY(after);
    // The same port and MAC still answer at the new address; only the address has changed.
    QCOMPARE(after->ask(line("qz_vol_get,MAC,Z1")), QStringList{line("qz_vol_set,MAC,Z1,50")});

    QTcpSocket old;
    old.connectToHost(QHostAddress(kAddress), m_device->port());
    QVERIFY(QTest::qWaitFor([&] { return old.state() == QAbstractSocket::UnconnectedState; }, 3000));
    // A refused connection shows that nothing listens at the old address any more; the state alone
    // would look the same after another kind of failure.
    QCOMPARE(old.error(), QAbstractSocket::ConnectionRefusedError);
}

void tst_devicesim_faults::dropClosesOpenConnections()
{
    auto first = connectClient();
    auto second = connectClient();
    QVERIFY(first && second);
    // The command reports how many connections it closed, so both must have been counted by the
    // device before it runs.
    QTRY_COMPARE(m_device->connectionCount(), 2);
    const auto result = m_simulator->runControl("drop " + kAddress);
    QVERIFY(result.ok);
    QCOMPARE(result.output, QStringLiteral("dropped 2"));
    QVERIFY(first->waitForDisconnected());
    QVERIFY(second->waitForDisconnected());

    // The device still serves, and what it was told before stays.
    auto after = connectClient();
    QVERIFY(after);
    QCOMPARE(after->ask(line("qz_vol_get,MAC,Z1")), QStringList{line("qz_vol_set,MAC,Z1,50")});
}

void tst_devicesim_faults::controlCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("ok");
    QTest::newRow("latency") << "latency ADDR 100" << true;
    QTest::newRow("latency, not a number") << "latency ADDR soon" << false;
    QTest::newRow("noreply, unknown word") << "noreply ADDR qz_volume_get" << false;
    QTest::newRow("split with gap") << "split ADDR 4 20" << true;
    QTest::newRow("switch, not on or off") << "dezor ADDR yes" << false;
    QTest::newRow("every device") << "announcing all off" << true;
    // A valid loopback address is not enough: a device has to live there.
    QTest::newRow("unknown device") << "latency 127.0.0.99 100" << false;
    QTest::newRow("move outside loopback") << "move ADDR 10.0.0.1" << false;
    QTest::newRow("announce outside loopback") << "announce-to 192.168.0.10:4055" << false;
    QTest::newRow("announce-from outside loopback") << "announce-from ADDR 10.1.1.1" << false;
    QTest::newRow("fractional period") << "announce-every 0.5" << true;
    QTest::newRow("drop with an argument") << "drop ADDR now" << false;
    // The command itself is well formed; it is the volume of 500 that the device turns down, and
    // that refusal has to come back as a failed command.
    QTest::newRow("change refused by the device") << "announce ADDR qz_vol_set Z1 500" << false;
    QTest::newRow("unknown verb") << "frobnicate ADDR" << false;
}

// Each row runs on a new device, so no fault carries over from one row to the next. A refused
// command must explain itself with the "error: " prefix, and neither outcome may ask the simulator
// to quit.
void tst_devicesim_faults::controlCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, ok);
    const auto result = m_simulator->runControl(command.replace("ADDR", kAddress));
    QCOMPARE(result.ok, ok);
    QVERIFY(!result.quit);
    if (!ok)
        QVERIFY(result.output.startsWith("error: "));
}

QTEST_GUILESS_MAIN(tst_devicesim_faults)
#include "tst_devicesim_faults.moc"
