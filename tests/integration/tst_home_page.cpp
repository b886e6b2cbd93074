// The home page wired to the controller: connections follow its visibility,
// and it lists the current project's zones.
#include <QtTest>

#include <QCoro/QCoroQml>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "support/home_fixture.h"

using namespace velanto;
using namespace testsupport;

namespace {
constexpr int kBase = 170; // 127.0.0.170 … 127.0.0.173
constexpr int kWait = 8000;
} // namespace

class tst_home_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoro::Qml::registerTypes(); }

    void connectionsFollowVisibilityAndZonesAreListed()
    {
        HomeFixture f;
        QVERIFY(f.start(kBase));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import Velanto\nHomePage {}", QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(f.controller.get())}}));
        QVERIFY2(page, qPrintable(component.errorString()));

        page->setProperty("fullyVisible", true);
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->connections().size(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->homePageVisible(), kWait);
        // The sync queried the current device.
        QTRY_COMPARE_WITH_TIMEOUT(f.devices[0].received.filter("qz_vol_get").size(), 1, kWait);

        auto *list = page->findChild<QQuickItem *>(QStringLiteral("zoneList"));
        QVERIFY(list);
        // 4 + 7 (the group folds two zones into one) + 4.
        QCOMPARE(list->property("count").toInt(), 15);
        QCOMPARE(page->findChild<QObject *>(QStringLiteral("projectName"))->property("text").toString(),
                 QStringLiteral("Casa"));

        page->setProperty("fullyVisible", false);
        QVERIFY(!f.controller->homePageVisible());
        QCOMPARE(f.controller->connections().size(), 0);
    }
};

QTEST_MAIN(tst_home_page)
#include "tst_home_page.moc"
