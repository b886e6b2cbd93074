pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velanto

// A project and its devices, in the project's order, on an outlined card.
Rectangle {
    id: card
    required property projectModel project
    // Whether each device's online state is shown.
    property bool showOnline
    signal deviceTapped(deviceModel device)
    signal deleteRequested(projectModel project)

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: AppTheme.colors.surface
    border.width: 1
    border.color: AppTheme.colors.outlineVariant

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, deleteButton.implicitHeight)
            AppIcon {
                id: projectIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: "folder"
            }
            Text {
                id: title
                objectName: "projectName"
                anchors.left: projectIcon.right
                anchors.leftMargin: 12
                anchors.right: deleteButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.project.name
                font: AppTheme.titleLarge
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
            }
            AbstractButton {
                id: deleteButton
                objectName: "deleteProject"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 40
                implicitHeight: 40
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: "Remover projeto"
                Accessible.onPressAction: card.deleteRequested(card.project)
                onClicked: card.deleteRequested(card.project)
                background: Rectangle {
                    radius: width / 2
                    color: deleteButton.pressed ? AppTheme.outlinedButtonPressedColor
                                                : (deleteButton.hovered ? AppTheme.outlinedButtonHoverColor : "transparent")
                    border.width: deleteButton.visualFocus ? 2 : 1
                    border.color: deleteButton.visualFocus ? AppTheme.colors.primary : AppTheme.colors.outline
                }
                contentItem: AppIcon {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    name: "delete"
                    size: 22
                    color: AppTheme.colors.error
                }
            }
        }

        Repeater {
            model: card.project.devices
            delegate: DeviceListTile {
                id: deviceTile
                required property deviceModel modelData
                width: column.width
                device: deviceTile.modelData
                showOnline: card.showOnline
                onTapped: device => card.deviceTapped(device)
            }
        }
    }
}
