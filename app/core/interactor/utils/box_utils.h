#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include "core/box/box.h"

namespace velanto {
class BoxStore;
}

// Opening and closing the application box and the exchange box.
namespace velanto::BoxUtils {

inline const QString kAppBox = QStringLiteral("orvana_db");
inline const QString kSharedBox = QStringLiteral("project_shared");

// The user's documents folder, or VELANTO_DOCUMENTS_DIR when it is set. Read
// by the entry points alone (the window's start-up and the command line), once,
// and handed to the box store as its home directory: whatever opens or looks
// for files of the store afterwards asks the store, so one run never sees two
// folders.
QString documentsDirectory();

// Opens the application box of `store` in the store's home directory (the
// documents folder, set by the entry point); fails when none is set.
[[nodiscard]] QCoro::Task<BoxPtr> init(BoxStore &store);
[[nodiscard]] QCoro::Task<BoxPtr> loadBox(BoxStore &store);
// Tests the application box but closes every open box of the store.
[[nodiscard]] QCoro::Task<void> closeBox(BoxStore &store);
// The exchange box opens and closes beside the application box, which stays
// open and takes writes meanwhile: the home page goes on storing what the
// devices report while a project is shared or imported.
[[nodiscard]] QCoro::Task<BoxPtr> loadBoxTmp(BoxStore &store);
[[nodiscard]] QCoro::Task<void> closeBoxTmp(BoxStore &store);

struct KeptAside {
    BoxPtr box;     // the new, empty application box, open
    QString keptAs; // where the damaged box file is now; empty when there was none
};

// For an application box that cannot be opened: renames its file (and a
// compaction file, if one is there) beside it, as
// "orvana_db.damaged-<yyyyMMdd-HHmmss>.box", then opens a new, empty
// application box. Nothing is deleted. Fails, having moved nothing, when
// another process has the box open.
[[nodiscard]] QCoro::Task<KeptAside> keepDamagedAsideAndLoad(BoxStore &store, QDateTime when);

} // namespace velanto::BoxUtils
