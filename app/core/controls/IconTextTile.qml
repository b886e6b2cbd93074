import QtQuick
import Velanto

// An icon, an 8-pixel gap and one line of text that shrinks to fit.
Item {
    id: root
    property string icon
    property string text
    property font textStyle: AppTheme.bodyMedium
    property color color: AppTheme.colors.onSurface

    implicitWidth: iconItem.implicitWidth + 8 + label.implicitWidth
    implicitHeight: Math.max(iconItem.implicitHeight, label.implicitHeight)

    AppIcon {
        id: iconItem
        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: 20
        color: root.color
    }
    Text {
        id: label
        anchors.left: iconItem.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font: root.textStyle
        color: root.color
        maximumLineCount: 1
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
    }
}
