import QtQuick
import QtQuick.Controls
import Velanto

// A labelled, outlined text field with a button that switches editing on and
// off; the owner keeps the editing flag.
Item {
    id: root
    property string label
    // A tile without a label still needs a name for assistive technology.
    property string accessibleName: label
    property string text
    property bool editing
    property bool hideToggle
    signal edited(string label, string text)
    signal toggleRequested(string label)

    implicitWidth: 300
    implicitHeight: Math.max(field.implicitHeight + 8, 56)

    Item {
        id: frame
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: toggle.width > 0 ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        height: 48

        TextField {
            id: field
            objectName: "field"
            anchors.fill: parent
            readOnly: !root.editing
            Accessible.name: root.accessibleName
            // While the user types, the owner's text does not overwrite the
            // field; once it loses focus it shows the owner's text again.
            Binding on text {
                value: root.text
                when: !field.activeFocus
                restoreMode: Binding.RestoreNone
            }
            font: AppTheme.titleSmall
            color: AppTheme.colors.onSurface
            leftPadding: 12
            rightPadding: 12
            topPadding: 14
            verticalAlignment: TextInput.AlignVCenter
            background: OutlinedFrame {
                gapX: floatingLabel.x
                gapWidth: floatingLabel.visible ? floatingLabel.width : 0
                borderWidth: field.activeFocus && root.editing ? 2 : 1
                color: field.activeFocus && root.editing ? AppTheme.colors.primary : AppTheme.colors.outline
            }
            onTextEdited: root.edited(root.label, text)
        }
        // The floating label sits in an opening of the border.
        Item {
            id: floatingLabel
            x: 8
            y: -height / 2
            width: floating.implicitWidth + 8
            height: floating.implicitHeight
            visible: root.label.length > 0
            Text {
                id: floating
                anchors.centerIn: parent
                text: root.label
                font.family: AppTheme.titleSmall.family
                font.pixelSize: 12
                color: field.activeFocus && root.editing ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            }
        }
    }

    AbstractButton {
        id: toggle
        objectName: "toggle"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        width: root.hideToggle ? 0 : 40
        visible: width > 0
        enabled: !root.hideToggle
        clip: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.editing ? "Salvar" : "Editar"
        Accessible.onPressAction: toggle.clicked()
        Behavior on width { NumberAnimation { duration: 150 } }
        // Ids inside a control's own content make Qt build it at once instead of
        // deferring it; the style's default content is replaced anyway.
        contentItem: AppIcon { // qmllint disable deferred-property-id
            id: toggleIcon
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Behavior on name { CrossFade { target: toggleIcon; duration: 150 } }
            name: root.editing ? "check" : "edit"
        }
        onClicked: root.toggleRequested(root.label)
    }
}
