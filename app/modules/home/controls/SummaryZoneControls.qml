import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// One zone of the compact view: name and power, input, volume. Every way of
// operating a control (pointer, keyboard, assistive technology) calls one
// controller operation. While the user holds a control, replies do not move
// it; once let go it shows the controller's value.
Item {
    id: row

    required property HomePageController controller
    required property var zone

    visible: zone !== undefined && zone.visible
    implicitHeight: visible ? content.implicitHeight + 16 : 0

    function clampVolume(volume) {
        return Math.max(0, Math.min(100, volume))
    }
    function setActive(on) {
        row.controller.setZoneActive(on, row.zone)
    }
    function setVolume(volume) {
        row.controller.setVolume(row.clampVolume(Math.round(volume)), row.zone)
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "zoneName"
                text: row.zone ? row.zone.name : ""
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Switch {
                id: power
                objectName: "zonePower"
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Ligar zona " + (row.zone ? row.zone.name : "")
                onToggled: row.setActive(checked)
                Accessible.onToggleAction: row.setActive(!row.zone.active)
                Accessible.onPressAction: row.setActive(!row.zone.active)
                // An own write to `checked` (a click) does not end this
                // binding, so the switch goes back to the controller's value.
                Binding on checked {
                    value: row.zone ? row.zone.active : false
                    when: !power.pressed
                    restoreMode: Binding.RestoreNone
                }
            }
        }
        Label {
            objectName: "zoneInput"
            text: row.zone ? row.zone.channel.name : ""
            opacity: 0.8
        }
        RowLayout {
            Layout.fillWidth: true
            Slider {
                id: volume
                objectName: "zoneVolume"
                from: 0
                to: 100
                stepSize: 1
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Volume " + (row.zone ? row.zone.name : "")
                onMoved: row.setVolume(value)
                Accessible.onIncreaseAction: row.setVolume(row.zone.volume + 1)
                Accessible.onDecreaseAction: row.setVolume(row.zone.volume - 1)
                Binding on value {
                    value: row.zone ? row.clampVolume(row.zone.volume) : 0
                    when: !volume.pressed
                    restoreMode: Binding.RestoreNone
                }
                Layout.fillWidth: true
            }
            Label {
                objectName: "zoneVolumeText"
                text: row.zone ? row.zone.volume : ""
                Layout.preferredWidth: 32
            }
        }
        Rectangle {
            color: AppTheme.colors.outlineVariant
            height: 1
            Layout.fillWidth: true
        }
    }
}
