import QtQuick
import Velanto

// The full-screen page transition: the page fades in or out while it zooms
// between `outerScale` and its own size.
Transition {
    id: transition

    // True for the page that appears, false for the one that goes.
    property bool entering
    // The page's scale while hidden: below 1 it grows in or shrinks away,
    // above 1 it shrinks in or grows away.
    property real outerScale: 1

    ParallelAnimation {
        NumberAnimation {
            property: "opacity"
            from: transition.entering ? 0 : 1
            to: transition.entering ? 1 : 0
            duration: AppTheme.pageTransitionDuration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "scale"
            from: transition.entering ? transition.outerScale : 1
            to: transition.entering ? 1 : transition.outerScale
            duration: AppTheme.pageTransitionDuration
            easing.type: Easing.OutCubic
        }
    }
}
