#include "modules/home/controllers/home_page_controller.h"

namespace velanto {

HomePageController::HomePageController(SettingsContract *settings, Router *router, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings), m_router(router)
{
}

} // namespace velanto
