import QtQuick
import QtQuick.Controls
import Velanto

// The first screen: the logo and a spinner while a short device scan runs,
// then the home page or, without a project, the configuration list.
Page {
    id: page
    objectName: "StartupPage"

    background: Rectangle { color: AppTheme.colors.surface }

    Column {
        anchors.centerIn: parent

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/qt/qml/Velanto/assets/logo_completo.png"
            fillMode: Image.PreserveAspectFit
        }
        Space { n: 24 }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }
    }

    readonly property StartupNavigation navigation: Controllers.startupNavigation(page)

    Component.onCompleted: if (navigation) navigation.start()
}
