#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// Imports a shared project by its share code; one per import page.
class ImportDataPageController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit ImportDataPageController(SettingsContract *settings, QObject *parent = nullptr);

    Q_INVOKABLE void dispose();

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
