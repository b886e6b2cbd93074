#include "core/interactor/utils/box_utils.h"

#include "core/box/box_lock_file.h"
#include "core/box/box_store.h"
#include "core/utils/app_exception.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace velanto::BoxUtils {

namespace {

// The stem "<dir>/orvana_db.damaged-<stamp>" that neither a box file nor a
// compaction file uses yet: two failures within one second keep both files.
QString freeDamagedStem(const QString &base, const QDateTime &when)
{
    const QString stamped = base + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString stem = stamped;
    for (int n = 2; QFile::exists(stem + QLatin1String(BoxStore::BoxFileExtension))
                    || QFile::exists(stem + QLatin1String(BoxStore::CompactionFileExtension));
         ++n)
        stem = stamped + u'-' + QString::number(n);
    return stem;
}

void moveAside(const QString &from, const QString &to)
{
    if (!QFile::exists(from))
        return;
    QFile file(from);
    if (!file.rename(to))
        throw AppException(QStringLiteral("Não foi possível guardar o arquivo danificado %1: %2")
                               .arg(QDir::toNativeSeparators(from), file.errorString()));
}

} // namespace

QString documentsDirectory()
{
    const QString overridden = qEnvironmentVariable("VELANTO_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QCoro::Task<BoxPtr> init(BoxStore &store)
{
    co_return co_await loadBox(store);
}

QCoro::Task<BoxPtr> loadBox(BoxStore &store)
{
    co_await closeBox(store);
    co_return co_await store.openBox(kAppBox);
}

QCoro::Task<BoxPtr> loadBoxTmp(BoxStore &store)
{
    co_return co_await store.openBox(kSharedBox);
}

QCoro::Task<void> closeBox(BoxStore &store)
{
    if (store.isBoxOpen(kAppBox))
        co_await store.closeAll();
}

QCoro::Task<void> closeBoxTmp(BoxStore &store)
{
    if (BoxPtr box = store.box(kSharedBox))
        co_await box->close();
}

QCoro::Task<KeptAside> keepDamagedAsideAndLoad(BoxStore &store, QDateTime when)
{
    co_await closeBox(store);
    if (store.homeDirectory().isEmpty())
        throw AppException(QStringLiteral("Cannot keep the application box aside: no home directory has been set."));
    if (!QDir().mkpath(store.homeDirectory()))
        throw AppException(QStringLiteral("Cannot create the box directory %1.").arg(store.homeDirectory()));
    const QString base = store.homeDirectory() + u'/' + kAppBox;

    KeptAside kept;
    {
        // Held while the files move, as an open does: the files of a box that
        // another process has open are that process's, and stay where they are.
        BoxLockFile lock;
        lock.acquire(base + QLatin1String(BoxStore::LockFileExtension));
        const QString stem = freeDamagedStem(base, when);
        const QString boxFile = base + QLatin1String(BoxStore::BoxFileExtension);
        if (QFile::exists(boxFile))
            kept.keptAs = stem + QLatin1String(BoxStore::BoxFileExtension);
        moveAside(boxFile, stem + QLatin1String(BoxStore::BoxFileExtension));
        // A compaction file would otherwise become the new box file at the open.
        moveAside(base + QLatin1String(BoxStore::CompactionFileExtension),
                  stem + QLatin1String(BoxStore::CompactionFileExtension));
        lock.release();
    }
    kept.box = co_await store.openBox(kAppBox);
    co_return kept;
}

} // namespace velanto::BoxUtils
