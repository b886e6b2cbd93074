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

    // While editing, the name typed so far: the controller keeps it in the
    // wrapper under edit.
    readonly property string typedName: {
        const edited = controller.editingWrapper
        if (edited.monoZones.left.id === zone.id)
            return edited.monoZones.left.name
        if (edited.monoZones.right.id === zone.id)
            return edited.monoZones.right.name
        return edited.zone.name
    }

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
        text: tile.editing ? tile.typedName : tile.zone.name
        editing: tile.editing
        hideToggle: tile.hideToggle
        onEdited: (label, text) => tile.controller.onChangeZoneName(tile.zone, text)
        onToggleRequested: tile.controller.toggleEditingZone(tile.wrapper, tile.zone)
        // Dropping the edit keeps the name the zone had.
        onCancelRequested: {
            tile.controller.onChangeZoneName(tile.zone, tile.zone.name)
            tile.controller.toggleEditingZone(tile.wrapper, tile.zone)
        }
    }
}
