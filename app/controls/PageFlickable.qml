import QtQuick
import QtQuick.Controls

// A page's scrolling body that keeps the keyboard's place in view: whatever takes the focus
// inside it is scrolled to, as a Tab through a long form expects.
Flickable {
    id: flick
    clip: true
    ScrollBar.vertical: ScrollBar {}

    // Scrolls just enough for `item` to show whole, `reserve` pixels above the bottom edge.
    function bringIntoView(item, reserve) {
        const top = item.mapToItem(contentItem, 0, 0).y
        const bottom = top + Math.min(item.height, height - reserve)
        let y = contentY
        if (bottom > y + height - reserve)
            y = bottom - height + reserve
        if (top < y)
            y = top - 12
        contentY = Math.max(0, Math.min(y, contentHeight - height))
    }
    function holds(item) {
        for (let p = item; p; p = p.parent)
            if (p === contentItem)
                return true
        return false
    }
    Connections {
        target: flick.Window.window
        function onActiveFocusItemChanged() {
            const item = flick.Window.activeFocusItem
            if (item && flick.holds(item))
                flick.bringIntoView(item, 12)
        }
    }
}
