pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velanto

// The zones free for a group; a tap adds one and closes the sheet. Content
// of a bottom sheet: its properties are set when the sheet opens.
Column {
    id: sheet
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Zonas"
    property DeviceConfigurationPageController controller
    property zoneGroupModel group

    width: parent ? parent.width : 360
    spacing: 8
    bottomPadding: 16

    IconTitle {
        anchors.horizontalCenter: parent.horizontalCenter
        title: "Zonas"
        icon: "home"
    }
    Repeater {
        model: sheet.controller ? sheet.controller.availableZoneList : null
        delegate: ItemDelegate {
            id: zoneRow
            required property zoneModel record
            objectName: "available" + record.id
            // An invisible zone takes no space.
            visible: record.visible
            height: visible ? implicitHeight : 0
            width: sheet.width
            text: record.name
            Accessible.name: record.name
            Accessible.onPressAction: zoneRow.clicked()
            onClicked: {
                sheet.controller.qmlOnAddZoneToGroup(sheet.group, zoneRow.record)
                BottomSheets.closeContaining(sheet)
            }
            // Ids inside a control's own content make Qt build it at once instead of
            // deferring it; the style's default content is replaced anyway.
            contentItem: Item { // qmllint disable deferred-property-id
                implicitHeight: 40
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: zoneRow.record.name
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurface
                }
                AppIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                }
            }
        }
    }
}
