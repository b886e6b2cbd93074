pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// The technician's list of projects and their devices: where set-up starts
// and where a device is picked for configuration.
Page {
    id: page
    // A new one per page, disposed with it.
    readonly property ConfigsPageController controller: Controllers.configsPage(page)
    // Driven by the shell from the StackView: true while no page covers this one.
    property bool fullyVisible: false
    readonly property bool empty: controller !== null && controller.projects.length === 0

    objectName: "ConfigsPage"
    title: "Configurações"
    background: Rectangle { color: AppTheme.colors.surface }

    // Coming back from a device page or the scanner: the store may have changed.
    onFullyVisibleChanged: if (fullyVisible && controller) controller.syncDevices()
    Component.onCompleted: if (fullyVisible && controller) controller.syncDevices()
    Component.onDestruction: if (controller) controller.dispose()

    header: AppToolBar {
        // The whole page waits under the loading barrier, its app bar too.
        enabled: !overlay.covered
        Material.background: AppTheme.appBarColor
        Material.foreground: AppTheme.colors.onSurface
        Item {
            anchors.fill: parent
            Image {
                id: logo
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                fillMode: Image.PreserveAspectFit
                source: "../../../assets/logo.png"
            }
            Label {
                anchors.left: logo.right
                anchors.leftMargin: 12
                anchors.right: more.left
                anchors.verticalCenter: parent.verticalCenter
                text: page.title
                font: AppTheme.titleLarge
                elide: Text.ElideRight
            }
            OutlinedIconButton {
                id: more
                objectName: "more"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                iconName: "more_vert"
                name: "Mais opções"
                onClicked: Options.showOptionsBottomSheet(page, page.controller)
            }
        }
    }

    LoadingOverlay {
        id: overlay
        overlayController: Controllers.loadingOverlay(page)
        anchors.fill: parent
        controller: page.controller

        NoDevicesView {
            anchors.fill: parent
            visible: page.empty
        }

        // A readable width, centred, in a wide window.
        ListView {
            id: projectList
            objectName: "projectList"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 16
            width: Math.min(parent.width - 32, 600)
            visible: !page.empty
            clip: true
            // At the window's edge, not over the cards.
            ScrollBar.vertical: ScrollBar {
                parent: projectList.parent
                anchors.top: projectList.top
                anchors.bottom: projectList.bottom
                anchors.right: parent.right
            }
            Keys.onPressed: event => keyboardScroll.handle(event)
            readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: projectList }
            spacing: 12
            model: page.controller ? page.controller.projectList : null
            // Room for the floating button below the last card.
            bottomMargin: 88
            delegate: ProjectListCard {
                id: card
                required property projectModel record
                width: projectList.width
                project: record
                showOnline: false
                onDeviceTapped: device => Options.showTechBottomSheet(page, device)
                onDeleteRequested: project => page.controller.removeProject(project)
            }
        }

        // Inside the overlay: covered, with the list, while the page loads.
        RoundButton {
            id: fab
            objectName: "fab"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            radius: 16
            implicitHeight: 56
            leftPadding: 16
            rightPadding: 20
            focusPolicy: Qt.StrongFocus
            Material.background: AppTheme.colors.primaryContainer
            Material.foreground: AppTheme.colors.onPrimaryContainer
            text: page.empty ? "Iniciar configuração" : "Finalizar configurações"
            icon.name: ""
            Accessible.name: text
            Accessible.onPressAction: fab.clicked()
            // Ids inside a control's own content make Qt build it at once instead of
            // deferring it; the style's default content is replaced anyway.
            contentItem: Row { // qmllint disable deferred-property-id
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: page.empty ? "settings_input_antenna" : "check"
                    color: AppTheme.colors.onPrimaryContainer
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: fab.text
                    font: AppTheme.titleSmall
                    color: AppTheme.colors.onPrimaryContainer
                }
            }
            onClicked: {
                if (page.empty)
                    Options.showTechBottomSheet(page, null)
                else
                    Shell.router.replaceThenPush(Shell.router.homeRoute)
            }
        }
    }

}
