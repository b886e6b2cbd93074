pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// The project's scenes: recall one, update it from the zones as they are now,
// and ask for a new name, a deletion or a new scene. Those need a sheet of
// their own; this one closes with what was asked ({ action, name }) and the
// page opens it, so that sheets never stack.
ColumnLayout {
    id: root
    // Sheets live in the window's overlay, outside the page's item tree, and
    // would take the light theme's dark text and pale check boxes.
    Material.theme: Material.Dark
    Material.foreground: AppTheme.colors.onSurface
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Cenas"
    required property SceneController scenes

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Label {
        text: "Cenas"
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
        Accessible.role: Accessible.Heading
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        objectName: "noScenes"
        visible: root.scenes.sceneNames.length === 0
        text: "Nenhuma cena salva"
        color: AppTheme.colors.onSurfaceVariant
        Layout.alignment: Qt.AlignHCenter
    }
    Repeater {
        model: root.scenes.sceneNames
        delegate: RowLayout {
            id: row
            required property string modelData
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 4
            AppButton {
                objectName: "apply_" + row.modelData
                type: ButtonType.Secondary
                label: row.modelData
                leadingIcon: "play_arrow"
                enabled: !root.scenes.recalling
                Accessible.name: "Aplicar " + row.modelData
                Layout.fillWidth: true
                onClicked: root.scenes.recall(row.modelData)
            }
            IconButton {
                objectName: "rename_" + row.modelData
                iconName: "edit"
                accessibleName: "Renomear " + row.modelData
                onClicked: BottomSheets.closeContaining(root, { action: "rename", name: row.modelData })
            }
            IconButton {
                objectName: "update_" + row.modelData
                iconName: "refresh"
                accessibleName: "Atualizar " + row.modelData
                onClicked: {
                    if (root.scenes.update(row.modelData))
                        Toasts.showSuccess("Cena \"" + row.modelData + "\" atualizada", "", 2000)
                }
            }
            IconButton {
                objectName: "delete_" + row.modelData
                iconName: "delete"
                accessibleName: "Excluir " + row.modelData
                onClicked: BottomSheets.closeContaining(root, { action: "delete", name: row.modelData })
            }
        }
    }
    AppButton {
        objectName: "saveSceneButton"
        type: ButtonType.Primary
        label: "Salvar cena"
        Accessible.name: label
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 16
        onClicked: BottomSheets.closeContaining(root, { action: "save", name: "" })
    }
}
