pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// Renames the zones of a project, one row at a time: the pencil starts
// editing a row, the check mark saves it.
Page {
    id: page

    // From the route's arguments.
    required property projectModel project

    readonly property EditZonesPageController controller: Controllers.editZonesPage(page)

    title: controller.project.name

    Component.onCompleted: controller.init(project)
    Component.onDestruction: controller.dispose()

    BackShortcut { page: page; button: backButton }

    header: AppToolBar {
        Material.background: AppTheme.appBarColor
        Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8
            IconButton {
                id: backButton
                objectName: "backButton"
                iconName: "arrow_back"
                accessibleName: "Voltar"
                onClicked: Shell.router.pop()
            }
            Label {
                objectName: "pageTitle"
                text: page.title
                font: AppTheme.titleMedium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    LoadingOverlay {
        overlayController: Controllers.loadingOverlay(page)
        anchors.fill: parent
        controller: page.controller

        ListView {
            id: devices
            objectName: "deviceList"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.margins: 16
            // A readable width, centred, in a wide window.
            width: Math.min(parent.width - 32, 600)
            spacing: 8
            clip: true
            // At the window's edge, not over the cards.
            ScrollBar.vertical: ScrollBar {
                parent: devices.parent
                anchors.top: devices.top
                anchors.bottom: devices.bottom
                anchors.right: parent.right
            }
            // Arrows, Page Up/Down, Home and End scroll where no field takes them.
            Keys.onPressed: event => keyboardScroll.handle(event)
            readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: devices }
            // Every card is built (a project has at most three devices): the
            // keyboard's Tab order runs through rows that exist, in order.
            cacheBuffer: 100000
            model: page.controller.deviceList
            delegate: Rectangle {
                id: card
                required property deviceZonesEntry record
                width: devices.width
                implicitHeight: cardColumn.implicitHeight + 32
                radius: 12
                color: "transparent"
                border.color: AppTheme.colors.outlineVariant
                border.width: 1

                Column {
                    id: cardColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12

                    IconTitle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        title: card.record.device.name
                        icon: "surround_sound"
                    }
                    Repeater {
                        model: card.record.zones
                        delegate: TextEditTile {
                            id: row
                            required property zoneModel modelData
                            readonly property bool rowEditing: page.controller.isEditing
                                                               && page.controller.editingZoneId === modelData.id
                                                               && page.controller.editingDeviceSerial
                                                                  === card.record.device.serialNumber
                            objectName: "zoneRow_" + card.record.device.serialNumber + "_" + modelData.id
                            width: cardColumn.width
                            label: row.modelData.id
                            // While editing, the name typed so far (the controller keeps it).
                            text: row.rowEditing ? page.controller.editingZoneName : row.modelData.name
                            editing: row.rowEditing
                            hideToggle: page.controller.isEditing && !row.rowEditing
                            onEdited: (label, text) => page.controller.onChangeZoneName(label, text)
                            onToggleRequested: page.controller.toggleEditing(card.record.device, row.modelData)
                            // Dropping the edit saves the name the row had.
                            onCancelRequested: {
                                page.controller.onChangeZoneName(row.modelData.id, row.modelData.name)
                                page.controller.toggleEditing(card.record.device, row.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
