import QtQuick
import QtQuick.Controls

// An on/off switch at 80 % scale. It always shows `value`; a toggle only
// reports the wanted value, the owner decides.
Item {
    id: root
    property bool value
    signal toggled(bool value)

    implicitWidth: control.implicitWidth * 0.8
    implicitHeight: control.implicitHeight * 0.8

    Switch {
        id: control
        anchors.centerIn: parent
        scale: 0.8
        checked: root.value
        onToggled: {
            const wanted = checked
            checked = Qt.binding(() => root.value)
            root.toggled(wanted)
        }
    }
}
