import QtQuick
import QtQuick.Controls
import Velanto

// A vertically scrolling area with pull-to-refresh: pulled down past the top
// (by touch or with the mouse) and let go, it asks for `refreshRequested`.
Flickable {
    id: flick
    signal refreshRequested()

    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Keys.onPressed: event => keyboardScroll.handle(event)
    readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: flick }

    PullToRefresh {
        flickable: flick
        onRefreshRequested: flick.refreshRequested()
    }
}
