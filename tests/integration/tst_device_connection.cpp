// A device session (and the home page's sessions) against a simulated device
// over real loopback sockets: real connections, time-outs and disconnects.
#include <QtTest>

#include "support/coro_wait.h"
#include "support/device_fixture.h"

#include "core/device/device_sessions.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"
#include "modules/home/controllers/home_connections.h"

using namespace velanto;
using namespace velanto::devicesim;
using namespace testsupport;

namespace {
const QString kIp = QStringLiteral("127.0.0.101");
const QString kNobody = QStringLiteral("127.0.0.149");

struct Received {
    QStringList data;
    QList<QPair<QString, QString>> errors; // message, ip

    AllZonesParsedResponse records() const
    {
        AllZonesParsedResponse all;
        for (const QString &text : data)
            all += QzCmdBuilder::parseResponse(text);
        return all;
    }
    int count(OrvanaCommands cmd) const
    {
        int n = 0;
        for (const ParsedResponse &r : records())
            n += r.cmd == cmd;
        return n;
    }
};
// Whether the task ends without a failure.
bool finishes(QCoro::Task<void> task)
{
    try {
        test::awaitTask(std::move(task));
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

class tst_device_connection : public QObject {
    Q_OBJECT

    std::unique_ptr<DeviceSimulator> m_simulator;
    SimulatedDevice *m_device = nullptr;
    std::unique_ptr<DeviceSessions> m_sessions;
    DeviceSession *m_session = nullptr;
    Received m_received;

    QString mac() const { return m_device->macAddress(); }

    // Opens the device's session and listens to it, as the home page does.
    bool openAndListen()
    {
        m_session = m_sessions->session(kIp, mac());
        if (!finishes(m_session->open()))
            return false;
        follow(m_session);
        m_session->listen();
        return m_session->isListening();
    }
    void follow(DeviceSession *session)
    {
        connect(session, &DeviceSession::received, this, [this](const QString &text) { m_received.data.append(text); });
        connect(session, &DeviceSession::refused, this,
                [this](const QString &line) { m_received.errors.append({line, kIp}); });
        connect(session, &DeviceSession::failed, this,
                [this](const QString &message) { m_received.errors.append({message, kIp}); });
        connect(session, &DeviceSession::unconfirmed, this, [this](const UnconfirmedCommand &command) {
            if (command.reason == UnconfirmedCommand::Reason::TimedOut)
                m_received.errors.append({command.text(), kIp});
        });
    }

private slots:
    void init()
    {
        m_simulator = startDevice(kIp, &m_device);
        QVERIFY(m_simulator);
        m_sessions = std::make_unique<DeviceSessions>();
        m_received = {};
    }
    void cleanup()
    {
        m_sessions.reset();
        m_simulator.reset();
    }

    // Four whole-device queries outstanding at once: every zone answers each,
    // and none of them is reported as timed out (balance waits 4 s).
    void severalOutstandingQueriesAreAnswered()
    {
        QVERIFY(openAndListen());
        m_session->send(QzCmdBuilder::getPowerAll(mac()));
        m_session->send(QzCmdBuilder::getChannelAll(mac()));
        m_session->send(QzCmdBuilder::getVolumeAll(mac()));
        m_session->send(QzCmdBuilder::getBalanceAll(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzBalSet), 8, 5000);
        QCOMPARE(m_received.count(OrvanaCommands::qzPwrSet), 8);
        QCOMPARE(m_received.count(OrvanaCommands::qzZoneChannelSet), 8);
        QCOMPARE(m_received.count(OrvanaCommands::qzVolSet), 8);
        QCOMPARE(m_session->pending().waiting(), qsizetype(0));
        QCOMPARE(m_received.errors.size(), 0);
    }

    // Answers that reach us together or cut apart: each command is answered
    // by its own line, nothing is left waiting and nothing is reported.
    void answersAreMatchedWhateverTheReads_data()
    {
        QTest::addColumn<int>("chunks"); // the simulator cuts each reply in this many writes
        QTest::newRow("whole") << 1;
        QTest::newRow("cut mid-line") << 3;
    }
    void answersAreMatchedWhateverTheReads()
    {
        QFETCH(int, chunks);
        QVERIFY(openAndListen());
        if (chunks > 1)
            m_device->setSplit(chunks, 30);
        ZoneModel z1(ZoneModel::Fields{.id = QStringLiteral("Z1")});
        ZoneModel z2(ZoneModel::Fields{.id = QStringLiteral("Z2")});
        m_session->send(QzCmdBuilder::setEqualizerBlock(QStringLiteral("on"), mac(), z1));
        m_session->send(QzCmdBuilder::setEqualizerBlock(QStringLiteral("off"), mac(), z1));
        m_session->send(QzCmdBuilder::setVolume(mac(), 11, z1));
        m_session->send(QzCmdBuilder::setVolume(mac(), 22, z2));
        m_session->send(QzCmdBuilder::getVolumeAll(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzVolSet), 10, 5000);
        QCOMPARE(m_received.count(OrvanaCommands::qzEqBlockSet), 2);
        QCOMPARE(m_session->pending().waiting(), qsizetype(0));
        // No line is delivered cut or twice.
        for (const ParsedResponse &r : m_received.records())
            QVERIFY2(!r.data.isEmpty(), qPrintable(r.zoneId));
        QCOMPARE(m_received.errors.size(), 0);
    }

    void timeoutIsReportedAfterItsTime_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("seconds");
        QTest::newRow("volume query") << "qz_vol_get" << "qz_vol_get,MAC,ZALL" << 2;
        QTest::newRow("balance query") << "qz_bal_get" << "qz_bal_get,MAC,ZALL" << 4;
    }
    void timeoutIsReportedAfterItsTime()
    {
        QFETCH(QString, word);
        QFETCH(QString, line);
        QFETCH(int, seconds);
        QVERIFY(openAndListen());
        m_device->setNoReply({word});
        QElapsedTimer clock;
        clock.start();
        m_session->send(QString(line).replace(QLatin1String("MAC"), mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 8000);
        // A precise timer: the report never comes before its time.
        QVERIFY2(clock.elapsed() >= seconds * 1000, qPrintable(QString::number(clock.elapsed())));
        const QString expected = QStringLiteral("Cmd Timeout %1 - [%2][%3]").arg(seconds).arg(mac(), word);
        QCOMPARE(m_received.errors.first(), qMakePair(expected, kIp));
        QCOMPARE(m_session->pending().waiting(), qsizetype(0));
    }

    // A change announced by another controller before a command is not its
    // answer: the command the device never answers is reported.
    void announcedChangeIsNotTheNextCommandsAnswer()
    {
        QVERIFY(openAndListen());
        m_device->setNoReply({QStringLiteral("qz_vol_set")});
        m_device->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z1"), QStringLiteral("30")});
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzVolSet), 1, 5000);
        m_session->send(QStringLiteral("qz_vol_set,%1,Z1,31").arg(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QVERIFY(m_received.errors.first().first.startsWith(QLatin1String("Cmd Timeout 2 - [")));
    }

    // A refusal is the device's answer: told as a refusal, typed, and never
    // again as a time-out; the next reply is data on its own.
    void refusalThenDataAlone()
    {
        QVERIFY(openAndListen());
        QList<UnconfirmedCommand> unconfirmed;
        connect(m_session, &DeviceSession::unconfirmed, this,
                [&](const UnconfirmedCommand &command) { unconfirmed.append(command); });
        m_device->setErrorReply({QStringLiteral("qz_vol_get")});
        m_session->send(QzCmdBuilder::getVolumeAll(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QVERIFY(m_received.errors.first().first.toUpper().contains(QLatin1String("ERROR")));
        QCOMPARE(m_received.data.size(), 0);
        QCOMPARE(unconfirmed.size(), 1);
        QCOMPARE(unconfirmed.first().reason, UnconfirmedCommand::Reason::Refused);
        QCOMPARE(unconfirmed.first().word, OrvanaCommands::qzVolGet);
        m_device->clearFaults();
        m_session->send(QzCmdBuilder::getPowerAll(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzPwrSet), 8, 5000);
        for (const QString &text : std::as_const(m_received.data))
            QVERIFY(!text.toUpper().contains(QLatin1String("ERROR")));
        QCOMPARE(m_session->pending().waiting(), qsizetype(0));
        QCOMPARE(m_received.errors.size(), 1);
    }

    // The device closing the connection is a failure: reported once, the
    // listening stops, and a later send fails with "Bad state" (the text the
    // home controller reconnects on) and destroys the socket.
    void deviceClosingTheConnection()
    {
        QVERIFY(openAndListen());
        QPointer<DeviceTransport> socket = m_session->transport();
        m_device->setCloseAfter(1);
        m_session->send(QzCmdBuilder::getPowerAll(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QCOMPARE(m_received.count(OrvanaCommands::qzPwrSet), 8);
        QVERIFY(!m_session->isListening());
        const QString line = QzCmdBuilder::getVolumeAll(mac());
        try {
            m_session->send(line);
            QFAIL("send on a closed connection succeeded");
        } catch (const AppException &e) {
            QVERIFY2(e.message().startsWith("Enviar comando [" + kIp + "][" + line + "] -> Exception: Bad state"),
                     qPrintable(e.message()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 2000);
        QCOMPARE(m_received.errors.size(), 1);
    }

    // The home page's sessions, found by address or by MAC in any case.
    void sendFailures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("macAddress");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("socketDestroyed");
        QTest::newRow("neither address") << "qz_vol_get,a,ZALL" << "" << ""
                                         << "É necessário informar o IP ou o MAC Address" << false;
        QTest::newRow("unknown MAC") << "qz_vol_get,a,ZALL" << "" << "ffffff" << "MacAddress não encontrado" << false;
        QTest::newRow("unknown address") << "qz_vol_get,a,ZALL" << kNobody << ""
                                         << "Enviar comando [" + kNobody
                                                + "][qz_vol_get,a,ZALL] -> Exception: Conexão não encontrada"
                                         << false;
        QTest::newRow("no known command word") << "qz_nothing,a" << kIp << ""
                                               << "Enviar comando [" + kIp
                                                      + "][qz_nothing,a] -> Exception: Comando desconhecido"
                                               << true;
        QTest::newRow("line break inside a line")
            << "qz_vol_get,a,ZALL\r\nqz_cfg_default_set,a" << kIp << ""
            << "Enviar comando [" + kIp
                   + "][qz_vol_get,a,ZALL\r\nqz_cfg_default_set,a] -> Exception: Linha de comando inválida: só ASCII "
                     "visível, sem quebra de linha"
            << true;
    }
    void sendFailures()
    {
        QFETCH(QString, line);
        QFETCH(QString, ip);
        QFETCH(QString, macAddress);
        QFETCH(QString, message);
        QFETCH(bool, socketDestroyed);
        QObject owner;
        HomeConnections connections(&owner, m_sessions.get(), {}, {}, {});
        DeviceModel device(DeviceModel::Fields{.ip = kIp, .macAddress = mac()});
        QVERIFY(finishes(connections.open({device}, {})));
        QVERIFY(connections.isReady(mac().toUpper()));
        QPointer<DeviceTransport> socket = connections.find(kIp)->transport();
        QStringList requests;
        connect(m_device, &SimulatedDevice::requestReceived, this, [&](const QString &l) { requests << l; });
        try {
            connections.send(line, ip, macAddress);
            QFAIL("send succeeded");
        } catch (const AppException &e) {
            QCOMPARE(e.message(), message);
        }
        if (socketDestroyed)
            QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 2000);
        else
            QVERIFY(!socket.isNull());
        // A setting addressed by MAC in another case reaches the device and is confirmed.
        if (!socketDestroyed) {
            ZoneModel zone(ZoneModel::Fields{.id = QStringLiteral("Z3")});
            connections.send(QzCmdBuilder::setVolume(mac(), 42, zone), {}, mac().toUpper());
            QTRY_VERIFY_WITH_TIMEOUT(requests.contains(QzCmdBuilder::setVolume(mac(), 42, zone)), 5000);
        }
        // Nothing with a line break ever reaches the device.
        for (const QString &request : requests)
            QVERIFY(!request.contains(QLatin1String("qz_cfg_default_set")));
    }

    // A second listen attaches nothing: each reply is delivered once and a
    // time-out is reported once.
    void listenTwiceAttachesOnce()
    {
        QVERIFY(openAndListen());
        m_session->listen();
        m_device->setNoReply({QStringLiteral("qz_vol_get")});
        m_session->send(QzCmdBuilder::getPowerAll(mac()));
        m_session->send(QzCmdBuilder::getVolumeAll(mac()));
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QCOMPARE(m_received.count(OrvanaCommands::qzPwrSet), 8);
        QCOMPARE(m_received.errors.size(), 1);
    }

    // Opening again replaces the connection: a new socket, not listening, no
    // command waiting; what waited on the old one is reported to nobody.
    void reopeningReplacesTheConnection()
    {
        QVERIFY(openAndListen());
        m_device->setNoReply({QStringLiteral("qz_vol_get")});
        m_session->send(QzCmdBuilder::getVolumeAll(mac()));
        QPointer<DeviceTransport> old = m_session->transport();
        QVERIFY(finishes(m_session->open()));
        QVERIFY(m_session->transport() != old);
        QVERIFY(m_session->isConnected());
        QVERIFY(!m_session->isListening());
        QCOMPARE(m_session->pending().waiting(), qsizetype(0));
        QCOMPARE(m_sessions->session(kIp, mac()), m_session);
        QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), 2000);
        QTest::qWait(2500); // past the old command's time-out
        QCOMPARE(m_received.errors.size(), 0);
    }

    void closeClosesEverything()
    {
        QVERIFY(openAndListen());
        QPointer<DeviceTransport> socket = m_session->transport();
        QTRY_COMPARE_WITH_TIMEOUT(m_device->connectionCount(), 1, 2000);
        m_session->close();
        QVERIFY(!m_session->isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(m_device->connectionCount(), 0, 2000);
        QCOMPARE(m_received.errors.size(), 0);
        QVERIFY(!awaitTask(m_sessions->answers(kNobody)).value.value_or(true));
        QVERIFY(awaitTask(m_sessions->answers(kIp)).value.value_or(false));
    }
};

QTEST_GUILESS_MAIN(tst_device_connection)
#include "tst_device_connection.moc"
