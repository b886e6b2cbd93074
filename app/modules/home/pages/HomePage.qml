pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// The everyday screen. All state and device traffic belong to the controller;
// the page follows its own visibility: connections are open exactly while it
// is fully visible.
Page {
    id: page

    // The home controller singleton, given by the shell.
    required property HomePageController controller
    // Driven by the shell from the StackView: true while no page covers this one.
    property bool fullyVisible: false

    title: controller ? controller.currentProject.name : ""

    function followVisibility() {
        if (controller)
            controller.followPageVisibility(fullyVisible)
    }

    onFullyVisibleChanged: followVisibility()
    Component.onCompleted: if (fullyVisible) followVisibility()

    // Quitting closes the connections first; the devices then see a clean end.
    Connections {
        target: Qt.application
        function onAboutToQuit() {
            if (page.controller)
                page.controller.closeConnections()
        }
    }

    header: ToolBar {
        Material.background: AppTheme.appBarColor
        Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Label {
                objectName: "projectName"
                text: page.title
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "devicesOnline"
                text: page.controller && page.controller.allDevicesOnline ? "online" : "offline"
                opacity: 0.7
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "errorMessage"
            visible: page.controller !== null && page.controller.state.isError
            text: visible ? page.controller.state.message : ""
            color: AppTheme.colors.error
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.margins: 12
        }

        ListView {
            id: zoneList
            objectName: "zoneList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Rows change one by one: a row the user is holding lives on
            // while replies arrive.
            model: page.controller ? page.controller.zoneList : null
            delegate: SummaryZoneControls {
                id: zoneRow
                required property var record
                width: zoneList.width
                zone: zoneRow.record
                controller: page.controller
            }
        }
    }
}
