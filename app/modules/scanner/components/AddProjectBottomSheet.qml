import QtQuick
import QtQuick.Controls
import Velanto

// Names a new project; every change goes to the controller's `projectName`.
// The sheet is closed with true when the user confirms.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Novo projeto"
    property ScannerPageController controller

    readonly property bool valid: controller !== null && controller.isProjectNameValid

    function confirm() {
        if (valid)
            BottomSheets.closeContaining(root, true)
    }

    width: parent ? parent.width : implicitWidth
    topPadding: 4
    bottomPadding: 16
    spacing: 20

    onControllerChanged: if (!controller) BottomSheets.closeContaining(root)

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Novo projeto"
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
    }

    Item {
        width: root.width - 48
        height: 56
        anchors.horizontalCenter: parent.horizontalCenter
        TextField {
            id: field
            objectName: "projectNameField"
            anchors.fill: parent
            placeholderText: "Casa"
            focus: true
            Accessible.name: "Nome"
            font: AppTheme.titleSmall
            color: AppTheme.colors.onSurface
            leftPadding: 12
            rightPadding: 12
            topPadding: 14
            verticalAlignment: TextInput.AlignVCenter
            // While the user types, the controller's text does not overwrite the field.
            Binding on text {
                value: root.controller ? root.controller.projectName : ""
                when: !field.activeFocus
                restoreMode: Binding.RestoreNone
            }
            background: OutlinedFrame {
                gapX: nameLabel.x
                gapWidth: nameLabel.width
                borderWidth: field.activeFocus ? 2 : 1
                color: field.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline
            }
            onTextChanged: if (root.controller) root.controller.projectName = text
            onAccepted: root.confirm()
        }
        // The label sits in an opening of the border.
        Item {
            id: nameLabel
            x: 8
            y: -height / 2
            width: floating.implicitWidth + 8
            height: floating.implicitHeight
            Text {
                id: floating
                anchors.centerIn: parent
                text: "Nome"
                font.family: AppTheme.titleSmall.family
                font.pixelSize: 12
                color: field.activeFocus ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            }
        }
    }

    AppButton {
        objectName: "addProject"
        width: root.width - 48
        anchors.horizontalCenter: parent.horizontalCenter
        type: ButtonType.Primary
        label: "Adicionar"
        leadingIcon: "check"
        enabled: root.valid
        Accessible.name: label
        Accessible.onPressAction: root.confirm()
        onClicked: root.confirm()
    }
}
