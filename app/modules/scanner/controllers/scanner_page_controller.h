#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class SettingsContract;

// Projects, devices found on the network and adding devices to projects; one per scanner page.
class ScannerPageController : public velanto::BaseController {
    Q_OBJECT
public:
    explicit ScannerPageController(SettingsContract *settings, QObject *parent = nullptr);

    Q_INVOKABLE void dispose();

protected:
    SettingsContract *m_settings;
};

} // namespace velanto
