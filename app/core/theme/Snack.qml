pragma Singleton
import QtQuick

// Pages ask for a snack bar here; the root shows it.
QtObject {
    // What the page on show keeps at the window's bottom (the player bar, the navigation bar):
    // the snack bar stays above it.
    property real bottomInset: 0
    signal requested(string text)
    // A message with one action: it stays until the action is taken or the message dismissed.
    signal offered(string text, string action, var handler)
    function show(text) { requested(text) }
    function offer(text, action, handler) { offered(text, action, handler) }
}
