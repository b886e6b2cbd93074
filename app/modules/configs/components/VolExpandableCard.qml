pragma ComponentBehavior: Bound
import QtQuick
import Velanto

// The base volume of the device's two optical inputs: the last two.
ExpandableCard {
    id: card
    required property DeviceConfigurationPageController controller
    readonly property deviceModel device: controller.device
    readonly property var inputs: {
        const all = device.channels
        const first = all.length <= 4 ? 2 : 6
        return all.length > first ? all.slice(first, first + 2) : []
    }

    title: "Entradas ópticas - Volume"

    Repeater {
        model: card.inputs
        delegate: OutlinedCard {
            id: inputCard
            required property var modelData
            objectName: "input" + modelData.id
            width: card.width - 24
            Text {
                text: inputCard.modelData.name
                font.family: AppTheme.bodyMedium.family
                font.pixelSize: 16
                color: AppTheme.colors.onSurface
            }
            SliderIcons {
                width: parent.width
                accessibleName: "Volume " + inputCard.modelData.name
                value: inputCard.modelData.volbase
                onChangeRequested: value => card.controller.setVolume(value, inputCard.modelData, card.device.type)
            }
        }
    }
}
