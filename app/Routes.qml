import QtQuick
import QtQuick.Controls
import Velanto

// The named routes: each route's name is its page module's path. Pages that
// are not built yet show a plainly titled placeholder.
QtObject {
    readonly property string initialRoute: "/modules/startup/pages/startup"

    readonly property var table: ({
        "/modules/configs/pages/configs": configsPage,
        "/modules/configs/pages/device_configuration": deviceConfigurationPage,
        "/modules/home/pages/edit_zones": editZonesPage,
        "/modules/home/pages/home": homePage,
        "/modules/scanner/pages/scanner": scannerPage,
        "/modules/shared/pages/import_data": importDataPage,
        "/modules/startup/pages/startup": startupPage
    })

    function page(route) {
        const component = table[route]
        if (!component)
            console.error("Unknown route", route)
        return component
    }

    property Component configsPage: Component { PlaceholderPage { title: "ConfigsPage" } }
    property Component deviceConfigurationPage: Component { PlaceholderPage { title: "DeviceConfigurationPage" } }
    property Component editZonesPage: Component { PlaceholderPage { title: "EditZonesPage" } }
    property Component homePage: Component {
        HomePage {
            objectName: "HomePage"
            controller: Injector.get("HomePageController")
            fullyVisible: StackView.status === StackView.Active
        }
    }
    property Component scannerPage: Component { PlaceholderPage { title: "ScannerPage" } }
    property Component importDataPage: Component { PlaceholderPage { title: "ImportDataPage" } }
    property Component startupPage: Component { StartupPage {} }
}
