import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// The application shell: the dark theme, the named routes shown in one
// page stack that follows the router, and the toast layer over every screen.
Item {
    id: app

    readonly property string title: AppTheme.title

    Material.theme: Material.Dark
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface

    Rectangle {
        anchors.fill: parent
        color: AppTheme.colors.surface
        Behavior on color { ColorAnimation { duration: AppTheme.animationDuration } }
    }

    Routes {
        id: routes
        router: Shell.router
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent

        // Forward, the new page grows in and the old one grows away; back,
        // the reverse.
        pushEnter: PageTransition { entering: true; outerScale: 0.85 }
        pushExit: PageTransition { entering: false; outerScale: 1.05 }
        popEnter: PageTransition { entering: true; outerScale: 1.05 }
        popExit: PageTransition { entering: false; outerScale: 0.85 }
        replaceEnter: pushEnter
        replaceExit: pushExit

        // The keyboard follows the page shown: Tab starts from its top, and
        // nothing on a page below keeps the focus.
        focus: true
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
    }

    KeepFocusInView {}

    // Navigation asked for while the stack is moving (a page created during a
    // replace may navigate at once) waits until the stack is still again.
    property var pendingNavigation: []
    function navigate(operation) {
        pendingNavigation.push(operation)
        drainSoon.restart()
    }
    function drainNavigation() {
        while (pendingNavigation.length > 0 && !stack.busy)
            pendingNavigation.shift()()
    }
    // Drains once the current event is handled.
    Timer {
        id: drainSoon
        interval: 0
        onTriggered: app.drainNavigation()
    }
    Connections {
        target: stack
        function onBusyChanged() {
            if (!stack.busy)
                drainSoon.restart()
        }
    }

    Connections {
        target: Shell.router
        function onPushRequested(route, args) { app.navigate(() => stack.push(routes.page(route), args)) }
        function onReplaceRequested(route, args) {
            app.navigate(() => {
                if (stack.depth === 0)
                    stack.push(routes.page(route), args)
                else
                    stack.replace(routes.page(route), args)
            })
        }
        function onPopRequested() { app.navigate(() => stack.pop()) }
        // Every page below goes: the target is the only page left.
        function onResetRequested(route, args) { app.navigate(() => stack.replace(null, routes.page(route), args)) }
    }

    ToastLayer {
        anchors.fill: parent
        z: 1000
    }

    Component.onCompleted: Shell.router.push(Shell.router.initialRoute)
}
