pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velanto

// The device's groups: their names (kept in the record only) and members.
ExpandableCard {
    id: card
    required property DeviceConfigurationPageController controller
    signal addZoneRequested(zoneGroupModel group)

    title: "Grupos"

    Repeater {
        model: card.controller.groupList
        delegate: OutlinedCard {
            id: groupCard
            required property zoneGroupModel record
            readonly property zoneGroupModel group: record
            readonly property bool editing: card.controller.isEditingGroup
                                            && card.controller.editingGroup.id === group.id
            objectName: "group" + group.id
            width: card.width - 24

            function endEdit(event, dropped) {
                if (!editing) {
                    event.accepted = false
                    return
                }
                editButton.forceActiveFocus()
                if (dropped)
                    card.controller.onChangeGroupName(group, group.name)
                card.controller.toggleEditingGroup(group)
            }

            Item {
                width: parent.width
                height: 52
                AppIcon {
                    id: groupIcon
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    name: "group_work"
                }
                TextField {
                    id: nameField
                    objectName: "groupName"
                    anchors.left: groupIcon.right
                    anchors.leftMargin: 8
                    anchors.right: editButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    readOnly: !groupCard.editing
                    font: AppTheme.titleSmall
                    Accessible.name: "Nome do grupo"
                    // The typed text stays while the field has focus; afterwards it
                    // shows the name typed so far (kept by the controller until it is
                    // saved), or what the record holds.
                    Binding on text {
                        value: StringExt.capitalize(groupCard.editing ? card.controller.editingGroup.name
                                                                      : groupCard.group.name)
                        when: !nameField.activeFocus || !groupCard.editing
                        restoreMode: Binding.RestoreNone
                    }
                    onTextEdited: card.controller.onChangeGroupName(groupCard.group, text)
                    // Enter saves as the check does; Escape keeps the name the group had.
                    Keys.onShortcutOverride: event => event.accepted = groupCard.editing
                                                                       && event.key === Qt.Key_Escape
                    Keys.onReturnPressed: event => groupCard.endEdit(event, false)
                    Keys.onEnterPressed: event => groupCard.endEdit(event, false)
                    Keys.onEscapePressed: event => groupCard.endEdit(event, true)
                }
                OutlinedIconButton {
                    id: editButton
                    objectName: "editGroup"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: groupCard.editing ? "check" : "edit"
                    name: groupCard.editing ? "Salvar" : "Editar"
                    onClicked: {
                        card.controller.toggleEditingGroup(groupCard.group)
                        // The pencil puts the cursor in the field.
                        if (groupCard.editing) {
                            nameField.forceActiveFocus()
                            nameField.cursorPosition = nameField.length
                        }
                    }
                }
            }

            AppButton {
                objectName: "addZone"
                type: ButtonType.Secondary
                label: "Adicionar zona"
                leadingIcon: "add_link"
                implicitWidth: groupCard.width / 2
                onClicked: card.addZoneRequested(groupCard.group)
            }

            // Its height is written by a binding, not by the Column itself:
            // only a written height runs the animation.
            Column {
                objectName: "members"
                width: parent.width
                height: implicitHeight
                clip: true
                Behavior on height { NumberAnimation { duration: 300 } }
                Repeater {
                    model: groupCard.group.zones
                    delegate: ItemDelegate {
                        id: memberRow
                        required property zoneModel modelData
                        objectName: "member" + modelData.id
                        width: groupCard.width - 24
                        text: modelData.name
                        Accessible.name: "Remover " + modelData.name
                        Accessible.onPressAction: memberRow.clicked()
                        onClicked: card.controller.qmlOnRemoveZoneFromGroup(groupCard.group, memberRow.modelData)
                        // Ids inside a control's own content make Qt build it at once instead of
                        // deferring it; the style's default content is replaced anyway.
                        contentItem: Item { // qmllint disable deferred-property-id
                            implicitHeight: 32
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: memberRow.modelData.name
                                font: AppTheme.bodyMedium
                                color: AppTheme.colors.onSurface
                            }
                            AppIcon {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                name: "remove_circle_outline"
                                size: 20
                            }
                        }
                    }
                }
            }
        }
    }
}
