#pragma once

#include <QLoggingCategory>

// One category per area; the system's own log texts are written as they stand.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSocket)
Q_DECLARE_LOGGING_CATEGORY(lcBox)
Q_DECLARE_LOGGING_CATEGORY(lcMonitor)
Q_DECLARE_LOGGING_CATEGORY(lcController)

namespace velanto {
// Installs the one-line message pattern used by the program and the tools.
void installLogPattern();
}
