import QtQuick
import Velanto

// An icon, a 12-pixel gap and a large title, centred.
Item {
    id: root
    property string title
    property string icon

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
        }
        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: AppTheme.titleLarge
            color: AppTheme.colors.onSurface
        }
    }
}
