/*
 * Tests the socket lifetime of UdpMixin and the texts UdpLogText builds. The init() slot runs
 * before every test function and puts a fresh port into m_port, which the tests hand to the mixin
 * they build. They start and stop the server through awaitTask(), while portIsFree() checks from
 * outside whether the port is held or given back.
 */
#include <QtTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "core/interactor/controllers/udp_mixin.h"
#include "core/utils/app_exception.h"
#include "core/utils/udp_log_text.h"
#include "support/await_task.h"
#include "support/free_udp_port.h"

using namespace velanto;

namespace {
// Whether another listener could take the port now.
bool portIsFree(quint16 port)
{
    QUdpSocket probe;
    // DontShareAddress makes this bind fail while another socket holds the port. The probe closes
    // when the function returns, so the check itself leaves nothing bound.
    return probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
}
} // namespace

class tst_udp_mixin : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_port = test::freeUdpPort();
        // A failed check here makes Qt Test skip the test function, so none of them runs with port
        // 0.
        QVERIFY(m_port != 0);
    }

    void stopWithoutSocketDoesNothing()
    {
        QObject owner;
        UdpMixin mixin(&owner, m_port);
        mixin.stopServer();
        mixin.stopServer();
        QVERIFY(!mixin.udpSocket());
        QVERIFY(portIsFree(m_port));
    }

    void startBindsEveryIpv4AddressOnThePort()
    {
        QObject owner;
        UdpMixin mixin(&owner, m_port);
        QUdpSocket *socket = test::awaitTask(mixin.startServer());
        QCOMPARE(socket, mixin.udpSocket());
        QCOMPARE(socket->localAddress(), QHostAddress(QHostAddress::AnyIPv4));
        QCOMPARE(socket->localPort(), m_port);
        QVERIFY(!portIsFree(m_port));

        mixin.stopServer();
        mixin.stopServer();
        QVERIFY(!mixin.udpSocket());
        QVERIFY(portIsFree(m_port));
    }

    void restartReplacesTheSocket()
    {
        QObject owner;
        UdpMixin mixin(&owner, m_port);
        // QPointer turns null when the socket is deleted, so the state check below holds whether a
        // restart deletes the old socket or just closes it.
        QPointer<QUdpSocket> first = test::awaitTask(mixin.startServer());
        QUdpSocket *second = test::awaitTask(mixin.startServer());
        QVERIFY(second != first.data());
        QVERIFY(!first || first->state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(mixin.udpSocket(), second);
        QCOMPARE(second->state(), QAbstractSocket::BoundState);

        mixin.stopServer();
        QVERIFY(portIsFree(m_port)); // no socket of the first start is left bound
    }

    void bindFailureReachesTheCaller()
    {
        QUdpSocket other;
        // The port must be held exclusively before startServer() runs, or the mixin could bind
        // beside this socket.
        QVERIFY(other.bind(QHostAddress::AnyIPv4, m_port, QAbstractSocket::DontShareAddress));
        QObject owner;
        UdpMixin mixin(&owner, m_port);
        try {
            test::awaitTask(mixin.startServer());
            QFAIL("bound a port that is taken");
        } catch (const AppException &e) {
            QVERIFY2(e.message().startsWith("Failed to create datagram socket"), qPrintable(e.text()));
        }
        QVERIFY(!mixin.udpSocket());
    }

    void receivesDatagramsSentToLoopback()
    {
        QObject owner;
        UdpMixin mixin(&owner, m_port);
        QUdpSocket *socket = test::awaitTask(mixin.startServer());
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress(QStringLiteral("127.0.0.61")), 0));
        sender.writeDatagram("hello", QHostAddress::LocalHost, m_port);
        QVERIFY(QTest::qWaitFor([&] { return socket->hasPendingDatagrams(); }, 5000));
        const QNetworkDatagram datagram = socket->receiveDatagram();
        QCOMPARE(datagram.data(), QByteArray("hello"));
        QCOMPARE(UdpLogText::addressText(datagram.senderAddress()), QStringLiteral("127.0.0.61"));
        mixin.stopServer();
    }

    void logTexts()
    {
        QCOMPARE(UdpLogText::listening(QHostAddress(QHostAddress::AnyIPv4), 4055),
                 QStringLiteral("UDP LISTENING ON --> 0.0.0.0:4055 "));
        // The length is given because the data holds a zero byte, which would otherwise end it
        // after one byte. Bytes print unsigned: 0xff is 255, not -1.
        QCOMPARE(UdpLogText::datagram(QByteArray("\x4f\x00\xff", 3), QHostAddress(QStringLiteral("127.0.0.2")), 40001),
                 QStringLiteral("UDP DATA --> [79, 0, 255] | FROM 127.0.0.2:40001"));
        QCOMPARE(UdpLogText::addressText(QHostAddress(QStringLiteral("::ffff:127.0.0.9"))), QStringLiteral("127.0.0.9"));
    }

private:
    quint16 m_port = 0;
};

QTEST_GUILESS_MAIN(tst_udp_mixin)
#include "tst_udp_mixin.moc"
