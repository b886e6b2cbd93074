pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velanto

// The device's output pairs: mode, maximum volume, and the names and
// visibility of the zones each mode shows.
ExpandableCard {
    id: card
    required property DeviceConfigurationPageController controller
    signal maxVolumeRequested(zoneWrapperModel wrapper)

    title: "Zonas"

    Repeater {
        model: card.controller.zoneWrapperList
        delegate: OutlinedCard {
            id: pairCard
            required property zoneWrapperModel record
            required property int index
            readonly property zoneWrapperModel wrapper: record
            readonly property bool stereo: wrapper.stereo
            objectName: "pair" + (index + 1)
            width: card.width - 24

            Item {
                width: parent.width
                height: 48
                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    AppIcon { name: "home"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "pairTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Zona " + (pairCard.index + 1)
                        font: AppTheme.titleMedium
                        color: AppTheme.colors.onSurface
                        // Tells a screen reader which pair the controls after it belong to.
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    AppSwitchLabel {
                        objectName: "mode"
                        anchors.verticalCenter: parent.verticalCenter
                        value: pairCard.stereo
                        onToggled: value => card.controller.qmlOnChangeZoneMode(pairCard.wrapper, value)
                    }
                    AbstractButton {
                        id: maxButton
                        objectName: "max"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 56
                        implicitHeight: 48
                        focusPolicy: Qt.StrongFocus
                        text: "MÁX"
                        Accessible.role: Accessible.Button
                        Accessible.name: "MÁX"
                        Accessible.description: "Zona " + (pairCard.index + 1)
                        Accessible.onPressAction: maxButton.clicked()
                        onClicked: card.maxVolumeRequested(pairCard.wrapper)
                        background: Rectangle {
                            radius: 8
                            color: maxButton.visualFocus || maxButton.hovered ? AppTheme.cardButtonHoverColor
                                                                             : "transparent"
                        }
                        // Ids inside a control's own content make Qt build it at once instead of
                        // deferring it; the style's default content is replaced anyway.
                        contentItem: Column { // qmllint disable deferred-property-id
                            AppIcon { name: "volume_up"; size: 20; anchors.horizontalCenter: parent.horizontalCenter }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "MÁX"
                                font: AppTheme.bodyMedium
                                color: AppTheme.colors.onSurface
                            }
                        }
                    }
                }
            }

            // Its height is written by a binding, not by the Column itself:
            // only a written height runs the animation.
            Column {
                objectName: "pairTiles"
                width: parent.width
                height: implicitHeight
                spacing: 8
                clip: true
                Behavior on height { NumberAnimation { duration: 300 } }

                ZoneDetailEditTile {
                    objectName: "stereoTile"
                    visible: pairCard.stereo
                    width: parent.width
                    controller: card.controller
                    wrapper: pairCard.wrapper
                    zone: pairCard.wrapper.zone
                    label: ""
                    editing: card.controller.isEditingZone
                             && card.controller.editingWrapper.id === pairCard.wrapper.id
                             && card.controller.editingZone.id === pairCard.wrapper.zone.id
                    hideToggle: card.controller.isEditingZone && !editing
                }
                Repeater {
                    model: pairCard.stereo ? [] : [pairCard.wrapper.monoZones.left, pairCard.wrapper.monoZones.right]
                    delegate: ZoneDetailEditTile {
                        required property zoneModel modelData
                        objectName: "halfTile" + modelData.id
                        width: pairCard.width - 24
                        controller: card.controller
                        wrapper: pairCard.wrapper
                        zone: modelData
                        label: modelData.id
                        editing: card.controller.isEditingZone && card.controller.editingZone.id === modelData.id
                        hideToggle: card.controller.isEditingZone && !editing
                    }
                }
            }
        }
    }
}
