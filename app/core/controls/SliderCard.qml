import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// A titled slider on an outlined card, from `minimum` to 100, with the value
// text underneath; `changeRequested` carries the user's value.
Rectangle {
    id: card
    property string title
    property string valueText
    property int value
    property int minimum: 0
    property string accessibleName: title
    signal changeRequested(int value)

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: "transparent"
    border.color: AppTheme.colors.outlineVariant
    border.width: 1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4

        Text {
            objectName: "title"
            text: card.title
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
        }
        BoundSlider {
            id: slider
            objectName: "slider"
            from: card.minimum
            to: 100
            shown: card.value
            accessibleName: card.accessibleName
            Layout.fillWidth: true
            onChangeRequested: value => card.changeRequested(value)
        }
        Text {
            objectName: "valueText"
            text: card.valueText
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
