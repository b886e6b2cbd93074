import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One zone of the compact view: name and power, input, volume. Every control
// calls one controller operation; the values shown are the controller's.
Item {
    id: row

    property HomePageController controller
    property var zone

    visible: zone !== undefined && zone.visible
    implicitHeight: visible ? content.implicitHeight + 16 : 0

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
                objectName: "zonePower"
                checked: row.zone ? row.zone.active : false
                onToggled: row.controller.setZoneActive(checked, row.zone)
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
                objectName: "zoneVolume"
                from: 0
                to: 100
                stepSize: 1
                value: row.zone ? Math.max(0, Math.min(100, row.zone.volume)) : 0
                onMoved: row.controller.setVolume(Math.floor(value), row.zone)
                Layout.fillWidth: true
            }
            Label {
                objectName: "zoneVolumeText"
                text: row.zone ? row.zone.volume : ""
                Layout.preferredWidth: 32
            }
        }
        Rectangle {
            color: "#40808080"
            height: 1
            Layout.fillWidth: true
        }
    }
}
