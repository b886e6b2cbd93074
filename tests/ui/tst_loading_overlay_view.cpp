#include <QtTest>

#include <QAccessible>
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
    void errorsAppearAsToasts();

private:
    QQuickItem *showPage();
    PageController m_page;
    std::unique_ptr<QQuickView> m_view;
};

void tst_loading_overlay_view::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    BundledFonts::load();
    app.compose([] { return new test::MemorySettings; });
}

QQuickItem *tst_loading_overlay_view::showPage()
{
    m_view = test::newView(&app);
    m_view->rootContext()->setContextProperty(QStringLiteral("pageController"), &m_page);
    return test::showQml(m_view.get(), "import QtQuick\nimport Velanto\n"
                      "Item { id: page; property int taps: 0\n"
                      "  LoadingOverlay { objectName: 'overlay'; anchors.fill: parent; controller: pageController\n"
                      "    overlayController: Controllers.loadingOverlay(page)\n"
                      "    onTapWhileLoading: parent.taps++\n"
                      "    Rectangle { anchors.fill: parent; color: 'steelblue' } }\n"
                      "  ToastLayer { anchors.fill: parent } }");
}

void tst_loading_overlay_view::barrierFollowsLoading()
{
    QQuickItem *root = showPage();
    QVERIFY(root);
    QQuickItem *barrier = findItem(root, QStringLiteral("barrier"));
    QVERIFY(barrier);
    QVERIFY(!barrier->isVisible());

    m_page._update(PageState::loading());
    QVERIFY(barrier->isVisible());
    QQuickItem *indicator = nullptr;
    QTRY_VERIFY((indicator = findItem(root, QStringLiteral("busyIndicator"))) != nullptr);
    QAccessibleInterface *spinner = QAccessible::queryAccessibleInterface(indicator);
    QVERIFY(spinner);
    QCOMPARE(spinner->text(QAccessible::Name), QStringLiteral("Carregando"));
    const QPoint centre = barrier->mapToScene(QPointF(barrier->width() / 2, barrier->height() / 2)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QTRY_COMPARE(root->property("taps").toInt(), 1);

    m_page._update(PageState::initial());
    QVERIFY(!barrier->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QTest::qWait(50);
    QCOMPARE(root->property("taps").toInt(), 1);
}

void tst_loading_overlay_view::errorsAppearAsToasts()
{
    QQuickItem *root = showPage();
    QVERIFY(root);
    app.toasts()->dismissAll();
    m_page.setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QQuickItem *toast = nullptr;
    QTRY_VERIFY((toast = findItem(root, QStringLiteral("toast"))) != nullptr);
    QCOMPARE(toast->property("title").toString(), QStringLiteral("Erro ao enviar comando"));
    QCOMPARE(toast->property("kind").toInt(), int(Toasts::Kind::Error));
    // Another toast leaves the one on screen as it is: not built (and faded in) again.
    const QPointer<QQuickItem> shown = toast;
    QQuickItem *column = toast->parentItem();
    app.toasts()->showInformation(QStringLiteral("Dispositivo offline"));
    const auto toastsShown = [column] {
        const auto rows = column->childItems();
        return int(std::count_if(rows.begin(), rows.end(), [](QQuickItem *row) { return row->objectName() == "toast"; }));
    };
    QTRY_COMPARE(toastsShown(), 2);
    QVERIFY(shown);
    // Gone after its two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("toast")) == nullptr, 5000);
}

QTEST_MAIN(tst_loading_overlay_view)
#include "tst_loading_overlay_view.moc"
