pragma ComponentBehavior: Bound
import QtQuick
import Velanto

// A two-segment pill, "STEREO" and "MONO", at 80 % scale; `value` true means
// stereo. A tap anywhere, Space or an accessibility toggle asks for the other
// mode; the pill shows `value` until its owner changes it.
Item {
    id: root
    property bool value
    property string accessibleName: "Modo estéreo"
    signal toggled(bool value)

    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: value
    Accessible.focusable: true
    // Like a tap, not while disabled (under a loading barrier).
    Accessible.onToggleAction: if (root.enabled) root.toggled(!root.value)
    Accessible.onPressAction: if (root.enabled) root.toggled(!root.value)
    Keys.onSpacePressed: root.toggled(!root.value)
    Keys.onReturnPressed: root.toggled(!root.value)

    implicitWidth: 120 * 0.8
    implicitHeight: 30 * 0.8

    Rectangle {
        id: pill
        width: 120
        height: 30
        anchors.centerIn: parent
        scale: 0.8
        radius: height / 2
        color: "transparent"
        border.color: root.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline
        border.width: root.activeFocus ? 2 : 1
        clip: true

        Row {
            anchors.fill: parent
            Repeater {
                model: [{ text: "STEREO", on: root.value }, { text: "MONO", on: !root.value }]
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    objectName: "segment" + modelData.text
                    width: 60
                    height: 30
                    radius: 15
                    readonly property bool highlighted: modelData.on
                    color: highlighted ? AppTheme.colors.primaryContainer : "transparent"
                    Behavior on color { ColorAnimation { duration: 150 } }
                    Text {
                        anchors.centerIn: parent
                        text: segment.modelData.text
                        font: AppTheme.titleSmall
                        color: segment.highlighted ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onSurface
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled(!root.value)
    }
}
