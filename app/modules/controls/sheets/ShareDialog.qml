import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// The share code of a project, as a QR code and as text, with copy and share.
Popup {
    id: dialog

    required property string code

    readonly property color highlight: AppTheme.colors.inversePrimary.a > 0 ? AppTheme.colors.inversePrimary
                                                                             : AppTheme.colors.onPrimary

    parent: Overlay.overlay
    // Popups live in the window's overlay, outside the shell's item tree, and
    // would take the style's default accent (pink, on text fields).
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    anchors.centerIn: parent
    modal: true
    dim: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()
    Component.onCompleted: {
        open()
        copyButton.forceActiveFocus()
    }

    background: Rectangle { color: dialog.highlight; radius: 20 }

    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: "Compartilhar projeto"

        QrCodeView {
            objectName: "qrCode"
            text: dialog.code
            color: "black"
            background: "white"
            Layout.preferredWidth: 220
            Layout.preferredHeight: 220
            Layout.alignment: Qt.AlignHCenter
            Accessible.role: Accessible.Graphic
            Accessible.name: "QR code do código " + dialog.code
        }
        TextEdit {
            objectName: "codeText"
            readOnly: true
            selectByMouse: true
            text: dialog.code
            font: AppTheme.titleLarge
            color: AppTheme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 24
            RoundButton {
                id: copyButton
                objectName: "copyButton"
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Copiar código"
                contentItem: AppIcon {
                    name: "content_copy"
                    color: AppTheme.colors.surface
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    const code = dialog.code
                    dialog.close()
                    Clipboard.setText(code)
                    Toasts.showSuccess("Código copiado", "", 2000)
                }
            }
            RoundButton {
                objectName: "shareButton"
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Compartilhar código"
                contentItem: AppIcon {
                    name: "share"
                    color: AppTheme.colors.surface
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    if (!ShareSheet.shareText(dialog.code, "Projeto Velanto"))
                        Toasts.showError("Não foi possível abrir o compartilhamento", "", 5000)
                }
            }
        }
    }
}
