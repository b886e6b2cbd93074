#include <QtTest>

#include "support/unreadable_box.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <zlib.h>

#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/host_context.h"
#include "application.h"
#include "core/platform/window_manager.h"
#include "support/quick_items.h"

using namespace velanto;
using test::findItem;

namespace {

// The window as the host would hand it over; only showing it matters here.
class ViewWindowManager final : public WindowManager {
public:
    explicit ViewWindowManager(QQuickView *view) : m_view(view) {}
    bool isFullScreen() const override { return false; }
    bool isMaximized() const override { return false; }
    bool isMinimized() const override { return false; }
    void leaveFullScreen() override {}
    void unmaximize() override {}
    void restore() override {}
    void setSize(QSize size) override { m_view->resize(size); }
    void setMinimumSize(QSize size) override { m_view->setMinimumSize(size); }
    void setTransparentBackground() override {}
    void setMaximizable(bool) override {}
    void setResizable(bool) override {}
    void show() override { m_view->show(); }
    void focus() override { m_view->requestActivate(); }

private:
    QQuickView *m_view;
};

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

private:
    QTemporaryDir m_documents;
    QByteArray m_damaged = testsupport::unreadableBox();
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<ViewWindowManager> m_windowManager;
    HostContext m_context;
};

void tst_store_failure_page::initTestCase()
{
    QVERIFY(m_documents.isValid());
    qputenv("VELANTO_DOCUMENTS_DIR", m_documents.path().toUtf8());
    QFile box(m_documents.filePath("orvana_db.box"));
    QVERIFY(box.open(QIODevice::WriteOnly));
    box.write(m_damaged);
    box.close();

    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_windowManager = std::make_unique<ViewWindowManager>(m_view.get());
    m_context = HostContext{m_view.get(), m_windowManager.get(), 0, nullptr};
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
    QCOMPARE(readFile(m_documents.filePath("orvana_db.box")), m_damaged);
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

    for (QQuickItem *control : {keepAside, quit}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), control->property("text").toString());
        QCOMPARE(accessible->role(), QAccessible::Button);
    }

    // The keyboard alone gets from one choice to the other.
    m_view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    QTRY_VERIFY2(keepAside->hasActiveFocus(), qPrintable(QDebug::toString(m_view->activeFocusItem())));
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTRY_VERIFY(quit->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTRY_VERIFY(keepAside->hasActiveFocus());
}

void tst_store_failure_page::keepAsideStartsTheShellOverAnEmptyStore()
{
    QQuickItem *keepAside = findItem(m_view->rootObject(), "keepAsideButton");
    QVERIFY(keepAside);
    QVERIFY(keepAside->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Space);

    // The start-up goes on: the registry is composed and the shell shows the start-up page.
    QTRY_VERIFY(m_view->rootObject() && findItem(m_view->rootObject(), "pageStack"));
    QVERIFY(Application::of(m_view->engine())->isComposed());
    QVERIFY(Application::of(m_view->engine())->controllers().get<SettingsContract>()->projects().isEmpty());

    QStringList files = QDir(m_documents.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 3);
    QVERIFY(files.removeOne(QStringLiteral("orvana_db.box")));
    QVERIFY(files.removeOne(QStringLiteral("orvana_db.lock")));
    const QString kept = files.constFirst();
    QVERIFY2(QRegularExpression(QStringLiteral("^orvana_db\\.damaged-\\d{8}-\\d{6}\\.box$")).match(kept).hasMatch(),
             qPrintable(kept));
    QCOMPARE(readFile(m_documents.filePath(kept)), m_damaged);
    QCOMPARE(readFile(m_documents.filePath("orvana_db.box")), QByteArray());
}

QTEST_MAIN(tst_store_failure_page)
#include "tst_store_failure_page.moc"
