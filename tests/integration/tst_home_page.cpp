// The home page wired to the controller: connections follow its visibility,
// and it lists the current project's zones.
#include <QtTest>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "support/await_task.h"
#include "support/home_fixture.h"
#include "support/quick_items.h"

using namespace velanto;
using namespace testsupport;

namespace {
constexpr int kBase = 170; // 127.0.0.170 … 127.0.0.173
constexpr int kWait = 8000;
} // namespace

class tst_home_page : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;

    std::unique_ptr<QObject> createPage(HomeFixture &f)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get());
        component.setData("import Velanto\nHomePage {}", QUrl());
        if (!component.isReady())
            qWarning() << component.errorString();
        return std::unique_ptr<QObject>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(f.controller.get())}}));
    }

    static QQuickItem *row(QQuickItem *list, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }

private slots:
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

    // The slider under the user's pointer stays where the user holds it while
    // replies for its zone and for another zone arrive; let go, it shows the
    // controller's value.
    void heldSliderSurvivesRepliesAndFollowsOnRelease()
    {
        HomeFixture f;
        QVERIFY(f.start(kBase));
        QQuickWindow window;
        window.resize(600, 900);
        std::unique_ptr<QObject> page = createPage(f);
        QVERIFY(page);
        auto *pageItem = qobject_cast<QQuickItem *>(page.get());
        pageItem->setParentItem(window.contentItem());
        pageItem->setSize(QSizeF(600, 900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->setProperty("fullyVisible", true);
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->connections().size(), 3, kWait);

        auto *list = test::findItem(pageItem, QStringLiteral("zoneList"));
        QVERIFY(list);
        // Rows 0 and 1: the master's Z1 and Z2.
        QTRY_VERIFY_WITH_TIMEOUT(row(list, 1), kWait);
        QPointer<QQuickItem> slider = test::findItem(row(list, 0), QStringLiteral("zoneVolume"));
        QVERIFY(slider);

        const QPoint start = slider->mapToScene(QPointF(slider->width() * 0.3, slider->height() / 2)).toPoint();
        const QPoint end = slider->mapToScene(QPointF(slider->width() * 0.7, slider->height() / 2)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&window, start + (end - start) * step / 4);
        QVERIFY2(slider, "the held row was recreated by its own change");
        QVERIFY(slider->property("pressed").toBool());
        const double held = slider->property("value").toDouble();
        QVERIFY(held > 40 && held < 100);

        f.devices[0].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z1"), QStringLiteral("5")});
        f.devices[0].sim->announceChange(QStringLiteral("qz_vol_set"), {QStringLiteral("Z2"), QStringLiteral("9")});
        // The other zone's row shows its reply.
        QTRY_COMPARE_WITH_TIMEOUT(
            test::findItem(row(list, 1), QStringLiteral("zoneVolume"))->property("value").toInt(), 9, kWait);
        QVERIFY2(slider, "the held row was recreated by a reply");
        QCOMPARE(test::findItem(row(list, 0), QStringLiteral("zoneVolume")), slider.data());
        QCOMPARE(slider->property("value").toDouble(), held);

        QTest::mouseRelease(&window, Qt::LeftButton, {}, end);
        QTRY_COMPARE_WITH_TIMEOUT(slider->property("value").toInt(),
                                  f.listedZone(0, QStringLiteral("Z1"))->volume(), kWait);
    }

    // A chatty device: every change it reports reaches the screen and the
    // store's view at once, but the file gets it only a few times a second.
    void reportedChangesAreCoalescedOnTheirWayToTheFile()
    {
        HomeFixture f;
        QVERIFY(f.start(kBase));
        test::awaitTask(f.controller->openSocketConnections());
        const BoxPtr box = f.settings->box();
        const quint64 before = box->counters().framesWritten;
        constexpr int kChanges = 100;
        int volume = 0;
        for (int change = 0; change < kChanges; ++change) {
            volume = change % 2 ? 10 : 20;
            f.devices[0].sim->announceChange(QStringLiteral("qz_vol_set"),
                                             {QStringLiteral("Z1"), QString::number(volume)});
            QVERIFY(QTest::qWaitFor([&] { return f.liveZone(0, QStringLiteral("Z1"))->volume() == volume; }, kWait));
            QCOMPARE(HomeFixture::zoneOf(f.settings->projects().at(0), 0, QStringLiteral("Z1"))->volume(), volume);
        }
        // Closing the box writes what still waits.
        QCOMPARE(HomeFixture::zoneOf(f.storedProject(), 0, QStringLiteral("Z1"))->volume(), volume);
        const quint64 written = box->counters().framesWritten - before;
        qInfo("%d reported changes, %llu frames written", kChanges, static_cast<unsigned long long>(written));
        // Two frames per change before (the project list and the unchanged
        // last project); the bound holds unless each change took longer than
        // the coalescing delay to arrive.
        QVERIFY2(written < quint64(kChanges / 2), qPrintable(QString::number(written)));
    }
};

QTEST_MAIN(tst_home_page)
#include "tst_home_page.moc"
