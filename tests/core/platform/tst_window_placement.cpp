// The window comes back where it was closed, through the settings store and
// its file, unless that place no longer fits a screen.
#include <QtTest>

#include <QTemporaryDir>

#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/window_manager.h"
#include "core/platform/window_placement.h"
#include "support/await_task.h"
#include "support/test_box_store.h"

using namespace velanto;

namespace {

// A window that is where it is told to be, on the screens it is given.
class FakeWindow final : public WindowManager {
public:
    // The tests compare with this rectangle to tell that a window was not moved.
    QRect placed{10, 10, 650, 730};
    // Empty unless a test fills it, which means that there is no screen to fit on.
    QList<QRect> screens;
    bool maximized = false;

    bool isFullScreen() const override { return false; }
    bool isMaximized() const override { return maximized; }
    bool isMinimized() const override { return false; }
    void leaveFullScreen() override {}
    void unmaximize() override {}
    void restore() override {}
    void setSize(QSize size) override { placed.setSize(size); }
    QRect geometry() const override { return placed; }
    void setGeometry(QRect geometry) override { placed = geometry; }
    QList<QRect> screenAreas() const override { return screens; }
    void setMinimumSize(QSize) override {}
    void setTransparentBackground() override {}
    void setMaximizable(bool) override {}
    void setResizable(bool) override {}
    void show() override {}
    void focus() override {}
};

} // namespace

class tst_window_placement : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by the tests, so what one stores the next one finds.
    // nothingStoredLeavesTheWindowAlone() has to stay the first of them: Qt Test runs the slots in
    // the order of their declaration, and the later ones save a geometry.
    std::unique_ptr<BoxSettings> settings;

    // What is restored must come from the file, not from memory.
    void reopen() { settings->updateReference(test::awaitTask(BoxUtils::loadBox(test::boxStore()))); }
    // The box writes its queue from the event loop.
    static void settle() { QCoreApplication::processEvents(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Must come before init(), so that the box is opened in the temporary folder.
        test::boxStore().setHomeDirectory(dir.path());
        settings = std::make_unique<BoxSettings>(test::awaitTask(BoxUtils::init(test::boxStore())));
    }

    void nothingStoredLeavesTheWindowAlone()
    {
        FakeWindow window;
        // A geometry that was never stored reads as a null rectangle.
        QCOMPARE(settings->windowGeometry(), QRect());
        QVERIFY(!WindowPlacement(&window, settings.get()).restore());
        QCOMPARE(window.placed, QRect(10, 10, 650, 730));
    }

    void restoredOnlyWhereItFits_data()
    {
        QTest::addColumn<QRect>("closedAt");
        QTest::addColumn<QList<QRect>>("screensAtStart");
        QTest::addColumn<bool>("restored");

        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 2560, 1440);
        QTest::newRow("same screen") << QRect(200, 100, 1280, 800) << QList<QRect>{left} << true;
        // Spans x from 2100 to 3100, inside the second screen, which covers 1920 to 4480.
        QTest::newRow("on the second screen") << QRect(2100, 50, 1000, 900) << QList<QRect>{left, right} << true;
        // The same rectangle begins at x 2100, beyond the 1920 pixels of the one screen left.
        QTest::newRow("second screen unplugged") << QRect(2100, 50, 1000, 900) << QList<QRect>{left} << false;
        QTest::newRow("screen made smaller") << QRect(0, 0, 1900, 1000) << QList<QRect>{QRect(0, 0, 1280, 720)}
                                             << false;
        // Here 1500 + 800 = 2300 goes past the right edge at 1920: overlapping a screen is not
        // enough, the window has to lie on it.
        QTest::newRow("half off the screen") << QRect(1500, 100, 800, 700) << QList<QRect>{left} << false;
        QTest::newRow("no screen") << QRect(200, 100, 800, 700) << QList<QRect>{} << false;
    }
    void restoredOnlyWhereItFits()
    {
        QFETCH(QRect, closedAt);
        QFETCH(QList<QRect>, screensAtStart);
        QFETCH(bool, restored);

        FakeWindow before;
        // Both screens are there when the window closes; only the set at the next start differs
        // from row to row.
        before.screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        before.placed = closedAt;
        WindowPlacement(&before, settings.get()).save();
        // Has to run before reopen(): the write is still queued until then, and the file would
        // give the geometry of the row before.
        settle();
        reopen();
        // Holds for the refused rows as well. The place is stored as it was, and whether it fits
        // is decided by restore().
        QCOMPARE(settings->windowGeometry(), closedAt);

        FakeWindow after;
        after.screens = screensAtStart;
        QCOMPARE(WindowPlacement(&after, settings.get()).restore(), restored);
        // A refused restore must leave the window exactly at its default, not at some corrected
        // place.
        QCOMPARE(after.placed, restored ? closedAt : QRect(10, 10, 650, 730));
    }

    // Closed maximised, it comes back to its last plain place and size.
    void maximisedKeepsThePlainPlacement()
    {
        FakeWindow window;
        window.placed = QRect(100, 100, 900, 800);
        WindowPlacement placement(&window, settings.get());
        // Stores the plain placement that the second save has to leave alone.
        placement.save();
        settle();
        window.maximized = true;
        window.placed = QRect(0, 0, 1920, 1080);
        // The window now reports the whole screen as its geometry. Storing that would lose the 900
        // by 800 rectangle saved above.
        placement.save();
        settle();
        reopen();
        QCOMPARE(settings->windowGeometry(), QRect(100, 100, 900, 800));
    }
};

QTEST_MAIN(tst_window_placement)
#include "tst_window_placement.moc"
