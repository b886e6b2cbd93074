import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velanto

// A modal sheet on the bottom edge: a 22-pixel gap, then the content, kept
// clear of the on-screen keyboard and at most 80 % (or 50 %) of the window
// high, scrolling when it is taller. At most 600 pixels wide, centred.
Popup {
    id: sheet
    property Component content
    property var contentProperties: ({})
    property bool isScrollControlled: true
    property var result
    property bool finished: false
    signal closedWith(var value)

    function closeWith(value) {
        result = value
        close()
    }

    readonly property real maxHeight: parent ? parent.height * (isScrollControlled ? 0.8 : 0.5) - 8 : 0
    // Qt 6.4 describes Qt.inputMethod to qmllint as a plain QObject.
    readonly property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type

    parent: Overlay.overlay
    // Popups live in the window's overlay, outside the shell's item tree, and
    // would take the style's default accent (pink, on text fields).
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    modal: true
    dim: true
    // Escape closes it: the sheet takes the keyboard focus while open.
    focus: true
    padding: 0
    // A readable width, centred, in a wide window.
    width: parent ? Math.min(parent.width, 600) : 0
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(maxHeight, 22 + holder.implicitHeight + keyboardInset)
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: AppTheme.colors.surfaceContainerHighest
        radius: 16
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 250; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.InCubic } }

    // Ids inside a control's own content make Qt build it at once instead of
    // deferring it; the style's default content is replaced anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        id: frame
        objectName: "sheetFrame"
        property var bottomSheet: sheet
        // A dialog named by its content's title, said as the sheet opens.
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.titleOf(sheet.contentObject)
        // Enter presses the focused button, or else the sheet's main (primary)
        // button; a text field's Enter is its own (it confirms on `accepted`).
        Keys.onReturnPressed: event => sheet.enterPressed(event)
        Keys.onEnterPressed: event => sheet.enterPressed(event)
        Flickable {
            id: scroller
            objectName: "sheetScroller"
            anchors.fill: parent
            anchors.topMargin: 22
            anchors.bottomMargin: sheet.keyboardInset
            contentHeight: holder.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Keys.onPressed: event => keyboardScroll.handle(event)
            readonly property KeyboardScroll keyboardScroll: KeyboardScroll { flickable: scroller }
            Item {
                id: holder
                objectName: "sheetContent"
                width: parent.width
                implicitHeight: sheet.contentObject ? sheet.contentObject.implicitHeight : 0
            }
        }
    }

    // Built with its properties set from the start (required ones too), in
    // the context the content was written in.
    property Item contentObject
    // What had the keyboard when the sheet was opened: it gets it back after.
    property Item opener: null
    property var hostWindow: null
    Component.onCompleted: {
        if (!content)
            return
        const properties = Object.assign({}, contentProperties)
        contentObject = content.createObject(holder, properties)
        if (contentObject)
            contentObject.width = Qt.binding(() => holder.width)
    }

    // Shown in the window from here on: who has the keyboard now opened the sheet.
    onAboutToShow: {
        hostWindow = frame.Window.window
        opener = frame.Window.activeFocusItem
    }
    onOpened: {
        // The keyboard starts on the sheet's first control, unless the
        // content asked for one (a field with `focus: true`).
        const focused = frame.Window.activeFocusItem
        if (contentObject && !isWithin(focused, contentObject)) {
            const first = contentObject.nextItemInFocusChain(true)
            if (first && isWithin(first, contentObject))
                first.forceActiveFocus()
        }
    }

    onClosed: {
        if (finished)
            return
        finished = true
        returnFocus()
        closedWith(result)
        destroy()
    }

    // Any content may declare a `sheetTitle`; a plain item has none.
    function titleOf(content) {
        return content && typeof content.sheetTitle === "string" ? content.sheetTitle : ""
    }
    function isWithin(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    // Only when nobody took the focus meanwhile (a page the sheet opened keeps
    // it); once the popup has finished closing, which moves the focus itself.
    function returnFocus() {
        const back = opener
        const host = hostWindow
        const inside = frame
        const within = isWithin
        const overlay = parent
        Qt.callLater(() => {
            if (!back || !back.visible || !back.enabled)
                return
            const focused = host ? host.activeFocusItem : null
            if (!focused || focused === overlay || within(focused, inside) || within(back, focused))
                back.forceActiveFocus()
        })
    }

    function isButton(item) {
        return item && item.clicked !== undefined && item.pressed !== undefined && item.checkable !== undefined
    }

    // The visible, enabled primary button of the content, the last one if several.
    function mainButton(item) {
        let found = null
        if (!item || !item.visible)
            return null
        if (isButton(item) && item.enabled && item.type === ButtonType.Primary && item.label !== undefined)
            found = item
        for (let i = 0; i < item.children.length; ++i) {
            const inner = mainButton(item.children[i])
            if (inner)
                found = inner
        }
        return found
    }

    function enterPressed(event) {
        const focused = frame.Window.activeFocusItem
        // A field's Enter that confirmed the sheet (it closes, a page may
        // take the focus) reaches the sheet too: it must not confirm again.
        if (!sheet.opened || !isWithin(focused, frame)) {
            event.accepted = false
            return
        }
        if (focused && "cursorPosition" in focused) {
            event.accepted = false
            return
        }
        if (isButton(focused) && focused.enabled) {
            focused.clicked()
            return
        }
        const main = mainButton(contentObject)
        if (main)
            main.clicked()
        else
            event.accepted = false
    }
}
