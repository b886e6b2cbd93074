import QtQml

// The kinds of AppButton, in this order: ButtonType.Primary, .Secondary, .Text.
QtObject {
    enum Kind { Primary, Secondary, Text }
}
