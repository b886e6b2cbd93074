import QtQuick
import Velanto

// Whether a device is online; the user cannot operate it.
Row {
    id: root
    property bool online
    spacing: 6

    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: root.online ? "wifi" : "wifi_off"
        size: 20
        color: root.online ? AppTheme.colors.primary : AppTheme.disabledColor
    }
    Text {
        objectName: "stateText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.online ? "ONLINE" : "OFFLINE"
        font: AppTheme.titleSmall
        color: root.online ? AppTheme.colors.primary : AppTheme.disabledColor
    }
}
