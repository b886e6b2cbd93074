import QtQuick
import Velanto

// The page of each named route. The names come from the router. A page's file,
// and with it every type the page uses, is loaded when its route is first
// shown: start-up reads only the start-up page.
QtObject {
    id: routes

    required property Router router

    // Components already loaded, by route.
    property var loaded: ({})

    function file(route: string): string {
        switch (route) {
        case router.configsRoute: return "routes/ConfigsRoute.qml"
        case router.deviceConfigurationRoute: return "routes/DeviceConfigurationRoute.qml"
        case router.editZonesRoute: return "routes/EditZonesRoute.qml"
        case router.homeRoute: return "routes/HomeRoute.qml"
        case router.scannerRoute: return "routes/ScannerRoute.qml"
        case router.importDataRoute: return "routes/ImportDataRoute.qml"
        case router.startupRoute: return "routes/StartupRoute.qml"
        }
        return ""
    }

    function page(route: string): Component {
        const known = routes.loaded[route]
        if (known)
            return known
        const source = file(route)
        if (source === "") {
            console.error("Unknown route", route)
            return null
        }
        const component = Qt.createComponent(source)
        if (component.status !== Component.Ready) {
            console.error("Cannot load the page of", route, component.errorString())
            return null
        }
        routes.loaded[route] = component
        return component
    }
}
