#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include "support/test_box_store.h"
#include "core/box/box_lock_file.h"
#include "core/box/box_store.h"
#include "core/interactor/utils/box_utils.h"
#include "core/models/stored_layouts.h"
#include "core/utils/app_exception.h"
#include "modules/startup/controllers/store_failure_controller.h"
#include "support/await_task.h"
#include "support/unreadable_box.h"

using namespace velanto;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

// Starting over after an application box that cannot be opened: the damaged
// file is kept beside the new one, under a dated name, and nothing is deleted.
class tst_keep_damaged_aside : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keepsTheFilesAside_data();
    void keepsTheFilesAside();
    void boxOpenElsewhereMovesNothing();
    void pageShowsWhyKeepingAsideFailed();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    const QDateTime m_when{QDate(2026, 12, 15), QTime(10, 15, 0)};
};

void tst_keep_damaged_aside::initTestCase()
{
    // As the start-up leaves the store when the open failed: layouts known, no box open.
    QVERIFY(!test::boxStore().isBoxOpen(BoxUtils::kAppBox));
}

void tst_keep_damaged_aside::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    test::boxStore().setHomeDirectory(m_dir->path());
}

void tst_keep_damaged_aside::cleanup()
{
    test::awaitTask(BoxUtils::closeBox(test::boxStore()));
    m_dir.reset();
}

void tst_keep_damaged_aside::keepsTheFilesAside_data()
{
    QTest::addColumn<QStringList>("before");      // files there first; the box file holds the damage
    QTest::addColumn<QString>("keptAs");          // where the damaged box file goes
    QTest::addColumn<QStringList>("after");       // every file afterwards (the lock is the new box's)

    const QString stamp = QStringLiteral("orvana_db.damaged-20261215-101500");
    QTest::newRow("damaged box file")
        << QStringList{"orvana_db.box"} << stamp + ".box"
        << QStringList{stamp + ".box", "orvana_db.box", "orvana_db.lock"};
    // The compaction file would otherwise become the new box at the open.
    QTest::newRow("with a compaction file")
        << QStringList{"orvana_db.box", "orvana_db.boxc"} << stamp + ".box"
        << QStringList{stamp + ".box", stamp + ".boxc", "orvana_db.box", "orvana_db.lock"};
    QTest::newRow("twice in one second")
        << QStringList{"orvana_db.box", stamp + ".box"} << stamp + "-2.box"
        << QStringList{stamp + "-2.box", stamp + ".box", "orvana_db.box", "orvana_db.lock"};
    QTest::newRow("other boxes stay")
        << QStringList{"orvana_db.box", "project_shared.box"} << stamp + ".box"
        << QStringList{stamp + ".box", "orvana_db.box", "orvana_db.lock", "project_shared.box"};
}

void tst_keep_damaged_aside::keepsTheFilesAside()
{
    QFETCH(QStringList, before);
    QFETCH(QString, keptAs);
    QFETCH(QStringList, after);
    after.sort();

    const QByteArray damaged = testsupport::unreadableBox();
    QHash<QString, QByteArray> contents;
    for (const QString &name : before) {
        // Each file its own bytes, so that a mix-up shows.
        contents[name] = name == QLatin1String("orvana_db.box") ? damaged : name.toUtf8();
        writeFile(m_dir->filePath(name), contents[name]);
    }
    const BoxUtils::KeptAside kept = test::awaitTask(BoxUtils::keepDamagedAsideAndLoad(test::boxStore(), m_when));
    QCOMPARE(kept.keptAs, m_dir->filePath(keptAs));
    QCOMPARE(filesIn(m_dir->path()), after);
    QCOMPARE(readFile(m_dir->filePath(keptAs)), damaged);
    if (before.contains(QStringLiteral("orvana_db.boxc")))
        QCOMPARE(readFile(m_dir->filePath(QString(keptAs).replace(".box", ".boxc"))), QByteArray("orvana_db.boxc"));
    for (const QString &name : before)
        if (name != QLatin1String("orvana_db.box") && name != QLatin1String("orvana_db.boxc"))
            QCOMPARE(readFile(m_dir->filePath(name)), contents[name]);

    // A new, empty, working application box.
    QVERIFY(kept.box && kept.box->isOpen());
    QCOMPARE(kept.box->length(), qsizetype(0));
    QCOMPARE(readFile(m_dir->filePath("orvana_db.box")), QByteArray());
    QVERIFY(test::boxStore().isBoxOpen(BoxUtils::kAppBox));
    test::awaitTask(kept.box->put(QStringLiteral("lastProjectId"), QStringLiteral("P1")));
    QVERIFY(readFile(m_dir->filePath("orvana_db.box")).size() > 0);
}

void tst_keep_damaged_aside::boxOpenElsewhereMovesNothing()
{
    // The lock as another process holds it while it has the box open: those
    // files are in use, damaged or not.
    const QByteArray damaged = testsupport::unreadableBox();
    writeFile(m_dir->filePath("orvana_db.box"), damaged);
    BoxLockFile elsewhere;
    elsewhere.acquire(m_dir->filePath("orvana_db.lock"));

    QVERIFY_THROWS_EXCEPTION(AppException, test::awaitTask(BoxUtils::keepDamagedAsideAndLoad(test::boxStore(), m_when)));
    QCOMPARE(filesIn(m_dir->path()), (QStringList{"orvana_db.box", "orvana_db.lock"}));
    QCOMPARE(readFile(m_dir->filePath("orvana_db.box")), damaged);
    QVERIFY(!test::boxStore().isBoxOpen(BoxUtils::kAppBox));
    elsewhere.release();
}

void tst_keep_damaged_aside::pageShowsWhyKeepingAsideFailed()
{
    writeFile(m_dir->filePath("orvana_db.box"), testsupport::unreadableBox());
    BoxLockFile elsewhere;
    elsewhere.acquire(m_dir->filePath("orvana_db.lock"));

    StoreFailureController controller(QStringLiteral("Unsupported key type. Frame might be corrupted."), &test::boxStore());
    QSignalSpy reasons(&controller, &StoreFailureController::reasonChanged);
    QSignalSpy opened(&controller, &StoreFailureController::storeOpened);
    controller.keepAsideAndStartEmpty();
    QTRY_COMPARE(reasons.size(), 1);
    // The new reason is the one that matters now; the user may try again or quit.
    QVERIFY2(controller.reason().startsWith(QStringLiteral("Box is already open in another process")),
             qPrintable(controller.reason()));
    QVERIFY(!controller.state().isLoading());
    QVERIFY(!controller.openedBox());
    QCOMPARE(opened.size(), 0);

    elsewhere.release();
    controller.keepAsideAndStartEmpty();
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY(controller.openedBox() && controller.openedBox()->isOpen());
    QVERIFY(QFile::exists(controller.keptAs()));
}

QTEST_GUILESS_MAIN(tst_keep_damaged_aside)
#include "tst_keep_damaged_aside.moc"
