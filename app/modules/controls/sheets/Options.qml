pragma Singleton
import QtQuick
import Velanto

// Opens the option sheets, the technician access sheet and the share dialog
// over a screen. `context` is any item of that screen.
QtObject {
    id: options

    // Made when first asked for: sheets that open sheets name this singleton,
    // and a singleton that named them in turn would depend on itself.
    function sheet(file: string): Component {
        return Qt.createComponent(file)
    }

    // The technician access sheet; `device` (a DeviceModel) when it was opened
    // for a device. The promise gives true when access was granted.
    function showTechBottomSheet(context: Item, device): var {
        return BottomSheets.showCustomModalBottomSheet(context, sheet("TechAccessBottomSheet.qml"), true,
                                                       device ? { device: device, forDevice: true } : {})
    }

    // The smaller options sheet. `host` is the screen's controller: sharing
    // from the sheet reports there, as the drawer's sharing does.
    function showOptionsBottomSheet(context: Item, host: BaseController): var {
        return BottomSheets.showCustomModalBottomSheet(context, sheet("OptionsBottomSheet.qml"), true, { context: context, host: host })
    }

    // True through the promise when the user confirmed.
    function showFactoryRestoreConfirmation(context: Item): var {
        return BottomSheets.showCustomModalBottomSheet(context, sheet("FactoryRestoreConfirmationBottomSheet.qml"), false)
    }

    function showAboutBottomSheet(context: Item): var {
        return BottomSheets.showCustomModalBottomSheet(context, sheet("AboutBottomSheet.qml"), true)
    }

    function showShareDialog(context: Item, code: string): void {
        let root = context
        while (root.parent)
            root = root.parent
        // It opens itself.
        sheet("ShareDialog.qml").createObject(root, { code: code })
    }

    // Shares the current project for a screen that has no drawer: the work
    // belongs to a controller of the screen's own, so that it outlives the
    // sheet it was asked from.
    function shareFrom(context: Item, host: BaseController): void {
        const controller = Controllers.optionsBottomSheet(context)
        controller.shareFinished.connect(code => {
            if (code.length > 0)
                options.showShareDialog(context, code)
        })
        controller.shareProject(host)
    }
}
