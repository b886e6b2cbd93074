#include <QtTest>

#include <QAccessible>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "application.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "integration/share_fixture.h"
#include "support/quick_items.h"
#include "support/quick_view.h"

using namespace velanto;

namespace {
// Key by key, as a user types (QTest types whole texts into widgets only).
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace

// The import page as the shell shows it: what the code field lets through,
// when the button can be used, and a whole import from another installation.
class tst_import_page : public QObject {
    Q_OBJECT

    // The program as the composition builds it, importing from the share
    // service stand-in; every view of the test shows its screens.
    std::unique_ptr<velanto::Application> app;

    // The other installation, in the test program's store, and the stand-in.
    std::unique_ptr<test::ShareFixture> fx;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
    const ProjectModel shared = test::sampleProject("abc", "Casa");
    BoxSettings *settings = nullptr;

    QQuickItem *item(const QString &name) { return test::findItem(view->contentItem(), name); }
    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        BundledFonts::load();
        fx = std::make_unique<test::ShareFixture>();
        // Another installation shares a project; this one starts empty.
        BoxSettings &sender = fx->use(fx->sender);
        test::awaitTask(sender.saveProjects({shared}));
        test::awaitTask(sender.setLastProjectId(shared.id()));
        Router router;
        BaseController host;
        DeploymentSettings deployment = DeploymentSettings::defaults();
        deployment.uploadUrl = fx->server.uploadUrl();
        OptionsBottomSheetController options(&sender, &fx->boxes, &router, deployment);
        QCOMPARE(test::awaitTask(options.onShareProject(&host)), QStringLiteral("QZ-90015098"));
        test::awaitTask(fx->boxes.closeAll());

        DeploymentSettings receiving = DeploymentSettings::defaults();
        receiving.shareBaseUrl = fx->server.filesUrl();
        app = std::make_unique<velanto::Application>(receiving);
        app->boxStore().setHomeDirectory(fx->receiver.path());
        // The registry owns the store from now on.
        settings = new BoxSettings(test::awaitTask(BoxUtils::loadBox(app->boxStore())));
        BoxSettings *store = settings;
        app->compose([store] { return store; });
    }
    void cleanupTestCase() { view.reset(); }

    void init()
    {
        view = test::newView(app.get());
        root = test::showQml(view.get(), "import QtQuick\nimport Velanto\n"
                          "Item { Routes { id: routes; router: Shell.router }\n"
                          "  Loader { anchors.fill: parent; sourceComponent: routes.page(Shell.router.importDataRoute) }\n"
                          "  ToastLayer { anchors.fill: parent; z: 10 } }");
        QVERIFY(root);
        QVERIFY(item("codeField"));
        item("codeField")->forceActiveFocus();
    }
    void cleanup() { view.reset(); }

    void codeField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("seven") << "9001509" << "9001509" << false;
        QTest::newRow("eight") << "90015098" << "90015098" << true;
        QTest::newRow("lower case") << "1a2b3c4d" << "1A2B3C4D" << true;
        QTest::newRow("prefix typed") << "qz-1a2b3c4d" << "1A2B3C4D" << true;
        QTest::newRow("too long") << "1A2B3C4D5E" << "1A2B3C4D" << true;
    }
    void codeField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        typeText(view.get(), typed);
        QCOMPARE(item("codeField")->property("text").toString(), shown);
        QCOMPARE(item("importButton")->isEnabled(), enabled);
        QCOMPARE(item("counter")->property("text").toString(), QString::number(shown.size()) + "/8");
    }

    void pastedFullCodeKeepsItsEightCharacters()
    {
        QQuickItem *field = item("codeField");
        // As a paste arrives: one edit with the whole text.
        field->setProperty("text", QStringLiteral("QZ-90015098"));
        QMetaObject::invokeMethod(field, "textEdited");
        QCOMPARE(field->property("text").toString(), QStringLiteral("90015098"));
        QVERIFY(item("importButton")->isEnabled());
    }

    // While the file downloads, the barrier offers "Cancelar", by keyboard
    // too: the page is back as it was, with no failure shown.
    void cancelOnTheBarrier()
    {
        fx->server.setDownloadFault({sharesrv::Fault::Kind::Delay, 20000});
        typeText(view.get(), "90015098");
        click(item("importButton"));
        QQuickItem *cancel = item("cancelButton");
        QVERIFY(cancel);
        QTRY_VERIFY(cancel->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(cancel)->text(QAccessible::Name),
                 QStringLiteral("Cancelar"));
        cancel->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(cancel->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_Space);

        QTRY_VERIFY(!item("barrier")->isVisible());
        for (const ToastEntry &toast : app->toasts()->entries())
            QVERIFY2(toast.kind() != int(Toasts::Kind::Error), qPrintable(toast.title()));
        QVERIFY(settings->projects().isEmpty());
        QVERIFY(item("importButton")->isEnabled());
        fx->server.setDownloadFault({});
    }

    void importsAndLeaves()
    {
        app->router()->push(Router::kHome);
        app->router()->push(Router::kImportData);
        typeText(view.get(), "90015098");
        click(item("importButton"));
        QTRY_COMPARE(app->router()->stack(), QStringList{Router::kHome});
        QCOMPARE(settings->projects().size(), 1);
        QCOMPARE(settings->projects().first().toString(), shared.toString());
        QCOMPARE(settings->lastProjectId(), shared.id());
        const ToastEntry toast = app->toasts()->entries().last();
        QCOMPARE(toast.title(), QStringLiteral("Sucesso!"));
        QCOMPARE(toast.description(), QStringLiteral("Todos os dados foram importados com sucesso"));

        // Again: now a duplicate, shown as an error toast.
        app->router()->push(Router::kImportData);
        typeText(view.get(), "90015098");
        click(item("importButton"));
        QTRY_COMPARE(app->toasts()->entries().last().title(),
                     QStringLiteral("Projeto Casa já existe, exclua o projeto antigo para importar este"));
        QCOMPARE(settings->projects().size(), 1);
    }
};

QTEST_MAIN(tst_import_page)
#include "tst_import_page.moc"
