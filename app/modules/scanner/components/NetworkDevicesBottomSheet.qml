pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velanto

// The devices heard on the network that are in no project. The page listens
// while this sheet is open; the sheet is closed with the chosen device.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Dispositivos encontrados na rede"
    property ScannerPageController controller

    readonly property bool projectFull: controller !== null && !controller.hasAvailableSlots
    readonly property int deviceCount: controller ? controller.networkDeviceList.count : 0

    width: parent ? parent.width : implicitWidth
    topPadding: 4
    bottomPadding: 16
    spacing: 16

    onControllerChanged: if (!controller) BottomSheets.closeContaining(root)

    Text {
        width: root.width - 32
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Dispositivos encontrados na rede"
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
    }

    Rectangle {
        objectName: "projectFullNotice"
        visible: root.projectFull
        width: root.width - 32
        height: notice.implicitHeight + 24
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 12
        color: AppTheme.colors.inversePrimary.a > 0 ? AppTheme.colors.inversePrimary : AppTheme.colors.onPrimary
        Text {
            id: notice
            anchors.fill: parent
            anchors.margins: 12
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: "Já existem 3 dispositivos configurados. Para adicionar um novo, será necessário remover um dos existentes."
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurface
        }
    }

    Spinner {
        objectName: "searching"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.deviceCount === 0
        running: visible
    }

    Item {
        width: root.width
        height: rows.implicitHeight
        clip: true
        Behavior on height { NumberAnimation { duration: 200 } }

        Column {
            id: rows
            width: parent.width
            Repeater {
                objectName: "deviceRows"
                model: root.controller ? root.controller.networkDeviceList : null
                delegate: ItemDelegate {
                    id: row
                    required property networkDeviceModel record
                    objectName: "device_" + row.record.ip
                    width: rows.width
                    text: row.record.ip
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    // Ids inside a control's own content make Qt build it at once instead of
                    // deferring it; the style's default content is replaced anyway.
                    contentItem: Item { // qmllint disable deferred-property-id
                        implicitHeight: texts.implicitHeight + 8
                        Column {
                            id: texts
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.right: addIcon.left
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                text: row.text
                                font: AppTheme.titleMedium
                                color: AppTheme.colors.onSurface
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "subtitle"
                                width: parent.width
                                text: row.record.serialNumber + " - Ver " + row.record.firmware
                                font: AppTheme.bodyMedium
                                color: AppTheme.colors.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        AppIcon {
                            id: addIcon
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add"
                        }
                    }
                    onClicked: BottomSheets.closeContaining(root, row.record)
                }
            }
        }
    }
}
