import QtQuick

// Keeps whatever takes the keyboard focus inside `view` (a Flickable or a list) scrolled into
// sight, `reserve` pixels clear of the bottom edge: a Tab or an arrow never lands on something
// hidden under the page's edge or the player bar below it.
Connections {
    property Flickable view
    property real reserve: 12
    target: view ? view.Window.window : null

    function holds(item) {
        for (let p = item; p; p = p.parent)
            if (p === view.contentItem)
                return true
        return false
    }
    // Scrolls just enough for `item` to show whole (its top, if it is taller than the view),
    // `reserve` pixels (the `reserve` unless given) above the bottom edge.
    // `held`: kept within the content as laid out now; a card just shown may be placed before the
    // content's height catches up, so a page bringing one into view does not hold it.
    function bringIntoView(item, given, held) {
        const v = view
        const room = given === undefined ? reserve : given
        const top = item.mapToItem(v.contentItem, 0, 0).y
        const bottom = top + Math.min(item.height, v.height - room)
        let y = v.contentY
        if (bottom > y + v.height - room)
            y = bottom - v.height + room
        if (top < y)
            y = top - 12
        // Lists start their content at originY, not at 0.
        const first = v.originY - v.topMargin
        const last = Math.max(first, v.originY + v.contentHeight + v.bottomMargin - v.height)
        v.contentY = Math.max(first, held ? Math.min(y, last) : y)
    }
    function onActiveFocusItemChanged() {
        const item = view ? view.Window.activeFocusItem : null
        // A click focuses what is under the pointer: scrolling then would move it from under the
        // release and lose the click.
        if (item && item.focusReason !== Qt.MouseFocusReason && holds(item))
            bringIntoView(item, undefined, true)
    }
}
