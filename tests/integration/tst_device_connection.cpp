// The listening connections of a controller's table against a simulated device
// over real loopback sockets.
#include <QtTest>

#include "support/coro_wait.h"
#include "support/device_fixture.h"

#include "core/extensions/socket_connection_ext.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"

using namespace velanto;
using namespace velanto::devicesim;
using namespace testsupport;
namespace Ext = velanto::SocketConnectionExt;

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
} // namespace

class tst_device_connection : public QObject {
    Q_OBJECT

    std::unique_ptr<DeviceSimulator> m_simulator;
    SimulatedDevice *m_device = nullptr;
    std::unique_ptr<ChannelController> m_controller;
    Received m_received;
    // The table a connection owner keeps, as the home controller keeps its own.
    ConnectionTable m_table;

    QString mac() const { return m_device->macAddress(); }
    ConnectionTable &table() { return m_table; }

    // Opens a connection as the home controller does and listens to it.
    bool openAndListen(const QString &ip = kIp, const QString &macAddress = {})
    {
        auto socket = awaitTask(m_controller->initSocket(ip));
        if (!socket.value)
            return false;
        table().insert(SocketConnection::create(ip, macAddress.isEmpty() ? mac() : macAddress, *socket.value));
        Ext::listenTo(
            table(), ip, [this](const QString &text) { m_received.data.append(text); },
            [this](const QString &message, const QString &from) { m_received.errors.append({message, from}); });
        return true;
    }

private slots:
    void init()
    {
        m_simulator = startDevice(kIp, &m_device);
        QVERIFY(m_simulator);
        m_controller = std::make_unique<ChannelController>();
        m_received = {};
    }
    void cleanup()
    {
        Ext::cancelAll(table());
        m_controller.reset();
        m_simulator.reset();
    }

    // Four whole-device queries outstanding at once: every zone answers each,
    // and none of them is reported as timed out (balance waits 4 s).
    void severalOutstandingQueriesAreAnswered()
    {
        QVERIFY(openAndListen());
        Ext::send(table(), QzCmdBuilder::getPowerAll(mac()), kIp);
        Ext::send(table(), QzCmdBuilder::getChannelAll(mac()), kIp);
        Ext::send(table(), QzCmdBuilder::getVolumeAll(mac()), kIp);
        Ext::send(table(), QzCmdBuilder::getBalanceAll(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzBalSet), 8, 5000);
        QCOMPARE(m_received.count(OrvanaCommands::qzPwrSet), 8);
        QCOMPARE(m_received.count(OrvanaCommands::qzZoneChannelSet), 8);
        QCOMPARE(m_received.count(OrvanaCommands::qzVolSet), 8);
        QTRY_VERIFY_WITH_TIMEOUT(table().find(kIp)->repository->pendingKeys().isEmpty(), 6000);
        QTest::qWait(200);
        QCOMPARE(m_received.errors.size(), 0);
    }

    // A setting is confirmed with its set-form line, addressed by MAC in any case.
    void sendByMacAddressInAnyCase()
    {
        QVERIFY(openAndListen());
        ZoneModel zone(ZoneModel::Fields{.id = QStringLiteral("Z3")});
        Ext::send(table(), QzCmdBuilder::setVolume(mac(), 42, zone), {}, mac().toUpper());
        QTRY_VERIFY_WITH_TIMEOUT(!m_received.records().isEmpty(), 5000);
        const ParsedResponse reply = m_received.records().first();
        QCOMPARE(reply.cmd, OrvanaCommands::qzVolSet);
        QCOMPARE(reply.zoneId, QStringLiteral("Z3"));
        QCOMPARE(reply.data, QStringLiteral("42"));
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
        Ext::send(table(), QString(line).replace(QLatin1String("MAC"), mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 8000);
        // A precise timer: the report never comes before its time.
        QVERIFY2(clock.elapsed() >= seconds * 1000, qPrintable(QString::number(clock.elapsed())));
        const QString expected = QStringLiteral("Cmd Timeout %1 - [%2][%3]").arg(seconds).arg(mac(), word);
        QCOMPARE(m_received.errors.first(), qMakePair(expected, kIp));
        QTRY_COMPARE_WITH_TIMEOUT(table().find(kIp)->errorSignal().value(), QString(), 2000);
        QCOMPARE(m_received.errors.size(), 1);
    }

    // A change announced by another controller before a command is not its
    // answer: the command the device never answers is reported.
    void announcedChangeIsNotTheNextCommandsAnswer()
    {
        QVERIFY(openAndListen());
        m_device->setNoReply({QStringLiteral("qz_vol_set")});
        m_device->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z1"), QStringLiteral("30")});
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzVolSet), 1, 5000);
        Ext::send(table(), QStringLiteral("qz_vol_set,%1,Z1,31").arg(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QVERIFY(m_received.errors.first().first.startsWith(QLatin1String("Cmd Timeout 2 - [")));
    }

    // The error text goes to onError whole; the next text reaches onData alone.
    void errorTextThenDataAlone()
    {
        QVERIFY(openAndListen());
        m_device->setErrorReply({QStringLiteral("qz_vol_get")});
        Ext::send(table(), QzCmdBuilder::getVolumeAll(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QVERIFY(m_received.errors.first().first.toUpper().contains(QLatin1String("ERROR")));
        QCOMPARE(m_received.errors.first().second, kIp);
        QCOMPARE(m_received.data.size(), 0);
        m_device->clearFaults();
        Ext::send(table(), QzCmdBuilder::getPowerAll(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.data.size(), 1, 5000);
        QVERIFY(!m_received.data.first().toUpper().contains(QLatin1String("ERROR")));
        QVERIFY(m_received.data.first().startsWith(QLatin1String("qz_power_set,")));
    }

    // A reply split into several chunks is delivered once, whole.
    void splitReplyIsDeliveredOnce()
    {
        QVERIFY(openAndListen());
        m_device->setSplit(3, 30);
        Ext::send(table(), QzCmdBuilder::getVolumeAll(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.count(OrvanaCommands::qzVolSet), 8, 5000);
        QCOMPARE(m_received.data.size(), 1);
    }

    // The device closing the connection is a socket error: reported once, the
    // listener stops, and a later send fails with "Bad state" (the text the
    // home controller reconnects on) and destroys the socket.
    void deviceClosingTheConnection()
    {
        QVERIFY(openAndListen());
        QPointer<QTcpSocket> socket = table().find(kIp)->socket;
        m_device->setCloseAfter(1);
        Ext::send(table(), QzCmdBuilder::getPowerAll(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QCOMPARE(m_received.count(OrvanaCommands::qzPwrSet), 8);
        QCOMPARE(m_received.errors.first().second, kIp);
        const QString line = QzCmdBuilder::getVolumeAll(mac());
        try {
            Ext::send(table(), line, kIp);
            QFAIL("send on a closed connection succeeded");
        } catch (const AppException &e) {
            QVERIFY2(e.message().startsWith("Enviar comando [" + kIp + "][" + line + "] -> Exception: Bad state"),
                     qPrintable(e.message()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 2000);
        QTest::qWait(100);
        QCOMPARE(m_received.errors.size(), 1);
    }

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
        QVERIFY(openAndListen());
        QPointer<QTcpSocket> socket = table().find(kIp)->socket;
        QStringList requests;
        connect(m_device, &SimulatedDevice::requestReceived, this, [&](const QString &l) { requests << l; });
        try {
            Ext::send(table(), line, ip, macAddress);
            QFAIL("send succeeded");
        } catch (const AppException &e) {
            QCOMPARE(e.message(), message);
        }
        if (socketDestroyed)
            QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 2000);
        else
            QVERIFY(!socket.isNull());
        QTest::qWait(100);
        // Nothing with a line break ever reaches the device.
        for (const QString &request : requests)
            QVERIFY(!request.contains(QLatin1String("qz_cfg_default_set")));
    }

    void tableFailures()
    {
        auto expectMissing = [](auto call) {
            try {
                call();
                return false;
            } catch (const AppException &e) {
                return e.message() == QStringLiteral("Conexão não encontrada");
            }
        };
        QVERIFY(expectMissing([&] { Ext::listenTo(table(), kNobody, {}, {}); }));
        QVERIFY(expectMissing([&] { Ext::updateSocket(table(), kNobody, nullptr); }));
    }

    // A second listenTo attaches nothing: each reply is delivered once and a
    // time-out is reported once.
    void listenToTwiceAttachesOnce()
    {
        QVERIFY(openAndListen());
        Ext::listenTo(
            table(), kIp, [this](const QString &text) { m_received.data.append(text); },
            [this](const QString &message, const QString &ip) { m_received.errors.append({message, ip}); });
        Ext::listenAll(
            table(), [this](const QString &text) { m_received.data.append(text); },
            [this](const QString &message, const QString &ip) { m_received.errors.append({message, ip}); });
        m_device->setNoReply({QStringLiteral("qz_vol_get")});
        Ext::send(table(), QzCmdBuilder::getPowerAll(mac()), kIp);
        Ext::send(table(), QzCmdBuilder::getVolumeAll(mac()), kIp);
        QTRY_COMPARE_WITH_TIMEOUT(m_received.errors.size(), 1, 5000);
        QCOMPARE(m_received.data.size(), 1);
        QTest::qWait(100);
        QCOMPARE(m_received.errors.size(), 1);
    }

    // A reconnect replaces the record: same address and MAC, new socket, not
    // listening, a new empty registry; the old registry's reports reach nobody.
    void updateSocketReplacesTheConnection()
    {
        QVERIFY(openAndListen());
        m_device->setNoReply({QStringLiteral("qz_vol_get")});
        Ext::send(table(), QzCmdBuilder::getVolumeAll(mac()), kIp);
        const auto oldRepository = table().find(kIp)->repository.get();
        auto fresh = awaitTask(m_controller->restartSocket(kIp));
        QVERIFY(fresh.value);
        Ext::updateSocket(table(), kIp, *fresh.value);
        const SocketConnection *updated = table().find(kIp);
        QCOMPARE(table().size(), 1);
        QCOMPARE(updated->macAddress, mac());
        QCOMPARE(updated->socket.data(), *fresh.value);
        QVERIFY(!updated->isListening);
        QVERIFY(updated->repository.get() != oldRepository);
        QVERIFY(updated->repository->pendingKeys().isEmpty());
        QTest::qWait(2500);
        QCOMPARE(m_received.errors.size(), 0);
    }

    void cancelAllClosesEverything()
    {
        QVERIFY(openAndListen());
        QPointer<QTcpSocket> socket = table().find(kIp)->socket;
        QTRY_COMPARE_WITH_TIMEOUT(m_device->connectionCount(), 1, 2000);
        Ext::cancelAll(table());
        QVERIFY(table().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(m_device->connectionCount(), 0, 2000);
        QCOMPARE(m_received.errors.size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_device_connection)
#include "tst_device_connection.moc"
