#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// The configuration list: the devices of the current project; one per page.
class ConfigsPageController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit ConfigsPageController(SettingsContract *settings, QObject *parent = nullptr);

    Q_INVOKABLE void dispose();

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
