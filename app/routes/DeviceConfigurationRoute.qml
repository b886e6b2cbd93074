import QtQuick
import Velanto

DeviceConfigurationPage {
    controller: Controllers.deviceConfigurationPage
    onCloseRequested: Injector.router.pop()
}
