import QtQuick
import QtQuick.Controls
import Velanto

// The application's button: reports presses with `clicked`. A button that
// has nothing to do is disabled by its owner (`enabled: false`).
AbstractButton {
    id: button

    property int type: ButtonType.Primary
    property string label
    property string leadingIcon
    property string trailingIcon

    readonly property bool isText: type === ButtonType.Text
    readonly property var colors: AppTheme.colors
    readonly property color labelColor: {
        if (!enabled && !isText)
            return AppTheme.disabledLabelColor
        return isText ? colors.primary : colors.onSurface
    }
    readonly property color fillColor: {
        if (isText)
            return "transparent"
        if (!enabled)
            return AppTheme.disabledColor
        if (type === ButtonType.Secondary)
            return "transparent"
        return colors.inversePrimary.a > 0 ? colors.inversePrimary : colors.onPrimary
    }
    readonly property color borderColor: {
        if (!enabled || isText)
            return "transparent"
        return type === ButtonType.Primary ? fillColor : colors.primary
    }
    readonly property color overlayColor: {
        const p = colors.primary
        if (isText || !enabled)
            return "transparent"
        if (pressed)
            return Qt.rgba(p.r, p.g, p.b, type === ButtonType.Primary ? 0.20 : 0.10)
        return hovered || visualFocus ? Qt.rgba(p.r, p.g, p.b, 0.05) : "transparent"
    }

    text: label
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    // An assistive technology's press does what a click does.
    Accessible.onPressAction: if (button.enabled) button.clicked()
    implicitHeight: Math.max(isText ? 42 : 48, row.implicitHeight + 12)
    // From the parts' own sizes: the label's width follows the button's.
    readonly property real partsWidth: labelText.implicitWidth + (leading.visible ? leading.implicitWidth + 8 : 0)
                                         + (trailing.visible ? trailing.implicitWidth + 8 : 0)
    // The parts' own width: a button that fills its row is sized by its
    // owner, so that the width never waits on the row's, which waits on it.
    implicitWidth: partsWidth + leftPadding + rightPadding
    leftPadding: 12
    rightPadding: 12

    background: Rectangle {
        radius: 8
        color: button.fillColor
        border.width: button.borderColor.a > 0 ? 1 : 0
        border.color: button.borderColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.overlayColor
        }
    }

    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 0

            AppIcon {
                id: leading
                objectName: "leadingIcon"
                visible: button.leadingIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                color: button.labelColor
                Behavior on name { CrossFade { target: leading } }
                name: button.leadingIcon
            }
            Item { width: 8; height: 1; visible: leading.visible }
            Text {
                id: labelText
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.availableWidth - (leading.visible ? leading.implicitWidth + 8 : 0)
                                - (trailing.visible ? trailing.implicitWidth + 8 : 0))
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                font: button.isText ? AppTheme.titleSmall : AppTheme.titleMedium
                color: button.labelColor
                Behavior on text { CrossFade { target: labelText } }
                text: button.label
            }
            Item { width: 8; height: 1; visible: trailing.visible }
            AppIcon {
                id: trailing
                objectName: "trailingIcon"
                visible: button.trailingIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                color: button.labelColor
                Behavior on name { CrossFade { target: trailing } }
                name: button.trailingIcon
            }
        }
    }
}
