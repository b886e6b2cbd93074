#include "modules/configs/controllers/device_configuration_page_controller.h"

namespace velanto {

DeviceConfigurationPageController::DeviceConfigurationPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void DeviceConfigurationPageController::dispose()
{
    baseDispose(QStringLiteral("DeviceConfigurationPageController"));
}

} // namespace velanto
