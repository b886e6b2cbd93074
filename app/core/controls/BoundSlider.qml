pragma ComponentBehavior: Bound
import QtQml.Models
import QtQuick
import QtQuick.Controls

// A slider that shows its owner's value (`shown`) whenever it is not held,
// and reports every change the user makes, by pointer, keyboard or assistive
// technology, with `changeRequested` (the position as an integer). A change
// the owner does not take snaps back to the owner's value.
Slider {
    id: slider

    property int shown
    // Band levels round down; everything else is truncated.
    property bool roundDown: false
    property string accessibleName
    signal changeRequested(int value)

    // What the tip above the handle says while the slider is held.
    property string tipText: String(wanted())

    function wanted(): int {
        return roundDown ? Math.floor(value) : Math.trunc(value)
    }

    focusPolicy: Qt.StrongFocus
    snapMode: Slider.SnapAlways
    stepSize: 1
    Accessible.name: accessibleName

    // Held, the slider stays under the pointer whatever the device reports;
    // let go, it shows the owner's value again.
    Binding on value {
        value: slider.shown
        when: !slider.pressed
        restoreMode: Binding.RestoreNone
    }

    // Not `moved`: a value set through the accessibility interface moves
    // nothing, and every way of changing the slider must reach the owner.
    onValueChanged: {
        const v = wanted()
        if (v === shown)
            return
        changeRequested(v)
        if (!pressed && shown !== v)
            value = shown
    }

    // The tip exists only while the slider is held: a home page holds a
    // slider per zone, and a tip each would be a popup each.
    Instantiator {
        active: slider.pressed
        delegate: ToolTip {
            parent: slider.handle
            visible: true
            text: slider.tipText
        }
    }
}
