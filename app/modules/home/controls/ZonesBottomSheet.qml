pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velanto

// The zone picker: every device's grouped zones under the device's name, the
// zone in use check-marked; the edit button leads to the renaming page.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Zonas"

    required property HomePageController controller

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Item {
        width: root.width
        height: Math.max(title.implicitHeight, editButton.implicitHeight)
        IconTitle {
            id: title
            anchors.centerIn: parent
            title: "Zonas"
            icon: "speaker_group"
        }
        IconButton {
            id: editButton
            objectName: "editZonesButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            iconName: "edit"
            accessibleName: "Editar"
            onClicked: {
                BottomSheets.closeContaining(root)
                root.controller.openEditZones()
            }
        }
    }

    Repeater {
        model: root.controller.zoneSheetList
        delegate: ItemDelegate {
            id: entry
            required property zoneSheetEntry record
            required property int index
            objectName: "zoneEntry" + index
            width: root.width
            text: record.zone.name
            Accessible.onPressAction: entry.clicked()
            // Ids inside a control's own content make Qt build it at once instead of
            // deferring it; the style's default content is replaced anyway.
            contentItem: Item { // qmllint disable deferred-property-id
                implicitHeight: texts.implicitHeight
                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.right: check.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: entry.record.zone.name
                        font: AppTheme.bodyMedium
                        color: AppTheme.colors.onSurface
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: entry.record.deviceName
                        font.family: AppTheme.bodyMedium.family
                        font.pixelSize: 12
                        color: AppTheme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
                AppIcon {
                    id: check
                    objectName: "check"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    visible: entry.record.current
                    color: AppTheme.colors.primary
                }
            }
            onClicked: {
                root.controller.setCurrentZone(entry.record.zone)
                BottomSheets.closeContaining(root)
            }
        }
    }
}
