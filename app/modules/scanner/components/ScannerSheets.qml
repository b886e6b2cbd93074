import QtQml
import Velanto

// The scanner's sheets. They are built inside the sheet, away from the page
// that opens them, so they live in a file whose components are not bound to
// the page's context.
QtObject {
    readonly property Component projectList: Component { ProjectListBottomSheet {} }
    readonly property Component addProject: Component { AddProjectBottomSheet {} }
    readonly property Component networkDevices: Component { NetworkDevicesBottomSheet {} }
    readonly property Component typeSelection: Component { TypeSelectionBottomSheet {} }
    readonly property Component deleteConfirmation: Component { DeleteConfirmationBottomSheet {} }
}
