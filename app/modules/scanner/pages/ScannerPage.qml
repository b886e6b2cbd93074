pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// The technician's project setup: the projects with their devices and each
// device's online state, and the sheets that lead from a project to a device
// heard on the network, its slot and its configuration. All state belongs to
// the controller, which also decides which sheet follows which.
Page {
    id: page

    // Made for this page and disposed with it.
    required property ScannerPageController controller
    // Driven by the shell from the StackView: true while no page covers this one.
    property bool fullyVisible: false

    title: "Acesso Técnico"

    function followVisibility() {
        if (fullyVisible) {
            controller.startDeviceMonitor()
            controller.setPageVisible(true)
        } else {
            controller.setPageVisible(false)
            controller.stopUdpServer(false)
        }
    }

    function sheetFor(sheet: int): Component {
        switch (sheet) {
        case ScannerPageController.ProjectList: return sheets.projectList
        case ScannerPageController.AddProject: return sheets.addProject
        case ScannerPageController.NetworkDevices: return sheets.networkDevices
        case ScannerPageController.TypeSelection: return sheets.typeSelection
        case ScannerPageController.DeleteConfirmation: return sheets.deleteConfirmation
        }
        return null
    }

    // Opens what the controller asks for and hands the answer back; which
    // sheet follows is the controller's decision.
    Connections {
        target: page.controller
        function onSheetRequested(sheet: int, properties: var) {
            const controller = page.controller
            // The confirmation is a plain question; the other sheets work with the controller.
            const confirmation = sheet === ScannerPageController.DeleteConfirmation
            BottomSheets.showCustomModalBottomSheet(page, page.sheetFor(sheet), !confirmation,
                                                    confirmation ? properties
                                                                 : Object.assign({ controller: controller }, properties))
                .then(answer => {
                    // The page and its controller may have gone meanwhile.
                    if (controller)
                        controller.sheetAnswered(sheet, answer)
                })
        }
    }

    // Visibility is followed once the controller is initialised.
    property bool initialised: false
    onFullyVisibleChanged: if (initialised) followVisibility()
    Component.onCompleted: {
        controller.init()
        initialised = true
        if (fullyVisible)
            followVisibility()
        if (!controller.hasDevices)
            firstSheet.start()
    }

    // After the page is in its window: a sheet needs the window's overlay.
    Timer {
        id: firstSheet
        interval: 0
        onTriggered: page.controller.startAddingDevice()
    }
    Component.onDestruction: controller.dispose()

    background: Rectangle { color: AppTheme.colors.surface }

    BackShortcut { page: page; button: back }

    header: AppToolBar {
        Material.background: AppTheme.appBarColor
        Material.foreground: AppTheme.colors.onSurface
        ToolButton {
            id: back
            objectName: "back"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: Shell.router.stack.length > 1
            contentItem: AppIcon {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                name: "arrow_back"
            }
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Voltar"
            Accessible.onPressAction: Shell.router.pop()
            onClicked: Shell.router.pop()
        }
        Label {
            anchors.centerIn: parent
            text: page.title
            font: AppTheme.titleLarge
            color: AppTheme.colors.onSurface
        }
    }

    LoadingOverlay {
        overlayController: Controllers.loadingOverlay(page)
        anchors.fill: parent
        controller: page.controller

        Column {
            objectName: "emptyView"
            anchors.centerIn: parent
            visible: page.controller.projectList.count === 0
            spacing: 12
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "settings_input_antenna"
                size: 80
            }
            Text {
                objectName: "emptyText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Nenhum dispositivo configurado"
                font: AppTheme.titleLarge
                color: AppTheme.colors.onSurface
            }
        }

        ListView {
            id: projects
            objectName: "projectCards"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.margins: 12
            // A readable width, centred, in a wide window.
            width: Math.min(parent.width - 24, 600)
            visible: count > 0
            clip: true
            spacing: 12
            // At the window's edge, not over the cards.
            ScrollBar.vertical: ScrollBar {
                parent: projects.parent
                anchors.top: projects.top
                anchors.bottom: projects.bottom
                anchors.right: parent.right
            }
            Keys.onPressed: event => keyboardScroll.handle(event)
            readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: projects }
            // Room for the add button below the last card.
            bottomMargin: 72
            model: page.controller.projectList
            delegate: ProjectListCard {
                id: card
                required property projectModel record
                width: projects.width
                project: card.record
                showOnline: true
                onDeviceTapped: device => page.controller.onTapConfigDevice(device)
                onDeleteRequested: project => page.controller.askRemoveProject(project)
            }
        }

        RoundButton {
            id: addButton
            objectName: "addProjectButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            width: 56
            height: 56
            contentItem: AppIcon {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                name: "add"
                size: 28
                color: AppTheme.colors.onPrimaryContainer
            }
            focusPolicy: Qt.StrongFocus
            Material.background: AppTheme.colors.primaryContainer
            Accessible.name: "Adicionar projeto"
            Accessible.onPressAction: page.controller.startAddingDevice()
            onClicked: page.controller.startAddingDevice()
        }
    }

    ScannerSheets { id: sheets }
}
