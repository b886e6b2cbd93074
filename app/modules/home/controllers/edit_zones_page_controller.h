#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// Renames and hides the zones of a device; one per page.
class EditZonesPageController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit EditZonesPageController(SettingsContract *settings, QObject *parent = nullptr);

    Q_INVOKABLE void dispose();

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
