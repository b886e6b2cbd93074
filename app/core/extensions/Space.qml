import QtQuick

// A blank n × n square, used as spacing between controls.
Item {
    property real n: 0
    implicitWidth: n
    implicitHeight: n
    width: n
    height: n
}
