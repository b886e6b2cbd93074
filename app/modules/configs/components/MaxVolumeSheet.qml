import QtQuick
import Velanto

// The two maxima of one output pair. The sliders only move the controller's
// values; "Confirmar" sends them. Content of a bottom sheet: its properties
// are set when the sheet opens.
Column {
    id: sheet
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Configure o volume máximo para a Zona " + StringExt.numbersOnly(sheet.wrapper ? sheet.wrapper.id : "")
    property DeviceConfigurationPageController controller
    property var wrapper

    width: parent ? parent.width : 360
    spacing: 12
    padding: 16
    bottomPadding: 24

    Text {
        objectName: "maxTitle"
        width: sheet.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Configure o volume máximo para a Zona " + StringExt.numbersOnly(sheet.wrapper ? sheet.wrapper.id : "")
        font: AppTheme.titleMedium
        color: AppTheme.colors.onSurface
    }
    SliderCard {
        objectName: "maxLeft"
        width: sheet.width - 32
        title: "Volume " + (sheet.wrapper ? sheet.wrapper.monoZones.left.id : "")
        minimum: 15
        value: sheet.controller ? sheet.controller.maxVolumeL : 100
        valueText: value + "%"
        onChangeRequested: value => sheet.controller.maxVolumeL = value
    }
    SliderCard {
        objectName: "maxRight"
        width: sheet.width - 32
        title: "Volume " + (sheet.wrapper ? sheet.wrapper.monoZones.right.id : "")
        minimum: 15
        value: sheet.controller ? sheet.controller.maxVolumeR : 100
        valueText: value + "%"
        onChangeRequested: value => sheet.controller.maxVolumeR = value
    }
    AppButton {
        objectName: "confirm"
        width: sheet.width - 32
        type: ButtonType.Primary
        label: "Confirmar"
        onClicked: {
            sheet.controller.qmlOnSetMaxVolume(sheet.wrapper)
            BottomSheets.closeContaining(sheet)
        }
    }
}
