import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// An on/off switch at 80 % scale. It always shows `value`; a change by the
// user only reports the wanted value, the owner decides.
Item {
    id: root
    property bool value
    property string accessibleName
    // Said after the name: the state of what the switch controls, if any.
    property string accessibleDescription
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
        Accessible.description: root.accessibleDescription
        checked: root.value
        // The style's handle casts its shadow through a layer of its own, an
        // offscreen image of 220 x 220 pixels per switch kept for as long as
        // the switch lives; a home page holds one switch per zone. The same
        // track and handle, with the shadow drawn as a plain disc.
        indicator: Item { // qmllint disable deferred-property-id
            x: control.leftPadding + (control.availableWidth - width) / 2
            y: control.topPadding + (control.availableHeight - height) / 2
            implicitWidth: 38
            implicitHeight: 32

            Rectangle {
                width: parent.width
                height: 14
                radius: height / 2
                y: (parent.height - height) / 2
                color: !control.enabled ? control.Material.switchDisabledTrackColor
                     : control.checked ? control.Material.switchCheckedTrackColor
                     : control.Material.switchUncheckedTrackColor
            }
            Rectangle {
                x: handle.x
                y: handle.y + 1
                width: handle.width
                height: handle.height
                radius: handle.radius
                color: AppTheme.switchHandleShadowColor
            }
            Rectangle {
                id: handle
                x: Math.max(0, Math.min(parent.width - width, control.visualPosition * parent.width - width / 2))
                y: (parent.height - height) / 2
                width: 20
                height: 20
                radius: width / 2
                color: !control.enabled ? control.Material.switchDisabledHandleColor
                     : control.checked ? control.Material.switchCheckedHandleColor
                     : control.Material.switchUncheckedHandleColor
                Behavior on x {
                    enabled: !control.pressed
                    SmoothedAnimation { duration: 300 }
                }
            }
            Rectangle {
                // Keyboard focus, where the style's ripple would show it.
                anchors.centerIn: handle
                width: 28
                height: 28
                radius: width / 2
                visible: control.visualFocus || control.hovered || control.down
                color: control.checked ? control.Material.highlightedRippleColor : control.Material.rippleColor
            }
        }
        // Not `toggled`: the accessibility toggle action changes `checked`
        // without it, and every way of toggling must reach the owner.
        onCheckedChanged: {
            if (checked === root.value)
                return
            const wanted = checked
            checked = Qt.binding(() => root.value)
            // The same action reaches a disabled switch (under a barrier);
            // like a click, it then does nothing.
            if (control.enabled)
                root.toggled(wanted)
        }
    }
}
