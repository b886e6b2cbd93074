import QtQuick
import QtQuick.Controls
import Velanto

// A labelled, outlined text field with a button that switches editing on and
// off; the owner keeps the editing flag. While editing, the owner passes the
// text being typed as `text`, so the field shows it again after losing focus.
// From the keyboard: Enter confirms (as the check button does) and Escape
// asks the owner to drop the edit.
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
    signal cancelRequested(string label)

    // Enter and Escape end an edit only where the row has its own button.
    readonly property bool endsOwnEdit: editing && !hideToggle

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
            // Escape belongs to the field while it can drop an edit, not to the
            // page's shortcuts (going back).
            Keys.onShortcutOverride: event => event.accepted = root.endsOwnEdit && event.key === Qt.Key_Escape
            Keys.onEscapePressed: event => {
                if (!root.endsOwnEdit) {
                    event.accepted = false
                    return
                }
                toggle.forceActiveFocus()
                root.cancelRequested(root.label)
            }
            Keys.onReturnPressed: event => root.confirmFromKeyboard(event)
            Keys.onEnterPressed: event => root.confirmFromKeyboard(event)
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
        Accessible.onPressAction: if (toggle.enabled) toggle.clicked()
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
        onClicked: {
            const starting = !root.editing
            root.toggleRequested(root.label)
            // The pencil puts the cursor in the field, at the end of the name.
            if (starting && root.editing)
                root.focusField()
        }
    }

    function focusField() {
        field.forceActiveFocus()
        field.cursorPosition = field.length
    }

    function confirmFromKeyboard(event) {
        if (!endsOwnEdit) {
            event.accepted = false
            return
        }
        // The field turns read-only; the keyboard stays on the row.
        toggle.forceActiveFocus()
        toggleRequested(label)
    }
}
