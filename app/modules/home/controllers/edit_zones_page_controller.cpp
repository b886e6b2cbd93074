#include "modules/home/controllers/edit_zones_page_controller.h"

namespace velanto {

EditZonesPageController::EditZonesPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void EditZonesPageController::dispose()
{
    baseDispose(QStringLiteral("EditZonesPageController"));
}

} // namespace velanto
