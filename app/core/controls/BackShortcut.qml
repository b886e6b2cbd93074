import QtQuick
import QtQuick.Controls

// Escape and Alt+Left press the page's back button, while the page is the one
// shown and the button can be pressed. A field that needs Escape for itself
// (dropping an edit, clearing a search) takes it first; an open sheet or
// drawer blocks the page's shortcuts and closes on Escape itself.
Item {
    id: root
    // The back button: anything with a `clicked` signal.
    required property var button
    // The page the button belongs to; outside a page stack it counts as shown.
    required property Item page
    readonly property bool shown: page.StackView.view ? page.StackView.status === StackView.Active : true

    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        enabled: root.shown && root.button.visible && root.button.enabled
        onActivated: root.button.clicked()
    }
}
