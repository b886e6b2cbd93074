#include <QtTest>

#include <QQuickView>

#include "window_manager_qt.h"

// The host's window management as the library drives it at start-up.
class tst_window_manager_qt : public QObject {
    Q_OBJECT

private slots:
    void sizeKeepsTheFrameCorner_data();
    void sizeKeepsTheFrameCorner();
};

void tst_window_manager_qt::sizeKeepsTheFrameCorner_data()
{
    QTest::addColumn<bool>("shownFirst");

    QTest::newRow("sized before it is shown") << false;
    QTest::newRow("sized while shown") << true;
}

void tst_window_manager_qt::sizeKeepsTheFrameCorner()
{
    QFETCH(bool, shownFirst);
    QQuickView view;
    view.resize(800, 930);
    view.setFramePosition(QPoint(10, 10));
    QtWindowManager windowManager(&view);
    if (shownFirst) {
        windowManager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    windowManager.setSize(QSize(650, 730));
    windowManager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A frame the platform draws must not push the title bar off the screen.
    QVERIFY(view.frameMargins().top() > 0);
    QCOMPARE(view.framePosition(), QPoint(10, 10));
    QCOMPARE(view.size(), QSize(650, 730));
}

QTEST_MAIN(tst_window_manager_qt)
#include "tst_window_manager_qt.moc"
