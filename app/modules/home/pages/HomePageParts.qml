pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velanto

// What the home page shows only on demand: its sheets, the options drawer and
// the current zone's full controls. Loaded by the page the first time one of
// them is needed.
QtObject {
    id: parts

    required property HomePage page

    readonly property Component optionsMenu: Component {
        OptionsMenu {
            objectName: "optionsDrawer"
            host: parts.page.controller
            // Opened by the menu button only: an edge drag would take the clicks
            // meant for the controls beside the window's edge.
            dragMargin: 0
            onFactoryRestore: parts.page.controller.restoreFactoryDefaults()
        }
    }
    readonly property Component zoneView: Component {
        ColumnLayout {
            spacing: 12

            DeviceInfoHeader {
                controller: parts.page.controller
                Layout.fillWidth: true
                onZonePickerRequested: parts.page.openZoneSheet()
                onInputRequested: parts.page.openInputSheet(parts.page.controller.currentZone)
            }
            ZoneControls {
                controller: parts.page.controller
                Layout.fillWidth: true
                onEqualizerPickerRequested: parts.page.openEqualizerSheet()
            }
        }
    }
    readonly property Component projectSheet: Component {
        SelectableListView {
            id: projectList
            title: "Projetos"
            titleIcon: "group"
            keys: Array.from(parts.page.controller.projects, project => project.id)
            labels: Array.from(parts.page.controller.projects, project => project.label)
            selectedKey: parts.page.controller.currentProject.id
            onSelected: index => {
                parts.page.controller.setProject(parts.page.controller.projects[index])
                BottomSheets.closeContaining(projectList)
            }
        }
    }
    readonly property Component zoneSheet: Component {
        ZonesBottomSheet {
            controller: parts.page.controller
        }
    }
    readonly property Component inputSheet: Component {
        EditChannelsBottomSheet {
            device: parts.page.controller.currentDevice
            zone: parts.page.inputSheetZone
            onSelected: (channel, zone, device) => parts.page.controller.setCurrentChannel(channel, zone, device.channels)
        }
    }
    readonly property Component equalizerSheet: Component {
        SelectableListView {
            id: presetList
            title: "Equalizadores"
            titleIcon: "equalizer"
            keys: Array.from(parts.page.controller.presets, preset => preset.name)
            labels: Array.from(parts.page.controller.presets, preset => preset.label)
            selectedKey: parts.page.controller.currentEqualizer.name
            onSelected: index => {
                parts.page.controller.choosePreset(parts.page.controller.presets[index])
                BottomSheets.closeContaining(presetList)
            }
        }
    }
    readonly property Component disableAllSheet: Component {
        DisableAllZonesBottomSheet {
            onConfirmed: parts.page.controller.disableAllZones()
        }
    }
    readonly property Component scenesSheet: Component {
        ScenesBottomSheet {
            scenes: parts.page.controller.scenes
        }
    }
    readonly property Component saveSceneSheet: Component {
        SaveSceneBottomSheet {
            scenes: parts.page.controller.scenes
            zones: parts.page.controller.projectZones
        }
    }
    readonly property Component deleteSceneSheet: Component {
        DeleteConfirmationBottomSheet {}
    }
}
