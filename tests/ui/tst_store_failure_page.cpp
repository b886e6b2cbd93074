/*
 * Drives the program's own start-up entry point in a view over a temporary documents folder
 * holding an unreadable box file, and checks the error page that comes up in place of the shell.
 * The slots form one scenario and depend on running in declaration order: the start leaves the
 * error page up, two tests inspect it, the next leaves it by keyboard, and another closes the
 * store under the shell that this started. The data-driven test at the end builds its own folder,
 * store, controller and view for each row, borrowing the damaged bytes and the Application of the
 * shared view.
 */
#include <QtTest>

#include "support/failing_open.h"
#include "support/unreadable_box.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>

#include <zlib.h>

#include <cerrno>

#include "core/box/box_lock_file.h"
#include "core/box/box_store.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/interactor/utils/box_utils.h"
#include "core/models/stored_layouts.h"
#include "modules/startup/controllers/store_failure_controller.h"
#include "support/await_task.h"
#include "core/platform/host_context.h"
#include "application.h"
#include "core/platform/window_manager.h"
#include "support/quick_items.h"
#include "support/view_window_manager.h"

using namespace velanto;
using test::findItem;
using test::ViewWindowManager;

namespace {

// A file that cannot be opened reads as empty, just like an existing empty file. A comparison with
// an empty array therefore does not prove that the file exists; the tests check the folder listing
// for that.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The program's own start-up over a documents folder whose application box
// cannot be opened: the user sees why and can start over, losing no file.
class tst_store_failure_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheReason();
    void everyControlCanBeReachedAndNamed();
    void keepAsideStartsTheShellOverAnEmptyStore();
    void storeClosedUnderTheShellShowsThePage();
    void pageFitsTheFault_data();
    void pageFitsTheFault();

private:
    QTemporaryDir m_documents;
    // The bytes planted as the box file. The tests compare the untouched file, the file moved
    // aside and the "damaged" row with them.
    QByteArray m_damaged = testsupport::unreadableBox();
    // Members are destroyed in reverse order: the window manager goes before the view it was
    // given, and the folder is removed last.
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<ViewWindowManager> m_windowManager;
    // The entry point receives its address; as a member it stays valid through all the tests.
    HostContext m_context;
};

void tst_store_failure_page::initTestCase()
{
    QVERIFY(m_documents.isValid());
    // Must be set before the entry point runs, so that the store is opened in the temporary
    // folder.
    qputenv("VELANTO_DOCUMENTS_DIR", m_documents.path().toUtf8());
    QFile box(m_documents.filePath("orvana_db.box"));
    QVERIFY(box.open(QIODevice::WriteOnly));
    box.write(m_damaged);
    // Closing flushes the buffered bytes, so the start-up reads the whole file.
    box.close();

    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_windowManager = std::make_unique<ViewWindowManager>(m_view.get());
    m_context = HostContext{m_view.get(), m_windowManager.get(), 0, nullptr};
    // The entry point reports Run even though the box cannot be opened: the failure is shown to
    // the user and does not end the program. The view is then polled while events are handled.
    QCOMPARE(velanto_app_main(&m_context), int(EntryResult::Run));
    QTRY_VERIFY(m_view->isVisible());
}

void tst_store_failure_page::showsTheReason()
{
    QQuickItem *page = m_view->rootObject();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("StoreErrorPage"));
    QCOMPARE(findItem(page, "title")->property("text").toString(),
             QStringLiteral("Não foi possível abrir os dados do aplicativo"));
    // The box's own message, as a screen shows failures: without "Exception: ".
    QCOMPARE(findItem(page, "reason")->property("text").toString(),
             QStringLiteral("Unsupported key type. Frame might be corrupted."));
    // Nothing is touched before the user chooses.
    QCOMPARE(QDir(m_documents.path()).entryList(QDir::Files), QStringList{"orvana_db.box"});
    // The listing above already rules out a lock file or a copy beside the box; this adds that the
    // contents are unchanged.
    QCOMPARE(readFile(m_documents.filePath("orvana_db.box")), m_damaged);
    // The flag stays false while the page waits for a choice, and turns true once the user has
    // started over.
    QVERIFY(!Application::of(m_view->engine())->isComposed());
}

void tst_store_failure_page::everyControlCanBeReachedAndNamed()
{
    QQuickItem *page = m_view->rootObject();
    QQuickItem *keepAside = findItem(page, "keepAsideButton");
    QQuickItem *quit = findItem(page, "quitButton");
    QVERIFY(keepAside && quit);
    QCOMPARE(keepAside->property("text").toString(), QStringLiteral("Guardar o arquivo danificado e começar do zero"));
    QCOMPARE(quit->property("text").toString(), QStringLiteral("Sair"));

    // A screen reader must announce the same words that the button shows.
    for (QQuickItem *control : {keepAside, quit}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), control->property("text").toString());
        QCOMPARE(accessible->role(), QAccessible::Button);
    }

    // The keyboard alone gets from one choice to the other.
    m_view->requestActivate();
    // An item has active focus only while its window is active, so the focus checks below would
    // fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    QTRY_VERIFY2(keepAside->hasActiveFocus(), qPrintable(QDebug::toString(m_view->activeFocusItem())));
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTRY_VERIFY(quit->hasActiveFocus());
    // The second Tab wraps round, so the two buttons are the only stops. It also leaves the focus
    // on the first button, where the next test needs it.
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTRY_VERIFY(keepAside->hasActiveFocus());
}

void tst_store_failure_page::keepAsideStartsTheShellOverAnEmptyStore()
{
    QQuickItem *keepAside = findItem(m_view->rootObject(), "keepAsideButton");
    QVERIFY(keepAside);
    // The key goes to the window and reaches whichever item has the focus; on the other button
    // Space would quit.
    QVERIFY(keepAside->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Space);

    // The start-up goes on: the registry is composed and the shell shows the start-up page.
    QTRY_VERIFY(m_view->rootObject() && findItem(m_view->rootObject(), "pageStack"));
    QVERIFY(Application::of(m_view->engine())->isComposed());
    QVERIFY(Application::of(m_view->engine())->controllers().get<SettingsContract>()->projects().isEmpty());

    QStringList files = QDir(m_documents.path()).entryList(QDir::Files);
    // The new box, its lock file and the file moved aside. Taking the two known names out of three
    // leaves one, so constFirst() has an element to return.
    QCOMPARE(files.size(), 3);
    QVERIFY(files.removeOne(QStringLiteral("orvana_db.box")));
    QVERIFY(files.removeOne(QStringLiteral("orvana_db.lock")));
    const QString kept = files.constFirst();
    QVERIFY2(QRegularExpression(QStringLiteral("^orvana_db\\.damaged-\\d{8}-\\d{6}\\.box$")).match(kept).hasMatch(),
             qPrintable(kept));
    QCOMPARE(readFile(m_documents.filePath(kept)), m_damaged);
    QCOMPARE(readFile(m_documents.filePath("orvana_db.box")), QByteArray());
}

// Whatever closes the store under the running program, the user hears of it
// at the next write and gets the shell back over the reopened store.
void tst_store_failure_page::storeClosedUnderTheShellShowsThePage()
{
    // The settings pointer is used again after the store has been reopened, so the test relies on
    // that object outliving the failure.
    Application *app = Application::of(m_view->engine());
    SettingsContract *settings = app->controllers().get<SettingsContract>();
    // Awaited, so that the write below meets a box that is already closed.
    test::awaitTask(BoxUtils::closeBox(app->boxStore()));
    (void)settings->setExpandedViewMode(true);
    // The write's result is not awaited; its failure shows as a new root object, which is why the
    // page is fetched afresh below.
    QTRY_COMPARE(m_view->rootObject()->objectName(), QStringLiteral("StoreErrorPage"));
    QQuickItem *page = m_view->rootObject();
    QCOMPARE(findItem(page, "reason")->property("text").toString(), QStringLiteral("Box has already been closed."));
    QVERIFY(!findItem(page, "keepAsideButton")->isVisible());
    QQuickItem *tryAgain = findItem(page, "tryAgainButton");
    QVERIFY(tryAgain->isVisible());
    // Emits the signal directly, so this exercises the handler and not the reach by mouse or
    // keyboard.
    QMetaObject::invokeMethod(tryAgain, "clicked");

    QTRY_VERIFY(m_view->rootObject() && findItem(m_view->rootObject(), "pageStack"));
    test::awaitTask(settings->setExpandedViewMode(true));
    QVERIFY(settings->expandedViewMode());
}

// Only a damaged file is offered to be moved aside; a sound file held by
// another program or out of this user's reach is left alone, and the page
// offers to try again once the obstacle is gone.
void tst_store_failure_page::pageFitsTheFault_data()
{
    QTest::addColumn<QString>("obstacle");
    // Compared as a whole, including the closing "Motivo:", because the reason itself stands in a
    // separate item.
    QTest::addColumn<QString>("explanation");
    QTest::newRow("damaged") << "damaged" << "O arquivo com os projetos salvos não pôde ser lido. Motivo:";
    QTest::newRow("held by another program")
        << "held" << "O arquivo com os projetos salvos está aberto em outro programa. Motivo:";
    QTest::newRow("no permission")
        << "permission" << "Este usuário não tem permissão para abrir o arquivo com os projetos salvos. Motivo:";
}

void tst_store_failure_page::pageFitsTheFault()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, explanation);
    QTemporaryDir documents;
    // An empty file is a sound box without records: it opens once the obstacle is gone and is
    // still empty at the end.
    const QByteArray contents = obstacle == QLatin1String("damaged") ? m_damaged : QByteArray();
    {
        QFile box(documents.filePath("orvana_db.box"));
        QVERIFY(box.open(QIODevice::WriteOnly));
        box.write(contents);
    }
    BoxStore store;
    registerStoredLayouts(store);
    store.setHomeDirectory(documents.path());
    BoxLockFile otherProgram;
    if (obstacle == QLatin1String("held"))
        otherProgram.acquire(documents.filePath("orvana_db.lock"));
    // Set up after the file was written, so that the test's own writing is not refused.
    if (obstacle == QLatin1String("permission"))
        test::FailingOpen::failPathsEndingWith("/orvana_db.box", EACCES);

    std::exception_ptr failure;
    try {
        test::awaitTask(BoxUtils::loadBox(store));
    } catch (...) {
        failure = std::current_exception();
    }
    QVERIFY(failure);
    // Declared before the view, so the page is destroyed before the controller it is bound to.
    StoreFailureController controller(failure, &store);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    Application::of(m_view->engine())->attachTo(view.engine());
    // Initial properties must be set before the source, since setting the source creates the page.
    view.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velanto/modules/startup/pages/StoreErrorPage.qml")));
    QCOMPARE(view.status(), QQuickView::Ready);
    QQuickItem *page = view.rootObject();
    QCOMPARE(findItem(page, "explanation")->property("text").toString(), explanation);
    QVERIFY(!findItem(page, "reason")->property("text").toString().isEmpty());
    const bool damaged = obstacle == QLatin1String("damaged");
    QCOMPARE(findItem(page, "keepAsideButton")->isVisible(), damaged);
    QCOMPARE(findItem(page, "tryAgainButton")->isVisible(), !damaged);

    if (!damaged) {
        // Asked anyway, moving aside leaves a sound file where it is.
        controller.keepAsideAndStartEmpty();
        otherProgram.release();
        test::FailingOpen::clear();
        // Created before the call, so that a signal emitted during tryAgain() is counted too.
        QSignalSpy opened(&controller, &StoreFailureController::storeOpened);
        controller.tryAgain();
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(controller.openedBox() && controller.openedBox()->isOpen());
        // The store must be closed before the listing below, which expects no lock file beside the
        // box.
        test::awaitTask(store.closeAll());
    }
    test::FailingOpen::clear();
    QStringList files = QDir(documents.path()).entryList(QDir::Files);
    QCOMPARE(files, QStringList{"orvana_db.box"});
    QCOMPARE(readFile(documents.filePath("orvana_db.box")), contents);
}

QTEST_MAIN(tst_store_failure_page)
#include "tst_store_failure_page.moc"
