pragma ComponentBehavior: Bound
import QtQuick
import Velanto

// Shows the raised toasts, newest last, over everything else. Only the toasts
// take input; the rest of the window stays usable.
Item {
    id: layer

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 480)
        spacing: 8

        Repeater {
            model: Toasts.items
            delegate: Toast {
                id: toast
                required property var modelData
                width: column.width
                toastId: toast.modelData.id
                kind: toast.modelData.kind
                title: toast.modelData.title
                description: toast.modelData.description
            }
        }
    }
}
