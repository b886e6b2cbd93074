#pragma once

#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class Router;
class SettingsContract;

// Everyday zone control of the current project. One instance lives for the
// whole run and is never disposed.
class HomePageController : public BaseController {
    Q_OBJECT
public:
    HomePageController(SettingsContract *settings, Router *router, QObject *parent = nullptr);

protected:
    SettingsContract *m_settings;
    Router *m_router;
};

} // namespace velanto
