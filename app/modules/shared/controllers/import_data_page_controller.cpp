#include "modules/shared/controllers/import_data_page_controller.h"

namespace velanto {

ImportDataPageController::ImportDataPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void ImportDataPageController::dispose()
{
    baseDispose(QStringLiteral("ImportDataPageController"));
}

} // namespace velanto
