#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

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

    Reply send(QNetworkReply *reply)
    {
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
        const QJsonObject inner = QJsonDocument::fromJson(answer.value("body").toString().toUtf8()).object();
        QCOMPARE(inner.value("fileUrl").toString(), server.filesUrl().toString() + "QZ-1A2B3C4D");

        const Reply fetched = send(net.get(QNetworkRequest(QUrl(inner.value("fileUrl").toString()))));
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, QByteArray("box bytes"));
        QCOMPARE(send(net.get(QNetworkRequest(QUrl(server.filesUrl().toString() + "QZ-00000000")))).status, 404);
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("status");
        QTest::newRow("lower-case code") << body("QZ-1a2b3c4d", "x") << 400;
        QTest::newRow("short code") << body("QZ-1A2B3C4", "x") << 400;
        QTest::newRow("path in the name") << body("../QZ-1A2B", "x") << 400;
        QTest::newRow("not Base64") << QByteArray(R"({"content":"***","filename":"QZ-1A2B3C4D"})") << 400;
        QTest::newRow("not JSON") << QByteArray("content=x") << 400;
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
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void faults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasBody");
        QTest::newRow("500") << "fault upload 500" << 500 << false;
        QTest::newRow("without body") << "fault upload nobody" << 200 << false;
        QTest::newRow("closed") << "fault all close" << 0 << false;
        QTest::newRow("late, still answered") << "fault upload delay 200" << 200 << true;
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
        QCOMPARE(QJsonDocument::fromJson(r.body).object().contains("body"), hasBody);
    }

    void listensOnLoopbackOnly()
    {
        QTemporaryDir dir;
        ShareServer server(dir.path());
        QCOMPARE(server.listenOn(QHostAddress("192.0.2.1"), 0), quint16(0));
        QCOMPARE(server.control("fault sideways 500").startsWith("unknown"), true);
    }

    void programServesAndTakesControlInput()
    {
        QTemporaryDir dir;
        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + "/../bin/sharesrv");
        program.setArguments({"--listen", "127.0.0.1:0", "--storage", dir.path(), "--fault", "fault download 500"});
        program.start();
        QVERIFY(program.waitForStarted());
        QVERIFY(program.waitForReadyRead(10000));
        QByteArray out = program.readAll();
        while (!out.contains("listening on") && program.waitForReadyRead(10000))
            out += program.readAll();
        const QRegularExpression ready("sharesrv listening on (http://127\\.0\\.0\\.1:\\d+/)");
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(out));
        QVERIFY2(match.hasMatch(), out.constData());
        const QString base = match.captured(1);

        QCOMPARE(send(net.get(QNetworkRequest(QUrl(base + "orvanaprofile/files/QZ-00000000")))).status, 500);
        program.write("fault download none\n");
        QVERIFY(program.waitForReadyRead(10000));
        QCOMPARE(send(net.get(QNetworkRequest(QUrl(base + "orvanaprofile/files/QZ-00000000")))).status, 404);
        program.write("quit\n");
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_sharesrv)
#include "tst_sharesrv.moc"
