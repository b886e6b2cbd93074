#include "modules/configs/controllers/configs_page_controller.h"

namespace velanto {

ConfigsPageController::ConfigsPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void ConfigsPageController::dispose()
{
    baseDispose(QStringLiteral("ConfigsPageController"));
}

} // namespace velanto
