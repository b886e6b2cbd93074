/*
 * Works the options menu of a page by clicks, keys and accessible actions, and reads the effects
 * from the QML root, the router, the toasts, the clipboard and a local share server. The server
 * listens first, because its address goes into the deployment the application is built with;
 * initTestCase() then composes that application once for all tests. Before each test or data row
 * init() puts back one stored project, the initial host state and an empty toast list; show()
 * builds the view and cleanup() destroys it. The current route is not put back, so it carries over
 * from one test to the next. Clicks are aimed at an item's present position, so the helpers first
 * wait for the drawer or sheet to come to rest.
 */
#include <QtTest>

#include <QAccessible>
#include <QWindow>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "application.h"
#include "core/box/box_store.h"
#include "core/extensions/string_ext.h"
#include "core/models/stored_layouts.h"
#include "core/platform/package_info.h"
#include "core/platform/qr_code.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "share_server.h"
#include "support/await_task.h"
#include "support/memory_settings.h"
#include "support/quick_items.h"
#include "support/quick_view.h"

using namespace velanto;

namespace {

// Key by key, as a user types (QTest types whole texts into widgets only).
void typeText(QWindow *window, const QString &text)
{
    // The keys go to whichever item has the focus. A character outside Latin-1 would become 0
    // here, so this serves plain codes such as "1234".
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Gives the menu a page to work for; the share tests read its state afterwards to see that it is
// back at initial.
class HostController : public BaseController {
public:
    HostController() : BaseController(PageState::initial()) {}
};

// Takes the URLs the desktop would have opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls the handler by its name, so this has to stay a slot named "open" that
    // takes one QUrl.
    void open(const QUrl &url) { urls << url; }
};

// The lower case matters: with the same digest in upper case configured, "1234" is refused.
const QString kCodeDigest = QStringLiteral("81dc9bdb52d04dc20036dbd8313ed055"); // MD5 of "1234"

std::unique_ptr<sharesrv::ShareServer> listeningServer(const QString &storage)
{
    auto server = std::make_unique<sharesrv::ShareServer>(storage);
    // Port 0 lets the system pick a free port, so the server's address can be read only after this
    // call.
    server->listenOn(QHostAddress::LocalHost, 0);
    return server;
}

const QUrl kSiteUrl(QStringLiteral("https://www.exemplo.com.br/contato"));

// Sharing goes to the share service stand-in; the technician code is "1234";
// the about sheet links to a site of this deployment's own.
DeploymentSettings deploymentFor(const sharesrv::ShareServer &server)
{
    // Begins with the defaults, so that only the values these tests depend on differ from them.
    DeploymentSettings deployment = DeploymentSettings::defaults();
    deployment.uploadUrl = server.uploadUrl();
    deployment.technicianAccessDigest = kCodeDigest;
    deployment.siteUrl = kSiteUrl;
    return deployment;
}

ProjectModel project(const QString &id)
{
    return ProjectModel(id, QStringLiteral("Casa"), {});
}

} // namespace

// The options drawer, the options sheet, the technician access sheet, the
// about sheet and the share dialog, each shown as the screens show them.
class tst_options_menu : public QObject {
    Q_OBJECT

    QTemporaryDir documents;
    // Members are initialised in the order they are declared, and the order counts here: the
    // server needs this directory, and the application needs the server's upload address.
    // Destruction runs the other way round.
    QTemporaryDir storage;
    // Listening before the program is built: the deployment names its address.
    std::unique_ptr<sharesrv::ShareServer> server = listeningServer(storage.path());

    // The program as the composition builds it; every view of the test shows its screens.
    velanto::Application app{deploymentFor(*server)};
    // The same object the application works with, kept so that a test can change the stored
    // projects while the application runs. It is null until initTestCase().
    test::MemorySettings *settings = nullptr;
    HostController host;
    std::unique_ptr<QQuickView> view;
    // Set by show() for its own view; not to be used before show() or after cleanup().
    QQuickItem *root = nullptr;

    void show()
    {
        view = test::newView(&app);
        // Named before the QML is loaded, as the menu's host binding refers to it.
        view->rootContext()->setContextProperty(QStringLiteral("hostController"), &host);
        // The functions at the end are the way in from C++: call() invokes them by name. The
        // restores property counts the menu's factoryRestore signals, and the toast layer has a
        // higher z so that it lies above its siblings.
        root = test::showQml(view.get(), "import QtQuick\nimport Velanto\n"
                          "Item { id: root; property int restores: 0\n"
                          "  OptionsMenu { id: menu; objectName: 'menu'; host: hostController\n"
                          "    onFactoryRestore: root.restores++ }\n"
                          "  ToastLayer { anchors.fill: parent; z: 10 }\n"
                          "  function openMenu() { menu.open() }\n"
                          "  function openSheet() { Options.showOptionsBottomSheet(root, hostController) }\n"
                          "  function openDeviceAccess(device) { Options.showTechBottomSheet(root, device) }\n"
                          "  function openShareDialog(code) { Options.showShareDialog(root, code) } }");
        QVERIFY(root);
    }
    // Searches from the window's content item and not from root, because popups are shown in an
    // overlay beside the root. An item that exists but is hidden is returned too.
    QQuickItem *item(const QString &name) { return test::findItem(view->contentItem(), name); }
    // Null when it does not show up; the caller's use of it then fails.
    QQuickItem *waitFor(const QString &name)
    {
        // Each poll searches again, since the item may be created, or replaced, while waiting. One
        // that exists but stays hidden for the whole 5000 ms also gives null.
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = item(name)) && found->isVisible(); }, 5000);
        return found && found->isVisible() ? found : nullptr;
    }
    void click(QQuickItem *target)
    {
        // QVERIFY returns from the function it stands in without a value, which is why the helpers
        // that use it are void.
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Once the drawer has slid in: a click lands where the entry will be.
    void openMenu()
    {
        call("openMenu");
        // A popup is "opened" only between its two transitions, but "visible" during them as well.
        // So a false "opened" means that closing has begun, and a false "visible" that it has
        // ended; the tests below wait for the one they need.
        QTRY_VERIFY(menu()->property("opened").toBool());
    }
    void call(const char *function, const QVariant &argument = {})
    {
        // An invalid QVariant, the default, means no argument. A QML function's untyped parameters
        // are QVariants to the meta-object system, so a given argument is passed as one.
        if (argument.isValid())
            QMetaObject::invokeMethod(root, function, Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(root, function);
    }
    // Looked for among the QObjects, because a popup is not itself a visual item.
    QObject *menu() { return root->findChild<QObject *>(QStringLiteral("menu")); }
    void typeCode(const QString &code)
    {
        QQuickItem *field = waitFor(QStringLiteral("codeField"));
        field->forceActiveFocus();
        // Emptied first, so that a second attempt replaces the first: "9999" and then "1234" must
        // give "1234", not "99991234".
        field->setProperty("text", QString());
        typeText(view.get(), code);
    }
    // A click once the sheet holding `target` has slid in.
    void press(QQuickItem *target)
    {
        QVERIFY(target);
        QObject *sheet = nullptr;
        // Climbs from the target to the nearest ancestor whose bottomSheet property holds an
        // object. An item without that property yields null and the climb goes on; a target
        // outside any sheet ends with no sheet and is clicked at once.
        for (QQuickItem *p = target; p && !sheet; p = p->parentItem())
            sheet = p->property("bottomSheet").value<QObject *>();
        if (sheet)
            QTRY_VERIFY(sheet->property("opened").toBool());
        click(target);
    }
    QString shownCode(QQuickItem *qr)
    {
        const QImage shot = view->grabWindow();
        const QRectF area = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
        // The cut is 8 pixels wider on each side than the item, so 200 by 200 becomes 216 by 216:
        // a QR code needs a margin around it to be found. A picture that does not decode gives an
        // empty string, which lets the caller try again.
        return QrCode::decode(shot.copy(area.toAlignedRect().adjusted(-8, -8, 8, 8))).value_or(QString());
    }
    QString accessibleName(QQuickItem *target)
    {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(target);
        // Empty both for an item without an accessible interface and for one without a name.
        return a ? a->text(QAccessible::Name) : QString();
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        BundledFonts::load();
        // Sharing from the drawer goes through the real exchange box and the
        // share service stand-in.
        app.boxStore().setHomeDirectory(documents.path());
        QVERIFY(!server->baseUrl().isEmpty());
        settings = new test::MemorySettings;
        // The factory hands over the object made above and not a new one, so that the tests and
        // the application see the same projects.
        app.compose([this] { return settings; });
    }
    void init()
    {
        host._update(PageState::initial());
        // Undoes the tests that empty the store. The same id is also made the last project, and
        // its code is the one the share tests expect.
        test::awaitTask(settings->saveProjects({project("abc")}));
        test::awaitTask(settings->setLastProjectId("abc"));
        app.toasts()->dismissAll();
    }
    // Runs after a failed test as well, so an open drawer or sheet never lives on into the next
    // init().
    void cleanup() { view.reset(); }

    void accessCode_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("granted");
        QTest::newRow("right code") << kCodeDigest << "1234" << true;
        QTest::newRow("wrong code") << kCodeDigest << "4321" << false;
        QTest::newRow("empty code") << kCodeDigest << "" << false;
        QTest::newRow("empty code, its digest configured") << "d41d8cd98f00b204e9800998ecf8427e" << "" << true;
        // The digests are compared with regard to case, so the right code does not help here.
        QTest::newRow("upper-case digest configured") << kCodeDigest.toUpper() << "1234" << false;
        // What is typed is always hashed before the comparison, so knowing the configured digest
        // does not open anything.
        QTest::newRow("digest typed as the code") << kCodeDigest << kCodeDigest << false;
    }
    void accessCode()
    {
        QFETCH(QString, digest);
        QFETCH(QString, code);
        QFETCH(bool, granted);
        DeploymentSettings deployment = DeploymentSettings::defaults();
        deployment.technicianAccessDigest = digest;
        // A router and a controller of the row's own: each row needs another digest, and a granted
        // code must not move the application's route.
        Router router;
        OptionsBottomSheetController controller(settings, &app.boxStore(), &router, deployment);
        controller.setPassword(code);
        // The code starts hidden, so the first toggle reports it as visible. Without this step,
        // hiding it on success could not be observed.
        QVERIFY(controller.onTogglePassword());
        // For "4321" this returns false, the message is set and the code stays visible; for "1234"
        // it returns true, the message is empty and the code is hidden again.
        QCOMPARE(controller.onTapAccess(), granted);
        QCOMPARE(controller.errorMessage(), granted ? QString() : QStringLiteral("Senha inválida"));
        // Granted hides the code again; refused leaves it as it was.
        QCOMPARE(controller.isPasswordVisible(), !granted);
        // Typing again clears the message.
        controller.setPassword(code + u'x');
        QCOMPARE(controller.errorMessage(), QString());
    }

    void entries_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("projects");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // Shown in all four rows, whatever is stored.
        const QStringList always{"importOption", "aboutOption"};
        QTest::newRow("drawer, projects") << false << true
                                          << always + QStringList{"techAccessOption", "shareOption", "factoryRestoreOption"}
                                          << QStringList();
        // Technician access and sharing need a stored project; factory restore stays in the drawer
        // without one. The sheet rows leave factoryRestoreOption out of both lists, so they do not
        // check it.
        QTest::newRow("drawer, none") << false << false << always + QStringList{"factoryRestoreOption"}
                                      << QStringList{"techAccessOption", "shareOption"};
        QTest::newRow("sheet, projects") << true << true << always + QStringList{"techAccessOption", "shareOption"}
                                         << QStringList();
        QTest::newRow("sheet, none") << true << false << always << QStringList{"techAccessOption", "shareOption"};
    }
    void entries()
    {
        QFETCH(bool, sheet);
        QFETCH(bool, projects);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // Before show(), so that the menu finds no project from the start; init() has stored one.
        if (!projects)
            test::awaitTask(settings->saveProjects({}));
        show();
        call(sheet ? "openSheet" : "openMenu");
        for (const QString &name : shown) {
            QQuickItem *entry = waitFor(name);
            // A screen reader must say exactly what the entry shows.
            QCOMPARE(accessibleName(entry), entry->property("text").toString());
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(entry);
            QVERIFY2(accessible->actionInterface()
                         && accessible->actionInterface()->actionNames().contains(
                             QAccessibleActionInterface::pressAction()),
                     qPrintable(name + " offers no press action"));
        }
        // Needs no wait of its own, as the shown entries are already there. Absent and present but
        // invisible both count as hidden.
        for (const QString &name : hidden)
            QVERIFY2(!item(name) || !item(name)->isVisible(), qPrintable(name));
    }

    // The drawer lives as long as its page; its entries follow the projects
    // stored when it opens, not those there when it was made.
    void drawerEntriesFollowTheStore()
    {
        show();
        openMenu();
        QVERIFY(waitFor("shareOption"));
        QMetaObject::invokeMethod(menu(), "close");
        // Waits for the end of the closing, so that the next openMenu() is a true second opening
        // and reads the changed store.
        QTRY_VERIFY(!menu()->property("visible").toBool());

        test::awaitTask(settings->saveProjects({}));
        openMenu();
        // Unlike in entries(), the items must still exist: they were made at the first opening and
        // are now only hidden.
        for (const char *name : {"shareOption", "techAccessOption"})
            QVERIFY2(!item(name)->isVisible(), name);
        QMetaObject::invokeMethod(menu(), "close");
        QTRY_VERIFY(!menu()->property("visible").toBool());

        test::awaitTask(settings->saveProjects({project("abc")}));
        openMenu();
        QVERIFY(waitFor("shareOption"));
        QVERIFY(waitFor("techAccessOption"));
    }

    void technicianAccessFromTheDrawer()
    {
        show();
        openMenu();
        click(waitFor("techAccessOption"));
        typeCode("0000");
        // Qt 6.4 passes on no name of a password field to the accessibility
        // bus, only its description: both say what the field is.
        QAccessibleInterface *code = QAccessible::queryAccessibleInterface(item("codeField"));
        QVERIFY(code);
        QCOMPARE(code->text(QAccessible::Name), QStringLiteral("Senha"));
        QCOMPARE(code->text(QAccessible::Description), QStringLiteral("Senha"));
        press(waitFor("accessButton"));
        // The message fades in as an alert, which is what a screen reader
        // says at once; the code is ready to be typed over.
        QTRY_COMPARE(item("errorMessage")->property("text").toString(), QStringLiteral("Senha inválida"));
        QVERIFY(item("errorMessage")->isVisible());
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(item("errorMessage"));
        QVERIFY(alert);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Senha inválida"));
        QTRY_VERIFY(item("codeField")->hasActiveFocus());
        // The refused code stays, wholly selected, so the "1" typed below replaces it instead of
        // being added to it.
        QCOMPARE(item("codeField")->property("selectedText").toString(), QStringLiteral("0000"));
        // Earlier tests may have moved the route, so it is compared with its present value and not
        // with a fixed one.
        const QString routeBefore = app.router()->currentRoute();
        item("codeField")->forceActiveFocus();
        typeText(view.get(), "1");
        QTRY_COMPARE(item("errorMessage")->property("text").toString(), QString());
        QTRY_VERIFY(!item("errorMessage")->isVisible());

        // The visibility toggle, named for what it does next.
        QQuickItem *toggle = item("visibilityToggle");
        QCOMPARE(accessibleName(toggle), QStringLiteral("Mostrar senha"));
        click(toggle);
        // 0 is TextInput.Normal, which shows the characters as typed.
        QCOMPARE(item("codeField")->property("echoMode").toInt(), 0);
        QCOMPARE(accessibleName(toggle), QStringLiteral("Ocultar senha"));

        // Neither the refused code nor the edits have navigated, so the change checked next can
        // come only from the right code.
        QCOMPARE(app.router()->currentRoute(), routeBefore);
        typeCode("1234");
        // Return in the field does the same as the access button.
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(app.router()->currentRoute(), Router::kScanner);
        QTRY_VERIFY(!menu()->property("opened").toBool());
        // The sheet closes with the drawer and its field is destroyed, not just hidden.
        QTRY_VERIFY(!item("codeField"));
    }

    void technicianAccessForADevice()
    {
        show();
        const DeviceModel device = DeviceModel::builder({.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Sala",
                                                         .projectId = "abc", .projectName = "Casa", .zoneCount = 4,
                                                         .serialNumber = "S1", .type = DeviceType::master,
                                                         .version = "1.0"});
        // The device crosses into QML inside a QVariant and is handed on unchanged to
        // showTechBottomSheet().
        call("openDeviceAccess", QVariant::fromValue(device));
        typeCode("9999");
        press(waitFor("accessButton"));
        QVERIFY(app.router()->currentRoute() != Router::kDeviceConfiguration);
        typeCode("1234");
        press(item("accessButton"));
        // With a device given, the code leads to that device's configuration; from the drawer the
        // same code leads to the scanner.
        QCOMPARE(app.router()->currentRoute(), Router::kDeviceConfiguration);
    }

    void factoryRestoreAsksFirst()
    {
        show();
        openMenu();
        click(waitFor("factoryRestoreOption"));
        press(waitFor("cancelButton"));
        // The first question must be gone before the second is asked, or waitFor("confirmButton")
        // could find the old one.
        QTRY_VERIFY(!item("cancelButton"));
        QCOMPARE(root->property("restores").toInt(), 0);
        // Pressed by assistive technology, the entry does what a click does.
        QAccessible::queryAccessibleInterface(waitFor("factoryRestoreOption"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        press(waitFor("confirmButton"));
        // Exactly one restore: the cancelled question has added nothing.
        QTRY_COMPARE(root->property("restores").toInt(), 1);
        QTRY_VERIFY(!menu()->property("opened").toBool());
    }

    void shareFromTheDrawerShowsTheCode()
    {
        show();
        openMenu();
        click(waitFor("shareOption"));
        QQuickItem *code = waitFor("codeText");
        // What is shown is the last project's id in its public form, not the raw "abc".
        QCOMPARE(code->property("text").toString(), StringExt::toProjectId("abc"));
        QTRY_VERIFY(!menu()->property("opened").toBool());
        QCOMPARE(host.state().kind(), PageState::Kind::InitialState);
        // Nothing here empties the server's list between tests, and no test above shares. One
        // placed before this that did could change the count.
        QCOMPARE(server->requests().size(), 1);
    }

    // A share service that keeps the upload waiting: "Cancelar" in the drawer
    // ends the share, the drawer closes, and no dialog or failure is shown.
    void cancelShareFromTheDrawer()
    {
        // Holds the upload open long enough for the cancel button to appear and be clicked;
        // without it the local server could answer first.
        server->setUploadFault({sharesrv::Fault::Kind::Delay, 20000});
        show();
        openMenu();
        click(waitFor("shareOption"));
        QQuickItem *cancel = waitFor("cancelShareButton");
        QVERIFY(cancel);
        QCOMPARE(accessibleName(cancel), QStringLiteral("Cancelar"));
        // The button is clicked only once the progress area is at least as high as the button
        // itself.
        QTRY_VERIFY(item("progress")->height() >= cancel->height());
        click(cancel);
        QTRY_VERIFY(!menu()->property("opened").toBool());
        QCOMPARE(host.state().kind(), PageState::Kind::InitialState);
        QVERIFY(!item("codeText"));
        // Other kinds of toast are allowed; just an error would mean that the cancelled upload was
        // reported as a failure.
        for (const ToastEntry &toast : app.toasts()->entries())
            QVERIFY2(toast.kind() != int(Toasts::Kind::Error), qPrintable(toast.title()));
        // The server is shared, so the delay is lifted for the tests that follow.
        server->setUploadFault({});
    }

    // A local share service answers before the drawer has finished sliding in:
    // the drawer is shown all the same, and the code reaches the screen.
    void shareWhileTheDrawerOpens()
    {
        show();
        // Not openMenu(), which would wait for the drawer to come to rest: the share has to begin
        // while it still moves.
        call("openMenu");
        QQuickItem *option = waitFor("shareOption");
        // An accessible action needs no position, so it reaches the entry in mid-slide, where a
        // click could miss it.
        QAccessible::queryAccessibleInterface(option)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QQuickItem *code = waitFor("codeText");
        QVERIFY(code);
        QCOMPARE(code->property("text").toString(), StringExt::toProjectId("abc"));
        QTRY_VERIFY(!menu()->property("visible").toBool());
    }

    void shareDialogQrCodeCopyAndShare()
    {
        show();
        const QString code = QStringLiteral("QZ-90015098");
        call("openShareDialog", code);
        // The item counts as visible before its dialog has finished appearing, so the comparison
        // below grabs the window again and again until the picture decodes to the code.
        QQuickItem *qr = waitFor("qrCode");
        // What the screen shows must read as the code.
        QTRY_COMPARE(shownCode(qr), code);

        QCOMPARE(accessibleName(item("copyButton")), QStringLiteral("Copiar código"));
        QCOMPARE(accessibleName(item("shareButton")), QStringLiteral("Compartilhar código"));
        UrlCatcher mail;
        // Catches the link before a mail program can open. The catcher is a local object, so the
        // handler is removed again before it goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
        click(item("shareButton"));
        QCOMPARE(mail.urls.size(), 1);
        // Decoded first, because a link carries its text percent-encoded; where in the link the
        // code stands is left open.
        QVERIFY(QUrl::fromPercentEncoding(mail.urls.first().toEncoded()).contains(code));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QVERIFY(item("copyButton")); // sharing leaves the dialog open

        click(item("copyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
        QCOMPARE(app.toasts()->entries().last().title(), QStringLiteral("Código copiado"));
        // Copying closes the dialog, while sharing above left it open.
        QTRY_VERIFY(!item("copyButton"));
    }

    void aboutShowsTheBuildAndOpensLinks()
    {
        show();
        openMenu();
        click(waitFor("aboutOption"));
        QQuickItem *version = waitFor("versionLine");
        // For an application named "App" with version 1.2.3 and build 45, the line reads "App
        // v1.2.3+45".
        QCOMPARE(version->property("text").toString(),
                 PackageInfo::appName() + " v" + PackageInfo::version() + "+" + PackageInfo::buildNumber());
        UrlCatcher browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        // The row may lie below the sheet's fold.
        QQuickItem *link = waitFor("siteLink");
        QVERIFY(link);
        // Raises the signal directly, since a mouse click needs the row to be within the visible
        // part of the sheet.
        QMetaObject::invokeMethod(link, "clicked");
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The application's own deployment, handed to it at its start.
        QCOMPARE(browser.urls, QList<QUrl>{kSiteUrl});
    }
};

// Both UrlCatcher and the test class declare Q_OBJECT in this source file, so the moc output has
// to be included here for their slots to exist.
QTEST_MAIN(tst_options_menu)
#include "tst_options_menu.moc"
