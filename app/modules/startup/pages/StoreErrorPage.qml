import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// Shown instead of the shell when the application's data cannot be opened:
// why, and the two ways on. Without it the user could not get past a damaged
// file at all.
Page {
    id: page
    objectName: "StoreErrorPage"
    // The keyboard starts on the first choice.
    focus: true

    required property StoreFailureController controller
    readonly property bool working: controller.state.isLoading

    Material.theme: Material.Dark
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface

    background: Rectangle { color: AppTheme.colors.surface }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "report_problem"
            size: 48
        }
        Label {
            objectName: "title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppTheme.titleLarge
            text: "Não foi possível abrir os dados do aplicativo"
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            text: "O arquivo com os projetos salvos não pôde ser lido. Motivo:"
        }
        Label {
            objectName: "reason"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            textFormat: Text.PlainText
            font: AppTheme.titleSmall
            text: page.controller.reason
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            text: "O arquivo danificado não é apagado: ele fica na mesma pasta, com a data e a hora no nome."
        }
        Button {
            id: keepAside
            objectName: "keepAsideButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            highlighted: true
            // The shell's primary buttons: dark fill, light label.
            Material.accent: AppTheme.colors.inversePrimary
            font.capitalization: Font.MixedCase
            enabled: !page.working
            focus: true
            text: "Guardar o arquivo danificado e começar do zero"
            Accessible.name: text
            onClicked: page.controller.keepAsideAndStartEmpty()
        }
        Button {
            objectName: "quitButton"
            Layout.fillWidth: true
            flat: true
            font.capitalization: Font.MixedCase
            enabled: !page.working
            text: "Sair"
            Accessible.name: text
            onClicked: page.controller.quit()
        }
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            running: page.working
            visible: running
        }
    }
}
