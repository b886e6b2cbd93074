import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// Asks before a device is restored to its factory settings; closes with true
// on "Sim".
Item {
    id: sheet
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Restaurar configurações de fábrica"

    signal confirmed()

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        Label {
            text: "Tem certeza que deseja restaurar o dispositivo para os parâmetros de fábrica?"
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            AppButton {
                objectName: "cancelButton"
                type: ButtonType.Secondary
                label: "Cancelar"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: BottomSheets.closeContaining(sheet, false)
            }
            AppButton {
                objectName: "confirmButton"
                label: "Sim"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: {
                    sheet.confirmed()
                    BottomSheets.closeContaining(sheet, true)
                }
            }
        }
    }
}
