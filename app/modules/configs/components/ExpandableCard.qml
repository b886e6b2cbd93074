import QtQuick
import QtQuick.Controls
import Velanto

// A filled card with a title row that opens and closes its content. The
// owner keeps the expand state.
Rectangle {
    id: card
    property string title
    property bool expanded: false
    signal toggleRequested()
    default property alias content: body.data

    implicitHeight: header.height + (expanded ? body.implicitHeight + 12 : 0)
    radius: 12
    color: AppTheme.colors.surfaceContainerHighest
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

    AbstractButton {
        id: header
        objectName: "cardHeader"
        width: parent.width
        height: 56
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: card.title
        // Qt 6.4 has no expanded state for accessibility: a checked header is an open card.
        Accessible.checkable: true
        Accessible.checked: card.expanded
        Accessible.description: card.expanded ? "expandido" : "recolhido"
        Accessible.onPressAction: if (enabled) card.toggleRequested()
        onClicked: card.toggleRequested()
        background: Rectangle {
            radius: card.radius
            color: header.visualFocus || header.hovered ? AppTheme.cardHeaderHoverColor : "transparent"
        }
        // Ids inside a control's own content make Qt build it at once instead of
        // deferring it; the style's default content is replaced anyway.
        contentItem: Item { // qmllint disable deferred-property-id
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                font: AppTheme.titleMedium
                color: AppTheme.colors.onSurface
            }
            AppIcon {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: card.expanded ? "expand_less" : "expand_more"
            }
        }
    }

    Column {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        anchors.topMargin: 0
        spacing: 12
        visible: card.expanded
    }
}
