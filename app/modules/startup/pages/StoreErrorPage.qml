import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// Shown instead of the shell when the application's data cannot be opened:
// why, and the ways on. Without it the user could not get past a damaged file
// at all. Only a damaged file is offered to be moved aside: a file held by
// another program, or one this user may not open, is sound and waits for the
// user to try again. A file damaged from its start opens empty, its bytes kept
// in another file: the page names that file before the user goes on.
Page {
    id: page
    objectName: "StoreErrorPage"
    // The keyboard starts on the first choice.
    focus: true

    required property StoreFailureController controller
    readonly property bool working: controller.state.isLoading
    readonly property bool damaged: controller.canKeepAside
    readonly property bool setAside: controller.fault === StoreFailureController.SetAside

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
            text: page.setAside ? "Os dados do aplicativo estavam danificados"
                                : "Não foi possível abrir os dados do aplicativo"
            Accessible.role: Accessible.Heading
        }
        Label {
            objectName: "explanation"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            text: {
                switch (page.controller.fault) {
                case StoreFailureController.HeldElsewhere:
                    return "O arquivo com os projetos salvos está aberto em outro programa. Motivo:"
                case StoreFailureController.NoPermission:
                    return "Este usuário não tem permissão para abrir o arquivo com os projetos salvos."
                            + " Motivo:"
                case StoreFailureController.Unavailable:
                    return "O arquivo com os projetos salvos não pôde ser aberto. Motivo:"
                case StoreFailureController.SetAside:
                    return "Nada do arquivo com os projetos salvos pôde ser lido. O conteúdo dele foi guardado em:"
                default:
                    return "O arquivo com os projetos salvos não pôde ser lido. Motivo:"
                }
            }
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
            objectName: "advice"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            text: {
                switch (page.controller.fault) {
                case StoreFailureController.HeldElsewhere:
                    return "O arquivo não foi alterado. Feche o outro programa que usa os dados do aplicativo"
                            + " e tente de novo."
                case StoreFailureController.NoPermission:
                    return "O arquivo não foi alterado. Verifique as permissões do arquivo e da pasta"
                            + " e tente de novo."
                case StoreFailureController.Unavailable:
                    return "O arquivo não foi alterado. Tente de novo."
                case StoreFailureController.SetAside:
                    return "O aplicativo continua sem projetos salvos. O arquivo guardado não é apagado."
                default:
                    return "O arquivo danificado não é apagado: ele fica na mesma pasta, com a data e a hora no nome."
                }
            }
        }
        Button {
            id: keepAside
            objectName: "keepAsideButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: page.damaged
            highlighted: true
            // The shell's primary buttons: dark fill, light label.
            Material.accent: AppTheme.colors.inversePrimary
            font.capitalization: Font.MixedCase
            enabled: !page.working
            focus: visible
            text: "Guardar o arquivo danificado e começar do zero"
            Accessible.name: text
            onClicked: page.controller.keepAsideAndStartEmpty()
        }
        Button {
            objectName: "goOnButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: page.setAside
            highlighted: true
            Material.accent: AppTheme.colors.inversePrimary
            font.capitalization: Font.MixedCase
            enabled: !page.working
            focus: visible
            text: "Continuar sem projetos"
            Accessible.name: text
            onClicked: page.controller.goOn()
        }
        Button {
            objectName: "tryAgainButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: !page.damaged && !page.setAside
            highlighted: true
            Material.accent: AppTheme.colors.inversePrimary
            font.capitalization: Font.MixedCase
            enabled: !page.working
            focus: visible
            text: "Tentar de novo"
            Accessible.name: text
            onClicked: page.controller.tryAgain()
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
