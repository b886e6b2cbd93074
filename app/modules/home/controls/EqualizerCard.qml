pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velanto

// The current zone's equaliser: the preset (opens the preset picker) and one
// vertical slider per band, −12 to +12 in steps of 3.
Rectangle {
    id: card

    required property HomePageController controller
    signal pickerRequested()

    readonly property equalizerModel equalizer: controller.currentEqualizer

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: "transparent"
    border.color: AppTheme.colors.outlineVariant
    border.width: 1

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        Text {
            text: "Equalizador"
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "equalizerPickerButton"
            type: ButtonType.Secondary
            leadingIcon: "equalizer"
            label: card.equalizer.name
            Layout.fillWidth: true
            onClicked: card.pickerRequested()
        }
        ListView {
            id: bands
            objectName: "bands"
            orientation: ListView.Horizontal
            Layout.fillWidth: true
            Layout.preferredHeight: 250
            clip: true
            // By position, not by band record: a moved band changes the
            // equaliser, and the slider under the pointer must live on.
            model: card.equalizer.frequencies.length
            delegate: ColumnLayout {
                id: bandColumn
                required property int index
                readonly property frequency band: card.equalizer.frequencies[index]
                width: Math.max(56, bands.width / Math.max(1, bands.count))
                height: bands.height
                spacing: 4

                Text {
                    text: bandColumn.band.name
                    font: AppTheme.titleSmall
                    color: AppTheme.colors.onSurface
                    Layout.alignment: Qt.AlignHCenter
                }
                BoundSlider {
                    objectName: "band" + bandColumn.band.id
                    orientation: Qt.Vertical
                    from: -12
                    to: 12
                    stepSize: 3
                    roundDown: true
                    shown: Math.max(-12, Math.min(12, bandColumn.band.value))
                    accessibleName: bandColumn.band.name
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignHCenter
                    onChangeRequested: level => card.controller.setBandLevel(bandColumn.band, level)
                }
                Text {
                    objectName: "bandValue"
                    text: bandColumn.band.value + "db"
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurfaceVariant
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }
}
