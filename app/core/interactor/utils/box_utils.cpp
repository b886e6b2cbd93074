#include "core/interactor/utils/box_utils.h"

#include "core/box/box_store.h"
#include "core/models/stored_layouts.h"

#include <QStandardPaths>

namespace velanto::BoxUtils {

QString documentsDirectory()
{
    const QString overridden = qEnvironmentVariable("VELANTO_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QCoro::Task<BoxPtr> init()
{
    registerStoredLayouts(BoxStore::instance());
    co_return co_await loadBox();
}

QCoro::Task<BoxPtr> loadBox()
{
    co_await closeBox();
    BoxStore::instance().setHomeDirectory(documentsDirectory());
    co_return co_await BoxStore::instance().openBox(kAppBox);
}

QCoro::Task<BoxPtr> loadBoxTmp()
{
    co_await closeBox();
    BoxStore::instance().setHomeDirectory(documentsDirectory());
    co_return co_await BoxStore::instance().openBox(kSharedBox);
}

QCoro::Task<void> closeBox()
{
    if (BoxStore::instance().isBoxOpen(kAppBox))
        co_await BoxStore::instance().closeAll();
}

QCoro::Task<void> closeBoxTmp()
{
    if (BoxStore::instance().isBoxOpen(kSharedBox))
        co_await BoxStore::instance().closeAll();
}

} // namespace velanto::BoxUtils
