import QtQuick

// A page made the first time it is shown and kept from then on: a page the user never opens
// costs no memory, one they opened keeps what it holds.
Loader {
    property bool shown: false
    active: false
    onShownChanged: if (shown) active = true
    Component.onCompleted: if (shown) active = true
}
