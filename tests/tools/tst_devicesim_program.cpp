// The devicesim program as scripts and people use it.
#include "tools/devicesim_test_client.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

namespace {
const QString kAddress = QStringLiteral("127.0.0.59");
} // namespace

// Each test starts the built devicesim as a child process and judges it from outside: by its
// output lines, its exit code, its datagrams and its TCP answers. startProgram() launches it with
// the path found in initTestCase().
class tst_devicesim_program : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void servesUntilTerminated();
    void quitOnControlInput();
    void refusesAddressesOutsideLoopback_data();
    void refusesAddressesOutsideLoopback();
    void helpExplainsEveryFault();

private:
    // A true result means only that the process was started. The program may still refuse its
    // arguments afterwards, which the refusal tests rely on.
    bool startProgram(QProcess &process, const QStringList &arguments)
    {
        process.setProgram(m_program);
        process.setArguments(arguments);
        process.start();
        return process.waitForStarted(5000);
    }
    QString m_program;
};

void tst_devicesim_program::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/devicesim");
    // QSKIP in initTestCase() skips the whole test class, so a build without the tool does not
    // count as failed.
    if (!QFileInfo(m_program).isExecutable())
        QSKIP("devicesim is not built");
}

void tst_devicesim_program::servesUntilTerminated()
{
    QUdpSocket listener;
    // Port 0 lets the system pick a free port, which is read back below to form the announcement
    // target.
    QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
    QProcess process;
    QVERIFY(startProgram(process, {"--device", kAddress + ",RA4z4,slave,mac=ABC123,serial=SIM-PROGRAM-0001",
                                   "--announce-to", QStringLiteral("127.0.0.1:%1").arg(listener.localPort()),
                                   "--announce-every", "0.2", "--fault", "latency " + kAddress + " 10"}));
    // qWaitFor() runs the event loop, through which QProcess collects output; canReadLine() is
    // true only once a whole line has arrived.
    QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    QCOMPARE(QString::fromLatin1(process.readLine()).trimmed(),
             "device " + kAddress + " RA4z4 abc123 SIM-PROGRAM-0001");

    QVERIFY(QTest::qWaitFor([&] { return listener.hasPendingDatagrams(); }, 5000));
    QCOMPARE(listener.receiveDatagram().senderAddress(), QHostAddress(kAddress));

    TestLineClient client;
    QVERIFY(client.connectTo(QHostAddress(kAddress), 4998));
    // The device was started as a slave, where a four-input model reports its fourth input by the
    // link name: CH4 goes in and CH8 comes back.
    QCOMPARE(client.ask("qz_zone_channel_set,abc123,Z1,CH4"), QStringList{"qz_zone_channel_set,abc123,Z1,CH8"});

    // The "ok" is read before the client asks again, so the query cannot overtake the model
    // change.
    process.write(QStringLiteral("dezor %1 on\n").arg(kAddress).toLatin1());
    QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    QCOMPARE(process.readLine().trimmed(), QByteArray("ok"));
    QCOMPARE(client.ask("qz_leds_cfg_get,abc123"), QStringList{"qz_leds_cfg_get,abc123,DEZOR"});

    // The end of the control input is not the end of the service.
    process.closeWriteChannel();
    // The pause gives the program time to react to the closed input. Checking at once would also
    // pass for a program that was just about to exit.
    QTest::qWait(200);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(client.ask("qz_vol_get,abc123,Z1"), QStringList{"qz_vol_set,abc123,Z1,50"});

    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    // On Unix terminate() sends SIGTERM. A process killed by that signal counts as CrashExit, so
    // NormalExit with code 0 needs the program to handle the signal and leave by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void tst_devicesim_program::quitOnControlInput()
{
    QProcess process;
    QVERIFY(startProgram(process, {"--device", kAddress + ",RE8r8", "--announce-to", "127.0.0.1:9"}));
    QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    process.write("quit\n");
    if (!process.waitForFinished(5000)) {
        // QFAIL returns from the test at once, so the process is stopped and reaped first.
        process.kill();
        process.waitForFinished(5000);
        QFAIL("quit did not stop the program");
    }
    QCOMPARE(process.exitCode(), 0);
}

void tst_devicesim_program::refusesAddressesOutsideLoopback_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("device") << QStringList{"--device", "192.168.1.20,RE8r8"};
    // The device itself is valid here, so the refusal can only come from the announcement target.
    QTest::newRow("announcement target") << QStringList{"--device", kAddress + ",RE8r8", "--announce-to", "10.0.0.255:4055"};
    QTest::newRow("no device") << QStringList{};
}

void tst_devicesim_program::refusesAddressesOutsideLoopback()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    QVERIFY(startProgram(process, arguments));
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
        QFAIL("the program did not refuse to start");
    }
    QVERIFY(process.exitCode() != 0);
    // Device lines go to standard output, so a refused start must leave it empty and give its
    // reason on standard error.
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(!process.readAllStandardError().isEmpty());
}

void tst_devicesim_program::helpExplainsEveryFault()
{
    QProcess process;
    QVERIFY(startProgram(process, {"--help"}));
    QVERIFY(process.waitForFinished(5000));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // "announce " keeps its trailing space so that it matches the control command and not
    // "--announce-to" or "announce-from".
    for (const char *word : {"--device", "--announce-to", "--announce-every", "--fault", "latency", "noreply",
                             "split", "close-after", "error", "model-unknown", "dezor", "announce ",
                             "announcing", "announce-from", "short-datagram", "move", "quit"})
        QVERIFY2(help.contains(QLatin1String(word)), word);
}

QTEST_GUILESS_MAIN(tst_devicesim_program)
#include "tst_devicesim_program.moc"
