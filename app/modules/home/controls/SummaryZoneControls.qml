import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// One zone of the compact view: name and power, input, volume. The row as a
// whole opens the zone ("Abrir " + name). Controls always show the
// controller's value once let go.
Item {
    id: row

    required property HomePageController controller
    required property zoneModel zone
    // The zone whose controls are shown beside the list.
    property bool current: false
    signal openRequested(zoneModel zone)
    signal inputRequested(zoneModel zone)
    // Tab past the row's last control, or Shift+Tab before its first: the
    // list places the keyboard, as the row it goes to may not exist yet.
    signal leaveRequested(bool forward)
    // A setting the device has not confirmed, or a device that does not answer.
    readonly property string status: controller.zoneStatus(zone, controller.pendingZones,
                                                         controller.silentDevices)

    function focusFirst() {
        opener.forceActiveFocus(Qt.TabFocusReason)
    }
    function focusLast() {
        volume.focusSlider(Qt.BacktabFocusReason)
    }

    visible: zone.visible
    // From the zone, not from `visible`: that also turns false while the list
    // is hidden, which would change the height the list is laid out with.
    implicitHeight: zone.visible ? content.implicitHeight + 24 : 0

    // Under the controls: what is not a control opens the zone.
    AbstractButton {
        id: opener
        objectName: "zoneOpener"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Abrir " + row.zone.name
        Accessible.description: row.status
        Accessible.selected: row.current
        Accessible.onPressAction: opener.clicked()
        onClicked: row.openRequested(row.zone)
        Keys.onBacktabPressed: row.leaveRequested(false)
        background: Rectangle {
            color: opener.pressed ? AppTheme.zoneRowPressedColor
                 : row.current ? AppTheme.currentZoneRowColor : "transparent"
            border.width: opener.visualFocus ? 1 : 0
            border.color: AppTheme.colors.primary
            // A bar on the leading edge marks the zone shown beside the list.
            Rectangle {
                objectName: "currentMark"
                visible: row.current
                width: 4
                height: parent.height
                color: AppTheme.colors.primary
            }
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                name: "settings"
                size: 20
            }
            Text {
                objectName: "zoneName"
                text: row.zone.name
                font: AppTheme.titleMedium
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            AppSwitch {
                objectName: "zonePower"
                accessibleName: row.zone.name
                accessibleDescription: row.status
                value: row.zone.active
                onToggled: on => row.controller.setZoneActive(on, row.zone)
            }
        }
        Text {
            objectName: "zoneStatus"
            visible: row.status !== ""
            text: row.status
            font: AppTheme.bodyMedium
            color: AppTheme.colors.error
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "zoneInput"
            type: ButtonType.Secondary
            leadingIcon: "music_note"
            label: row.zone.channel.name
            Layout.preferredWidth: row.width / 2
            onClicked: row.inputRequested(row.zone)
        }
        SliderIcons {
            id: volume
            sliderName: "zoneVolume"
            accessibleName: "Volume " + row.zone.name
            value: row.zone.volume
            Layout.fillWidth: true
            onChangeRequested: value => row.controller.setVolume(value, row.zone)
            handsOnTab: true
            onTabbedPast: row.leaveRequested(true)
        }
    }

    Rectangle {
        objectName: "divider"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.colors.outlineVariant
    }
}
