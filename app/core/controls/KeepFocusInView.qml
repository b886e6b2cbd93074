import QtQuick

// Scrolls every list or scrolling area that holds the keyboard focus so the
// focused control is in sight, whichever page or sheet of the window it is on.
Item {
    id: root

    // Only the focused control's own flickables move: each one, from the
    // innermost out, brings the control (with a small margin) into its viewport.
    function reveal(item) {
        if (!item || !item.visible)
            return
        for (let p = item.parent; p; p = p.parent) {
            if (p.contentItem === undefined || p.contentY === undefined || p.flickableDirection === undefined)
                continue
            const margin = 8
            const top = item.mapToItem(p.contentItem, 0, 0).y
            const bottom = top + item.height
            const viewTop = p.contentY
            const viewBottom = p.contentY + p.height
            let target = viewTop
            if (item.height + 2 * margin > p.height || top - margin < viewTop)
                target = top - margin
            else if (bottom + margin > viewBottom)
                target = bottom + margin - p.height
            const lowest = p.originY - p.topMargin
            const highest = Math.max(lowest, p.originY + p.contentHeight + p.bottomMargin - p.height)
            target = Math.max(lowest, Math.min(highest, target))
            if (target !== p.contentY)
                p.contentY = target
        }
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            // Once the focus change has laid out (a sheet opening, a row growing).
            Qt.callLater(() => root.reveal(item))
        }
    }
}
