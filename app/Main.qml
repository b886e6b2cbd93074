import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// The application shell (MyApp): the dark theme, the named routes shown in one
// page stack that follows the router, and the toast layer over every screen.
Item {
    id: app

    readonly property string title: AppTheme.title
    readonly property var colors: AppTheme.colors

    Material.theme: Material.Dark
    Material.primary: colors.primary
    Material.accent: colors.primary
    Material.background: colors.surface
    Material.foreground: colors.onSurface

    Rectangle {
        anchors.fill: parent
        color: app.colors.surface
        Behavior on color { ColorAnimation { duration: AppTheme.animationDuration } }
    }

    Routes { id: routes }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent

        // A full-screen zoom-and-fade page transition.
        pushEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; from: 0.85; to: 1; duration: 300; easing.type: Easing.OutCubic }
            }
        }
        pushExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; from: 1; to: 1.05; duration: 300; easing.type: Easing.OutCubic }
            }
        }
        popEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; from: 1.05; to: 1; duration: 300; easing.type: Easing.OutCubic }
            }
        }
        popExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; from: 1; to: 0.85; duration: 300; easing.type: Easing.OutCubic }
            }
        }
        replaceEnter: pushEnter
        replaceExit: pushExit
    }

    // Navigation asked for while the stack is moving (a page created during a
    // replace may navigate at once) waits until the stack is still again.
    property var pendingNavigation: []
    function navigate(operation) {
        pendingNavigation.push(operation)
        Qt.callLater(app.drainNavigation)
    }
    function drainNavigation() {
        while (pendingNavigation.length > 0 && !stack.busy)
            pendingNavigation.shift()()
    }
    Connections {
        target: stack
        function onBusyChanged() {
            if (!stack.busy)
                Qt.callLater(app.drainNavigation)
        }
    }

    Connections {
        target: Injector.router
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

    Component.onCompleted: Injector.router.push(routes.initialRoute)
}
