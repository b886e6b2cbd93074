import QtQuick
import QtQuick.Window

// Scrolling by keyboard for `flickable`: the control that takes the focus is
// brought into view, and the keys that no control inside took (arrows, Page
// Up, Page Down, Home, End) scroll it. The flickable hands its keys over:
// `Keys.onPressed: event => keyboardScroll.handle(event)`.
QtObject {
    id: keeper

    required property Flickable flickable
    readonly property Item focused: flickable ? flickable.Window.activeFocusItem : null

    onFocusedChanged: reveal(focused)

    function inside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === flickable.contentItem)
                return true
        }
        return false
    }

    function scrollTo(y) {
        const last = flickable.originY + flickable.contentHeight + flickable.bottomMargin - flickable.height
        flickable.contentY = Math.max(flickable.originY - flickable.topMargin, Math.min(y, last))
    }

    function reveal(item) {
        if (!item || !flickable.visible || !inside(item))
            return
        const area = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const top = flickable.contentY
        if (area.y < top || area.height > flickable.height)
            scrollTo(area.y - 8)
        else if (area.y + area.height > top + flickable.height)
            scrollTo(area.y + area.height - flickable.height + 8)
    }

    function handle(event) {
        const overflows = flickable.contentHeight + flickable.topMargin + flickable.bottomMargin > flickable.height
        if (!overflows || event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return
        const y = flickable.contentY
        const step = 48
        const page = Math.max(step, flickable.height - step)
        switch (event.key) {
        case Qt.Key_Up: scrollTo(y - step); break
        case Qt.Key_Down: scrollTo(y + step); break
        case Qt.Key_PageUp: scrollTo(y - page); break
        case Qt.Key_PageDown: scrollTo(y + page); break
        case Qt.Key_Home: scrollTo(-Infinity); break
        case Qt.Key_End: scrollTo(Infinity); break
        default: return
        }
        event.accepted = true
    }
}
