import QtQuick
import QtQuick.Controls

// An on/off switch at 80 % scale. It always shows `value`; a change by the
// user only reports the wanted value, the owner decides.
Item {
    id: root
    property bool value
    property string accessibleName
    signal toggled(bool value)

    implicitWidth: control.implicitWidth * 0.8
    implicitHeight: control.implicitHeight * 0.8

    Switch {
        id: control
        objectName: "switch"
        anchors.centerIn: parent
        scale: 0.8
        focusPolicy: Qt.StrongFocus
        Accessible.name: root.accessibleName
        checked: root.value
        // Not `toggled`: the accessibility toggle action changes `checked`
        // without it, and every way of toggling must reach the owner.
        onCheckedChanged: {
            if (checked === root.value)
                return
            const wanted = checked
            checked = Qt.binding(() => root.value)
            root.toggled(wanted)
        }
    }
}
