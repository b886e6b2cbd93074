#include "modules/controls/controllers/options_bottom_sheet_controller.h"

namespace velanto {

OptionsBottomSheetController::OptionsBottomSheetController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

} // namespace velanto
