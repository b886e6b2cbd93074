pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velanto

// A list of rows, each a key and the label shown for it, with the row of
// `selectedKey` check-marked and an optional header. Rows are told apart by
// key: two inputs may carry one name. Choosing a row reports its index with
// `selected`; closing the sheet the list is shown in is the owner's part. An
// editable list's header has an edit button that reports `editClicked`.
Column {
    id: root
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: title
    property string title
    property string titleIcon
    property list<string> keys
    // One per key, in the same order.
    property list<string> labels
    property string selectedKey
    property bool editable: false
    signal selected(int index)
    signal editClicked()

    readonly property bool headerShown: title !== null && title !== undefined && title.length > 0
                                        && titleIcon !== null && titleIcon !== undefined && titleIcon.length > 0

    spacing: 8
    width: parent ? parent.width : implicitWidth

    Item {
        id: header
        objectName: "header"
        visible: root.headerShown
        width: root.width
        height: visible ? Math.max(iconTitle.implicitHeight, editButton.implicitHeight) : 0

        IconTitle {
            id: iconTitle
            anchors.centerIn: parent
            title: root.title || ""
            icon: root.titleIcon || "settings"
        }
        AbstractButton {
            id: editButton
            objectName: "editButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: root.editable
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Editar"
            Accessible.onPressAction: if (editButton.enabled) editButton.clicked()
            implicitWidth: 40
            implicitHeight: 40
            contentItem: AppIcon { name: "edit"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: root.editClicked()
        }
    }

    Repeater {
        id: rows
        model: root.keys
        delegate: ItemDelegate {
            id: row
            required property string modelData
            required property int index
            objectName: "row" + row.index
            readonly property bool isSelected: row.modelData === root.selectedKey
            width: root.width
            text: row.index < root.labels.length ? root.labels[row.index] : ""
            font: AppTheme.bodyMedium
            // An item delegate takes no focus by default: a sheet of choices
            // would leave the keyboard behind it.
            focusPolicy: Qt.StrongFocus
            Accessible.onPressAction: if (row.enabled) row.clicked()
            // Ids inside a control's own content make Qt build it at once instead of
            // deferring it; the style's default content is replaced anyway.
            contentItem: Item { // qmllint disable deferred-property-id
                implicitHeight: 24
                Text {
                    anchors.left: parent.left
                    anchors.right: check.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.text
                    font: row.font
                    color: AppTheme.colors.onSurface
                    elide: Text.ElideRight
                }
                AppIcon {
                    id: check
                    objectName: "check"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    visible: row.isSelected
                    color: AppTheme.colors.primary
                }
            }
            onClicked: root.selected(row.index)
        }
    }
}
