#include "composition.h"

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/controllers/loading_overlay_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/deployment_settings.h"
#include "core/platform/injector.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "modules/configs/controllers/configs_page_controller.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_channels_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_zones_page_controller.h"
#include "modules/home/controllers/home_page_controller.h"
#include "modules/scanner/controllers/scanner_page_controller.h"
#include "modules/shared/controllers/import_data_page_controller.h"

namespace velanto {

void composeApplication(Injector &registry, Services services)
{
    // Looked up when a controller is built, never earlier: the store is
    // registered after the controllers and exists from the first build on.
    Injector *entries = &registry;
    const auto settings = [entries] { return entries->get<SettingsContract>(); };
    Router *router = services.router;
    Toasts *toasts = services.toasts;
    const DeploymentSettings deployment = DeploymentSettings::fromEnvironment();

    registry.registerSingleton<DeviceMonitorController>([settings] { return new DeviceMonitorController(settings()); });
    registry.registerFactory<OptionsBottomSheetController>(
        [settings, router, deployment] { return new OptionsBottomSheetController(settings(), router, deployment); });
    registry.registerFactory<ImportDataPageController>(
        [settings, deployment] { return new ImportDataPageController(settings(), deployment.shareBaseUrl); });
    registry.registerFactory<EditChannelsBottomSheetController>(
        [settings] { return new EditChannelsBottomSheetController(settings()); });
    registry.registerFactory<EditZonesPageController>([settings] { return new EditZonesPageController(settings()); });
    registry.registerFactory<LoadingOverlayController>([settings, entries, toasts] {
        return new LoadingOverlayController(settings(), entries->get<DeviceMonitorController>(), toasts);
    });
    registry.registerFactory<ScannerPageController>([settings, entries, router] {
        return new ScannerPageController(settings(), entries->get<DeviceMonitorController>(), router);
    });
    registry.registerFactory<ConfigsPageController>([settings] { return new ConfigsPageController(settings()); });
    registry.registerLazySingleton<HomePageController>(
        [settings, router] { return new HomePageController(settings(), router); });
    registry.registerLazySingleton<DeviceConfigurationPageController>(
        [settings, toasts] { return new DeviceConfigurationPageController(settings(), toasts); });

    registry.registerLazySingleton<SettingsContract>(std::move(services.buildSettings));
    registry.commit();
}

} // namespace velanto
