import QtQuick
import Velanto

// Asks whether to remove `name`. Shown without scroll control; the sheet is
// closed with true for "Sim" and false for "Cancelar", so the owner acts on
// the value the sheet's promise gives.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Tem certeza que deseja remover \"" + root.name + "\"?"
    property string name

    width: parent ? parent.width : implicitWidth
    topPadding: 8
    bottomPadding: 24
    spacing: 24

    Text {
        objectName: "question"
        width: root.width - 48
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Tem certeza que deseja remover \"" + root.name + "\"?"
        font: AppTheme.titleMedium
        color: AppTheme.colors.onSurface
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        AppButton {
            objectName: "cancel"
            width: (root.width - 64) / 2
            type: ButtonType.Secondary
            label: "Cancelar"
            Accessible.name: label
            Accessible.onPressAction: clicked()
            onClicked: BottomSheets.closeContaining(root, false)
        }
        AppButton {
            objectName: "confirm"
            width: (root.width - 64) / 2
            type: ButtonType.Primary
            label: "Sim"
            Accessible.name: label
            Accessible.onPressAction: clicked()
            onClicked: BottomSheets.closeContaining(root, true)
        }
    }
}
