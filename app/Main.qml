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

    Connections {
        target: Injector.router
        function onPushRequested(route, args) { stack.push(routes.page(route), args) }
        function onReplaceRequested(route, args) {
            if (stack.depth === 0)
                stack.push(routes.page(route), args)
            else
                stack.replace(routes.page(route), args)
        }
        function onPopRequested() { stack.pop() }
        // Every page below goes: the target is the only page left.
        function onResetRequested(route, args) { stack.replace(null, routes.page(route), args) }
    }

    ToastLayer {
        anchors.fill: parent
        z: 1000
    }

    Component.onCompleted: Injector.router.push(routes.initialRoute)
}
