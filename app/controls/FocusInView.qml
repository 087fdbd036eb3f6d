import QtQuick

// Keeps whatever takes the keyboard focus inside `view` (a Flickable or a list) scrolled into
// sight, `reserve` pixels clear of the bottom edge: a Tab or an arrow never lands on something
// hidden under the page's edge or the player bar below it.
Connections {
    id: keeper
    property Flickable view
    property real reserve: 12
    target: view ? view.Window.window : null

    function holds(item) {
        for (let p = item; p; p = p.parent)
            if (p === keeper.view.contentItem)
                return true
        return false
    }
    // Scrolls just enough for `item` to show whole (its top, if it is taller than the view),
    // `reserve` pixels (the keeper's unless given) above the bottom edge.
    function bringIntoView(item, reserve) {
        const v = keeper.view
        const room = reserve === undefined ? keeper.reserve : reserve
        const top = item.mapToItem(v.contentItem, 0, 0).y
        const bottom = top + Math.min(item.height, v.height - room)
        let y = v.contentY
        if (bottom > y + v.height - room)
            y = bottom - v.height + room
        if (top < y)
            y = top - 12
        // Lists start their content at originY, not at 0. Not held to contentHeight: a card
        // just shown may be laid out before the content's height catches up.
        v.contentY = Math.max(v.originY - v.topMargin, y)
    }
    function onActiveFocusItemChanged() {
        const item = keeper.view ? keeper.view.Window.activeFocusItem : null
        if (item && keeper.holds(item))
            keeper.bringIntoView(item)
    }
}
