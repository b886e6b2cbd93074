/*
 * Sets up the application's controller registry and gives access to it. The first call to
 * injector() creates the registry and runs registerControllers on it once; later calls return the
 * same object. Registration hands over lambdas that build a controller with new, and each passes
 * the settings store, looked up at that moment, to the constructor.
 */
#include "core/platform/injector.h"

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/controllers/loading_overlay_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/app_router.h"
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

namespace {

// Called from the creation lambdas, so SettingsContract must be registered before the first of
// them runs.
SettingsContract *settings()
{
    return injector().get<SettingsContract>();
}

// The registry's set-up: the controllers, in this order, before anything else
// is registered. Constructors get the settings store at creation, so it only
// has to be registered before the commit.
void registerControllers(Injector &registry)
{
    // Registration goes through the parameter: calling injector() while this function runs would
    // re-enter the initialisation of setUp, which is undefined behaviour. The lambdas do call it,
    // so they must run after set-up.
    registry.registerSingleton<DeviceMonitorController>([] { return new DeviceMonitorController(settings()); });
    registry.registerFactory<OptionsBottomSheetController>(
        [] { return new OptionsBottomSheetController(settings()); });
    registry.registerFactory<ImportDataPageController>([] { return new ImportDataPageController(settings()); });
    registry.registerFactory<EditChannelsBottomSheetController>(
        [] { return new EditChannelsBottomSheetController(settings()); });
    registry.registerFactory<EditZonesPageController>([] { return new EditZonesPageController(settings()); });
    // Asks the registry for the device monitor instead of making one, so the monitor must be
    // obtainable when the overlay is created.
    registry.registerFactory<LoadingOverlayController>([] {
        return new LoadingOverlayController(settings(), injector().get<DeviceMonitorController>(),
                                            Toasts::instance());
    });
    registry.registerFactory<ScannerPageController>([] { return new ScannerPageController(settings()); });
    registry.registerFactory<ConfigsPageController>([] { return new ConfigsPageController(settings()); });
    registry.registerLazySingleton<HomePageController>(
        [] { return new HomePageController(settings(), appRouter()); });
    registry.registerLazySingleton<DeviceConfigurationPageController>(
        [] { return new DeviceConfigurationPageController(settings()); });
}

} // namespace

Injector &injector()
{
    static Injector registry;
    // The comma expression runs the registration and yields true; as the initialiser of a static
    // it runs once, even with concurrent first calls.
    static const bool setUp = (registerControllers(registry), true);
    Q_UNUSED(setUp);
    return registry;
}

} // namespace velanto
