import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The pages' tool bar: the style's bar and colours with its shadow drawn as a
// band under it. The style casts the shadow through two offscreen layers a
// hundred pixels larger than the bar on every side, about 1.6 MiB of images
// for a few pixels of shade.
ToolBar {
    id: control

    background: Rectangle {
        implicitHeight: 48
        color: control.Material.toolBarColor

        Rectangle {
            objectName: "toolBarShadow"
            anchors.top: parent.bottom
            width: parent.width
            height: 6
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.30) }
                GradientStop { position: 0.4; color: Qt.rgba(0, 0, 0, 0.12) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
}
