import QtQuick
import Velanto

// Pull-to-refresh for a vertical flickable or list: pulled down past its top
// (by touch or with the mouse) and let go, it asks for `refreshRequested`.
// The indicator turns as it is pulled and is drawn over the flickable.
AppIcon {
    id: indicator
    objectName: "refreshIndicator"

    required property Flickable flickable
    signal refreshRequested()

    readonly property real pullDistance: Math.max(0, flickable.originY - flickable.topMargin - flickable.contentY)
    readonly property bool armed: pullDistance >= 64

    parent: flickable
    anchors.horizontalCenter: parent.horizontalCenter
    y: Math.min(pullDistance, 64) - height
    visible: pullDistance > 0
    name: "refresh"
    rotation: pullDistance * 4
    opacity: armed ? 1 : 0.5
    color: AppTheme.colors.primary

    Connections {
        target: indicator.flickable
        function onDragEnded() {
            if (indicator.armed)
                indicator.refreshRequested()
        }
    }
}
