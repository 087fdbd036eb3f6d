import QtQuick
import QtQuick.Controls
import Sonivra.Controls

// A page's scrolling body that keeps the keyboard's place in view: whatever takes the focus
// inside it is scrolled to, as a Tab through a long form expects.
Flickable {
    id: flick
    clip: true
    ScrollBar.vertical: ScrollBar {}

    // Scrolls just enough for `item` to show whole, `reserve` pixels (12 unless given) above
    // the bottom edge.
    function bringIntoView(item, reserve) { keeper.bringIntoView(item, reserve) }

    // The same for something that has just appeared: its place is known only once the page has
    // laid it out, so it is followed for a moment.
    function reveal(item, reserve) {
        revealing.item = item
        revealing.reserve = reserve
        revealing.left = 8
        revealing.restart()
    }

    FocusInView { id: keeper; view: flick }
    Timer {
        id: revealing
        property Item item
        property var reserve
        property int left
        interval: 50
        repeat: true
        onTriggered: {
            if (item && item.visible)
                flick.bringIntoView(item, reserve)
            if (!item || --left <= 0)
                stop()
        }
    }
}
