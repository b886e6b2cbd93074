pragma ComponentBehavior: Bound
import QtQuick
import Velanto

// The zones of the compact view: the filtered list while the search reports
// one, else every zone; "Nada encontrado" when the list is empty.
Item {
    id: root

    required property HomePageController controller
    // Marks the controller's current zone (its controls are shown beside the list).
    property bool markCurrent: false
    signal openRequested(zoneModel zone)
    signal inputRequested(zoneModel zone)

    readonly property RecordListModel zones: controller.hasFilteredZones ? controller.filteredZoneList
                                                                           : controller.zoneList
    readonly property bool empty: zones.count === 0

    implicitHeight: empty ? nothing.implicitHeight + 48 : list.contentHeight

    ListView {
        id: list
        objectName: "zoneList"
        width: root.width
        height: contentHeight
        // The page scrolls; the list shows every row.
        interactive: false
        visible: !root.empty
        // Switching between the full and the filtered list fades the whole
        // list; rows that a search takes away or brings back fade out and in.
        Behavior on model { CrossFade { target: list; duration: 150 } }
        model: root.zones
        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        // A row on its way out takes no more presses: the row that comes in
        // under it does.
        remove: Transition {
            PropertyAction { property: "enabled"; value: false }
            NumberAnimation { property: "opacity"; to: 0; duration: 150 }
        }
        delegate: SummaryZoneControls {
            id: zoneRow
            required property zoneModel record
            width: list.width
            zone: zoneRow.record
            controller: root.controller
            current: root.markCurrent && zoneRow.record.id === root.controller.currentZone.id
                     && zoneRow.record.deviceSerial === root.controller.currentZone.deviceSerial
            onOpenRequested: zone => root.openRequested(zone)
            onInputRequested: zone => root.inputRequested(zone)
        }
    }

    Column {
        id: nothing
        objectName: "nothingFound"
        anchors.centerIn: parent
        visible: root.empty
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "search_off"
            size: 48
            color: AppTheme.colors.onSurfaceVariant
        }
        Text {
            objectName: "nothingFoundText"
            text: "Nada encontrado"
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
