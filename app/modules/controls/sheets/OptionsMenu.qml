import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// The options drawer of the home page: technician access, import, sharing,
// factory restore and about.
Drawer {
    id: menu

    // The hosting screen's controller: its page state shows sharing progress
    // and failures.
    property BaseController host
    // The factory restore, once confirmed; the drawer closes afterwards.
    signal factoryRestore()

    readonly property OptionsBottomSheetController controller: Controllers.optionsBottomSheet(menu)
    readonly property bool busy: host !== null && host.state.isLoading

    edge: Qt.LeftEdge
    width: Math.min(320, parent ? parent.width * 0.8 : 320)
    height: parent ? parent.height : 0
    modal: true

    background: Rectangle { color: AppTheme.colors.surfaceContainerHighest }

    // From the moment it is asked to open until it is asked to close: `opened`
    // only turns true once the drawer has finished sliding in, and a quick
    // share may be done before that.
    property bool shown: false
    onAboutToShow: {
        shown = true
        controller.refreshOptions()
    }
    onAboutToHide: shown = false

    // Whatever moves to another page takes the drawer away.
    Connections {
        target: Shell.router
        function onStackChanged() {
            if (menu.shown)
                menu.close()
        }
    }

    Connections {
        target: menu.controller
        function onFactoryRestoreConfirmationRequested() {
            const controller = menu.controller
            Options.showFactoryRestoreConfirmation(menu.parent)
                .then(answer => controller.factoryRestoreAnswered(answer))
        }
        function onFactoryRestoreConfirmed() {
            menu.factoryRestore()
            menu.close()
        }
        function onShareFinished(code: string) {
            if (!menu.shown)
                return
            menu.close()
            if (code.length > 0)
                Options.showShareDialog(menu.parent, code)
        }
    }

    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: "Menu"

        Image {
            source: "qrc:/qt/qml/Velanto/assets/logo_completo.png"
            fillMode: Image.PreserveAspectFit
            Layout.preferredHeight: 56
            Layout.fillWidth: true
            Layout.margins: 20
            Accessible.ignored: true
        }
        Rectangle { color: AppTheme.colors.outlineVariant; implicitHeight: 1; Layout.fillWidth: true }

        OptionTile {
            objectName: "techAccessOption"
            visible: menu.controller.showTechAccessOption
            iconName: "settings"
            text: "Acesso Técnico"
            Layout.fillWidth: true
            // Access granted opens the scanner, and the drawer closes with the route change.
            onClicked: Options.showTechBottomSheet(menu.parent, null)
        }
        OptionTile {
            objectName: "importOption"
            iconName: "qr_code_scanner"
            text: "Importar projeto"
            Layout.fillWidth: true
            onClicked: {
                menu.close()
                menu.controller.openImport()
            }
        }
        OptionTile {
            objectName: "shareOption"
            visible: menu.controller.showShareOption
            enabled: !menu.busy
            iconName: "qr_code"
            text: "Compartilhar"
            Layout.fillWidth: true
            onClicked: menu.controller.shareProject(menu.host)
        }
        OptionTile {
            objectName: "factoryRestoreOption"
            iconName: "settings_backup_restore"
            text: "Restaurar configurações de fábrica"
            Layout.fillWidth: true
            onClicked: menu.controller.askFactoryRestore()
        }

        Item {
            objectName: "progress"
            clip: true
            Layout.fillWidth: true
            Layout.preferredHeight: menu.busy ? 56 + (cancelShare.visible ? cancelShare.implicitHeight : 0) : 0
            Behavior on Layout.preferredHeight { NumberAnimation { duration: 50 } }
            Spinner {
                id: progressSpinner
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 4
                running: menu.busy
            }
            // The drawer covers the screen's own barrier while it shares, so
            // it offers the same way out.
            AppButton {
                id: cancelShare
                objectName: "cancelShareButton"
                visible: menu.busy && menu.host.state.isCancellable
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                type: ButtonType.Text
                label: "Cancelar"
                Accessible.name: "Cancelar"
                onClicked: menu.host.state.cancel()
            }
        }

        Item { Layout.fillHeight: true }

        OptionTile {
            objectName: "aboutOption"
            iconName: "info"
            text: "Sobre"
            Layout.fillWidth: true
            onClicked: Options.showAboutBottomSheet(menu.parent)
        }

        RoundButton {
            objectName: "closeMenu"
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Fechar menu"
            onClicked: menu.close()
            contentItem: AppIcon {
                name: "arrow_back"
                color: AppTheme.colors.surface
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
