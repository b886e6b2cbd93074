import QtQuick
import QtQuick.Controls
import Velanto

// A round icon-only button, optionally outlined; the icon cross-fades when it
// changes. `name` is its accessible name.
AbstractButton {
    id: button
    property string iconName
    property string name
    property bool outlined: false
    property color iconColor: AppTheme.colors.onSurface

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    // Like a click, not while disabled (under a loading barrier).
    Accessible.onPressAction: if (button.enabled) button.clicked()

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? AppTheme.outlinedButtonPressedColor
                              : (button.hovered || button.visualFocus ? AppTheme.outlinedButtonHoverColor : "transparent")
        border.width: button.outlined || button.visualFocus ? 1 : 0
        border.color: button.visualFocus ? AppTheme.colors.primary : AppTheme.colors.outline
    }
    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: AppIcon { // qmllint disable deferred-property-id
        id: glyph
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        size: 22
        color: button.enabled ? button.iconColor : AppTheme.disabledLabelColor
        name: button.iconName
        Behavior on name { CrossFade { target: glyph; duration: 150 } }
    }
}
