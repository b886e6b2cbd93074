import QtQuick
import QtQuick.Controls
import Velanto

// One entry of the options drawer or sheet: an icon and its text; reports
// presses with `clicked`, from the pointer, the keyboard or assistive technology.
ItemDelegate {
    id: tile

    property string iconName

    focusPolicy: Qt.StrongFocus
    width: parent ? parent.width : implicitWidth
    leftPadding: 20
    rightPadding: 20
    Accessible.name: text
    // A list item offers assistive technology no press of its own.
    Accessible.onPressAction: tile.clicked()

    contentItem: IconTextTile {
        icon: tile.iconName
        text: tile.text
        textStyle: AppTheme.titleSmall
    }
}
