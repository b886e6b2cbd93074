import QtQuick
import QtQuick.Controls
import Velanto

// Who the device is, its name, and the two actions on the whole device.
Rectangle {
    id: header
    required property DeviceConfigurationPageController controller
    readonly property deviceModel device: controller.device
    signal deleteRequested()
    signal restoreRequested()

    implicitHeight: column.implicitHeight + 24

    function endNameEdit(event, dropped) {
        if (!controller.isEditingDevice) {
            event.accepted = false
            return
        }
        editName.forceActiveFocus()
        if (dropped)
            controller.deviceName = device.name
        controller.toggleEditingDevice()
    }
    radius: 12
    color: AppTheme.colors.surface
    border.width: 1
    border.color: AppTheme.colors.outlineVariant

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(identity.implicitHeight, actions.implicitHeight)

            DeviceTypeIndicator {
                id: typeIndicator
                objectName: "typeIndicator"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: StringExt.capitalize(header.device.typeName)
                highlighted: header.device.type === Enums.DeviceType.master
            }
            Column {
                id: identity
                anchors.left: typeIndicator.right
                anchors.leftMargin: 16
                anchors.right: actions.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IconTextTile {
                    width: parent.width
                    icon: "group_work"
                    text: header.device.projectName
                    textStyle: AppTheme.titleMedium
                }
                IconTextTile {
                    width: parent.width
                    icon: "lan"
                    text: header.device.ip
                    textStyle: AppTheme.titleMedium
                }
                IconTextTile {
                    width: parent.width
                    icon: "qr_code_scanner"
                    text: header.device.serialNumber
                }
                IconTextTile {
                    objectName: "firmware"
                    width: parent.width
                    icon: "info"
                    text: "Ver " + header.device.version
                }
            }
            Column {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                OutlinedIconButton {
                    objectName: "deleteDevice"
                    outlined: true
                    iconName: "delete"
                    name: "Remover dispositivo"
                    iconColor: AppTheme.colors.error
                    onClicked: header.deleteRequested()
                }
                OutlinedIconButton {
                    objectName: "restoreDevice"
                    outlined: true
                    iconName: "restart_alt"
                    name: "Restaurar dispositivo"
                    onClicked: header.restoreRequested()
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: AppTheme.colors.outlineVariant }

        Item {
            width: parent.width
            height: 52
            AppIcon {
                id: speaker
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: "speaker"
            }
            TextField {
                id: nameField
                objectName: "deviceName"
                anchors.left: speaker.right
                anchors.leftMargin: 8
                anchors.right: editName.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: TextInput.AlignHCenter
                font: AppTheme.titleMedium
                readOnly: !header.controller.isEditingDevice
                Accessible.name: "Nome do dispositivo"
                Binding on text {
                    value: header.controller.deviceName
                    when: !nameField.activeFocus || !header.controller.isEditingDevice
                    restoreMode: Binding.RestoreNone
                }
                onTextEdited: header.controller.deviceName = text
                // Enter saves as the check does; Escape keeps the name the device had.
                Keys.onShortcutOverride: event => event.accepted = header.controller.isEditingDevice
                                                                   && event.key === Qt.Key_Escape
                Keys.onReturnPressed: event => header.endNameEdit(event, false)
                Keys.onEnterPressed: event => header.endNameEdit(event, false)
                Keys.onEscapePressed: event => header.endNameEdit(event, true)
            }
            OutlinedIconButton {
                id: editName
                objectName: "editDeviceName"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: header.controller.isEditingDevice ? "check" : "edit"
                name: header.controller.isEditingDevice ? "Salvar nome" : "Editar nome"
                onClicked: {
                    header.controller.toggleEditingDevice()
                    // The pencil puts the cursor in the field.
                    if (header.controller.isEditingDevice) {
                        nameField.forceActiveFocus()
                        nameField.cursorPosition = nameField.length
                    }
                }
            }
        }
    }
}
