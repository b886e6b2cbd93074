pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// What the product is, its version, and how to reach the maker.
Item {
    id: sheet
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Sobre"

    // Empty until the package information has been read, on opening.
    property string appName
    property string versionText

    implicitHeight: column.implicitHeight + 32

    Component.onCompleted: {
        appName = PackageInfo.appName
        versionText = PackageInfo.version + "+" + PackageInfo.buildNumber
    }

    component LinkRow: ItemDelegate {
        id: row
        property string iconName
        property string title
        property string subtitle
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: title + ", " + subtitle
        contentItem: RowLayout {
            spacing: 12
            AppIcon { name: row.iconName; size: 24; Layout.preferredWidth: 24 }
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Label { text: row.title; font: AppTheme.titleSmall; color: AppTheme.colors.onSurface }
                Label { text: row.subtitle; opacity: 0.7; color: AppTheme.colors.onSurface }
            }
            AppIcon { name: "arrow_forward"; size: 20; Layout.preferredWidth: 20 }
        }
    }

    component Paragraph: TextEdit {
        readOnly: true
        selectByMouse: true
        wrapMode: Text.Wrap
        textFormat: TextEdit.RichText
        color: AppTheme.colors.onSurface
        selectedTextColor: AppTheme.colors.onPrimary
        selectionColor: AppTheme.colors.primary
        font: AppTheme.bodyMedium
        Layout.fillWidth: true
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Image {
            source: "qrc:/qt/qml/Velanto/assets/logo_completo.png"
            fillMode: Image.PreserveAspectFit
            Layout.preferredHeight: 48
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        TextEdit {
            objectName: "versionLine"
            readOnly: true
            selectByMouse: true
            text: sheet.appName.length > 0 ? sheet.appName + " v" + sheet.versionText : ""
            color: AppTheme.colors.onSurface
            font: AppTheme.titleMedium
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Rectangle { color: AppTheme.colors.outlineVariant; implicitHeight: 1; Layout.fillWidth: true }

        Paragraph {
            horizontalAlignment: Text.AlignJustify
            text: "O <b>Velanto</b>, da <b>Lumetra</b>, é a forma simples de gerenciar um sistema de áudio "
                  + "multizona: controle até 8 zonas estéreo ou 16 zonas mono a partir do seu computador."
        }
        Paragraph {
            text: "<b>Funcionalidades para Instaladores:</b><ul>"
                  + "<li>Configuração protegida por senha de acesso, com zonas mono ou estéreo</li>"
                  + "<li>Agrupamento de zonas</li>"
                  + "<li>Volume máximo por zona</li>"
                  + "<li>Zonas ocultas</li></ul>"
                  + "<b>Funcionalidades para Usuários:</b><ul>"
                  + "<li>Escolha de entradas e zonas</li>"
                  + "<li>Volume e balanço por zona</li>"
                  + "<li>Equalizador de 6 bandas com predefinições ou ajustes personalizados</li></ul>"
                  + "<b>Benefícios:</b><ul>"
                  + "<li>Facilidade de uso</li>"
                  + "<li>Flexibilidade</li>"
                  + "<li>Nomes para zonas e entradas</li></ul>"
        }
        Paragraph {
            objectName: "keyBindings"
            text: "<b>Atalhos de teclado:</b><ul>"
                  + "<li>Tab e Shift+Tab: próximo e anterior controle</li>"
                  + "<li>Espaço ou Enter: aciona o botão em foco; setas: sliders e listas</li>"
                  + "<li>Enter: confirma o nome editado ou o botão principal de uma janela</li>"
                  + "<li>Esc: fecha a janela ou o menu aberto, cancela a edição de um nome, "
                  + "limpa e depois fecha a busca, ou volta à tela anterior</li>"
                  + "<li>Alt+Seta para a esquerda: volta à tela anterior</li>"
                  + "<li>Ctrl+F: abre a busca de zonas</li>"
                  + "<li>F5: lê de novo os dados dos dispositivos</li></ul>"
        }

        Label {
            text: "Contato e Suporte"
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
            Accessible.role: Accessible.Heading
        }
        LinkRow {
            objectName: "siteLink"
            iconName: "language"
            title: PackageInfo.siteTitle
            subtitle: "Site"
            onClicked: {
                if (!UrlOpener.open(PackageInfo.siteUrl))
                    Toasts.showError("Erro ao tentar abrir o site", "", 5000)
            }
        }
        LinkRow {
            objectName: "instagramLink"
            iconName: "photo_camera"
            title: PackageInfo.instagramTitle
            subtitle: "Instagram"
            onClicked: {
                if (!UrlOpener.open(PackageInfo.instagramUrl))
                    Toasts.showError("Erro ao tentar abrir o Instagram", "", 5000)
            }
        }
        LinkRow {
            objectName: "copyDiagnostics"
            iconName: "content_copy"
            title: "Copiar diagnóstico"
            subtitle: "Versões e local do arquivo de registro, para o suporte"
            onClicked: Diagnostics.copyToClipboard()
        }
    }
}
