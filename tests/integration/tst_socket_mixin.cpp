// The request/response channel against a simulated device over loopback.
#include <QtTest>

#include "support/coro_wait.h"
#include "support/device_fixture.h"

#include "core/device/exchange_reader.h"
#include "core/device/socket_extensions.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

using namespace velanto;
using namespace velanto::devicesim;
using namespace testsupport;

namespace {
const QString kIp = QStringLiteral("127.0.0.111");
const QString kStalled = QStringLiteral("127.0.0.112");
const QString kNobody = QStringLiteral("127.0.0.113");

// A listening socket that never accepts, with its accept queue filled, so that
// further connection attempts get no answer at all (the kernel drops their SYN).
class StalledListener {
public:
    explicit StalledListener(const QString &ip)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kDeviceCommandPort);
        ::inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr);
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(m_fd, 0) == 0;
    }
    ~StalledListener()
    {
        qDeleteAll(m_fillers);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Connects until an attempt is left unanswered; true when the queue is full.
    bool fill(const QString &ip)
    {
        for (int i = 0; i < 8; ++i) {
            auto *socket = new QTcpSocket;
            m_fillers.append(socket);
            socket->connectToHost(QHostAddress(ip), kDeviceCommandPort);
            // Unanswered for half a second: the kernel is dropping the attempts.
            if (!socket->waitForConnected(500))
                return socket->error() == QAbstractSocket::SocketTimeoutError;
        }
        return false;
    }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
    QList<QTcpSocket *> m_fillers;
};
} // namespace

class tst_socket_mixin : public QObject {
    Q_OBJECT

    std::unique_ptr<DeviceSimulator> m_simulator;
    SimulatedDevice *m_device = nullptr;
    std::unique_ptr<ChannelController> m_controller;

    QString mac() const { return m_device->macAddress(); }
    CoroOutcome<QString> exchange(const QString &line, bool longRet = false)
    {
        return awaitTask(m_controller->socketSender(line, longRet));
    }

private slots:
    void init()
    {
        m_simulator = startDevice(kIp, &m_device);
        QVERIFY(m_simulator);
        m_controller = std::make_unique<ChannelController>();
    }
    void cleanup()
    {
        m_controller->mixinDispose();
        m_controller.reset();
        m_simulator.reset();
    }

    void exchangeBeforeInitFails()
    {
        const auto reply = exchange(QzCmdBuilder::getModel(QStringLiteral("a1b2c3")));
        QCOMPARE(reply.error, QStringLiteral("Exception: É necessário incializar o socket"));
    }

    void modelQuery()
    {
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        const auto reply = exchange(QzCmdBuilder::getModel(mac()));
        QVERIFY2(reply.value, qPrintable(reply.error));
        QCOMPARE(QzCmdBuilder::parseResponseModel(*reply.value), QStringLiteral("RE8r8"));
        QVERIFY(!m_controller->exchangeInProgress());
    }

    // A whole-device query takes the answering lines that came together; with
    // longRet the 150 ms pause lets a reply sent as two chunks 100 ms apart
    // arrive whole.
    void wholeDeviceReply_data()
    {
        QTest::addColumn<bool>("longRet");
        QTest::addColumn<int>("lines");
        QTest::newRow("first chunk's lines") << false << 0;
        QTest::newRow("long reply whole") << true << 8;
    }
    void wholeDeviceReply()
    {
        QFETCH(bool, longRet);
        QFETCH(int, lines);
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        m_device->setSplit(2, 100);
        const auto reply = exchange(QzCmdBuilder::getVolumeAll(mac()), longRet);
        QVERIFY2(reply.value, qPrintable(reply.error));
        const int parsed = int(QzCmdBuilder::parseResponse(*reply.value).size());
        if (lines)
            QCOMPARE(parsed, lines);
        else
            QVERIFY(parsed >= 1 && parsed < 8);
    }

    // A line cut in two chunks is one answer, taken once its end arrives.
    void answerSplitAcrossChunks()
    {
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        m_device->setSplit(3, 60);
        const auto reply = exchange(QStringLiteral("qz_lim_per_get,%1,Z1L").arg(mac()));
        QVERIFY2(reply.value, qPrintable(reply.error));
        QCOMPARE(*reply.value, QStringLiteral("qz_lim_per_set,%1,Z1L,100").arg(mac()));
    }

    // Changes another controller makes reach the channel between and during
    // exchanges: they are handed to the owner, never taken as the answer.
    void pushedLinesAreNotAnswers()
    {
        QStringList pushed;
        m_controller->onPushed([&pushed](const QString &line) { pushed.append(line); });
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        QVERIFY(exchange(QzCmdBuilder::getModel(mac())).value);
        // Another controller's change while the channel is idle...
        m_device->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z1"), QStringLiteral("40")});
        QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 1, 2000);
        // ...and one that the device sends just before its answer.
        m_device->setCannedReply(QStringLiteral("qz_power_get"),
                                 QStringLiteral("qz_bal_set,{mac},Z1,30\r\nqz_power_set,{mac},Z1,on"));
        const auto reply = exchange(QStringLiteral("qz_power_get,%1,Z1").arg(mac()));
        QVERIFY2(reply.value, qPrintable(reply.error));
        QCOMPARE(*reply.value, QStringLiteral("qz_power_set,%1,Z1,on").arg(mac()));
        QCOMPARE(pushed, (QStringList{QStringLiteral("qz_vol_set,%1,Z1,40").arg(mac()),
                                      QStringLiteral("qz_bal_set,%1,Z1,30").arg(mac())}));
    }

    // A device that never ends its line is cut off at the buffer's limit: the
    // exchange fails at once instead of holding a growing buffer.
    void floodDropsTheConnection()
    {
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        m_device->setCannedReply(QStringLiteral("qz_leds_cfg_get"), QString(ExchangeReader::kMaxBuffered + 1024, u'x'));
        const auto failed = exchange(QzCmdBuilder::getModel(mac()));
        QVERIFY2(failed.error.contains(QLatin1String("Resposta excede o limite")), qPrintable(failed.error));
        QVERIFY(m_controller->exchangeInProgress());
    }

    // After a time-out the flag stays set, and the next exchange to the same
    // device starts on a fresh connection.
    void timeoutThenReconnect()
    {
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        QPointer<QTcpSocket> first = m_controller->socket();
        m_device->setNoReply({QStringLiteral("qz_leds_cfg_get")});
        const auto failed = exchange(QzCmdBuilder::getModel(mac()));
        QCOMPARE(failed.error, QStringLiteral("Exception: Erro ao ler resposta [Exception: App timeout]"));
        QVERIFY(m_controller->exchangeInProgress());
        m_device->clearFaults();
        const auto reply = exchange(QzCmdBuilder::getModel(mac()));
        QVERIFY2(reply.value, qPrintable(reply.error));
        QCOMPARE(QzCmdBuilder::parseResponseModel(*reply.value), QStringLiteral("RE8r8"));
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 2000);
        QVERIFY(m_controller->socket());
        QVERIFY(!m_controller->exchangeInProgress());
    }

    // A device that closes the connection without answering: the read ends
    // at once with the read failure, not after the 2 s limit.
    void readOnClosedConnectionFails()
    {
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        m_device->setNoReply({QStringLiteral("qz_leds_cfg_get")});
        m_device->setCloseAfter(1);
        const auto failed = exchange(QzCmdBuilder::getModel(mac()));
        QCOMPARE(failed.error,
                 QStringLiteral("Exception: Erro ao ler resposta [Exception: Connection closed by the device]"));
        // The next exchange reconnects.
        m_device->clearFaults();
        const auto reply = exchange(QzCmdBuilder::getModel(mac()));
        QVERIFY2(reply.value, qPrintable(reply.error));
    }

    // Exchanges started together, from one channel or from two sharing the
    // program's queues, run one after the other: each gets its own answer and
    // none restarts the connection under another.
    void exchangesTakeTurns()
    {
        ChannelController other(velanto::kDeviceCommandPort, m_controller->exchangeQueues());
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        QVERIFY(awaitTask(other.initSocket(kIp)).value);
        QPointer<QTcpSocket> socket = m_controller->socket();
        m_device->setLatency(150);
        QList<CoroOutcome<QString>> outcomes(3);
        auto running = [](SocketMixin *channel, QString line, CoroOutcome<QString> *out) -> QCoro::Task<> {
            try {
                out->value = co_await channel->socketSender(line);
            } catch (const std::exception &e) {
                out->error = failureText(std::current_exception());
            }
            out->finished = true;
        };
        running(m_controller.get(), QStringLiteral("qz_power_get,%1,Z1").arg(mac()), &outcomes[0]);
        running(&other, QStringLiteral("qz_vol_get,%1,Z2").arg(mac()), &outcomes[1]);
        running(m_controller.get(), QStringLiteral("qz_lim_per_get,%1,Z1R").arg(mac()), &outcomes[2]);
        QCOMPARE(m_controller->exchangeQueues()->queued(kIp), 3);
        QTRY_VERIFY_WITH_TIMEOUT(outcomes[2].finished, 5000);
        const QStringList words{QStringLiteral("qz_power_set,"), QStringLiteral("qz_vol_set,"),
                                QStringLiteral("qz_lim_per_set,")};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(outcomes[i].value, qPrintable(outcomes[i].error));
            QVERIFY2(outcomes[i].value->startsWith(words[i]), qPrintable(*outcomes[i].value));
        }
        QCOMPARE(m_controller->socket(), socket.data());
        QCOMPARE(m_controller->exchangeQueues()->queued(kIp), 0);
        other.mixinDispose();
    }

    void connectRefusedFailsAtOnce()
    {
        const auto socket = awaitTask(m_controller->initSocket(kNobody));
        QCOMPARE(socket.error, QStringLiteral("Exception: Connection refused"));
        QCOMPARE(m_controller->currentAddress(), kNobody);
        QVERIFY(!m_controller->socket());
    }

    // A device that never accepts: the connect ends at the 3 s limit, not the
    // system's two-minute default.
    void deviceThatNeverAccepts()
    {
        StalledListener listener(kStalled);
        QVERIFY(listener.ok());
        if (!listener.fill(kStalled))
            QSKIP("the kernel answered every connection attempt; cannot stall a connect here");
        QElapsedTimer clock;
        clock.start();
        const auto socket = awaitTask(m_controller->initSocket(kStalled), 20000);
        QVERIFY(socket.finished);
        QCOMPARE(socket.error, QStringLiteral("Exception: Connection timed out"));
        QVERIFY(clock.elapsed() >= 3000);
    }
};

QTEST_GUILESS_MAIN(tst_socket_mixin)
#include "tst_socket_mixin.moc"
