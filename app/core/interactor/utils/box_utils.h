#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "core/box/box.h"

// Opening and closing the application box and the exchange box.
namespace velanto::BoxUtils {

inline const QString kAppBox = QStringLiteral("orvana_db");
inline const QString kSharedBox = QStringLiteral("project_shared");

// The user's documents folder, or VELANTO_DOCUMENTS_DIR when it is set.
QString documentsDirectory();

// Registers the stored layouts, then opens the application box.
QCoro::Task<BoxPtr> init();
QCoro::Task<BoxPtr> loadBox();
QCoro::Task<BoxPtr> loadBoxTmp();
// Each tests one box but closes every open box of the store.
QCoro::Task<void> closeBox();
QCoro::Task<void> closeBoxTmp();

} // namespace velanto::BoxUtils
