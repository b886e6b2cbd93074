import QtQuick
import Velanto

// A device's role in its project: a rounded box with a primary border, filled
// with the highlight colour for a master and with the surface colour for a
// slave, showing `text` centred on at most two lines.
Rectangle {
    id: indicator
    property string text
    // Set for a master.
    property bool highlighted

    readonly property var colors: AppTheme.colors

    implicitWidth: Math.max(32, label.implicitWidth + 16)
    implicitHeight: Math.max(32, label.implicitHeight + 12)
    radius: 8
    border.width: 1
    border.color: colors.primary
    color: highlighted ? (colors.inversePrimary.a > 0 ? colors.inversePrimary : colors.onPrimary) : colors.surface

    Text {
        id: label
        objectName: "label"
        anchors.fill: parent
        anchors.margins: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: indicator.text
        font: AppTheme.titleSmall
        color: indicator.colors.onSurface
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
