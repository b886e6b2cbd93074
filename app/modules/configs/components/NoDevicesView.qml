import QtQuick
import Velanto

// What the configuration list shows before any project exists.
Item {
    id: view
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 16
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "device_unknown"
            size: 96
            color: AppTheme.colors.onSurfaceVariant
        }
        Text {
            objectName: "noDevices"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Você ainda não possui dispositivos"
            font: AppTheme.titleLarge
            color: AppTheme.colors.onSurface
            // A plain Text is not exposed to assistive technology; this message is the whole page.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
