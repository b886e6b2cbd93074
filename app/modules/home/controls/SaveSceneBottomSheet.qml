pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// A name for a new scene, and the visible zones it covers (all ticked at
// first); or, with `renaming` set, a new name for that scene.
ColumnLayout {
    id: root
    // Sheets live in the window's overlay, outside the page's item tree, and
    // would take the light theme's dark text and pale check boxes.
    Material.theme: Material.Dark
    Material.foreground: AppTheme.colors.onSurface
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: renaming.length > 0 ? "Renomear cena" : "Salvar cena"
    required property SceneController scenes
    // The zones the home page lists; hidden ones are never offered.
    property list<zoneModel> zones
    property string renaming: ""
    // Zone keys the user unticked.
    property var unticked: []
    readonly property string problem: root.scenes.nameProblem(nameField.text, root.renaming)

    function confirm() {
        if (problem.length > 0) {
            nameField.forceActiveFocus()
            return
        }
        const done = renaming.length > 0 ? scenes.rename(renaming, nameField.text)
                                         : scenes.save(nameField.text, unticked)
        if (done)
            BottomSheets.closeContaining(root, true)
    }

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Label {
        text: root.sheetTitle
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
        Accessible.role: Accessible.Heading
        Layout.alignment: Qt.AlignHCenter
    }
    TextField {
        id: nameField
        objectName: "sceneNameField"
        focus: true
        text: root.renaming
        placeholderText: "Nome da cena"
        maximumLength: 40
        Accessible.name: "Nome da cena"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        onAccepted: root.confirm()
    }
    // Said by a screen reader when it appears, the keyboard staying in the field.
    Item {
        objectName: "sceneNameProblem"
        visible: nameField.text.length > 0 && root.problem.length > 0
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.problem
        implicitHeight: problemLabel.implicitHeight
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Label {
            id: problemLabel
            text: root.problem
            color: AppTheme.colors.error
            font.pixelSize: 12
            Accessible.ignored: true
        }
    }
    Repeater {
        model: root.renaming.length > 0 ? [] : Array.from(root.zones).filter(zone => zone.visible)
        delegate: CheckBox {
            id: tick
            required property zoneModel modelData
            readonly property string key: root.scenes.zoneKey(modelData)
            objectName: "tick_" + key
            text: modelData.name
            checked: true
            // The style draws a white check mark on the accent: the sheet's
            // accent is nearly white, so the boxes take a dark one.
            Material.accent: AppTheme.colors.primaryContainer
            focusPolicy: Qt.StrongFocus
            Accessible.name: modelData.name
            Layout.leftMargin: 16
            onToggled: root.unticked = checked ? root.unticked.filter(k => k !== key)
                                               : root.unticked.concat([key])
        }
    }
    AppButton {
        objectName: "confirmSceneButton"
        type: ButtonType.Primary
        label: "Salvar"
        Accessible.name: label
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 16
        onClicked: root.confirm()
    }
}
