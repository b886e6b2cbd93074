#include "modules/startup/startup_navigation.h"

#include <QTimer>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/router.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

StartupNavigation::StartupNavigation(SettingsContract *settings, DeviceMonitorController *monitor, Router *router,
                                     QObject *parent)
    : QObject(parent), m_settings(settings), m_monitor(monitor), m_router(router)
{
}

void StartupNavigation::start()
{
    // Not inside the page's construction: the router replaces that very page.
    QTimer::singleShot(0, this, [this] { startDetached(this, decide(), lcApp(), QStringLiteral("Start-up")); });
}

QString StartupNavigation::targetRoute(const QList<ProjectModel> &projects)
{
    return projects.isEmpty() ? Router::kConfigs : Router::kHome;
}

QCoro::Task<void> StartupNavigation::decide()
{
    QPointer<StartupNavigation> self(this);
    try {
        if (m_monitor)
            co_await m_monitor->scanDevices(true, kScanDuration, false);
    } catch (...) {
        // The addresses stay as stored; the user must still get past this page.
        qCCritical(lcApp).noquote() << "Start-up scan failed:" << loggedFailure(std::current_exception());
    }
    if (!self)
        co_return;
    QString route;
    try {
        route = targetRoute(m_settings->projects());
    } catch (...) {
        // Without the list the configuration page is the one that can still
        // be used: it shows the projects again once the store reads.
        qCCritical(lcApp).noquote() << "Start-up cannot read the projects:" << loggedFailure(std::current_exception());
        route = Router::kConfigs;
    }
    leaveFor(route);
}

void StartupNavigation::leaveFor(const QString &route)
{
    if (m_router)
        m_router->replaceThenPush(route);
}

} // namespace velanto
