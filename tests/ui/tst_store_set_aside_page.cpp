#include <QtTest>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtEndian>

#include "application.h"
#include "core/box/box_store.h"
#include "core/box/record_adapter.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/models/stored_layouts.h"
#include "core/platform/host_context.h"
#include "support/await_task.h"
#include "support/quick_items.h"
#include "support/view_window_manager.h"

using namespace velanto;
using test::findItem;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A box file of two sound frames (a project and the last shown id) whose first
// frame then lost a bit of its checksum: nothing before the damage survives.
QByteArray damagedFromItsStart(const QString &folder)
{
    BoxStore store;
    registerStoredLayouts(store);
    store.setHomeDirectory(folder);
    BoxPtr box = test::awaitTask(store.openBox(QStringLiteral("orvana_db")));
    test::awaitTask(box->put(BoxSettings::kProjects, toVariantList(QList<ProjectModel>{ProjectModel("P1", "Casa", {})})));
    test::awaitTask(box->put(BoxSettings::kLastProjectId, QStringLiteral("P1")));
    test::awaitTask(store.closeAll());
    const QString path = folder + QStringLiteral("/orvana_db.box");
    QByteArray bytes = readFile(path);
    const quint32 firstLength = qFromLittleEndian<quint32>(bytes.constData());
    bytes[firstLength - 1] = char(bytes[firstLength - 1] ^ 0x01);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return bytes;
}

} // namespace

// The program's own start-up over an application box whose first frame is
// damaged. The store cuts the file there and opens empty, keeping the bytes in
// another file; the user is told so, and where, before the shell shows no
// projects.
class tst_store_set_aside_page : public QObject {
    Q_OBJECT

    QTemporaryDir m_documents;
    QByteArray m_damaged;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<test::ViewWindowManager> m_windowManager;
    HostContext m_context;

    QString keptFile() const
    {
        const QStringList kept =
            QDir(m_documents.path()).entryList({QStringLiteral("orvana_db.cut-*.box")}, QDir::Files);
        return kept.size() == 1 ? m_documents.filePath(kept.first()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_documents.isValid());
        m_damaged = damagedFromItsStart(m_documents.path());
        QVERIFY(!m_damaged.isEmpty());
        qputenv("VELANTO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_windowManager = std::make_unique<test::ViewWindowManager>(m_view.get());
        m_context = HostContext{m_view.get(), m_windowManager.get(), 0, nullptr};
        QCOMPARE(velanto_app_main(&m_context), int(EntryResult::Run));
        QTRY_VERIFY(m_view->isVisible());
        QTRY_VERIFY(m_view->rootObject());
    }

    void namesTheFileTheBytesWereKeptIn()
    {
        QQuickItem *page = m_view->rootObject();
        QCOMPARE(page->objectName(), QStringLiteral("StoreErrorPage"));
        // The bytes are kept, all of them, before the box file lost them.
        const QString kept = keptFile();
        QVERIFY(!kept.isEmpty());
        QCOMPARE(readFile(kept), m_damaged);
        QCOMPARE(readFile(m_documents.filePath("orvana_db.box")), QByteArray());

        QCOMPARE(findItem(page, "title")->property("text").toString(),
                 QStringLiteral("Os dados do aplicativo estavam danificados"));
        QCOMPARE(findItem(page, "explanation")->property("text").toString(),
                 QStringLiteral("Nada do arquivo com os projetos salvos pôde ser lido. O conteúdo dele foi guardado em:"));
        QCOMPARE(findItem(page, "reason")->property("text").toString(), QDir::toNativeSeparators(kept));
        // Nothing is left to move aside or to try again: only going on or leaving.
        QVERIFY(!findItem(page, "keepAsideButton")->isVisible());
        QVERIFY(!findItem(page, "tryAgainButton")->isVisible());
        QVERIFY(!Application::of(m_view->engine())->isComposed());
    }

    void goingOnIsReachedByKeyboardAndStartsTheShell()
    {
        QQuickItem *page = m_view->rootObject();
        QQuickItem *goOn = findItem(page, "goOnButton");
        QVERIFY(goOn && goOn->isVisible());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(goOn);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Continuar sem projetos"));
        QCOMPARE(accessible->role(), QAccessible::Button);

        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QTRY_VERIFY2(goOn->hasActiveFocus(), qPrintable(QDebug::toString(m_view->activeFocusItem())));
        QTest::keyClick(m_view.get(), Qt::Key_Space);

        QTRY_VERIFY(m_view->rootObject() && findItem(m_view->rootObject(), "pageStack"));
        Application *app = Application::of(m_view->engine());
        QVERIFY(app->isComposed());
        QVERIFY(app->controllers().get<SettingsContract>()->projects().isEmpty());
        // Going on keeps the file the page named.
        QCOMPARE(readFile(keptFile()), m_damaged);
    }
};

QTEST_MAIN(tst_store_set_aside_page)
#include "tst_store_set_aside_page.moc"
