pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velanto

// The zones of the compact view: the filtered list while the search reports
// one, else every zone; "Nada encontrado" when the list is empty. The list
// scrolls itself and creates only the rows in and near sight (a row is a
// dozen controls; a project can hold dozens of zones), so it places the
// keyboard itself: Tab leaves a row for the next one shown, bringing it into
// sight first, and enters the list at its first or last row.
Item {
    id: root

    required property HomePageController controller
    // Marks the controller's current zone (its controls are shown beside the list).
    property bool markCurrent: false
    // Room kept above the rows for what scrolls with them (the search box);
    // `headerY` is where that room is, in this item. While `pinTop` holds, a
    // change of the room's height brings it into sight (the search opening).
    property real headerHeight: 0
    property bool pinTop: false
    readonly property real headerY: list.visible ? list.originY - list.topMargin - list.contentY : 0
    signal openRequested(zoneModel zone)
    signal inputRequested(zoneModel zone)
    signal refreshRequested()

    readonly property RecordListModel zones: controller.hasFilteredZones ? controller.filteredZoneList
                                                                           : controller.zoneList
    readonly property bool empty: zones.count === 0

    // Brings the room above the rows into sight (the search opening).
    function showTop() {
        list.contentY = list.originY - list.topMargin
    }

    // The keyboard goes to the first row shown after `from` (or the last one
    // before it), else past the list.
    function focusRow(from: int, forward: bool) {
        const step = forward ? 1 : -1
        for (let i = from + step; i >= 0 && i < list.count; i += step) {
            list.positionViewAtIndex(i, ListView.Contain)
            const row = list.itemAtIndex(i) as SummaryZoneControls
            if (row && row.visible) {
                if (forward)
                    row.focusFirst()
                else
                    row.focusLast()
                return
            }
        }
        const beyond = forward ? exit.nextItemInFocusChain(true) : entry.nextItemInFocusChain(false)
        if (beyond && beyond !== entry && beyond !== exit)
            beyond.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    // Tab from before the list lands on its first row; Shift+Tab from after
    // it on its last row's last control.
    Item {
        id: entry
        activeFocusOnTab: !root.empty
        onActiveFocusChanged: if (activeFocus) root.focusRow(-1, true)
    }

    ListView {
        id: list
        objectName: "zoneList"
        anchors.fill: parent
        visible: !root.empty
        clip: true
        // One row ahead of sight either way (the default keeps about two).
        cacheBuffer: 170
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onPressed: event => keyboardScroll.handle(event)
        readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: list }

        topMargin: root.headerHeight
        onTopMarginChanged: {
            const top = originY - topMargin
            if (root.pinTop || contentY < top)
                contentY = top
        }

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
            required property int index
            width: list.width
            zone: zoneRow.record
            controller: root.controller
            current: root.markCurrent && zoneRow.record.id === root.controller.currentZone.id
                     && zoneRow.record.deviceSerial === root.controller.currentZone.deviceSerial
            onOpenRequested: zone => root.openRequested(zone)
            onInputRequested: zone => root.inputRequested(zone)
            onLeaveRequested: forward => root.focusRow(zoneRow.index, forward)
        }

        PullToRefresh {
            flickable: list
            onRefreshRequested: root.refreshRequested()
        }
    }

    Item {
        id: exit
        activeFocusOnTab: !root.empty
        onActiveFocusChanged: if (activeFocus) root.focusRow(list.count, false)
    }

    Column {
        id: nothing
        objectName: "nothingFound"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.headerY + root.headerHeight + (root.height - root.headerHeight - height) / 2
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
