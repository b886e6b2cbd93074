import QtQuick
import QtQuick.Layouts
import Velanto

// Asks before every zone of the project is switched off.
ColumnLayout {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Tem certeza que deseja desativar todas as Zonas do Projeto?"
    signal confirmed()

    width: parent ? parent.width : implicitWidth
    spacing: 16

    Text {
        text: "Tem certeza que deseja desativar todas as Zonas do Projeto?"
        font: AppTheme.titleMedium
        color: AppTheme.colors.onSurface
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 16
        spacing: 12
        AppButton {
            objectName: "cancelButton"
            type: ButtonType.Secondary
            label: "Cancelar"
            Layout.fillWidth: true
            onClicked: BottomSheets.closeContaining(root)
        }
        AppButton {
            objectName: "confirmButton"
            type: ButtonType.Primary
            label: "Sim"
            Layout.fillWidth: true
            onClicked: {
                BottomSheets.closeContaining(root)
                root.confirmed()
            }
        }
    }
}
