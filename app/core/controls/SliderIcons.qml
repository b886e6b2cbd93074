import QtQuick
import QtQuick.Layouts
import Velanto

// A bare volume slider between a volume-down and a volume-up icon. Shows
// `value` clamped to 0…100; `changeRequested` carries the user's value.
RowLayout {
    id: root
    property int value
    property string accessibleName: "Volume"
    property string sliderName: "volumeSlider"
    signal changeRequested(int value)

    spacing: 4

    AppIcon {
        name: "volume_down"
        size: 20
    }
    BoundSlider {
        id: slider
        objectName: root.sliderName
        from: 0
        to: 100
        shown: Math.max(0, Math.min(100, root.value))
        accessibleName: root.accessibleName
        Layout.fillWidth: true
        onChangeRequested: value => root.changeRequested(value)

    }
    AppIcon {
        name: "volume_up"
        size: 20
    }
}
