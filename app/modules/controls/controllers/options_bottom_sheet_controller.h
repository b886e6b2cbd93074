#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// The options drawer, the options sheet and the technician access sheet: one per sheet.
class OptionsBottomSheetController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit OptionsBottomSheetController(SettingsContract *settings, QObject *parent = nullptr);

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
