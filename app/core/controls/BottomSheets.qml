pragma Singleton
import QtQuick

// Opens modal bottom sheets over the whole window.
QtObject {
    // Shows `content` (a Component, built with `properties`) in a bottom sheet
    // as wide as the window. `context` is any item of the window. Returns a
    // promise of the value the sheet is closed with.
    function showCustomModalBottomSheet(context, content, isScrollControlled, properties) {
        let root = context
        while (root.parent)
            root = root.parent
        // By file name, not a `Component { CustomModalBottomSheet {} }` here:
        // every file that imports the module depends on its singletons, so this
        // singleton naming the sheet would depend on itself (Qt 6.4 loads it
        // with "Cyclic dependency detected" warnings). The same holds for Options.
        const component = Qt.createComponent("CustomModalBottomSheet.qml")
        const sheet = component.createObject(root, {
            content: content,
            contentProperties: properties || {},
            isScrollControlled: isScrollControlled === undefined ? true : isScrollControlled
        })
        const result = new Promise(resolve => sheet.closedWith.connect(resolve))
        sheet.open()
        return result
    }

    // Closes the sheet that `item` is shown in, if any.
    function closeContaining(item, value) {
        for (let p = item; p; p = p.parent) {
            if (p.bottomSheet !== undefined && p.bottomSheet !== null) {
                p.bottomSheet.closeWith(value)
                return true
            }
        }
        return false
    }
}
