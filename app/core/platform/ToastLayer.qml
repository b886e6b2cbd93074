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
            model: Toasts.toastList
            delegate: Toast {
                required property toastEntry record
                toastId: record.id
                kind: record.kind
                title: record.title
                description: record.description
                width: column.width
            }
        }
    }
}
