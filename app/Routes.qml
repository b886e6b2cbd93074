import QtQuick
import Velanto

// The page of each named route. The names come from the router. A page's
// code is loaded the first time its route is shown, not at start: naming the
// pages' types here would load every page, and the modules they import, up
// front (about a mebibyte that a visit to the home page never uses).
QtObject {
    id: routes

    required property Router router

    readonly property var files: ({
        [router.configsRoute]: "routes/ConfigsRoute.qml",
        [router.deviceConfigurationRoute]: "routes/DeviceConfigurationRoute.qml",
        [router.editZonesRoute]: "routes/EditZonesRoute.qml",
        [router.homeRoute]: "routes/HomeRoute.qml",
        [router.scannerRoute]: "routes/ScannerRoute.qml",
        [router.importDataRoute]: "routes/ImportDataRoute.qml",
        [router.startupRoute]: "routes/StartupRoute.qml"
    })
    property var loaded: ({})

    function page(route: string): Component {
        const file = files[route]
        if (!file) {
            console.error("Unknown route", route)
            return null
        }
        let component = loaded[route]
        if (!component) {
            // The pages are compiled into the program: loading one is synchronous.
            component = Qt.createComponent(Qt.resolvedUrl(file), Component.PreferSynchronous, routes)
            if (component.status !== Component.Ready) {
                console.error("Route", route, "cannot be loaded:", component.errorString())
                return null
            }
            loaded[route] = component
        }
        return component
    }
}
