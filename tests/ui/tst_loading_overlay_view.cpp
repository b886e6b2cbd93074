/*
 * Puts a LoadingOverlay over a button in a real window, moves the page state from C++ and sends
 * clicks, keys and accessible actions at it. A test starts with showPage(), which builds a new
 * view around the one page controller they share, and then calls _update() or setError() on that
 * controller. The QML root counts taps on the barrier and presses of the covered button
 * separately, so a test can tell which of the two took an event. State and toasts outlive a view:
 * the first two tests end by setting the initial state, and the toast test clears the toasts
 * before it begins.
 */
#include <QtTest>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "application.h"
#include "core/interactor/controllers/base_controller.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "support/memory_settings.h"

#include "support/quick_items.h"
#include "support/quick_view.h"

using namespace velanto;

namespace {

using test::findItem;

// Adds nothing to BaseController but a state to begin with; the tests push later states in from
// outside.
class PageController : public BaseController {
public:
    PageController() : BaseController(PageState::initial()) {}
};

} // namespace

// The overlay as a page uses it: the barrier follows the page state, a tap
// on its spinner reaches the page, errors appear in the toast layer.
class tst_loading_overlay_view : public QObject {
    Q_OBJECT

    // The program as the composition builds it; every view of the test shows its screens.
    velanto::Application app;

private slots:
    void initTestCase();
    void barrierFollowsLoading();
    void barrierTakesTheKeyboard_data();
    void barrierTakesTheKeyboard();
    void errorsAppearAsToasts();

private:
    QQuickItem *showPage();
    // Declared after the application and before the view: members are destroyed in reverse, so the
    // view and its bindings go before the controller they refer to.
    PageController m_page;
    std::unique_ptr<QQuickView> m_view;
};

void tst_loading_overlay_view::initTestCase()
{
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded; after
    // that a change has no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    BundledFonts::load();
    app.compose([] { return new test::MemorySettings; });
}

QQuickItem *tst_loading_overlay_view::showPage()
{
    m_view = test::newView(&app);
    // Set before the QML is loaded, so that the overlay's controller binding finds the name when
    // it is first evaluated.
    m_view->rootContext()->setContextProperty(QStringLiteral("pageController"), &m_page);
    // The button is declared inside the overlay, as a page's content is, so the barrier has
    // something to cover. In onTapWhileLoading, parent is the page item, which holds both
    // counters.
    return test::showQml(m_view.get(), "import QtQuick\nimport Velanto\n"
                      "Item { id: page; property int taps: 0; property int presses: 0\n"
                      "  LoadingOverlay { objectName: 'overlay'; anchors.fill: parent; controller: pageController\n"
                      "    overlayController: Controllers.loadingOverlay(page)\n"
                      "    onTapWhileLoading: parent.taps++\n"
                      "    Rectangle { anchors.fill: parent; color: 'steelblue' }\n"
                      "    IconButton { objectName: 'under'; accessibleName: 'Salvar'; onClicked: page.presses++ } }\n"
                      "  ToastLayer { anchors.fill: parent } }");
}

void tst_loading_overlay_view::barrierFollowsLoading()
{
    QQuickItem *root = showPage();
    QVERIFY(root);
    QQuickItem *barrier = findItem(root, QStringLiteral("barrier"));
    QVERIFY(barrier);
    QVERIFY(!barrier->isVisible());

    // The barrier is checked without waiting: it must follow the state within the call. The
    // spinner is given time to appear.
    m_page._update(PageState::loading());
    QVERIFY(barrier->isVisible());
    QQuickItem *indicator = nullptr;
    // The assignment inside the condition repeats the search at each poll and leaves the item
    // found in indicator for the lines below.
    QTRY_VERIFY((indicator = findItem(root, QStringLiteral("busyIndicator"))) != nullptr);
    QAccessibleInterface *spinner = QAccessible::queryAccessibleInterface(indicator);
    QVERIFY(spinner);
    QCOMPARE(spinner->text(QAccessible::Name), QStringLiteral("Carregando"));
    // Scene coordinates are also the window coordinates that mouseClick() takes. The point is
    // kept, so the second click lands on the same spot with the barrier gone.
    const QPoint centre = barrier->mapToScene(QPointF(barrier->width() / 2, barrier->height() / 2)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QTRY_COMPARE(root->property("taps").toInt(), 1);

    m_page._update(PageState::initial());
    QVERIFY(!barrier->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    // Nothing signals that a tap did not happen, so a late one gets a short while to arrive; the
    // count must still be 1, from the first click.
    QTest::qWait(50);
    QCOMPARE(root->property("taps").toInt(), 1);
}

void tst_loading_overlay_view::barrierTakesTheKeyboard_data()
{
    QTest::addColumn<bool>("cancellable");
    QTest::newRow("loading") << false;
    QTest::newRow("a transfer that can be cancelled") << true;
}

// Keyboard and assistive technology stop at the barrier as the pointer does;
// the focus goes into it, and back once it lifts.
void tst_loading_overlay_view::barrierTakesTheKeyboard()
{
    QFETCH(bool, cancellable);
    QQuickItem *root = showPage();
    QVERIFY(root);
    QQuickItem *under = findItem(root, QStringLiteral("under"));
    QQuickItem *barrier = findItem(root, QStringLiteral("barrier"));
    QVERIFY(under && barrier);
    // The covered button holds the focus first, so that there is something for the barrier to take
    // and, at the end, to give back.
    under->forceActiveFocus();
    QVERIFY(under->hasActiveFocus());

    int cancels = 0;
    m_page._update(cancellable ? PageState::loading([&cancels] { ++cancels; }) : PageState::loading());
    QVERIFY(barrier->hasActiveFocus());
    QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(barrier);
    QVERIFY(announced);
    QCOMPARE(announced->text(QAccessible::Name), QStringLiteral("Carregando"));

    // Space on the barrier explains the wait, as a tap does; nothing under it reacts.
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    QCOMPARE(root->property("taps").toInt(), 1);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(under);
    QVERIFY(button && button->actionInterface());
    // An accessible action goes straight to the button, past the routing of pointer and keys, so a
    // barrier that only lies on top would not stop it.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(root->property("presses").toInt(), 0);
    // Tab never reaches the covered button; it reaches "Cancelar" when there is one.
    bool reachedCancel = false;
    // Leaves at the first arrival on the cancel button, so that the focus is still there for the
    // Space below. Without a cancel callback all four Tabs are sent and reachedCancel stays false.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QVERIFY(!under->hasActiveFocus());
        QQuickItem *focused = m_view->activeFocusItem();
        reachedCancel = reachedCancel || (focused && focused->objectName() == QStringLiteral("cancelButton"));
        if (reachedCancel)
            break;
    }
    QCOMPARE(reachedCancel, cancellable);
    if (cancellable) {
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QCOMPARE(cancels, 1);
    }
    QCOMPARE(root->property("presses").toInt(), 0);

    m_page._update(PageState::initial());
    QVERIFY(under->hasActiveFocus());
}

void tst_loading_overlay_view::errorsAppearAsToasts()
{
    QQuickItem *root = showPage();
    QVERIFY(root);
    // The toasts belong to the application shared by all tests; one left over would be found by
    // name in place of the error.
    app.toasts()->dismissAll();
    m_page.setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QQuickItem *toast = nullptr;
    QTRY_VERIFY((toast = findItem(root, QStringLiteral("toast"))) != nullptr);
    QCOMPARE(toast->property("title").toString(), QStringLiteral("Erro ao enviar comando"));
    QCOMPARE(toast->property("kind").toInt(), int(Toasts::Kind::Error));
    // Another toast leaves the one on screen as it is: not built (and faded in) again.
    const QPointer<QQuickItem> shown = toast;
    // The QPointer above turns null if its item is deleted, which is how a rebuilt toast would
    // show. The parent is taken now, to count the toasts in it later.
    QQuickItem *column = toast->parentItem();
    app.toasts()->showInformation(QStringLiteral("Dispositivo offline"));
    // Counted by object name, because a parent's child items can include others than toasts, such
    // as a Repeater.
    const auto toastsShown = [column] {
        const auto rows = column->childItems();
        return int(std::count_if(rows.begin(), rows.end(), [](QQuickItem *row) { return row->objectName() == "toast"; }));
    };
    // The error and the information must be on screen together, which makes 2.
    QTRY_COMPARE(toastsShown(), 2);
    QVERIFY(shown);
    // Gone after its two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("toast")) == nullptr, 5000);
}

// The macro creates the Qt application object before the test object, so the members of the test
// class can rely on it while they are constructed.
QTEST_MAIN(tst_loading_overlay_view)
#include "tst_loading_overlay_view.moc"
