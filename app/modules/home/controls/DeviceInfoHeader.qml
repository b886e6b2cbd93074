import QtQuick
import QtQuick.Layouts
import Velanto

// The expanded view's head: the device and zone (opens the zone picker), the
// zone's power, and its input (opens the input sheet).
Rectangle {
    id: header

    required property HomePageController controller
    signal zonePickerRequested()
    signal inputRequested()

    readonly property zoneModel zone: controller.currentZone
    readonly property string status: controller.zoneStatus(zone, controller.pendingZones,
                                                         controller.silentDevices)

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: "transparent"
    border.color: AppTheme.colors.outlineVariant
    border.width: 1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: "zonePickerButton"
                type: ButtonType.Primary
                leadingIcon: "speaker_group"
                label: header.controller.currentZoneDeviceName + " - " + header.zone.name
                Layout.fillWidth: true
                onClicked: header.zonePickerRequested()
            }
            AppSwitch {
                objectName: "currentZonePower"
                accessibleName: header.zone.name
                accessibleDescription: header.status
                value: header.zone.active
                onToggled: on => header.controller.setZoneActive(on, header.controller.currentZone)
            }
        }
        Text {
            objectName: "currentZoneStatus"
            visible: header.status !== ""
            text: header.status
            font: AppTheme.bodyMedium
            color: AppTheme.colors.error
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "currentZoneInput"
            type: ButtonType.Secondary
            leadingIcon: "music_note"
            label: header.zone.channel.name
            Layout.fillWidth: true
            onClicked: header.inputRequested()
        }
    }
}
