import QtQuick

// A rounded outline with an opening in its top edge for a floating label
// (from `gapX`, `gapWidth` wide). Nothing is painted in the opening, so the
// label sits on whatever is behind the field: a page, a card or a sheet.
// Three clipped copies of one outline: left of the opening, right of it, and
// everything below the top edge.
Item {
    id: frame
    property real gapX: 8
    property real gapWidth: 0
    property color color
    property real borderWidth: 1
    property real radius: 4

    Item {
        width: frame.gapWidth > 0 ? frame.gapX : frame.width
        height: frame.height
        clip: true
        Rectangle {
            x: 0
            y: 0
            width: frame.width
            height: frame.height
            radius: frame.radius
            color: "transparent"
            border.width: frame.borderWidth
            border.color: frame.color
        }
    }
    Item {
        x: frame.gapX + frame.gapWidth
        width: frame.gapWidth > 0 ? frame.width - x : 0
        height: frame.height
        clip: true
        Rectangle {
            x: -parent.x
            y: 0
            width: frame.width
            height: frame.height
            radius: frame.radius
            color: "transparent"
            border.width: frame.borderWidth
            border.color: frame.color
        }
    }
    Item {
        y: frame.borderWidth
        width: frame.width
        height: frame.height - y
        clip: true
        Rectangle {
            x: 0
            y: -parent.y
            width: frame.width
            height: frame.height
            radius: frame.radius
            color: "transparent"
            border.width: frame.borderWidth
            border.color: frame.color
        }
    }
}
