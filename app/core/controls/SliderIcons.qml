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
    // For an owner that places the keyboard itself: Tab on the slider asks
    // for `tabbedPast` instead of moving on.
    property bool handsOnTab: false
    signal tabbedPast()

    function focusSlider(reason: int) {
        slider.forceActiveFocus(reason)
    }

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
        Keys.onTabPressed: event => {
            if (root.handsOnTab)
                root.tabbedPast()
            else
                event.accepted = false
        }
    }
    AppIcon {
        name: "volume_up"
        size: 20
    }
}
