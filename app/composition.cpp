// The program's one composition root: what the application is made of and how
// each piece gets what it needs.
#include "application.h"

#include <QQmlEngine>

#include "core/box/box_store.h"
#include "core/device/device_sessions.h"
#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/controllers/loading_overlay_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/models/stored_layouts.h"
#include "core/platform/deployment_settings.h"
#include "core/platform/engine_services.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "modules/cli/zone_command_runner.h"
#include "modules/configs/controllers/configs_page_controller.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_channels_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_zones_page_controller.h"
#include "modules/home/controllers/home_page_controller.h"
#include "modules/scanner/controllers/scanner_page_controller.h"
#include "modules/shared/controllers/import_data_page_controller.h"
#include "modules/startup/startup_navigation.h"

namespace velanto {

Application::Application(QObject *parent) : Application(DeploymentSettings::defaults(), parent) {}

Application::Application(DeploymentSettings deployment, QObject *parent)
    : QObject(parent),
      m_deployment(std::move(deployment)),
      m_boxStore(std::make_unique<BoxStore>()),
      m_router(new Router(this)),
      m_toasts(new Toasts(this))
{
    registerStoredLayouts(*m_boxStore);
}

// The controllers go first: the registry owns them, and they use the box store.
Application::~Application() = default;

void Application::compose(std::function<SettingsContract *()> buildSettings)
{
    Injector &registry = m_registry;
    // Looked up when a controller is built, never earlier: the store is
    // registered after the controllers and exists from the first build on.
    const auto settings = [&registry] { return registry.get<SettingsContract>(); };
    const auto monitor = [&registry] { return registry.get<DeviceMonitorController>(); };
    Router *router = m_router;
    Toasts *toasts = m_toasts;
    BoxStore *boxes = m_boxStore.get();
    const DeploymentSettings deployment = m_deployment;
    // The program's one link per device; every channel that exchanges with a
    // device waits in its queue.
    DeviceSessions *sessions = new DeviceSessions({}, this);
    const auto queues = sessions->queues();

    registry.registerSingleton<DeviceMonitorController>([settings] { return new DeviceMonitorController(settings()); });
    registry.registerFactory<OptionsBottomSheetController>([settings, boxes, router, deployment] {
        return new OptionsBottomSheetController(settings(), boxes, router, deployment);
    });
    registry.registerFactory<ImportDataPageController>([settings, boxes, deployment] {
        return new ImportDataPageController(settings(), boxes, deployment.shareBaseUrl);
    });
    registry.registerFactory<EditChannelsBottomSheetController>(
        [settings] { return new EditChannelsBottomSheetController(settings()); });
    registry.registerFactory<EditZonesPageController>([settings] { return new EditZonesPageController(settings()); });
    registry.registerFactory<LoadingOverlayController>(
        [settings, monitor, toasts] { return new LoadingOverlayController(settings(), monitor(), toasts); });
    registry.registerFactory<ScannerPageController>([settings, monitor, router, queues] {
        return new ScannerPageController(settings(), monitor(), router, kAnnouncementPort, nullptr, queues);
    });
    registry.registerFactory<ConfigsPageController>([settings] { return new ConfigsPageController(settings()); });
    registry.registerLazySingleton<HomePageController>(
        [settings, router, sessions] { return new HomePageController(settings(), router, sessions); });
    registry.registerLazySingleton<DeviceConfigurationPageController>([settings, toasts, queues] {
        return new DeviceConfigurationPageController(settings(), toasts, nullptr, kDeviceCommandPort, {}, queues);
    });
    // Commands handed over by later starts share the screens' queues: a
    // command's exchange never overlaps the configuration page's.
    registry.registerLazySingleton<ZoneCommandRunner>(
        [settings, queues] { return new ZoneCommandRunner(settings(), queues); });
    registry.registerFactory<StartupNavigation>(
        [settings, monitor, router] { return new StartupNavigation(settings(), monitor(), router); });

    registry.registerLazySingleton<SettingsContract>(std::move(buildSettings));
    registry.commit();
}

void Application::attachTo(QQmlEngine *engine)
{
    EngineServices::set(engine, EngineServices::kApplication, this);
    EngineServices::set(engine, EngineServices::kRouter, m_router);
    EngineServices::set(engine, EngineServices::kToasts, m_toasts);
    EngineServices::setDeployment(engine, m_deployment);
}

Application *Application::of(QQmlEngine *engine)
{
    return EngineServices::get<Application>(engine, EngineServices::kApplication);
}

} // namespace velanto
