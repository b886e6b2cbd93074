pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velanto

// The slot of the chosen device: a chip per slot, selectable while the slot is
// free. The sheet is closed with true when the user confirms.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Modo"
    property ScannerPageController controller

    function available(slot: int): bool {
        if (!controller)
            return false
        switch (slot) {
        case ScannerPageController.Master: return controller.isMasterAvailable
        case ScannerPageController.Slave1: return controller.slave1Available
        case ScannerPageController.Slave2: return controller.slave2Available
        }
        return false
    }
    // A slot chosen earlier that is no longer free cannot be confirmed.
    readonly property bool canConfirm: controller !== null && controller.deviceType !== ScannerPageController.Undefined
                                       && available(controller.deviceType)

    function confirm() {
        if (canConfirm)
            BottomSheets.closeContaining(root, true)
    }

    width: parent ? parent.width : implicitWidth
    topPadding: 4
    bottomPadding: 16
    spacing: 20

    onControllerChanged: if (!controller) BottomSheets.closeContaining(root)

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Modo"
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Repeater {
            model: [
                { slot: ScannerPageController.Master, label: "Master 1" },
                { slot: ScannerPageController.Slave1, label: "Slave 1" },
                { slot: ScannerPageController.Slave2, label: "Slave 2" }
            ]
            delegate: AbstractButton {
                id: chip
                required property var modelData
                readonly property int slot: chip.modelData.slot
                readonly property bool selected: root.controller !== null && root.controller.deviceType === chip.slot
                objectName: "chip" + chip.slot
                text: chip.modelData.label
                enabled: root.available(chip.slot)
                checkable: false
                checked: chip.selected
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                implicitWidth: chipLabel.implicitWidth + (chip.selected ? 44 : 28)
                implicitHeight: 36
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: chip.selected
                Accessible.onPressAction: chip.choose()
                Accessible.onToggleAction: chip.choose()
                function choose() {
                    if (chip.enabled && root.controller)
                        root.controller.deviceType = chip.slot
                }
                onClicked: chip.choose()

                background: Rectangle {
                    radius: 8
                    color: chip.selected ? AppTheme.colors.secondaryContainer : "transparent"
                    border.width: chip.selected ? 0 : 1
                    border.color: chip.enabled ? AppTheme.colors.outline : AppTheme.disabledColor
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: AppTheme.colors.onSurface
                        opacity: chip.pressed ? 0.12 : (chip.hovered || chip.visualFocus ? 0.08 : 0)
                    }
                }
                // Ids inside a control's own content make Qt build it at once instead of
                // deferring it; the style's default content is replaced anyway.
                contentItem: Row { // qmllint disable deferred-property-id
                    spacing: 6
                    leftPadding: 14
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.selected
                        name: "check"
                        size: 18
                        color: AppTheme.colors.onSecondaryContainer
                    }
                    Text {
                        id: chipLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.text
                        font: AppTheme.titleSmall
                        color: !chip.enabled ? AppTheme.disabledColor
                                             : (chip.selected ? AppTheme.colors.onSecondaryContainer
                                                              : AppTheme.colors.onSurface)
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "confirmType"
        width: root.width - 48
        anchors.horizontalCenter: parent.horizontalCenter
        type: ButtonType.Primary
        label: "Adicionar"
        leadingIcon: "add"
        enabled: root.canConfirm
        Accessible.name: label
        Accessible.onPressAction: root.confirm()
        onClicked: root.confirm()
    }
}
