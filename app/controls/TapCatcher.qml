import QtQuick

// Wraps every page: a tap anywhere outside the text field that holds the keyboard focus takes the
// focus away, and the tap still reaches whatever lies under it.
Item {
    id: catcher
    default property alias content: holder.data

    Item { id: holder; anchors.fill: parent }

    TapHandler {
        // Only a passive grab: buttons underneath still get their press and release.
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onTapped: function(eventPoint) {
            const focused = catcher.Window.activeFocusItem
            if (!focused || focused.cursorPosition === undefined)
                return
            const local = focused.mapFromItem(null, eventPoint.scenePosition.x, eventPoint.scenePosition.y)
            if (!focused.contains(local))
                catcher.forceActiveFocus()
        }
    }
}
