import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// One device and every configuration control for it. The page holds only
// which cards are open; everything else is the controller's.
Page {
    id: page
    required property DeviceConfigurationPageController controller
    // The route argument: the stored record of the device.
    property var device
    property bool zonesExpanded: false
    property bool groupsExpanded: false
    property bool inputsExpanded: false
    signal closeRequested()

    // The controller asks; the page shows the question and hands back the answer.
    Connections {
        target: page.controller
        function onConfirmationRequested(which: int, properties: var) {
            const controller = page.controller
            const asked = which === DeviceConfigurationPageController.RemoveDevice
                ? BottomSheets.showCustomModalBottomSheet(page, deleteSheet, false, properties)
                : Options.showFactoryRestoreConfirmation(page)
            asked.then(answer => controller.confirmationAnswered(which, answer))
        }
        function onCloseRequested() {
            page.closeRequested()
        }
    }

    objectName: "DeviceConfigurationPage"
    title: "Configuração do dispositivo"
    background: Rectangle { color: AppTheme.colors.surface }

    property bool released: false
    // The controller outlives the page; it is reset once, as soon as the page
    // leaves the stack (while its items still stand), or else when it goes.
    function release() {
        if (released)
            return
        released = true
        controller.dispose()
    }

    Component.onCompleted: if (device) controller.qmlInit(device)
    StackView.onRemoved: release()
    Component.onDestruction: release()

    function openMaxVolume(wrapper) {
        controller.maxVolumeL = wrapper.maxVolumeLeft
        controller.maxVolumeR = wrapper.maxVolumeRight
        BottomSheets.showCustomModalBottomSheet(page, maxVolumeSheet, true,
                                                { controller: page.controller, wrapper: wrapper })
    }
    function openAddZone(group) {
        BottomSheets.showCustomModalBottomSheet(page, addZoneSheet, false, { controller: page.controller, group: group })
    }

    Component { id: maxVolumeSheet; MaxVolumeSheet {} }
    Component { id: addZoneSheet; AddZoneSheet {} }
    Component {
        id: deleteSheet
        DeleteConfirmationBottomSheet {}
    }

    BackShortcut { page: page; button: back }

    header: AppToolBar {
        Material.background: AppTheme.appBarColor
        Material.foreground: AppTheme.colors.onSurface
        Item {
            anchors.fill: parent
            OutlinedIconButton {
                id: back
                objectName: "back"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow_back"
                name: "Voltar"
                onClicked: page.closeRequested()
            }
            Label {
                anchors.left: back.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: page.title
                font: AppTheme.titleLarge
                elide: Text.ElideRight
            }
        }
    }

    LoadingOverlay {
        overlayController: Controllers.loadingOverlay(page)
        anchors.fill: parent
        controller: page.controller
        ip: page.controller.device.ip

        Flickable {
            id: body
            anchors.fill: parent
            contentHeight: cards.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Keys.onPressed: event => keyboardScroll.handle(event)
            readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: body }

            // A readable width, centred, in a wide window.
            Column {
                id: cards
                objectName: "configurationCards"
                width: Math.min(body.width - 32, 600)
                x: (body.width - width) / 2
                y: 16
                spacing: 16

                DeviceConfigHeader {
                    width: parent.width
                    controller: page.controller
                    onDeleteRequested: page.controller.askConfirmation(DeviceConfigurationPageController.RemoveDevice)
                    onRestoreRequested: page.controller.askConfirmation(DeviceConfigurationPageController.FactoryRestore)
                }
                ZonesExpandableCard {
                    objectName: "zonesCard"
                    width: parent.width
                    controller: page.controller
                    expanded: page.zonesExpanded
                    onToggleRequested: page.zonesExpanded = !page.zonesExpanded
                    onMaxVolumeRequested: wrapper => page.openMaxVolume(wrapper)
                }
                GroupsExpandableCard {
                    objectName: "groupsCard"
                    width: parent.width
                    controller: page.controller
                    expanded: page.groupsExpanded
                    onToggleRequested: page.groupsExpanded = !page.groupsExpanded
                    onAddZoneRequested: group => page.openAddZone(group)
                }
                VolExpandableCard {
                    objectName: "inputsCard"
                    width: parent.width
                    controller: page.controller
                    expanded: page.inputsExpanded
                    onToggleRequested: page.inputsExpanded = !page.inputsExpanded
                }
            }
        }
    }
}
