#include "modules/home/controllers/edit_channels_bottom_sheet_controller.h"

namespace velanto {

EditChannelsBottomSheetController::EditChannelsBottomSheetController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void EditChannelsBottomSheetController::dispose()
{
    baseDispose(QStringLiteral("EditChannelsBottomSheetController"));
}

} // namespace velanto
