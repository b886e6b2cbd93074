pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velanto

// The projects to add a device to, and a way to make a new one. The sheet is
// closed with { newProject: true } or with { project: <the chosen project> }.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Projetos"
    property ScannerPageController controller

    width: parent ? parent.width : implicitWidth
    bottomPadding: 16
    spacing: 12

    // A sheet never outlives its page's controller.
    onControllerChanged: if (!controller) BottomSheets.closeContaining(root)

    IconTitle {
        anchors.horizontalCenter: parent.horizontalCenter
        title: "Projetos"
        icon: "folder"
    }

    AppButton {
        objectName: "newProject"
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.width * 2 / 3
        type: ButtonType.Secondary
        label: "Novo"
        leadingIcon: "add"
        Accessible.name: label
        Accessible.onPressAction: clicked()
        onClicked: BottomSheets.closeContaining(root, { newProject: true })
    }

    Repeater {
        objectName: "projectRows"
        model: root.controller ? root.controller.projectList : null
        delegate: ItemDelegate {
            id: row
            required property projectModel record
            objectName: "project_" + row.record.id
            width: root.width
            text: row.record.name
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Accessible.onPressAction: clicked()
            // Ids inside a control's own content make Qt build it at once instead of
            // deferring it; the style's default content is replaced anyway.
            contentItem: Item { // qmllint disable deferred-property-id
                implicitHeight: 32
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.right: arrow.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.text
                    font: AppTheme.titleSmall
                    color: AppTheme.colors.onSurface
                    elide: Text.ElideRight
                }
                AppIcon {
                    id: arrow
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_forward_ios"
                    size: 18
                }
            }
            onClicked: BottomSheets.closeContaining(root, { project: row.record })
        }
    }
}
