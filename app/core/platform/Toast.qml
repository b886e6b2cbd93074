import QtQuick
import QtQuick.Controls
import Velanto

// One toast: a card with the kind's colour and icon, its title and description.
Rectangle {
    id: toast
    property int toastId
    property int kind
    property string title
    property string description

    readonly property color accent: kind === Toasts.Error ? AppTheme.toastErrorColor
                                  : kind === Toasts.Success ? AppTheme.toastSuccessColor
                                                            : AppTheme.toastInformationColor
    readonly property string iconName: kind === Toasts.Error ? "error"
                                     : kind === Toasts.Success ? "check_circle" : "info"

    objectName: "toast"
    // An alert carrying its text: a screen reader hears it as it appears,
    // wherever the keyboard is.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
    Accessible.description: description
    implicitHeight: Math.max(56, content.implicitHeight + 24)
    radius: 12
    color: AppTheme.toastColor
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.6)
    border.width: 1

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.leftMargin: 14
        spacing: 12

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: toast.iconName
            size: 24
            color: toast.accent
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 36
            spacing: 2
            Text {
                width: parent.width
                text: toast.title
                color: AppTheme.onToastColor
                font: AppTheme.titleSmall
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: toast.description.length > 0
                text: toast.description
                color: AppTheme.onToastVariantColor
                font: AppTheme.bodyMedium
                wrapMode: Text.Wrap
            }
        }
    }

    AbstractButton {
        id: closeButton
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        // Left out of the Tab chain: the toast goes away by itself within
        // seconds and would take the keyboard focus with it.
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Fechar aviso"
        Accessible.onPressAction: Toasts.dismiss(toast.toastId)
        contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.onToastVariantColor; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        onClicked: Toasts.dismiss(toast.toastId)
    }
}
