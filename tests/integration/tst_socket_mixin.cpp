// The request/response channel against a simulated device over loopback.
#include <QtTest>

#include "support/coro_wait.h"
#include "support/device_fixture.h"

#include "core/extensions/socket_extensions.h"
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

    // The first chunk is returned as it is; with longRet the 150 ms pause lets
    // a reply sent as two chunks 100 ms apart arrive whole.
    void firstChunkOrWholeReply_data()
    {
        QTest::addColumn<bool>("longRet");
        QTest::addColumn<int>("lines");
        QTest::newRow("first chunk only") << false << 0;
        QTest::newRow("long reply whole") << true << 8;
    }
    void firstChunkOrWholeReply()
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
            QVERIFY(parsed < 8);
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

    // An exchange started while another is still reading: the channel treats
    // the first as unfinished and reconnects, so the second gets its reply and
    // the first fails with the read failure.
    void overlappingExchanges()
    {
        QVERIFY(awaitTask(m_controller->initSocket(kIp)).value);
        m_device->setLatency(300);
        CoroOutcome<QString> first;
        auto running = [](ChannelController *controller, QString line, CoroOutcome<QString> *out) -> QCoro::Task<> {
            try {
                out->value = co_await controller->socketSender(line);
            } catch (const std::exception &e) {
                out->error = QString::fromUtf8(e.what());
            }
            out->finished = true;
        };
        running(m_controller.get(), QzCmdBuilder::getModel(mac()), &first);
        const auto second = exchange(QzCmdBuilder::getModel(mac()));
        QTRY_VERIFY_WITH_TIMEOUT(first.finished, 5000);
        QVERIFY2(second.value, qPrintable(second.error));
        QVERIFY2(first.error.startsWith(QLatin1String("Exception: Erro ao ler resposta [")), qPrintable(first.error));
    }

    void twoReadsOnOneReader()
    {
        auto socket = awaitTask(m_controller->initSocket(kIp));
        QVERIFY(socket.value);
        auto reader = std::make_shared<SocketReader>(*socket.value);
        CoroOutcome<QString> first;
        auto running = [](ChannelController *controller, std::shared_ptr<SocketReader> r,
                          CoroOutcome<QString> *out) -> QCoro::Task<> {
            try {
                out->value = co_await controller->readSync(r, false);
            } catch (const std::exception &e) {
                out->error = QString::fromUtf8(e.what());
            }
            out->finished = true;
        };
        running(m_controller.get(), reader, &first);
        const auto second = awaitTask(m_controller->readSync(reader, false));
        QCOMPARE(second.error, QStringLiteral("Exception: Erro ao ler resposta [Exception: Already waiting for next.]"));
        QTRY_VERIFY_WITH_TIMEOUT(first.finished, 5000);
        QVERIFY(reader->isCancelled());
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
