import QtQuick
import QtQuick.Controls
import Velanto

// A round button that shows only an icon; `accessibleName` says what it does.
AbstractButton {
    id: button
    property string iconName
    property string accessibleName
    property color color: AppTheme.colors.onSurface
    // A changed icon cross-fades over this many milliseconds (at once when 0).
    property int iconFade: 0

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    // An assistive technology's press does what a click does, and like a
    // click it does nothing while the button is disabled (under a barrier).
    Accessible.onPressAction: if (button.enabled) button.clicked()

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? AppTheme.iconButtonPressedColor
                              : (button.hovered || button.visualFocus ? AppTheme.iconButtonHoverColor : "transparent")
        border.width: button.visualFocus ? 1 : 0
        border.color: AppTheme.colors.primary
    }
    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: AppIcon { // qmllint disable deferred-property-id
        id: icon
        Behavior on name {
            enabled: button.iconFade > 0
            CrossFade { target: icon; duration: button.iconFade }
        }
        name: button.iconName
        color: button.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
