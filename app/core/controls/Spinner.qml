import QtQuick
import QtQuick.Controls

// The busy spinner, built only while `running`. The style's spinner fades out
// when stopped through an animator that never ends on an item nobody draws (a
// hidden overlay, a closed drawer), and that animator keeps the animation
// clock ticking 60 times a second for as long as the page lives.
Item {
    id: root
    property bool running

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        anchors.centerIn: parent
        active: root.running
        sourceComponent: BusyIndicator {
            objectName: "busyIndicator"
            running: true
            // A screen reader user hears that something is under way, not a nameless element.
            Accessible.name: "Carregando"
        }
    }
}
