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

    FocusInView { id: keeper; view: flick }
}
