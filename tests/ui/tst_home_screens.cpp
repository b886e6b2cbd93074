// The home screens over a project of three simulated devices: what each view
// shows, what its controls call, and that every way of operating a control
// reaches the device and then shows the device's value.
#include <QtTest>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "application.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "support/home_fixture.h"
#include "support/memory_settings.h"
#include "support/quick_items.h"
#include "support/quick_view.h"

using namespace velanto;
using namespace testsupport;

namespace {
constexpr int kBase = 240; // 127.0.0.240 … 127.0.0.243
constexpr int kWait = 8000;
const QString kZ1 = QStringLiteral("Z1");
} // namespace

class tst_home_screens : public QObject {
    Q_OBJECT

    // The program as the composition builds it; every view of the test shows its screens.
    velanto::Application app;

    HomeFixture f;
    std::unique_ptr<QQuickView> view;
    QQuickItem *page = nullptr;

    // The master's zones changed by `change`, stored; a new controller reads them.
    void restart(const std::function<QList<ZoneModel>(QList<ZoneModel>)> &change = {}, bool expanded = false)
    {
        view.reset();
        page = nullptr;
        f.controller.reset();
        // Every test starts from the fixture's own project.
        const ProjectModel project = f.project;
        QList<DeviceModel> devices = project.devices();
        if (change)
            devices[0] = devices[0].updateZones(change(devices[0].zones()));
        test::awaitTask(f.settings->saveProjects({project.copyWith(devices)}));
        test::awaitTask(f.settings->setExpandedViewMode(expanded));
        newController();
    }
    void newController()
    {
        f.controller = std::make_unique<HomePageController>(f.settings.get(), &f.router);
        f.states.clear();
        f.controller->addListener([this](const PageState &state) { f.states.append(state); });
    }

    bool show(bool fullyVisible = false)
    {
        view = test::newView(&app);
        page = test::showQml(view.get(), "import Velanto\nHomePage {}",
                             {{QStringLiteral("controller"), QVariant::fromValue(f.controller.get())},
                              {QStringLiteral("fullyVisible"), fullyVisible}});
        return page != nullptr;
    }

    // Shown and active, as a window that takes key shortcuts is; the page's
    // first read has ended.
    bool showActive()
    {
        if (!show(true))
            return false;
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view.get()))
            return false;
        return QTest::qWaitFor([this] { return f.controller->homePageVisible() && uncovered(); }, kWait);
    }

    QQuickItem *item(const QString &name, QQuickItem *below = nullptr) const
    {
        return test::findItem(below ? below : view->contentItem(), name);
    }
    // The list creates its rows as they come into sight: the row is brought
    // into sight first.
    QQuickItem *row(int index) const
    {
        QQuickItem *list = item(QStringLiteral("zoneList"));
        QQuickItem *found = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
        if (!found) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* ListView.Contain */));
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
        }
        return found;
    }
    // Once the target has come to rest inside the window (the pager and the
    // sheets slide in).
    void click(QQuickItem *target, QPointF at = QPointF(-1, -1))
    {
        if (at.x() < 0)
            at = QPointF(target->width() / 2, target->height() / 2);
        QPoint point;
        QTRY_VERIFY(QRect(QPoint(), view->size()).contains(point = target->mapToScene(at).toPoint())
                    && !item(QStringLiteral("pager"))->property("moving").toBool());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, point);
    }
    // The search field's box has grown to its full height: nothing of it is
    // clipped any more.
    void searchFieldOpened()
    {
        QQuickItem *box = item(QStringLiteral("searchBox"));
        QQuickItem *field = item(QStringLiteral("searchField"));
        QTRY_VERIFY(box->mapFromItem(field, QPointF(0, field->height())).y() + 8 <= box->height());
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }
    int pagerIndex() const { return item(QStringLiteral("pager"))->property("currentIndex").toInt(); }
    // The page is not covered by the loading barrier.
    bool uncovered() const { return !item(QStringLiteral("barrier"))->isVisible(); }
    void expand()
    {
        QMetaObject::invokeMethod(item(QStringLiteral("pager")), "setCurrentIndex", Q_ARG(int, 1));
    }

    // Every ancestor shown, and inside the window: what the user can see.
    bool onScreen(QQuickItem *target) const
    {
        for (QQuickItem *p = target; p; p = p->parentItem())
            if (!p->isVisible())
                return false;
        const QRectF area = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        return area.right() > 0 && area.left() < view->width() && area.bottom() > 0 && area.top() < view->height();
    }
    // A button without a name of its own is read by its text.
    static QString accessibleName(QQuickItem *target)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        return name.isEmpty() ? target->property("text").toString() : name;
    }
    // The names of the stops of one Tab cycle from `start` back to it; empty
    // when the cycle does not come back within `bound` presses.
    QStringList tabCycle(QQuickItem *start, int bound)
    {
        QStringList stops;
        for (int i = 0; i < bound; ++i) {
            QTest::keyClick(view.get(), Qt::Key_Tab);
            QQuickItem *focused = view->activeFocusItem();
            if (focused == start)
                return stops;
            const QString name = focused ? accessibleName(focused) : QString();
            const QString what = focused ? QStringLiteral("%1 %2").arg(focused->metaObject()->className(),
                                                                      focused->objectName())
                                         : QStringLiteral("nothing");
            if (!focused || !onScreen(focused) || name.isEmpty()) {
                qWarning().noquote() << "Tab stop" << i << "is" << what << "named" << name << "after" << stops;
                return {};
            }
            stops << name;
        }
        qWarning().noquote() << "No way back to the start after" << stops;
        return {};
    }

    bool deviceShowsZ1() const
    {
        const auto *own = f.devices[0].sim->state().zone(kZ1);
        const auto listed = f.listedZone(0, kZ1);
        return own && listed && listed->active() == own->power && listed->volume() == own->volume;
    }

    static QList<ZoneModel> withZone(QList<ZoneModel> zones, const QString &id, const ZoneModel::With &with)
    {
        for (ZoneModel &zone : zones)
            if (zone.id() == id)
                zone = zone.copyWith(with);
        return zones;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        BundledFonts::load();
        QVERIFY(f.start(kBase));
        // The registry owns what it is given; the screens' own controllers
        // get the fixture's store from the test.
        app.compose([] { return new test::MemorySettings; });
    }
    // A binding loop is a screen that does not lay out as written.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop"))); }
    void cleanup()
    {
        view.reset();
        page = nullptr;
    }

    void storedViewModeOpensThePager_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::newRow("expanded") << true;
        QTest::newRow("compact") << false;
    }
    void storedViewModeOpensThePager()
    {
        QFETCH(bool, expanded);
        restart({}, expanded);
        QVERIFY(show());
        QCOMPARE(pagerIndex(), expanded ? 1 : 0);
        QCOMPARE(item(QStringLiteral("backButton"))->isVisible(), expanded);

        if (expanded)
            click(item(QStringLiteral("backButton")));
        else
            expand();
        QTRY_COMPARE(pagerIndex(), expanded ? 0 : 1);
        QCOMPARE(f.controller->expandedViewMode(), !expanded);
        QCOMPARE(f.settings->expandedViewMode(), !expanded);
        QTRY_COMPARE(item(QStringLiteral("backButton"))->isVisible(), !expanded);
    }

    // Tab stops only on controls the user sees and that have a name, in
    // reading order, and every cycle through the page passes every zone.
    void tabVisitsWhatIsShownInReadingOrder_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("width");
        QTest::newRow("compact view") << false << 650;
        QTest::newRow("expanded view") << true << 650;
        QTest::newRow("side by side") << false << 1280;
    }
    void tabVisitsWhatIsShownInReadingOrder()
    {
        QFETCH(bool, expanded);
        QFETCH(int, width);
        restart({}, expanded);
        QVERIFY(show());
        view->resize(width, 730);
        QTRY_COMPARE(page->width(), qreal(width));
        QQuickItem *start = item(QStringLiteral("projectButton"));
        start->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!item(QStringLiteral("pager"))->property("moving").toBool());

        const QStringList first = tabCycle(start, 400);
        QVERIFY(!first.isEmpty());
        // The app bar first, left to right (the power button shows while a zone is on).
        QCOMPARE(first.at(0), QStringLiteral("Cenas"));
        const qsizetype menu = first.indexOf(QStringLiteral("Menu"));
        QVERIFY(menu >= 2 && menu <= 3);
        QCOMPARE(first.at(menu - 1), QStringLiteral("Buscar"));
        QStringList openers;
        for (const QString &name : first)
            if (name.startsWith(QStringLiteral("Abrir ")))
                openers << name;
        QStringList zones;
        if (!expanded) {
            for (int i = 0; i < 15; ++i)
                zones << QStringLiteral("Abrir ") + item(QStringLiteral("zoneName"), row(i))->property("text").toString();
        }
        QCOMPARE(openers, zones);
        const bool zoneControlsShown = expanded || width >= 1000;
        QCOMPARE(first.contains(QStringLiteral("Volume")), zoneControlsShown);
        if (zoneControlsShown && !expanded)
            QVERIFY(first.lastIndexOf(zones.last()) < first.indexOf(QStringLiteral("Volume")));
        // The same again: nothing was lost on the way round.
        QCOMPARE(tabCycle(start, 400), first);
    }

    // The app bar's project button is named for what it opens: a project
    // named like another control of the bar gives no two controls one name.
    void projectButtonIsNamedForWhatItOpens_data()
    {
        QTest::addColumn<QString>("projectName");
        QTest::newRow("Casa") << "Casa";
        QTest::newRow("named like the scenes button") << "Cenas";
    }
    void projectButtonIsNamedForWhatItOpens()
    {
        QFETCH(QString, projectName);
        restart();
        test::awaitTask(f.settings->saveProjects({ProjectModel(f.project.id(), projectName, f.project.devices())}));
        newController();
        QVERIFY(show());
        QCOMPARE(accessibleName(item(QStringLiteral("projectButton"))), QStringLiteral("Projeto ") + projectName);
        QCOMPARE(accessibleName(item(QStringLiteral("scenesButton"))), QStringLiteral("Cenas"));
    }

    // Backwards the list is entered at its last row, which is brought into
    // sight, and left at the top for what is above it.
    void shiftTabWalksTheListBackwards()
    {
        restart({});
        QVERIFY(showActive());
        QQuickItem *start = item(QStringLiteral("projectButton"));
        start->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem *list = item(QStringLiteral("zoneList"));
        const int last = list->property("count").toInt() - 1;
        QTest::keyClick(view.get(), Qt::Key_Backtab);
        QQuickItem *focused = view->activeFocusItem();
        QVERIFY(focused);
        QCOMPARE(accessibleName(focused),
                 QStringLiteral("Volume ") + item(QStringLiteral("zoneName"), row(last))->property("text").toString());
        QVERIFY(onScreen(focused));
        // Four stops a row, back to the first row's opener, then the app bar.
        for (int i = 0; i < 4 * (last + 1) - 1; ++i)
            QTest::keyClick(view.get(), Qt::Key_Backtab);
        QCOMPARE(view->activeFocusItem(), item(QStringLiteral("zoneOpener"), row(0)));
        QTest::keyClick(view.get(), Qt::Key_Backtab);
        QCOMPARE(accessibleName(view->activeFocusItem()), QStringLiteral("Menu"));
    }

    // Side by side, the row whose controls are shown is marked (for the eye
    // and as selected for a screen reader); the narrow list marks nothing.
    void currentZoneIsMarkedSideBySide()
    {
        restart({});
        QVERIFY(show());
        view->resize(1280, 730);
        QTRY_COMPARE(page->width(), 1280.0);
        click(item(QStringLiteral("zoneOpener"), row(2)));
        const auto marked = [this] {
            QList<int> rows;
            for (int i = 0; i < 15; ++i)
                if (row(i)->property("current").toBool())
                    rows << i;
            return rows;
        };
        QTRY_COMPARE(marked(), QList<int>{2});
        QAccessibleInterface *opener = QAccessible::queryAccessibleInterface(item(QStringLiteral("zoneOpener"), row(2)));
        QVERIFY(opener && opener->state().selected);
        view->resize(650, 730);
        QTRY_COMPARE(marked(), QList<int>{});
    }

    void volumeAbove100IsShownAs100()
    {
        restart([](QList<ZoneModel> zones) { return withZone(zones, kZ1, {.volume = 120}); }, true);
        QVERIFY(show());
        QCOMPARE(f.controller->currentZone().volume(), 120);
        QQuickItem *card = item(QStringLiteral("volumeCard"));
        QCOMPARE(item(QStringLiteral("slider"), card)->property("value").toInt(), 100);
        QCOMPARE(item(QStringLiteral("valueText"), card)->property("text").toString(), QStringLiteral("100%"));
        QCOMPARE(item(QStringLiteral("zoneVolume"), row(0))->property("value").toInt(), 100);
        // Showing the capped value asks the device for nothing.
        QCOMPARE(f.controller->currentZone().volume(), 120);
    }

    void hiddenZoneTakesNoSpaceAndNoDivider()
    {
        restart([](QList<ZoneModel> zones) { return withZone(zones, QStringLiteral("Z2"), {.visible = false}); });
        QVERIFY(show());
        QQuickItem *list = item(QStringLiteral("zoneList"));
        QCOMPARE(list->property("count").toInt(), 15);
        int shownRows = 0;
        int shownDividers = 0;
        for (int i = 0; i < 15; ++i) {
            QQuickItem *r = row(i);
            QVERIFY(r);
            if (r->isVisible())
                ++shownRows;
            else
                QCOMPARE(r->height(), 0.0);
            QQuickItem *divider = item(QStringLiteral("divider"), r);
            if (divider->isVisible() && r->isVisible())
                ++shownDividers;
        }
        QCOMPARE(shownRows, 14);
        QCOMPARE(shownDividers, 14);
        QVERIFY(!item(QStringLiteral("zoneName"), row(1))->isVisible());
    }

    void searchThatMatchesNothing()
    {
        restart();
        QVERIFY(show());
        click(item(QStringLiteral("searchButton")));
        QVERIFY(f.controller->searchIsVisible());
        QQuickItem *field = item(QStringLiteral("searchField"));
        searchFieldOpened();
        field->forceActiveFocus();
        type(QStringLiteral("xyz"));
        QCOMPARE(f.controller->searchText(), QStringLiteral("XYZ"));
        QTRY_VERIFY(item(QStringLiteral("nothingFound"))->isVisible());
        QCOMPARE(item(QStringLiteral("nothingFoundText"))->property("text").toString(),
                 QStringLiteral("Nada encontrado"));
        QVERIFY(!item(QStringLiteral("zoneList"))->isVisible());

        click(item(QStringLiteral("clearSearchButton")));
        QCOMPARE(f.controller->searchText(), QString());
        QCOMPARE(field->property("text").toString(), QString());
        QTRY_VERIFY(item(QStringLiteral("zoneList"))->isVisible());
    }

    // The search takes the keyboard as it opens; Escape empties it, then
    // closes it and leaves the keyboard on its button.
    void searchTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("search button") << false;
        QTest::newRow("Ctrl+F") << true;
    }
    void searchTakesTheKeyboard()
    {
        QFETCH(bool, byShortcut);
        restart({}, true);
        QVERIFY(showActive());
        QQuickItem *button = item(QStringLiteral("searchButton"));
        QQuickItem *field = item(QStringLiteral("searchField"));
        if (byShortcut) {
            QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
        } else {
            button->forceActiveFocus();
            QTest::keyClick(view.get(), Qt::Key_Space);
        }
        QVERIFY(f.controller->searchIsVisible());
        QTRY_VERIFY(field->hasActiveFocus());
        // The field is on the compact view, which is the one shown.
        QTRY_COMPARE(pagerIndex(), 0);
        type(QStringLiteral("sala "));
        QCOMPARE(field->property("text").toString(), QStringLiteral("sala "));
        QVERIFY(f.controller->searchIsVisible());

        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(f.controller->searchText(), QString());
        QVERIFY(f.controller->searchIsVisible());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(!f.controller->searchIsVisible());
        QVERIFY(button->hasActiveFocus());
    }

    // The search box scrolls with the rows: opened from far down the list it
    // comes into sight at the top with the rows below it, and closed it leaves
    // the first row at the top of the list.
    void searchBoxSitsAboveTheRows()
    {
        restart({});
        QVERIFY(showActive());
        QQuickItem *list = item(QStringLiteral("zoneList"));
        QQuickItem *box = item(QStringLiteral("searchBox"));
        QVERIFY(row(14));
        const auto topOf = [list](QQuickItem *target) { return target->mapToItem(list, QPointF(0, 0)).y(); };
        QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box->height() > 40 && !box->property("running").toBool());
        QTRY_COMPARE(topOf(box), 0.0);
        QTRY_COMPARE(topOf(row(0)), box->height());
        type(QStringLiteral("zona 1"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(!f.controller->searchIsVisible());
        QTRY_COMPARE(box->height(), 0.0);
        QTRY_COMPARE(topOf(row(0)), 0.0);
    }

    void backKeysLeaveTheExpandedView_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void backKeysLeaveTheExpandedView()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        restart({}, true);
        QVERIFY(showActive());
        QCOMPARE(pagerIndex(), 1);
        // An open sheet has Escape for itself: it closes, the page stays.
        QMetaObject::invokeMethod(page, "openZoneSheet");
        QTRY_VERIFY(item(QStringLiteral("editZonesButton")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("editZonesButton")));
        QCOMPARE(pagerIndex(), 1);
        QTest::keyClick(view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(pagerIndex(), 0);
    }

    // The input names being typed stay in their fields as the focus moves
    // from one to the next; Enter saves them.
    void inputRenameKeepsTheTypedName()
    {
        restart({}, true);
        QVERIFY(show());
        click(item(QStringLiteral("currentZoneInput")));
        QQuickItem *toggle = nullptr;
        QTRY_VERIFY((toggle = item(QStringLiteral("editChannelsToggle"))) != nullptr);
        toggle->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Space);
        QQuickItem *first = nullptr;
        QTRY_VERIFY((first = item(QStringLiteral("field"), item(QStringLiteral("channelField_CH1")))) != nullptr);
        // The pencil put the cursor in the first name.
        QVERIFY(first->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("TV"));
        QQuickItem *second = item(QStringLiteral("field"), item(QStringLiteral("channelField_CH2")));
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QTRY_VERIFY(second->hasActiveFocus());
        QCOMPARE(first->property("text").toString(), QStringLiteral("TV"));

        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(item(QStringLiteral("channelList"))->isVisible());
        QVERIFY(toggle->hasActiveFocus());
    }

    void zoneRenameKeepsTheTypedName()
    {
        restart();
        view = test::newView(&app);
        page = test::showQml(view.get(), "import Velanto\nEditZonesPage {}",
                             {{QStringLiteral("project"), QVariant::fromValue(f.project)}});
        QVERIFY(page);
        const QString rowName = QStringLiteral("zoneRow_%1_Z1").arg(f.project.devices().at(0).serialNumber());
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = item(rowName)) != nullptr);
        QQuickItem *field = item(QStringLiteral("field"), row);
        item(QStringLiteral("toggle"), row)->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Space);
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Varanda"));
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QVERIFY(!field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Varanda"));

        field->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Return);
        // The saved project's rows are built again.
        QTRY_VERIFY((row = item(rowName)) != nullptr && !row->property("editing").toBool()
                    && row->property("text").toString() == QStringLiteral("Varanda"));
        QCOMPARE(item(QStringLiteral("field"), row)->property("text").toString(), QStringLiteral("Varanda"));
    }

    void tappingARowOpensItsZone()
    {
        restart([](QList<ZoneModel> zones) {
            return withZone(zones, QStringLiteral("Z3"), {.name = QStringLiteral("Cozinha")});
        });
        QVERIFY(show());
        f.controller->setSearchVisibility(true);
        QQuickItem *field = item(QStringLiteral("searchField"));
        searchFieldOpened();
        field->forceActiveFocus();
        type(QStringLiteral("coz"));
        QTRY_COMPARE(item(QStringLiteral("zoneList"))->property("count").toInt(), 1);

        // Beside the input button: no control there, the row itself.
        // The filtered list has faded in (the old rows are gone): its one row is Z3's.
        QQuickItem *input = nullptr;
        QTRY_VERIFY((input = row(0) ? item(QStringLiteral("zoneInput"), row(0)) : nullptr)
                    && input->property("label").toString() == QStringLiteral("Input 3"));
        click(input, QPointF(input->width() * 1.5, input->height() / 2));

        QCOMPARE(f.controller->currentZone().name(), QStringLiteral("Cozinha"));
        QCOMPARE(f.controller->currentZone().deviceMacAddress(), f.mac(0));
        QTRY_COMPARE(pagerIndex(), 1);
        QVERIFY(f.controller->expandedViewMode());
        QVERIFY(!f.controller->searchIsVisible());
        QCOMPARE(f.controller->searchText(), QString());
        QCOMPARE(field->property("text").toString(), QString());
    }

    void balanceCard_data()
    {
        QTest::addColumn<bool>("mono");
        QTest::newRow("stereo zone, balance 30") << false;
        QTest::newRow("mono half") << true;
    }
    void balanceCard()
    {
        QFETCH(bool, mono);
        restart([](QList<ZoneModel> zones) { return withZone(zones, kZ1, {.balance = 30}); }, true);
        if (mono) {
            ProjectModel project = f.settings->projects().first();
            QList<DeviceModel> devices = project.devices();
            QList<ZoneWrapperModel> wrappers = devices[0].zoneWrappers();
            wrappers[0] = wrappers[0].copyWith({.mode = ZoneMode::mono});
            devices[0] = devices[0].copyWith({.zoneWrappers = wrappers});
            test::awaitTask(f.settings->saveProjects({project.copyWith(devices)}));
            newController();
        }
        QVERIFY(show());
        QCOMPARE(f.controller->currentZone().id(), mono ? QStringLiteral("Z1L") : kZ1);
        QQuickItem *card = item(QStringLiteral("balanceCard"));
        QTRY_COMPARE(card->isVisible(), !mono);
        if (mono)
            return;
        QTRY_COMPARE(qRound(item(QStringLiteral("balanceLeft"))->opacity() * 100), 70);
        QTRY_COMPARE(qRound(item(QStringLiteral("balanceRight"))->opacity() * 100), 30);
        QCOMPARE(item(QStringLiteral("balanceSlider"))->property("value").toInt(), 30);
        QCOMPARE(item(QStringLiteral("balanceSlider"))->property("tipText").toString(),
                 QStringLiteral("70 | 30"));
    }

    void bandLevelIsClampedToTheSlider()
    {
        const EqualizerModel loud(QStringLiteral("Custom"), Frequency::build(15, 0, 0, 0, 0, -20));
        restart([&](QList<ZoneModel> zones) { return withZone(zones, kZ1, {.equalizer = loud}); }, true);
        QVERIFY(show());
        f.controller->setCurrentZone(f.controller->currentZone());
        QTRY_COMPARE(item(QStringLiteral("bandB1"))->property("value").toInt(), 12);
        QCOMPARE(item(QStringLiteral("bandB6"))->property("value").toInt(), -12);
        QCOMPARE(item(QStringLiteral("bandValue"), item(QStringLiteral("bandB1"))->parentItem())
                     ->property("text").toString(),
                 QStringLiteral("15db"));
        // Drawing the clamped level changed nothing.
        QCOMPARE(f.controller->currentEqualizer().frequencies().first().value(), 15);
    }

    void bandMoveSendsItsLevel()
    {
        restart({}, true);
        QVERIFY(show(true));
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->connections().size(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->homePageVisible() && uncovered(), kWait);
        // The sync asked for the equaliser; the device's levels are all 0.
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->currentEqualizer().name(), QStringLiteral("Flat"), kWait);
        f.devices[0].received.clear();

        QQuickItem *band = item(QStringLiteral("bandB3"));
        band->forceActiveFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view.get(), Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(f.devices[0].received.filter(QStringLiteral("qz_eq_set")).size() >= 1, kWait);
        const QStringList sent = f.devices[0].received.filter(QStringLiteral("qz_eq_set"));
        QCOMPARE(sent.last(), QStringLiteral("qz_eq_set,%1,Z1,B3,-90").arg(f.mac(0)));
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->currentEqualizer().frequencies().at(2).value(), -9, kWait);
        QCOMPARE(band->property("value").toInt(), -9);
    }

    void zoneSheetListsAGroupOnceWithItsCheckMark()
    {
        restart({}, true);
        QVERIFY(show());
        // The slave's group "Sala" (Z2, Z3), made current through its first member.
        const ZoneModel sala = f.listedZone(1, QStringLiteral("Z2")).value();
        QCOMPARE(sala.name(), QStringLiteral("Sala"));
        f.controller->setCurrentZone(sala);
        click(item(QStringLiteral("zonePickerButton")));

        QTRY_VERIFY(item(QStringLiteral("zoneEntry14")));
        int salaRows = 0;
        for (int i = 0; i < 15; ++i) {
            QQuickItem *entry = item(QStringLiteral("zoneEntry%1").arg(i));
            QVERIFY(entry);
            const bool isSala = entry->property("text").toString() == QStringLiteral("Sala");
            salaRows += isSala;
            QCOMPARE(item(QStringLiteral("check"), entry)->isVisible(), isSala);
        }
        QCOMPARE(salaRows, 1);
        QVERIFY(!item(QStringLiteral("zoneEntry15")));
    }

    void closingTheInputSheetAnyWaySyncs_data()
    {
        QTest::addColumn<bool>("choose");
        // Escape is how a desktop sheet is swiped away.
        QTest::newRow("escape") << false;
        QTest::newRow("choosing an input") << true;
    }
    void closingTheInputSheetAnyWaySyncs()
    {
        QFETCH(bool, choose);
        restart({}, true);
        QVERIFY(show());
        LogCapture log;
        click(item(QStringLiteral("currentZoneInput")));
        QTRY_VERIFY(item(QStringLiteral("channelList")));
        if (choose) {
            QQuickItem *input = nullptr;
            QTRY_VERIFY((input = item(QStringLiteral("row1"), item(QStringLiteral("channelList")))) != nullptr);
            click(input);
        } else {
            QTest::keyClick(view.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!item(QStringLiteral("channelList")));
        // (A failed send may read the devices once more on its own.)
        QTRY_VERIFY(log.count(QStringLiteral("[DBG] Sync local data [allDevices: true]")) >= 1);
    }

    // Pointer, keyboard and accessibility actions all call the controller and
    // reach the device; the control then shows the device's value.
    void everyWayOfOperatingReachesTheDevice_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        for (const char *way : {"pointer", "key", "toggle action", "press action"})
            QTest::newRow(qPrintable(QStringLiteral("switch by %1").arg(way))) << "zonePower" << way;
        for (const char *way : {"key", "increase action", "value interface"})
            QTest::newRow(qPrintable(QStringLiteral("volume by %1").arg(way))) << "zoneVolume" << way;
    }
    void everyWayOfOperatingReachesTheDevice()
    {
        QFETCH(QString, control);
        QFETCH(QString, way);
        restart();
        QVERIFY(show(true));
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->connections().size(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->homePageVisible() && uncovered(), kWait);
        // The sync's queries have reached the device (its last one is the
        // balances) and their replies are in: the row shows the device's zone.
        // The stored zone may already match, so the second alone is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(!f.devices[0].received.filter(QStringLiteral("qz_bal_get")).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(deviceShowsZ1(), kWait);
        f.devices[0].received.clear();

        const bool isSwitch = control == QStringLiteral("zonePower");
        QQuickItem *target = item(control, row(0));
        if (isSwitch)
            target = item(QStringLiteral("switch"), target);
        QVERIFY(target);
        const ZoneModel before = f.listedZone(0, kZ1).value();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        QVERIFY(accessible);
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());

        if (way == QStringLiteral("pointer")) {
            click(target);
        } else if (way == QStringLiteral("key")) {
            target->forceActiveFocus();
            QTest::keyClick(view.get(), isSwitch ? Qt::Key_Space : Qt::Key_Right);
        } else if (way == QStringLiteral("toggle action")) {
            accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else if (way == QStringLiteral("press action")) {
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (way == QStringLiteral("increase action")) {
            accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        } else {
            accessible->valueInterface()->setCurrentValue(before.volume() + 1);
        }

        const QString expected = isSwitch ? QStringLiteral("qz_power_set,%1,Z1,%2")
                                                .arg(f.mac(0), before.active() ? QStringLiteral("off")
                                                                               : QStringLiteral("on"))
                                          : QStringLiteral("qz_vol_set,%1,Z1,%2").arg(f.mac(0)).arg(before.volume() + 1);
        // Only the settings count: a slow machine may make a query of the
        // sync time out, and the device is then read again.
        const auto settings = [&] {
            QStringList lines;
            for (const QString &line : f.devices[0].received)
                if (line.section(u',', 0, 0).endsWith(QLatin1String("_set")))
                    lines.append(line);
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(settings(), QStringList{expected}, kWait);
        // The device's confirmation is what the control shows.
        if (isSwitch) {
            QTRY_COMPARE_WITH_TIMEOUT(f.listedZone(0, kZ1)->active(), !before.active(), kWait);
            QCOMPARE(target->property("checked").toBool(), !before.active());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(f.listedZone(0, kZ1)->volume(), before.volume() + 1, kWait);
            QCOMPARE(target->property("value").toInt(), before.volume() + 1);
        }
    }

    // Buttons answer an assistive technology's press as they answer a click.
    void buttonsAnswerThePressAction()
    {
        restart();
        QVERIFY(show());
        QAccessibleInterface *search = QAccessible::queryAccessibleInterface(item(QStringLiteral("searchButton")));
        QCOMPARE(search->text(QAccessible::Name), QStringLiteral("Buscar"));
        search->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(f.controller->searchIsVisible());

        QAccessibleInterface *opener = QAccessible::queryAccessibleInterface(item(QStringLiteral("zoneOpener"), row(2)));
        QCOMPARE(opener->text(QAccessible::Name), QStringLiteral("Abrir Zona 3"));
        opener->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.controller->currentZone().name(), QStringLiteral("Zona 3"));
        QTRY_COMPARE(pagerIndex(), 1);
    }

    // A switch toggled while its device cannot be reached goes back to the
    // zone's state once the controller has undone the change.
    void refusedToggleSnapsBack()
    {
        restart();
        QVERIFY(show());
        QQuickItem *target = item(QStringLiteral("switch"), item(QStringLiteral("zonePower"), row(0)));
        const bool before = f.listedZone(0, kZ1)->active();
        QCOMPARE(target->property("checked").toBool(), before);
        QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY_WITH_TIMEOUT(f.sawError(QStringLiteral("Erro ao enviar comando")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f.listedZone(0, kZ1)->active(), before, kWait);
        QCOMPARE(target->property("checked").toBool(), before);
    }

    // With the keyboard alone: a scene saved with one zone left out, a zone
    // changed by another controller, the scene recalled (the device gets only
    // that change back) and deleted after its confirmation.
    void sceneSavedRecalledAndDeletedWithTheKeyboard()
    {
        restart();
        QVERIFY(showActive());
        QTRY_VERIFY_WITH_TIMEOUT(!f.controller->isSettling(), kWait);
        SceneController *scenes = f.controller->scenes();
        const auto tabTo = [this](const QString &name) {
            for (int i = 0; i < 60 && !(item(name) && item(name)->hasActiveFocus()); ++i)
                QTest::keyClick(view.get(), Qt::Key_Tab);
            return item(name) && item(name)->hasActiveFocus();
        };

        QVERIFY(tabTo(QStringLiteral("scenesButton")));
        QCOMPARE(accessibleName(item(QStringLiteral("scenesButton"))), QStringLiteral("Cenas"));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QTRY_VERIFY(item(QStringLiteral("saveSceneButton"))
                    && item(QStringLiteral("saveSceneButton"))->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_Return);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item(QStringLiteral("sceneNameField"))) != nullptr && field->hasActiveFocus());
        type(QStringLiteral("Jantar"));
        const QString leftOut = scenes->zoneKey(*f.listedZone(2, kZ1));
        QVERIFY(tabTo(QStringLiteral("tick_") + leftOut));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QVERIFY(tabTo(QStringLiteral("sceneNameField")));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("sceneNameField")));
        QCOMPARE(scenes->sceneNames(), QStringList{"Jantar"});
        const QList<SceneZone> saved = scenes->scenes().first().zones;
        QCOMPARE(saved.size(), f.controller->projectZones().size() - 1);
        QVERIFY(std::none_of(saved.cbegin(), saved.cend(),
                             [&](const SceneZone &z) { return z.deviceSerial + u'/' + z.zoneId == leftOut; }));

        const int volume = f.listedZone(0, kZ1)->volume();
        QVERIFY(!f.devices[0].sim->announceChange("qz_vol_set", {kZ1, QString::number(volume + 4)}).error);
        QTRY_COMPARE_WITH_TIMEOUT(f.listedZone(0, kZ1)->volume(), volume + 4, kWait);
        for (SimDevice &device : f.devices)
            device.received.clear();

        QVERIFY(tabTo(QStringLiteral("scenesButton")));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QQuickItem *apply = nullptr;
        QTRY_VERIFY((apply = item(QStringLiteral("apply_Jantar"))) != nullptr && apply->hasActiveFocus());
        QCOMPARE(accessibleName(apply), QStringLiteral("Aplicar Jantar"));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(f.listedZone(0, kZ1)->volume(), volume, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!scenes->recalling(), kWait);
        QCOMPARE(scenes->reportTitle(), QStringLiteral("Cena \"Jantar\" aplicada"));
        QCOMPARE(f.devices[0].received, QStringList{QStringLiteral("qz_vol_set,%1,Z1,%2").arg(f.mac(0)).arg(volume)});
        QVERIFY(f.devices[1].received.isEmpty() && f.devices[2].received.isEmpty());

        QVERIFY(tabTo(QStringLiteral("delete_Jantar")));
        QCOMPARE(accessibleName(item(QStringLiteral("delete_Jantar"))), QStringLiteral("Excluir Jantar"));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QTRY_VERIFY(item(QStringLiteral("cancel")) && item(QStringLiteral("cancel"))->hasActiveFocus());
        QVERIFY(tabTo(QStringLiteral("confirm")));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(scenes->sceneNames().isEmpty());
        QVERIFY(f.settings->scenes(f.project.id()).isEmpty());
    }
};

QTEST_MAIN(tst_home_screens)
#include "tst_home_screens.moc"
