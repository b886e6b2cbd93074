import QtQuick
import QtQuick.Controls
import Velanto

// Stands in for a page that is not built yet: its name and nothing else.
Page {
    id: page
    objectName: title

    background: Rectangle { color: AppTheme.colors.surface }

    header: ToolBar {
        background: Rectangle { color: AppTheme.appBarColor }
        Label {
            anchors.centerIn: parent
            text: page.title
            font: AppTheme.titleLarge
            color: AppTheme.colors.onSurface
        }
    }
}
