import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velanto

// Imports a project shared by another installation: the user types the 8
// characters after "QZ-", or opens a picture of its QR code.
Page {
    id: page

    required property ImportDataPageController controller

    title: "Importar projeto"
    background: Rectangle { color: AppTheme.colors.surface }

    Component.onDestruction: controller.dispose()
    // Typing can start at once, without a click into the field.
    StackView.onActivated: codeField.forceActiveFocus()

    // Success: tell the user and leave.
    Connections {
        target: page.controller
        function onStateChanged() {
            if (!page.controller.state.isSuccess)
                return
            Toasts.showSuccess("Sucesso!", "Todos os dados foram importados com sucesso", 5000)
            Shell.router.pop()
        }
    }

    BackShortcut { page: page; button: backButton }

    header: AppToolBar {
        background: Rectangle { color: AppTheme.appBarColor }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                id: backButton
                objectName: "backButton"
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Voltar"
                onClicked: Shell.router.pop()
                contentItem: AppIcon { name: "arrow_back"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            }
            Label {
                text: page.title
                font: AppTheme.titleLarge
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    LoadingOverlay {
        overlayController: Controllers.loadingOverlay(page)
        anchors.fill: parent
        controller: page.controller

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            IconTitle {
                title: "Insira o código QZ"
                icon: "link"
                Layout.alignment: Qt.AlignHCenter
            }

            TextField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                leftPadding: prefix.implicitWidth + 16
                font: AppTheme.titleMedium
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                Accessible.name: "Código"
                Accessible.description: "Os 8 caracteres depois de QZ-"
                onTextChanged: page.controller.onChangeCode(text)
                onAccepted: if (page.controller.isValidProjectId) importButton.confirm()

                TextFieldFormatter {
                    target: codeField
                    upperCase: true
                    denied: "QZ-"
                    maxLength: 8
                }
                Label {
                    id: prefix
                    text: "QZ-"
                    font.bold: true
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    color: AppTheme.colors.onSurface
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
            }
            Label {
                objectName: "counter"
                text: codeField.length + "/8"
                opacity: 0.7
                color: AppTheme.colors.onSurface
                Layout.alignment: Qt.AlignRight
                Accessible.ignored: true
            }

            AppButton {
                id: importButton
                objectName: "importButton"
                label: "Importar"
                leadingIcon: "download"
                enabled: page.controller.isValidProjectId
                Layout.preferredWidth: page.width * 2 / 3
                Layout.alignment: Qt.AlignHCenter
                function confirm() {
                    // Qt 6.4 describes Qt.inputMethod to qmllint as a plain QObject.
                    Qt.inputMethod.hide() // qmllint disable type
                    codeField.focus = false
                    page.controller.confirmImport()
                }
                onClicked: confirm()
            }

            // A desktop has no camera: a picture of the QR code stands in.
            AppButton {
                objectName: "imageButton"
                type: ButtonType.Text
                label: "Abrir imagem do QR code"
                leadingIcon: "image"
                Layout.alignment: Qt.AlignHCenter
                onClicked: imageDialog.open()
            }

            Item { Layout.fillHeight: true }
        }
    }

    FileDialog {
        id: imageDialog
        title: "Abrir imagem do QR code"
        nameFilters: ["Imagens (*.png *.jpg *.jpeg)"]
        onAccepted: page.controller.importImage(selectedFile)
    }
}
