#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// Renames the inputs of a device; one per sheet.
class EditChannelsBottomSheetController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit EditChannelsBottomSheetController(SettingsContract *settings, QObject *parent = nullptr);

    Q_INVOKABLE void dispose();

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
