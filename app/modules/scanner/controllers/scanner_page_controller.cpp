#include "modules/scanner/controllers/scanner_page_controller.h"

namespace velanto {

ScannerPageController::ScannerPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void ScannerPageController::dispose()
{
    baseDispose(QStringLiteral("ScannerPageController"));
}

} // namespace velanto
