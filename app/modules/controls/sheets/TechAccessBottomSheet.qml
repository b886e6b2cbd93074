import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// Asks for the technician access code. Closes with true when access was
// granted; the controller then opens the scanner, or the configuration of
// `device` when the sheet was opened for one.
Item {
    id: sheet
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Acesso técnico"

    property var device
    property bool forDevice: false

    readonly property OptionsBottomSheetController controller: Controllers.optionsBottomSheet(sheet)

    function confirm() {
        const granted = forDevice ? controller.confirmDeviceAccess(device) : controller.confirmAccess()
        if (granted) {
            BottomSheets.closeContaining(sheet, true)
            return
        }
        // Straight back to the code, ready to be typed again; a screen reader
        // says the field with its error.
        codeField.selectAll()
        codeField.forceActiveFocus()
    }

    implicitHeight: column.implicitHeight + 32
    Component.onCompleted: codeField.forceActiveFocus()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            text: "Acesso técnico"
            font: AppTheme.titleLarge
            color: AppTheme.colors.onSurface
            Accessible.role: Accessible.Heading
            Layout.alignment: Qt.AlignHCenter
        }

        // The label stays on the border while the code is typed.
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 56

            TextField {
                id: codeField
                objectName: "codeField"
                anchors.fill: parent
                font: AppTheme.titleSmall
                color: AppTheme.colors.onSurface
                leftPadding: 12
                topPadding: 14
                verticalAlignment: TextInput.AlignVCenter
                background: OutlinedFrame {
                    gapX: codeLabel.x
                    gapWidth: codeLabel.width
                    borderWidth: codeField.activeFocus ? 2 : 1
                    color: codeField.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline
                }
                echoMode: sheet.controller.isPasswordVisible ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                rightPadding: toggle.width + 8
                Accessible.name: "Senha"
                // Qt 6.4 passes on no name of a password field to the
                // accessibility bus, and sets the field's description to its
                // placeholder whenever a screen reader connects: the
                // placeholder is what a screen reader hears. The label on the
                // border shows it, so the placeholder itself is not drawn.
                Accessible.description: placeholderText
                placeholderText: "Senha"
                placeholderTextColor: "transparent"
                onTextEdited: sheet.controller.setPassword(text)
                onAccepted: sheet.confirm()

                ToolButton {
                    id: toggle
                    objectName: "visibilityToggle"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: sheet.controller.isPasswordVisible ? "Ocultar senha" : "Mostrar senha"
                    onClicked: sheet.controller.onTogglePassword()
                    // The id makes Qt build the content at once instead of
                    // deferring it; the style's default content is replaced anyway.
                    contentItem: AppIcon { // qmllint disable deferred-property-id
                        id: eye
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        Behavior on name { CrossFade { target: eye; duration: 150 } }
                        name: sheet.controller.isPasswordVisible ? "visibility_off" : "visibility"
                    }
                }
            }
            Item {
                id: codeLabel
                objectName: "codeLabel"
                x: 8
                y: -height / 2
                width: codeLabelText.implicitWidth + 8
                height: codeLabelText.implicitHeight
                Text {
                    id: codeLabelText
                    anchors.centerIn: parent
                    text: "Senha"
                    font.family: AppTheme.titleSmall.family
                    font.pixelSize: 12
                    color: codeField.activeFocus ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                }
            }
        }

        // Keeps its line when empty, so that the button does not move.
        Item {
            Layout.fillWidth: true
            implicitHeight: error.implicitHeight

            // Appearing as an alert is what makes a screen reader say the
            // message while the keyboard stays in the field (a text item
            // keeps a role of its own, so the alert is this wrapper).
            Item {
                objectName: "errorMessage"
                anchors.fill: parent
                visible: error.text.length > 0
                Accessible.role: Accessible.AlertMessage
                Accessible.name: error.text
                property alias text: error.text

                Label {
                    id: error
                    width: parent.width
                    text: sheet.controller.errorMessage
                    color: AppTheme.colors.error
                    font.pixelSize: 12
                    Accessible.ignored: true
                    Behavior on text { CrossFade { target: error; duration: 100 } }
                }
            }
        }

        AppButton {
            objectName: "accessButton"
            Layout.fillWidth: true
            label: "Acessar"
            onClicked: sheet.confirm()
        }
    }
}
