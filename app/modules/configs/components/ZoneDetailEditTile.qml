import QtQuick
import Velanto

// One zone's row: its visibility in the everyday screens and its name.
Item {
    id: tile
    required property DeviceConfigurationPageController controller
    required property zoneWrapperModel wrapper
    required property zoneModel zone
    property string label
    property bool editing
    property bool hideToggle

    implicitHeight: Math.max(eye.implicitHeight, nameTile.implicitHeight)

    OutlinedIconButton {
        id: eye
        objectName: "visibility"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        iconName: tile.zone.visible ? "visibility" : "visibility_off"
        name: tile.zone.visible ? "Ocultar zona" : "Mostrar zona"
        onClicked: tile.controller.onChangeZoneVisible(tile.wrapper, tile.zone, !tile.zone.visible)
    }
    TextEditTile {
        id: nameTile
        objectName: "name"
        anchors.left: eye.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: tile.label
        // The stereo zone's row has no label; its pair's title names it.
        accessibleName: tile.label.length > 0 ? tile.label : "Nome da zona"
        text: tile.zone.name
        editing: tile.editing
        hideToggle: tile.hideToggle
        onEdited: (label, text) => tile.controller.onChangeZoneName(tile.zone, text)
        onToggleRequested: tile.controller.toggleEditingZone(tile.wrapper, tile.zone)
    }
}
