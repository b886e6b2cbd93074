pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velanto

// The everyday screen: the zones of the current project in a compact and an
// expanded view, side by side in a pager. All state and device traffic belong
// to the controller; the page follows its own visibility: connections are
// open exactly while it is fully visible.
Page {
    id: page

    // The home controller singleton, given by the shell.
    required property HomePageController controller
    // Driven by the shell from the StackView: true while no page covers this one.
    property bool fullyVisible: false
    // The zone the input sheet is opened for.
    property zoneModel inputSheetZone
    // The list and the current zone's controls side by side.
    readonly property bool wide: width >= 1000

    title: controller.currentProject.name

    function followVisibility() {
        page.controller.followPageVisibility(fullyVisible)
    }

    function refresh() {
        page.controller.refresh()
    }

    function clearSearch() {
        searchField.text = ""
        page.controller.setSearchText("")
    }

    // The search opens with the cursor in its field (on the compact view,
    // where the field is); closed, it leaves the keyboard on its button.
    function toggleSearch() {
        if (page.controller.searchIsVisible)
            closeSearch()
        else
            openSearch()
    }
    function openSearch() {
        if (!page.controller.searchIsVisible)
            page.controller.setSearchVisibility(true)
        pager.setCurrentIndex(0)
        zonesList.showTop()
        searchField.forceActiveFocus()
    }
    function closeSearch() {
        const hadFocus = searchField.activeFocus
        page.controller.setSearchVisibility(false)
        if (hadFocus)
            searchButton.forceActiveFocus()
    }

    function openZone(zone) {
        page.controller.openZone(zone)
        searchField.text = ""
        pager.currentIndex = 1
    }

    // The sheets, the options drawer and the zone's full controls come from
    // one file loaded the first time any of them is needed: naming their
    // types here would load them all with the page (about half a mebibyte)
    // for a visit that may open none of them.
    property QtObject parts: null
    function part(name: string): Component {
        if (!parts) {
            const component = Qt.createComponent(Qt.resolvedUrl("HomePageParts.qml"), Component.PreferSynchronous, page)
            if (component.status !== Component.Ready) {
                console.error("The home page's parts cannot be loaded:", component.errorString())
                return null
            }
            parts = component.createObject(page, { page: page })
        }
        return parts[name]
    }

    function openProjectSheet() {
        BottomSheets.showCustomModalBottomSheet(page, page.part("projectSheet"), false)
    }
    function openZoneSheet() {
        BottomSheets.showCustomModalBottomSheet(page, page.part("zoneSheet"), true)
    }
    function openEqualizerSheet() {
        BottomSheets.showCustomModalBottomSheet(page, page.part("equalizerSheet"), false)
    }
    function openDisableAllSheet() {
        BottomSheets.showCustomModalBottomSheet(page, page.part("disableAllSheet"), false)
    }
    // The scenes sheet closes with what else the user asked for: a name for
    // a new scene or a renamed one, or a deletion to confirm.
    function openScenesSheet() {
        const scenes = page.controller.scenes
        BottomSheets.showCustomModalBottomSheet(page, page.part("scenesSheet"), true).then(asked => {
            if (!asked)
                return
            if (asked.action === "save")
                BottomSheets.showCustomModalBottomSheet(page, page.part("saveSceneSheet"), true)
            else if (asked.action === "rename")
                BottomSheets.showCustomModalBottomSheet(page, page.part("saveSceneSheet"), true, { renaming: asked.name })
            else if (asked.action === "delete")
                BottomSheets.showCustomModalBottomSheet(page, page.part("deleteSceneSheet"), false, { name: asked.name })
                    .then(confirmed => { if (confirmed) scenes.remove(asked.name) })
        })
    }
    // However the sheet closes, the controller hears of it.
    function openInputSheet(zone) {
        inputSheetZone = zone
        const controller = page.controller
        BottomSheets.showCustomModalBottomSheet(page, page.part("inputSheet"), true)
            .then(() => controller.inputSheetClosed())
    }

    onFullyVisibleChanged: followVisibility()
    Component.onCompleted: {
        if (fullyVisible)
            followVisibility()
        pager.setCurrentIndex(controller.expandedViewMode ? 1 : 0)
        pager.following = true
    }

    // Quitting closes the connections first; the devices then see a clean end.
    Connections {
        target: Qt.application
        function onAboutToQuit() {
            page.controller.closeConnections()
        }
    }

    Connections {
        target: page.controller
        function onFactoryRestored() {
            Toasts.showSuccess("Dispositivo restaurado", "", 2000)
        }
    }
    // A recall's outcome is heard wherever the keyboard is.
    Connections {
        target: page.controller.scenes
        function onReportChanged() {
            const scenes = page.controller.scenes
            if (scenes.reportLines.length === 0)
                Toasts.showSuccess(scenes.reportTitle, "", 2000)
            else
                Toasts.showError(scenes.reportTitle, Array.from(scenes.reportLines).join("\n"), 6000)
        }
    }

    Shortcut {
        sequence: "F5"
        enabled: page.fullyVisible
        onActivated: page.refresh()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.fullyVisible && !overlay.covered
        onActivated: page.openSearch()
    }
    // Back from the expanded view to the compact one, as its back button does.
    BackShortcut { page: page; button: backButton }

    header: AppToolBar {
        Material.background: AppTheme.appBarColor
        Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4

            AbstractButton {
                id: projectButton
                objectName: "projectButton"
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                // Named for what it opens, not by the project's name alone: a
                // project called like another control ("Cenas") would give
                // two controls of one name.
                Accessible.name: "Projeto " + page.title
                Accessible.onPressAction: projectButton.clicked()
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 48
                implicitHeight: 40
                implicitWidth: projectRow.implicitWidth + 16
                onClicked: page.openProjectSheet()
                background: Rectangle {
                    radius: 8
                    color: projectButton.pressed ? AppTheme.appBarButtonPressedColor : "transparent"
                    border.width: projectButton.visualFocus ? 1 : 0
                    border.color: AppTheme.colors.primary
                }
                // Ids inside a control's own content make Qt build it at once instead of
                // deferring it; the style's default content is replaced anyway.
                contentItem: Item { // qmllint disable deferred-property-id
                    RowLayout {
                        id: projectRow
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        spacing: 2
                        Label {
                            objectName: "projectName"
                            text: page.title
                            font: AppTheme.titleMedium
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        AppIcon {
                            name: "arrow_drop_down"
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "scenesButton"
                iconName: "movie"
                accessibleName: "Cenas"
                onClicked: page.openScenesSheet()
            }
            IconButton {
                id: powerButton
                objectName: "disableAllButton"
                iconName: "power_settings_new"
                accessibleName: "Desativar todas as zonas"
                opacity: page.controller.anyZoneOnInProject ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                onClicked: page.openDisableAllSheet()
            }
            DeviceStateIndicator {
                objectName: "devicesOnline"
                online: page.controller.allDevicesOnline
                Layout.leftMargin: 8
                Layout.rightMargin: 8
            }
            IconButton {
                id: searchButton
                objectName: "searchButton"
                iconName: "search"
                accessibleName: "Buscar"
                onClicked: page.toggleSearch()
            }
            IconButton {
                objectName: "menuButton"
                iconName: "menu"
                accessibleName: "Menu"
                onClicked: page.openOptions()
            }
        }
    }

    // The options drawer is built the first time it is opened: most visits
    // never open it, and it holds a controller and a dozen controls.
    property Drawer optionsDrawer: null
    function openOptions() {
        if (!optionsDrawer)
            optionsDrawer = page.part("optionsMenu").createObject(page) as Drawer
        optionsDrawer.open()
    }

    LoadingOverlay {
        id: overlay
        overlayController: Controllers.loadingOverlay(page)
        anchors.fill: parent
        controller: page.controller
        ip: page.controller.currentDevice.ip
        macAddress: page.controller.currentDevice.macAddress
        onTapWhileLoading: {
            Toasts.dismissAll()
            Toasts.showInformation("Dispositivo offline", "Os controles serão liberados quando houver nova comunicação",
                                   2000)
        }
        onSuccess: page.controller.reopenConnections()
        onUnavailable: page.controller.closeConnections()

        PanePager {
            id: pager
            objectName: "pager"
            anchors.fill: parent
            first: compactView
            second: expandedView
            // Wide enough for the list beside a zone's full controls.
            sideBySide: page.wide
            firstPaneWidth: Math.round(Math.min(Math.max(width * 0.4, 360), 520))
            // Set once the initial view is shown: from then on every move is stored.
            property bool following: false
            onCurrentIndexChanged: if (following) page.controller.setViewMode(currentIndex !== 0)

            Item {
                id: compactView
                objectName: "compactView"
                clip: true

                Item {
                    id: searchBox
                    objectName: "searchBox"
                    width: parent.width
                    // Scrolls with the rows; drawn over the list, which would
                    // take the presses meant for the field.
                    y: zonesList.headerY
                    z: 1
                    height: page.controller.searchIsVisible ? searchColumn.implicitHeight + 16 : 0
                    // Shown from the start of its opening, so that its field can take the cursor.
                    visible: page.controller.searchIsVisible || height > 0
                    clip: true
                    Behavior on height { NumberAnimation { duration: 200 } }

                    Column {
                        id: searchColumn
                        x: 16
                        y: 8
                        width: parent.width - 32
                        spacing: 4
                        Text {
                            text: "Buscar"
                            font.family: AppTheme.titleSmall.family
                            font.pixelSize: 12
                            color: searchField.activeFocus ? AppTheme.colors.primary
                                                           : AppTheme.colors.onSurfaceVariant
                        }
                        Item {
                            width: parent.width
                            height: searchField.implicitHeight
                            TextField {
                                id: searchField
                                objectName: "searchField"
                                anchors.fill: parent
                                placeholderText: "Sala de estar, cozinha..."
                                Accessible.name: "Buscar"
                                leftPadding: 40
                                rightPadding: 44
                                onTextEdited: page.controller.setSearchText(text)
                                // Escape empties the search first, then closes it.
                                Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
                                Keys.onEscapePressed: {
                                    if (searchField.text.length > 0)
                                        page.clearSearch()
                                    else
                                        page.closeSearch()
                                }
                            }
                            AppIcon {
                                anchors.left: parent.left
                                anchors.leftMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                name: "search"
                                size: 20
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            // Beside the field, not in it: the field takes
                            // every press inside it for the text cursor.
                            IconButton {
                                objectName: "clearSearchButton"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "close"
                                accessibleName: "Limpar busca"
                                onClicked: page.clearSearch()
                            }
                        }
                    }
                }

                SummaryZonesList {
                    id: zonesList
                    anchors.fill: parent
                    headerHeight: searchBox.height
                    pinTop: page.controller.searchIsVisible
                    controller: page.controller
                    markCurrent: page.wide
                    onOpenRequested: zone => page.openZone(zone)
                    onInputRequested: zone => {
                        page.controller.setCurrentZone(zone)
                        page.openInputSheet(zone)
                    }
                    onRefreshRequested: page.refresh()
                }
            }

            RefreshFlickable {
                id: expandedView
                objectName: "expandedView"
                contentHeight: expandedColumn.implicitHeight + 80
                onRefreshRequested: page.refresh()
                // The zone's full controls are built the first time they are
                // shown (most visits stay on the list) and kept from then on.
                // Not a Loader: that is a focus scope, which Tab does not enter.
                onVisibleChanged: if (visible) expandedColumn.build()

                Item {
                    id: expandedColumn
                    // A readable width beside the list in a wide window.
                    width: Math.min(expandedView.width - 32, 800)
                    x: (expandedView.width - width) / 2
                    y: 12
                    implicitHeight: content ? content.implicitHeight : 0
                    property Item content: null
                    function build() {
                        if (!content)
                            content = page.part("zoneView").createObject(expandedColumn, { width: Qt.binding(() => expandedColumn.width) })
                    }
                    Component.onCompleted: if (expandedView.visible) build()
                }

            }
        }

        IconButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 16
            visible: page.controller.expandedViewMode && !page.wide
            iconName: "arrow_back"
            accessibleName: "Voltar"
            color: AppTheme.colors.onPrimaryContainer
            background: Rectangle {
                radius: 12
                color: AppTheme.colors.primaryContainer
            }
            onClicked: pager.setCurrentIndex(0)
        }
    }

}
