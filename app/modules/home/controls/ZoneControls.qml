import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// The current zone's volume, balance (stereo zones only) and equaliser.
ColumnLayout {
    id: root

    required property HomePageController controller
    signal equalizerPickerRequested()

    readonly property zoneModel zone: controller.currentZone
    property string zoneKey: zone.deviceSerial + "/" + zone.id
    readonly property bool stereo: controller.isStereo(zone)
    readonly property int volume: Math.min(zone.volume, 100)

    spacing: 12

    SliderCard {
        id: volumeCard
        objectName: "volumeCard"
        title: "Volume"
        minimum: 0
        value: root.volume
        valueText: root.volume + "%"
        Layout.fillWidth: true
        onChangeRequested: volume => root.controller.setVolume(volume)
    }
    // Another zone in use: the volume card fades over to it.
    Behavior on zoneKey { CrossFade { target: volumeCard } }

    Rectangle {
        id: balanceCard
        objectName: "balanceCard"
        readonly property real balance: root.zone.balance
        Layout.fillWidth: true
        Layout.preferredHeight: root.stereo ? balanceColumn.implicitHeight + 24 : 0
        Behavior on Layout.preferredHeight { NumberAnimation { duration: 250 } }
        visible: Layout.preferredHeight > 0
        clip: true
        radius: 12
        color: "transparent"
        border.color: AppTheme.colors.outlineVariant
        border.width: 1

        ColumnLayout {
            id: balanceColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 4

            Text {
                text: "Balanço"
                font: AppTheme.titleMedium
                color: AppTheme.colors.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "balanceLeft"
                    text: "L"
                    font.family: AppTheme.titleLarge.family
                    font.pixelSize: 24
                    font.bold: true
                    color: AppTheme.colors.onSurface
                    opacity: 1 - balanceCard.balance / 100
                    Behavior on opacity { NumberAnimation { duration: 100 } }
                }
                BoundSlider {
                    id: balanceSlider
                    objectName: "balanceSlider"
                    from: 0
                    to: 100
                    stepSize: 5
                    shown: root.zone.balance
                    accessibleName: "Balanço"
                    Layout.fillWidth: true
                    onChangeRequested: balance => root.controller.setBalance(balance)
                    // Left share, then right share.
                    tipText: (100 - balanceSlider.wanted()) + " | " + balanceSlider.wanted()
                }
                Text {
                    objectName: "balanceRight"
                    text: "R"
                    font.family: AppTheme.titleLarge.family
                    font.pixelSize: 24
                    font.bold: true
                    color: AppTheme.colors.onSurface
                    opacity: balanceCard.balance / 100
                    Behavior on opacity { NumberAnimation { duration: 100 } }
                }
            }
        }
    }

    EqualizerCard {
        controller: root.controller
        Layout.fillWidth: true
        onPickerRequested: root.equalizerPickerRequested()
    }
}
