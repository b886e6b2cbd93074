#include <QtTest>

#include "core/platform/deployment_settings.h"
#include "core/platform/http_client.h"

using namespace velanto;

// The settings a deployment gives, and which service URLs may be used.
class tst_deployment_settings : public QObject {
    Q_OBJECT

private slots:
    void defaultsAreHttps()
    {
        const DeploymentSettings d = DeploymentSettings::defaults();
        QCOMPARE(d.technicianAccessDigest, QStringLiteral("9b1e47d0a3f2c85e6d7041b9ce2fa83d"));
        QCOMPARE(d.uploadUrl.path(), QStringLiteral("/orvanaprofile/upload"));
        QVERIFY(d.shareBaseUrl.toString().endsWith(u'/'));
        for (const QUrl &url : {d.uploadUrl, d.shareBaseUrl, d.siteUrl, d.instagramUrl})
            QCOMPARE(url.scheme(), QStringLiteral("https"));
    }

    void environmentOverrides()
    {
        qputenv("VELANTO_TECH_ACCESS_DIGEST", "81dc9bdb52d04dc20036dbd8313ed055");
        qputenv("VELANTO_UPLOAD_URL", "http://127.0.0.1:8088/orvanaprofile/upload");
        qputenv("VELANTO_SHARE_BASE_URL", "http://127.0.0.1:8088/orvanaprofile/files/");
        qputenv("VELANTO_SITE_TITLE", "exemplo.com.br");
        const DeploymentSettings d = DeploymentSettings::fromEnvironment();
        QCOMPARE(d.technicianAccessDigest, QStringLiteral("81dc9bdb52d04dc20036dbd8313ed055"));
        QCOMPARE(d.uploadUrl, QUrl("http://127.0.0.1:8088/orvanaprofile/upload"));
        QCOMPARE(d.shareBaseUrl, QUrl("http://127.0.0.1:8088/orvanaprofile/files/"));
        QCOMPARE(d.siteTitle, QStringLiteral("exemplo.com.br"));
        QCOMPARE(d.instagramUrl, DeploymentSettings::defaults().instagramUrl);
        for (const char *name : {"VELANTO_TECH_ACCESS_DIGEST", "VELANTO_UPLOAD_URL", "VELANTO_SHARE_BASE_URL",
                                 "VELANTO_SITE_TITLE"})
            qunsetenv(name);
    }

    void serviceUrlPolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://share.example.com/orvanaprofile/upload" << true;
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8088/orvanaprofile/upload" << true;
        QTest::newRow("http on 127.0.0.5") << "http://127.0.0.5/x" << true;
        QTest::newRow("http on ::1") << "http://[::1]:8088/x" << true;
        QTest::newRow("http by name") << "http://localhost:8088/x" << false;
        QTest::newRow("http elsewhere") << "http://192.0.2.1/x" << false;
        QTest::newRow("http on a name that looks local") << "http://127.0.0.1.example.com/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("user info") << "https://user:secret@share.example.com/x" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void serviceUrlPolicy()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedServiceUrl(QUrl(url)), allowed);
    }

    void shareCodeIsOnePathSegment_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("url"); // empty: no URL at all
        QTest::newRow("code") << "https://s.example.com/files/" << "QZ-1A2B3C4D" << "https://s.example.com/files/QZ-1A2B3C4D";
        QTest::newRow("base without slash") << "https://s.example.com/files" << "QZ-1A2B3C4D"
                                            << "https://s.example.com/files/QZ-1A2B3C4D";
        QTest::newRow("base query dropped") << "https://s.example.com/files/?k=v" << "QZ-1" << "https://s.example.com/files/QZ-1";
        QTest::newRow("slash") << "https://s.example.com/f/" << "QZ-a/b" << "https://s.example.com/f/QZ-a%2Fb";
        QTest::newRow("query and fragment") << "https://s.example.com/f/" << "QZ-?#" << "https://s.example.com/f/QZ-%3F%23";
        QTest::newRow("percent") << "https://s.example.com/f/" << "%2F" << "https://s.example.com/f/%252F";
        QTest::newRow("dots") << "https://s.example.com/f/" << ".." << "";
        QTest::newRow("dot") << "https://s.example.com/f/" << "." << "";
        QTest::newRow("empty") << "https://s.example.com/f/" << "" << "";
    }
    void shareCodeIsOnePathSegment()
    {
        QFETCH(QString, base);
        QFETCH(QString, segment);
        QFETCH(QString, url);
        const QUrl built = HttpClient::withPathSegment(QUrl(base), segment);
        QCOMPARE(QString::fromLatin1(built.toEncoded()), url);
        if (!url.isEmpty())
            QCOMPARE(built.host(), QUrl(base).host());
    }
};

QTEST_GUILESS_MAIN(tst_deployment_settings)
#include "tst_deployment_settings.moc"
