pragma ComponentBehavior: Bound

import QtQuick
import Velanto

// The smaller options sheet of the configuration list page. Every entry closes
// the sheet first, then acts over the screen it was opened on.
Item {
    id: sheet
    // The sheet's name for a screen reader (the sheet is a dialog).
    readonly property string sheetTitle: "Opções"

    // The screen under the sheet, and its controller (sharing reports there).
    property Item context
    property BaseController host

    readonly property OptionsBottomSheetController controller: Controllers.optionsBottomSheet(sheet)

    function closeThen(action) {
        const screen = context
        const router = controller
        BottomSheets.closeContaining(sheet, undefined)
        action(screen, router)
    }

    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        width: parent.width

        OptionTile {
            objectName: "techAccessOption"
            visible: sheet.controller.showTechAccessOption
            iconName: "settings"
            text: "Acesso Técnico"
            onClicked: sheet.closeThen(screen => Options.showTechBottomSheet(screen, null))
        }
        OptionTile {
            objectName: "importOption"
            iconName: "qr_code_scanner"
            text: "Importar projeto"
            onClicked: sheet.closeThen((screen, controller) => controller.openImport())
        }
        OptionTile {
            objectName: "shareOption"
            visible: sheet.controller.showShareOption
            iconName: "qr_code"
            text: "Compartilhar"
            onClicked: {
                const host = sheet.host
                sheet.closeThen(screen => Options.shareFrom(screen, host))
            }
        }
        OptionTile {
            objectName: "aboutOption"
            iconName: "info"
            text: "Sobre"
            onClicked: sheet.closeThen(screen => Options.showAboutBottomSheet(screen))
        }
    }
}
