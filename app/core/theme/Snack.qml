pragma Singleton
import QtQuick

// Pages ask for a snack bar here; the root shows it.
QtObject {
    signal requested(string text)
    function show(text) { requested(text) }
}
