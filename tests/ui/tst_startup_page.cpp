#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QUdpSocket>

#include "application.h"
#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "support/await_task.h"
#include "support/memory_settings.h"
#include "support/quick_view.h"

using namespace velanto;

// The whole shell, as the program starts it: the start-up page scans for
// four seconds and then leaves the target as the only page.
class tst_startup_page : public QObject {
    Q_OBJECT

    // The program as the composition builds it; every view of the test shows its screens.
    velanto::Application app;

private slots:
    void initTestCase();
    void decision_data();
    void decision();

private:
    test::MemorySettings *m_settings = nullptr;
};

void tst_startup_page::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    BundledFonts::load();
    m_settings = new test::MemorySettings;
    app.compose([this] { return m_settings; });
}

void tst_startup_page::decision_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("portTaken");
    QTest::newRow("no project") << 0 << Router::kConfigs << QStringLiteral("ConfigsPage") << false;
    QTest::newRow("one project") << 1 << Router::kHome << QStringLiteral("HomePage") << false;
    QTest::newRow("two projects") << 2 << Router::kHome << QStringLiteral("HomePage") << false;
    // Another program holds the announcement port: the scan fails at once and
    // the user must still get past the start-up page.
    QTest::newRow("port taken, no project") << 0 << Router::kConfigs << QStringLiteral("ConfigsPage") << true;
    QTest::newRow("port taken, one project") << 1 << Router::kHome << QStringLiteral("HomePage") << true;
}

void tst_startup_page::decision()
{
    QFETCH(int, projects);
    QFETCH(QString, route);
    QFETCH(QString, page);
    QFETCH(bool, portTaken);

    // The monitor may still listen for an earlier row: the availability
    // overlay of its home page runs it while a device cannot be reached, and
    // a stop without closing the socket leaves the window of the start open.
    QUdpSocket holder;
    if (portTaken) {
        app.controllers().get<DeviceMonitorController>()->stopDeviceMonitor(true);
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, kAnnouncementPort, QAbstractSocket::DontShareAddress));
    }

    QList<ProjectModel> stored;
    for (int i = 0; i < projects; ++i) {
        const QString id = QStringLiteral("P%1").arg(i + 1);
        // Nothing listens on this address: the home page stays, its connections fail.
        const QList<DeviceModel> devices{DeviceModel::builder({.ip = "127.0.0.229", .macAddress = "a1b2c3", .name = "Master 1",
                                             .projectId = id, .projectName = "Casa", .zoneCount = 4,
                                             .serialNumber = "S1", .type = DeviceType::master, .version = "1.0"})};
        stored << ProjectModel(id, QStringLiteral("Casa %1").arg(i), devices);
    }
    test::awaitTask(m_settings->saveProjects(stored));

    const auto view = test::newView(&app);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velanto/Main.qml")));
    QCOMPARE(view->status(), QQuickView::Ready);
    view->show();

    auto *stack = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("pageStack"));
    QVERIFY(stack);
    auto currentName = [stack] {
        auto *item = stack->property("currentItem").value<QQuickItem *>();
        return item ? item->objectName() : QString();
    };
    // With the port taken the scan fails at once and the page may be gone
    // before the first look; otherwise it stays for the whole scan.
    if (!portTaken) {
        QTRY_COMPARE(currentName(), QStringLiteral("StartupPage"));
        QCOMPARE(app.router()->currentRoute(), Router::kStartup);
    }

    QTRY_COMPARE_WITH_TIMEOUT(app.router()->stack(), QStringList{route}, 15000);
    // The stack follows the router once the current event is handled: wait for
    // what the user sees, not only for the router's word.
    QTRY_COMPARE(currentName(), page);
    QTRY_COMPARE(stack->property("busy").toBool(), false);
    QCOMPARE(stack->property("depth").toInt(), 1);
}

QTEST_MAIN(tst_startup_page)
#include "tst_startup_page.moc"
