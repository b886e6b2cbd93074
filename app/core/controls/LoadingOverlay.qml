import QtQuick
import Velanto

// Wraps a page's content: covers it while its controller is loading (with
// "Cancelar" when the wait can be ended), shows its errors as toasts, and
// when errors repeat on a device's page keeps the page covered until the
// device answers again.
Item {
    id: overlay

    // The page's controller: its `state` is the page state followed here.
    property BaseController controller
    property string ip
    property string macAddress
    signal tapWhileLoading()
    signal success()
    signal unavailable()

    default property alias content: holder.data

    // Made for this page by the page itself: the shared controls know no
    // controller registry.
    required property LoadingOverlayController overlayController
    readonly property bool covered: controller !== null && controller.state.isLoading

    // Switched off under the barrier: nothing there takes the keyboard focus,
    // keys or an assistive technology's actions.
    Item {
        id: holder
        objectName: "overlayContent"
        anchors.fill: parent
    }

    // Where the keyboard was when the barrier came; it goes back there after.
    property Item focusBefore: null

    function isWithin(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    function cover() {
        const focused = overlay.Window.activeFocusItem
        // Focus elsewhere (the app bar, a sheet) stays where it is; focus on the
        // covered content, or on the page itself, moves into the barrier.
        const takeFocus = !focused || isWithin(focused, holder) || isWithin(overlay, focused)
        focusBefore = focused && isWithin(focused, holder) ? focused : null
        holder.enabled = false
        if (takeFocus)
            barrier.forceActiveFocus()
    }

    function uncover() {
        holder.enabled = true
        const back = focusBefore
        focusBefore = null
        if (!barrier.activeFocus && !isWithin(overlay.Window.activeFocusItem, barrier))
            return
        if (back && back.visible && back.enabled)
            back.forceActiveFocus()
        else
            overlay.forceActiveFocus()
    }

    onCoveredChanged: covered ? cover() : uncover()

    FocusScope {
        id: barrier
        objectName: "barrier"
        anchors.fill: parent
        visible: overlay.covered
        // Said by a screen reader when the keyboard lands here; Space or Enter
        // tell why the page waits, as a tap does.
        Accessible.role: Accessible.ProgressBar
        Accessible.name: "Carregando"
        Accessible.focusable: true
        Accessible.onPressAction: overlay.tapWhileLoading()
        Keys.onSpacePressed: overlay.tapWhileLoading()
        Keys.onReturnPressed: overlay.tapWhileLoading()
        Keys.onEnterPressed: overlay.tapWhileLoading()

        Rectangle {
            anchors.fill: parent
            color: AppTheme.barrierColor
        }

        // Nothing under the barrier can be reached, and it cannot be dismissed.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }

        Spinner {
            id: spinner
            anchors.centerIn: parent
            running: barrier.visible
        }
        MouseArea {
            anchors.fill: spinner
            onClicked: overlay.tapWhileLoading()
            onDoubleClicked: {}
        }

        // Why the page waits, said at once rather than on a tap, and a way
        // to try the device again now.
        Column {
            objectName: "deviceWait"
            visible: overlay.overlayController.waitingForDevice
            anchors.top: spinner.bottom
            anchors.topMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 32, 420)
            spacing: 12
            Text {
                objectName: "deviceWaitTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Dispositivo offline"
                font: AppTheme.titleMedium
                color: AppTheme.colors.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Os controles serão liberados quando houver nova comunicação"
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurface
            }
            AppButton {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                type: ButtonType.Secondary
                label: "Tentar de novo"
                Accessible.name: "Tentar de novo"
                onClicked: overlay.overlayController.retryNow()
            }
        }

        // A wait the user may end (a transfer): the page comes back as it was.
        AppButton {
            objectName: "cancelButton"
            visible: overlay.controller !== null && overlay.controller.state.isCancellable
            anchors.top: spinner.bottom
            anchors.topMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            type: ButtonType.Secondary
            label: "Cancelar"
            Accessible.name: "Cancelar"
            onClicked: overlay.controller.state.cancel()
        }
    }

    Binding { target: overlay.overlayController; property: "ip"; value: overlay.ip }
    Binding { target: overlay.overlayController; property: "macAddress"; value: overlay.macAddress }

    Connections {
        target: overlay.overlayController
        function onUnavailable() { overlay.unavailable() }
        function onSucceeded() { overlay.success() }
    }

    onControllerChanged: overlayController.attach(controller)
    Component.onCompleted: {
        overlayController.attach(controller)
        if (covered)
            cover()
    }
    Component.onDestruction: overlayController.dispose()
}
