import QtQuick

// Fades its target out and back in around a change (the change happens at
// the midpoint), over `duration` in all.
SequentialAnimation {
    id: fade
    property Item target
    property int duration: 200
    NumberAnimation { target: fade.target; property: "opacity"; to: 0; duration: fade.duration / 2 }
    PropertyAction {}
    NumberAnimation { target: fade.target; property: "opacity"; to: 1; duration: fade.duration / 2 }
}
