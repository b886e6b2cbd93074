import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velanto

// Two panes. In a narrow window one fills the pager at a time, and the user
// swipes between them or the owner moves `currentIndex`; side by side, the
// first is `firstPaneWidth` wide and the second takes the rest. A pane is
// visible only while part of it is on the screen: Tab never stops on a
// control nobody sees. The keyboard focus follows the pager to the pane it
// shows when the pane it was in goes away.
Item {
    id: pager

    required property Item first
    required property Item second
    property int currentIndex: 0
    property bool sideBySide: false
    property real firstPaneWidth: width / 2
    // Swiped, or sliding to a pane.
    readonly property bool moving: track.moving || slide.running

    // The panes; declared inside the pager, they scroll with it.
    default property alias panes: track.flickableData

    // The index the track rests at; moves to currentIndex once a slide ends.
    property int restingIndex: 0
    property bool ready: false

    function setCurrentIndex(index: int) {
        currentIndex = index
    }

    readonly property Item focusItem: Window.activeFocusItem
    // Set when a slide starts while the focus is in the pane being left;
    // a focus that was shown (the keyboard's) is shown in the new pane too.
    property bool focusFollows: false
    property bool focusShown: false

    function paneOf(item) {
        for (let p = item; p; p = p.parent) {
            if (p === first)
                return first
            if (p === second)
                return second
        }
        return null
    }
    function holds(item) {
        for (let p = pager; p; p = p.parent) {
            if (p === item)
                return true
        }
        return false
    }
    function shownPane() {
        return currentIndex === 0 ? first : second
    }

    // Sliding from wherever the track is now to the pane of currentIndex.
    function settle() {
        track.cancelFlick()
        const from = paneOf(focusItem)
        focusFollows = !sideBySide && from !== null && from !== shownPane()
        // Only controls tell a shown focus from another.
        const control = focusItem as Control
        focusShown = control !== null && control.visualFocus
        if (!ready || sideBySide || width <= 0) {
            restingIndex = currentIndex
            return
        }
        slide.from = track.contentX
        slide.to = currentIndex * width
        slide.restart()
    }

    // The focus went with the pane it was in, or with a control that hid
    // (the back button), up to a scope around the pager: into the shown pane.
    function arrive() {
        restingIndex = currentIndex
        if (sideBySide || !(focusFollows || !focusItem || !focusItem.visible || holds(focusItem)))
            return
        focusFollows = false
        const next = shownPane().nextItemInFocusChain(true)
        if (next && paneOf(next) === shownPane())
            next.forceActiveFocus(focusShown ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    onCurrentIndexChanged: settle()
    onSideBySideChanged: settle()
    Component.onCompleted: {
        restingIndex = currentIndex
    }
    // The owner's first choice of pane is shown at once, not slid to.
    Timer {
        interval: 0
        running: true
        onTriggered: pager.ready = true
    }

    Flickable {
        id: track
        objectName: "paneTrack"
        anchors.fill: parent
        clip: true
        interactive: !pager.sideBySide
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: pager.sideBySide ? pager.width : 2 * pager.width
        contentHeight: pager.height
        // A drag let go past a fifth of the width turns the page.
        onDraggingChanged: {
            if (dragging)
                return
            const offset = contentX - pager.restingIndex * pager.width
            const target = offset > pager.width / 5 ? 1 : (offset < -pager.width / 5 ? 0 : pager.restingIndex)
            if (target !== pager.currentIndex)
                pager.currentIndex = target
            else
                pager.settle()
        }
    }

    Rectangle {
        objectName: "paneDivider"
        x: pager.firstPaneWidth
        width: 1
        height: pager.height
        visible: pager.sideBySide
        color: AppTheme.colors.outlineVariant
    }

    Binding {
        target: track
        property: "contentX"
        value: pager.sideBySide ? 0 : pager.restingIndex * pager.width
        when: !track.dragging && !track.flicking && !slide.running
        restoreMode: Binding.RestoreNone
    }

    NumberAnimation {
        id: slide
        target: track
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
        onFinished: pager.arrive()
    }

    Binding { target: pager.first; property: "x"; value: 0 }
    Binding { target: pager.first; property: "y"; value: 0 }
    Binding { target: pager.first; property: "height"; value: pager.height }
    Binding {
        target: pager.first
        property: "width"
        value: pager.sideBySide ? pager.firstPaneWidth : pager.width
    }
    Binding {
        target: pager.first
        property: "visible"
        value: pager.sideBySide || track.contentX < pager.width - 1
    }
    Binding {
        target: pager.second
        property: "x"
        value: pager.sideBySide ? pager.firstPaneWidth : pager.width
    }
    Binding { target: pager.second; property: "y"; value: 0 }
    Binding { target: pager.second; property: "height"; value: pager.height }
    Binding {
        target: pager.second
        property: "width"
        value: pager.sideBySide ? pager.width - pager.firstPaneWidth : pager.width
    }
    Binding {
        target: pager.second
        property: "visible"
        value: pager.sideBySide || track.contentX > 1
    }
}
