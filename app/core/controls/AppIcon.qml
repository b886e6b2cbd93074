import QtQuick
import Velanto

// A Material Design icon by its name ("wifi", "edit").
Text {
    property string name
    property real size: 24
    text: name
    font.family: AppTheme.iconFont
    font.pixelSize: size
    color: AppTheme.colors.onSurface
    renderType: Text.QtRendering
}
