pragma Singleton
import QtQml

// The kinds of AppButton, in this order.
QtObject {
    readonly property int primary: 0
    readonly property int secondary: 1
    readonly property int text: 2
}
