import QtQuick
import Velanto

// The page of each named route. The names come from the router. A page is
// built when its route is shown, not before.
QtObject {
    id: routes

    required property Router router

    readonly property Component configs: Component { ConfigsRoute {} }
    readonly property Component deviceConfiguration: Component { DeviceConfigurationRoute {} }
    readonly property Component editZones: Component { EditZonesRoute {} }
    readonly property Component home: Component { HomeRoute {} }
    readonly property Component scanner: Component { ScannerRoute {} }
    readonly property Component importData: Component { ImportDataRoute {} }
    readonly property Component startup: Component { StartupRoute {} }

    function page(route: string): Component {
        switch (route) {
        case router.configsRoute: return configs
        case router.deviceConfigurationRoute: return deviceConfiguration
        case router.editZonesRoute: return editZones
        case router.homeRoute: return home
        case router.scannerRoute: return scanner
        case router.importDataRoute: return importData
        case router.startupRoute: return startup
        }
        console.error("Unknown route", route)
        return null
    }
}
