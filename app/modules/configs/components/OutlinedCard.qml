import QtQuick
import Velanto

// An outlined card whose height follows its content, with 12 pixels inside.
Rectangle {
    id: card
    default property alias content: inner.data
    property alias spacing: inner.spacing

    implicitHeight: inner.implicitHeight + 24
    radius: 12
    color: AppTheme.colors.surface
    border.width: 1
    border.color: AppTheme.colors.outlineVariant

    Column {
        id: inner
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
    }
}
