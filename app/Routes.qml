import QtQuick
import QtQuick.Controls
import Velanto

// The page of each named route. The names come from the router; pages that
// are not built yet show a plainly titled placeholder.
QtObject {
    id: routes

    required property Router router

    function page(route: string): Component {
        switch (route) {
        case router.configsRoute: return configsPage
        case router.deviceConfigurationRoute: return deviceConfigurationPage
        case router.editZonesRoute: return editZonesPage
        case router.homeRoute: return homePage
        case router.scannerRoute: return scannerPage
        case router.importDataRoute: return importDataPage
        case router.startupRoute: return startupPage
        }
        console.error("Unknown route", route)
        return null
    }

    readonly property Component configsPage: Component {
        ConfigsPage { fullyVisible: StackView.status === StackView.Active }
    }
    readonly property Component deviceConfigurationPage: Component {
        DeviceConfigurationPage {
            controller: Controllers.deviceConfigurationPage
            onCloseRequested: Injector.router.pop()
        }
    }
    readonly property Component editZonesPage: Component { EditZonesPage { objectName: "EditZonesPage" } }
    readonly property Component homePage: Component {
        HomePage {
            objectName: "HomePage"
            controller: Controllers.homePage
            fullyVisible: StackView.status === StackView.Active
        }
    }
    readonly property Component scannerPage: Component {
        ScannerPage {
            id: scanner
            objectName: "ScannerPage"
            controller: Controllers.scannerPage(scanner)
            fullyVisible: StackView.status === StackView.Active
        }
    }
    readonly property Component importDataPage: Component {
        ImportDataPage {
            id: importData
            objectName: "ImportDataPage"
            controller: Controllers.importDataPage(importData)
        }
    }
    readonly property Component startupPage: Component { StartupPage {} }
}
