#include "modules/startup/startup_navigation.h"

#include <QPointer>
#include <QTimer>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/app_router.h"
#include "core/platform/injector.h"
#include "core/platform/router.h"
#include "core/utils/log.h"

namespace velanto {

void StartupNavigation::start()
{
    QTimer::singleShot(0, this, [this] { decide(); });
}

QString StartupNavigation::targetRoute(const QList<ProjectModel> &projects)
{
    return projects.isEmpty() ? Router::kConfigs : Router::kHome;
}

QCoro::Task<void> StartupNavigation::decide()
{
    QPointer<StartupNavigation> self(this);
    SettingsContract *settings = injector().get<SettingsContract>();
    DeviceMonitorController *monitor = injector().get<DeviceMonitorController>();
    try {
        co_await monitor->scanDevices(true, kScanDuration, false);
    } catch (const std::exception &e) {
        // The addresses stay as stored; the user must still get past this page.
        qCCritical(lcApp).noquote() << "Start-up scan failed:" << e.what();
    }
    if (!self)
        co_return;
    const QString route = targetRoute(settings->projects());
    appRouter()->replaceThenPush(route);
    emit navigated(route);
}

} // namespace velanto
