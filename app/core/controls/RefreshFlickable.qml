import QtQuick
import QtQuick.Controls
import Velanto

// A vertically scrolling area with pull-to-refresh: pulled down past the top
// (by touch or with the mouse) and let go, it asks for `refreshRequested`.
Flickable {
    id: flick
    signal refreshRequested()

    readonly property real pullDistance: Math.max(0, originY - contentY)
    readonly property bool armed: pullDistance >= 64

    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    onDragEnded: if (armed) refreshRequested()

    Keys.onPressed: event => keyboardScroll.handle(event)
    readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: flick }

    AppIcon {
        objectName: "refreshIndicator"
        parent: flick
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(flick.pullDistance, 64) - height
        visible: flick.pullDistance > 0
        name: "refresh"
        rotation: flick.pullDistance * 4
        opacity: flick.armed ? 1 : 0.5
        color: AppTheme.colors.primary
    }
}
