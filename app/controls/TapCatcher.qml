import QtQuick
import Sonivra.Controls

// Wraps every page: a tap anywhere outside the text field that holds the keyboard focus takes the
// focus away, and the tap still reaches whatever lies under it.
Item {
    id: catcher
    default property alias content: holder.data

    Item { id: holder; anchors.fill: parent }

    // Watches the window's taps before any item sees them: a scrolling page's view takes the
    // press, and a handler under it would never hear of the tap.
    FocusDropper { target: catcher }
}
