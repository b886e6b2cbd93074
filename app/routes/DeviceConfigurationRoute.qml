import QtQuick
import Velanto

DeviceConfigurationPage {
    controller: Controllers.deviceConfigurationPage
    onCloseRequested: Shell.router.pop()
}
