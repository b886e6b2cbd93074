#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// Reads and changes one device's configuration. One instance lives for the whole run; its dispose only tears down what its page attached.
class DeviceConfigurationPageController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit DeviceConfigurationPageController(SettingsContract *settings, QObject *parent = nullptr);

    Q_INVOKABLE void dispose();

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
