/*
 * Checks an HTTP service that takes files as Base64 inside JSON, stores them under a code and
 * hands them out again by that code. Most tests run a ShareServer inside the test process, on a
 * loopback port picked by the system and with a temporary folder of its own; listenOn() has to
 * succeed before the server's URLs are used. Ordinary requests go through upload() and send(),
 * while tests of malformed or slow requests write raw bytes to a socket. The last tests start the
 * sharesrv program itself and watch its output, exit code and control input.
 */
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include "share_server.h"

using velanto::sharesrv::Fault;
using velanto::sharesrv::ShareServer;

// The share service stand-in, as the application and a person use it.
class tst_sharesrv : public QObject {
    Q_OBJECT

    struct Reply {
        int status = 0; // 0: no answer
        QByteArray body;
    };
    QNetworkAccessManager net;

    // Waits up to ten seconds for the reply and turns it into plain values. Without an HTTP answer
    // the status attribute is an invalid QVariant, whose toInt() gives the 0 that stands for "no
    // answer".
    Reply send(QNetworkReply *reply)
    {
        // The spy is set up before the check, so a reply that has already finished is not waited
        // for and a later finish is not missed.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return r;
    }
    Reply upload(const QUrl &url, const QByteArray &json)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return send(net.post(request, json));
    }
    // The content is Base64 because a JSON string cannot carry arbitrary bytes: "x" becomes
    // "eA==".
    static QByteArray body(const QString &filename, const QByteArray &content)
    {
        return QJsonDocument(QJsonObject{{"content", QString::fromLatin1(content.toBase64())}, {"filename", filename}})
            .toJson();
    }

private slots:
    void uploadThenDownload()
    {
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QVERIFY(server.listenOn(QHostAddress::LocalHost, 0));

        const Reply stored = upload(server.uploadUrl(), body("QZ-1A2B3C4D", "box bytes"));
        QCOMPARE(stored.status, 200);
        // "body" is itself JSON text holding "fileUrl".
        const QJsonObject answer = QJsonDocument::fromJson(stored.body).object();
        // The answer is parsed twice, first the outer object and then the text held in its "body"
        // value.
        const QJsonObject inner = QJsonDocument::fromJson(answer.value("body").toString().toUtf8()).object();
        QCOMPARE(inner.value("fileUrl").toString(), server.filesUrl().toString() + "QZ-1A2B3C4D");

        const Reply fetched = send(net.get(QNetworkRequest(QUrl(inner.value("fileUrl").toString()))));
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, QByteArray("box bytes"));
        // A well-formed code that was never uploaded is answered 404.
        QCOMPARE(send(net.get(QNetworkRequest(QUrl(server.filesUrl().toString() + "QZ-00000000")))).status, 404);
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("status");
        QTest::newRow("lower-case code") << body("QZ-1a2b3c4d", "x") << 400;
        // In many regular expressions "$" also matches before a final line feed, so a check built
        // that way would let this name through.
        QTest::newRow("code and a line feed") << body("QZ-1A2B3C4D\n", "x") << 400;
        QTest::newRow("short code") << body("QZ-1A2B3C4", "x") << 400;
        // A name with "../" could lead out of the storage folder, so it must be refused before it
        // is used as a path.
        QTest::newRow("path in the name") << body("../QZ-1A2B", "x") << 400;
        QTest::newRow("not Base64") << QByteArray(R"({"content":"***","filename":"QZ-1A2B3C4D"})") << 400;
        QTest::newRow("not JSON") << QByteArray("content=x") << 400;
        // One byte over the limit before encoding. Base64 turns every 3 bytes into 4, so the
        // request itself is about a third larger than the file.
        QTest::newRow("over 16 MiB") << body("QZ-1A2B3C4D", QByteArray(ShareServer::kMaxFileBytes + 1, 'x')) << 413;
    }
    void refusedUploads()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, status);
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QVERIFY(server.listenOn(QHostAddress::LocalHost, 0));
        QCOMPARE(upload(server.uploadUrl(), json).status, status);
        // A refused upload must leave no file behind, not even a partial one.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Requests sized from their head: refused before their body is taken,
    // and the server goes on serving.
    void requestSize_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // The JSON is a valid upload, so the status depends only on how the request states its
        // size.
        const QByteArray json = body("QZ-1A2B3C4D", "x");
        const QByteArray head = "POST /orvanaprofile/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\n";
        // Only 4096 of the 400000000 declared bytes are sent, so a server that waited for the body
        // would never answer. The 413 has to follow from the head alone.
        QTest::newRow("declared 400 MB, body never sent")
            << head + "Content-Length: 400000000\r\n\r\n" + QByteArray(4096, 'x') << 413;
        const QByteArray declared = "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n";
        QTest::newRow("longer than declared") << head + declared + json + "trailing bytes" << 400;
        // The chunks are well formed, with the size in hexadecimal and a closing chunk of 0, but
        // no length is declared in advance, so the answer is 411 (Length Required).
        QTest::newRow("chunked")
            << head + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(json.size(), 16) + "\r\n" + json
                   + "\r\n0\r\n\r\n"
            << 411;
        QTest::newRow("within the limit") << head + declared + json << 200;
    }
    void requestSize()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QVERIFY(server.listenOn(QHostAddress::LocalHost, 0));

        // A raw socket is needed because QNetworkAccessManager frames requests itself and would
        // not send a wrong or missing length.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.baseUrl().port());
        QVERIFY(client.waitForConnected(5000));
        client.write(request);
        QByteArray answer;
        // Each retry appends what has arrived since the last one, so the end of the head is found
        // even when the answer comes in pieces.
        QTRY_VERIFY_WITH_TIMEOUT((answer += client.readAll()).contains("\r\n\r\n"), 10000);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
        // The folder holds something only after the accepted upload; each refusal leaves it empty.
        QCOMPARE(QDir(dir.path()).isEmpty(), status != 200);

        // Still serving.
        QCOMPARE(upload(server.uploadUrl(), body("QZ-00000000", "y")).status, 200);
    }

    // A client whose head does not arrive in time is answered 408 and let go,
    // whether it fell silent or sends a little now and then; the server goes
    // on serving.
    void slowHeadIsDropped_data()
    {
        QTest::addColumn<bool>("trickles");
        QTest::newRow("half a head, then silence") << false;
        QTest::newRow("a header field now and then") << true;
    }
    void slowHeadIsDropped()
    {
        QFETCH(bool, trickles);
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QVERIFY(server.listenOn(QHostAddress::LocalHost, 0));
        // Shortened from the default so that the test does not have to sit through the real limit.
        server.setHeadTimeout(std::chrono::milliseconds(300));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.baseUrl().port());
        QVERIFY(client.waitForConnected(5000));
        // The empty line that would end the head is left out on purpose.
        client.write("POST /orvanaprofile/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTimer trickle;
        // A field every 50 ms stays far below the 300 ms limit. A timeout that started anew with
        // each received byte would never run out, so the limit has to cover the head as a whole.
        connect(&trickle, &QTimer::timeout, &client, [&client] { client.write("X-Slow: 1\r\n"); });
        if (trickles)
            trickle.start(50);
        QByteArray answer;
        // The comma expression first collects new bytes and then tests whether the server has
        // closed the connection.
        QTRY_VERIFY_WITH_TIMEOUT((answer += client.readAll(), client.state() == QAbstractSocket::UnconnectedState),
                                 10000);
        answer += client.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 408 "), answer.constData());

        // The normal limit is put back so that the following upload is judged under ordinary
        // conditions.
        server.setHeadTimeout(ShareServer::kHeadTimeout);
        QCOMPARE(upload(server.uploadUrl(), body("QZ-00000000", "y")).status, 200);
    }

    // Sends three requests more than the server keeps and expects the oldest three to be gone.
    // Serials start at 1, so with N kept and N + 3 sent the first one left is (N + 3) - N + 1 = 4.
    void historyKeepsTheLatestRequests()
    {
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QVERIFY(server.listenOn(QHostAddress::LocalHost, 0));
        const int sent = int(ShareServer::kMaxRequestsKept) + 3;
        int answered = 0;
        for (int i = 0; i < sent; ++i) {
            // Padding gives a well-formed code, for example "QZ-00000007" for 7. Nothing is
            // stored, but a refused download counts as a request too.
            const QString code = "QZ-" + QString::number(i).rightJustified(8, '0');
            QNetworkReply *reply = net.get(QNetworkRequest(QUrl(server.filesUrl().toString() + code)));
            connect(reply, &QNetworkReply::finished, reply, [&answered, reply] {
                ++answered;
                reply->deleteLater();
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(answered == sent, 60000);
        const QList<velanto::sharesrv::SeenRequest> seen = server.requests();
        QCOMPARE(seen.size(), ShareServer::kMaxRequestsKept);
        QCOMPARE(seen.last().serial, quint64(sent));
        QCOMPARE(seen.first().serial, quint64(sent) - quint64(ShareServer::kMaxRequestsKept) + 1);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasBody");
        QTest::newRow("500") << "fault upload 500" << 500 << false;
        QTest::newRow("without body") << "fault upload nobody" << 200 << false;
        // The connection is closed without an HTTP answer, which send() reports as status 0.
        QTest::newRow("closed") << "fault all close" << 0 << false;
        QTest::newRow("late, still answered") << "fault upload delay 200" << 200 << true;
        // A fault applies only to the requests it names, so an upload still succeeds while
        // downloads fail.
        QTest::newRow("download faults spare uploads") << "fault download 500" << 200 << true;
        QTest::newRow("all off") << "fault all none" << 200 << true;
    }
    void faults()
    {
        QFETCH(QString, command);
        QFETCH(int, status);
        QFETCH(bool, hasBody);
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QVERIFY(server.listenOn(QHostAddress::LocalHost, 0));
        QVERIFY(server.control(command).startsWith("ok"));
        const Reply r = upload(server.uploadUrl(), body("QZ-1A2B3C4D", "x"));
        QCOMPARE(r.status, status);
        // An empty or non-JSON answer parses to an empty object, so contains() is simply false and
        // needs no special case.
        QCOMPARE(QJsonDocument::fromJson(r.body).object().contains("body"), hasBody);
    }

    void listensOnLoopbackOnly()
    {
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QCOMPARE(server.listenOn(QHostAddress("192.0.2.1"), 0), quint16(0));
        QCOMPARE(server.control("fault sideways 500").startsWith("unknown"), true);
    }

    // An unusable storage folder is told at start, not at the first upload.
    void unusableStorageIsRefusedAtStart_data()
    {
        QTest::addColumn<QString>("storage"); // under a temporary folder holding a file "file"
        QTest::newRow("a file") << "file";
        // The parent is a regular file, so the folder cannot be created. The row above covers a
        // path that exists but is not a folder.
        QTest::newRow("under a file") << "file/shared";
    }
    void unusableStorageIsRefusedAtStart()
    {
        QFETCH(QString, storage);
        QTemporaryDir dir;
        QFile file(dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + "/../bin/sharesrv");
        program.setArguments({"--listen", "127.0.0.1:0", "--storage", dir.filePath(storage)});
        program.start();
        QVERIFY(program.waitForStarted());
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
            QFAIL("sharesrv started serving");
        }
        QVERIFY(program.exitCode() != 0);
        const QByteArray error = program.readAllStandardError();
        // The message has to name both the option and the path, so that the person starting the
        // program can tell what to change.
        QVERIFY2(error.contains("--storage") && error.contains(dir.filePath(storage).toUtf8()), error.constData());
    }

    void programServesAndTakesControlInput()
    {
        QTemporaryDir dir;
        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + "/../bin/sharesrv");
        // The fault given at start uses the same text as a command on the control input.
        program.setArguments({"--listen", "127.0.0.1:0", "--storage", dir.path(), "--fault", "fault download 500"});
        program.start();
        QVERIFY(program.waitForStarted());
        QVERIFY(program.waitForReadyRead(10000));
        QByteArray out = program.readAll();
        // Output may arrive in pieces, so it is gathered until the line shows up or ten seconds
        // pass without more.
        while (!out.contains("listening on") && program.waitForReadyRead(10000))
            out += program.readAll();
        // With port 0 the real port is known only from this line, so the base URL for the requests
        // below is taken from it.
        const QRegularExpression ready("sharesrv listening on (http://127\\.0\\.0\\.1:\\d+/)");
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(out));
        QVERIFY2(match.hasMatch(), out.constData());
        const QString base = match.captured(1);

        QCOMPARE(send(net.get(QNetworkRequest(QUrl(base + "orvanaprofile/files/QZ-00000000")))).status, 500);
        program.write("fault download none\n");
        // The program's response to the command is awaited first; otherwise the next request could
        // still meet the old fault.
        QVERIFY(program.waitForReadyRead(10000));
        // With the fault gone the plain result shows through: nothing was stored under this code,
        // so 404 replaces 500.
        QCOMPARE(send(net.get(QNetworkRequest(QUrl(base + "orvanaprofile/files/QZ-00000000")))).status, 404);
        program.write("quit\n");
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_sharesrv)
#include "tst_sharesrv.moc"
