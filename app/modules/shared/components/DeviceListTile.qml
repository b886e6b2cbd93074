import QtQuick
import QtQuick.Controls
import Velanto

// One device of a project as one pressable card: who it is on the left, its
// online state (when shown) and its role letter on the right.
AbstractButton {
    id: tile
    required property deviceModel device
    // Whether the device's online state is shown.
    property bool showOnline
    signal tapped(deviceModel device)

    readonly property bool isMaster: device.type === Enums.DeviceType.master

    implicitWidth: 320
    implicitHeight: details.implicitHeight + 24
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: device.name
    Accessible.onPressAction: tile.tapped(tile.device)
    onClicked: tile.tapped(tile.device)

    background: Rectangle {
        radius: 12
        color: AppTheme.colors.surfaceContainerHighest
        border.width: tile.visualFocus ? 2 : 0
        border.color: AppTheme.colors.primary
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.colors.onSurface
            opacity: tile.pressed ? 0.12 : (tile.hovered ? 0.05 : 0)
        }
    }

    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        Column {
            id: details
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: (parent.width - 24) * 2 / 3
            spacing: 4
            IconTextTile {
                objectName: "deviceName"
                width: parent.width
                icon: "surround_sound"
                text: tile.device.name
                textStyle: AppTheme.titleLarge
            }
            IconTextTile {
                objectName: "deviceIp"
                width: parent.width
                icon: "lan"
                text: tile.device.ip
                textStyle: AppTheme.titleSmall
            }
            IconTextTile {
                width: parent.width
                icon: "qr_code_scanner"
                text: tile.device.serialNumber
            }
            IconTextTile {
                width: parent.width
                icon: "info"
                text: "Ver " + tile.device.version
            }
        }
        Column {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: (parent.width - 24) / 3
            spacing: 8
            DeviceStateIndicator {
                objectName: "onlineState"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: tile.showOnline
                online: tile.device.active
            }
            DeviceTypeIndicator {
                objectName: "typeLetter"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                text: tile.device.typeName.charAt(0).toUpperCase()
                highlighted: tile.isMaster
            }
        }
    }
}
