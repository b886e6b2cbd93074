#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include "core/platform/http_client.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/trickle_server.h"

using namespace velanto;

namespace {

// Answers every request on loopback with the same bytes, and counts requests.
class CannedServer : public QObject {
public:
    explicit CannedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    ++requests;
                    socket->write(m_answer);
                });
            }
        });
    }
    QUrl url(const QString &path = QStringLiteral("/f")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

// Answers every request with `head` and then a body of `size` bytes, written
// as fast as the client takes them, and keeps the connection open: an answer
// without a length ends only when the client ends it.
class StreamingServer : public QObject {
public:
    StreamingServer(QByteArray head, qint64 size) : m_head(std::move(head)), m_size(size)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (std::exchange(m_answering, true))
                        return;
                    socket->write(m_head);
                    more(socket);
                });
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { more(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { clientLeft = true; });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(m_server.serverPort())); }
    qint64 written = 0;
    bool clientLeft = false;

private:
    void more(QTcpSocket *socket)
    {
        static const QByteArray chunk(64 * 1024, 'x');
        // A little ahead of the kernel, never the whole answer at once.
        while (written < m_size && socket->bytesToWrite() < 2 * chunk.size()) {
            const QByteArray part = chunk.first(std::min<qint64>(chunk.size(), m_size - written));
            socket->write(part);
            written += part.size();
        }
    }

    QTcpServer m_server;
    QByteArray m_head;
    qint64 m_size;
    bool m_answering = false;
};

QString failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        test::awaitTask(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// What the share client does with answers a hostile or broken service sends.
class tst_http_client : public QObject {
    Q_OBJECT

private slots:
    // What the user is told is in Portuguese; the system's own reason
    // (English, naming the address) goes to the log alone.
    void transportFailureIsToldInPortuguese()
    {
        quint16 closedPort = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            closedPort = server.serverPort();
        }
        test::LogCapture log("velanto.app");
        std::exception_ptr failure;
        try {
            test::awaitTask(HttpClient().get(QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(closedPort))));
        } catch (...) {
            failure = std::current_exception();
        }
        QCOMPARE(failureMessage(failure), QStringLiteral("Falha na comunicação com o servidor"));
        const QString logged = failureText(failure);
        QVERIFY2(logged.startsWith(QStringLiteral("Exception: Falha na comunicação com o servidor [")), qPrintable(logged));
        QVERIFY2(logged.contains(QStringLiteral("refused")), qPrintable(logged));
    }

    void redirectIsNotFollowed()
    {
        CannedServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        CannedServer redirecting("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url().toEncoded()
                                 + "\r\nContent-Length: 0\r\n\r\n");
        const HttpResponse response = test::awaitTask(HttpClient().get(redirecting.url()));
        QCOMPARE(response.status, 302);
        QCOMPARE(elsewhere.requests, 0);
    }

    void oversizeAnswerIsRefused_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // Said up front, and found out while reading (no length given).
        QTest::newRow("length header") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n")
                                              + QByteArray(2000, 'x');
        QTest::newRow("no length") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(2000, 'x');
    }
    void oversizeAnswerIsRefused()
    {
        QFETCH(QByteArray, answer);
        CannedServer server(answer);
        const HttpClient client(HttpClient::kTransferTimeout, 1000);
        QCOMPARE(failureOf(client.get(server.url())), QStringLiteral("Exception: O servidor enviou um arquivo grande demais"));
    }

    // An answer that goes on past the limit is refused as it passes it, not
    // read to its end nor left to stall until the time-out.
    void streamedOversizeAnswerIsRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("no length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
        QTest::newRow("length header") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 268435456\r\n\r\n");
    }
    void streamedOversizeAnswerIsRefusedAtOnce()
    {
        QFETCH(QByteArray, head);
        constexpr qint64 kAnswer = 256 * 1024 * 1024;
        StreamingServer server(head, kAnswer);
        // A silence of seconds is a stalled transfer: the failure then says the server did not answer.
        const HttpClient client(std::chrono::milliseconds(3000), 1024 * 1024, std::chrono::minutes(5));
        QCOMPARE(failureOf(client.get(server.url())),
                 QStringLiteral("Exception: O servidor enviou um arquivo grande demais"));
        QTRY_VERIFY_WITH_TIMEOUT(server.clientLeft, 10000);
        QVERIFY2(server.written < kAnswer, qPrintable(QString::number(server.written)));
    }

    void silentServerTimesOut()
    {
        CannedServer silent("");
        const HttpClient client(std::chrono::milliseconds(300));
        QCOMPARE(failureOf(client.get(silent.url())), QStringLiteral("Exception: O servidor não respondeu a tempo"));
    }

    // The transfer time-out alone would wait for ever on a server that sends
    // a byte now and then; the deadline ends both.
    void deadlineEndsAnEndlessAnswer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << int(test::TrickleServer::Mode::Silent);
        QTest::newRow("one byte at a time") << int(test::TrickleServer::Mode::Trickle);
    }
    void deadlineEndsAnEndlessAnswer()
    {
        QFETCH(int, mode);
        test::TrickleServer server{test::TrickleServer::Mode(mode)};
        const HttpClient client(HttpClient::kTransferTimeout, HttpClient::kMaxBodyBytes,
                                std::chrono::milliseconds(800));
        QCOMPARE(failureOf(client.get(server.url("/f"))),
                 QStringLiteral("Exception: O servidor não respondeu a tempo"));
    }

    void cancelEndsTheTransfer()
    {
        test::TrickleServer server(test::TrickleServer::Mode::Trickle);
        const HttpCancel cancel;
        QCoro::Task<HttpResponse> transfer = HttpClient().get(server.url("/f"), cancel);
        QTRY_COMPARE(server.connections, 1);
        cancel.cancel();
        // Well before either time-out could end it.
        QVERIFY_THROWS_EXCEPTION(TransferCancelled, test::awaitTask(std::move(transfer), 10000));
        // A request made with a switch already off is never sent.
        QVERIFY_THROWS_EXCEPTION(TransferCancelled, test::awaitTask(HttpClient().get(server.url("/g"), cancel)));
        QCOMPARE(server.connections, 1);
    }

    // The code in an import's URL is enough to download the project: a failure
    // line keeps only its start.
    void failureLineShortensTheShareCode()
    {
        quint16 closedPort = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            closedPort = server.serverPort();
        }
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/files/QZ-1A2B3C4D").arg(closedPort));
        test::LogCapture log("velanto.app");
        QVERIFY(!failureOf(HttpClient().get(url)).isEmpty());
        const QString lines = log.messages().join(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("/files/QZ-1A\u2026 failed:")), qPrintable(lines));
        QVERIFY2(!lines.contains(QStringLiteral("QZ-1A2B")), qPrintable(lines));
    }

    void refusedUrlSendsNothing()
    {
        const HttpResponse response = test::awaitTask(HttpClient().postJson(QUrl("http://192.0.2.1/x"), "{}"));
        QCOMPARE(response.status, 0);
    }
};

QTEST_GUILESS_MAIN(tst_http_client)
#include "tst_http_client.moc"
