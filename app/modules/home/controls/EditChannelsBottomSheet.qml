pragma ComponentBehavior: Bound
import QtQuick
import Velanto

// The input sheet of one zone: the device's inputs to choose from, or, after
// the edit toggle, their names to change (saved when the toggle is pressed
// again). Choosing an input reports it with `selected`.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Canais"

    required property deviceModel device
    required property zoneModel zone
    // `device` holds the inputs under the names they have now.
    signal selected(channelModel channel, zoneModel zone, deviceModel device)

    readonly property EditChannelsBottomSheetController controller: Controllers.editChannelsBottomSheet(root)
    // The name fields exist only while editing.
    readonly property list<channelModel> editedChannels: controller.isEditMode ? controller.device.channels : []

    width: parent ? parent.width : implicitWidth
    spacing: 12

    Component.onCompleted: controller.init(device, zone)
    Component.onDestruction: controller.dispose()

    // The pencil puts the cursor in the first name; the check leaves the
    // keyboard on itself, where the list comes back.
    function toggleEditMode() {
        controller.toggleEditMode()
        if (controller.isEditMode) {
            const first = fields.itemAt(0)
            if (first)
                first.focusField()
        } else {
            toggle.forceActiveFocus()
        }
    }

    // Enter in a name field saves the names, as the check does.
    Keys.onReturnPressed: event => root.confirmFromKeyboard(event)
    Keys.onEnterPressed: event => root.confirmFromKeyboard(event)
    function confirmFromKeyboard(event) {
        if (!controller.isEditMode) {
            event.accepted = false
            return
        }
        toggleEditMode()
    }

    Item {
        width: root.width
        height: Math.max(title.implicitHeight, toggle.implicitHeight)
        IconTitle {
            id: title
            anchors.centerIn: parent
            title: "Canais"
            icon: "music_note"
        }
        IconButton {
            id: toggle
            objectName: "editChannelsToggle"
            anchors.right: parent.right
            anchors.rightMargin: 8
            iconName: root.controller.isEditMode ? "check" : "edit"
            accessibleName: root.controller.isEditMode ? "Salvar" : "Editar"
            iconFade: 150
            onClicked: root.toggleEditMode()
        }
    }

    // The body that comes in with the toggle fades in.
    NumberAnimation { id: bodyIn; property: "opacity"; from: 0; to: 1; duration: 150 }

    Column {
        objectName: "channelFields"
        visible: root.controller.isEditMode
        onVisibleChanged: if (visible) { bodyIn.target = this; bodyIn.restart() }
        width: root.width
        spacing: 12
        Repeater {
            id: fields
            model: root.editedChannels
            delegate: TextEditTile {
                id: field
                required property channelModel modelData
                objectName: "channelField_" + modelData.id
                x: 16
                width: root.width - 32
                label: field.modelData.id
                // The name typed so far, kept by the controller until it is saved.
                text: {
                    const typed = root.controller.channelNames[field.modelData.id]
                    return typed !== undefined ? String(typed) : field.modelData.name
                }
                editing: true
                hideToggle: true
                onEdited: (label, text) => root.controller.onChangeChannelName(label, text)
            }
        }
    }

    SelectableListView {
        objectName: "channelList"
        visible: !root.controller.isEditMode
        onVisibleChanged: if (visible) { bodyIn.target = this; bodyIn.restart() }
        width: root.width
        keys: Array.from(root.controller.device.channels, channel => channel.id)
        labels: Array.from(root.controller.device.channels, channel => channel.label)
        selectedKey: root.controller.zone.channel.id
        onSelected: index => {
            const device = root.controller.device
            root.selected(device.channels[index], root.controller.zone, device)
            BottomSheets.closeContaining(root)
        }
    }
}
