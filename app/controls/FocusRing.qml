import QtQuick
import Sonivra.Core
import Sonivra.Controls

// The mark of keyboard focus on a button or a combo box, in the theme's colours; it also lets
// Enter press the button as Space does, and assistive technology press it. Put one inside each.
Rectangle {
    id: ring
    objectName: "focusRing"
    property Item control: parent
    property real gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    radius: 14 + gap
    color: "transparent"
    border.width: 2
    border.color: AppTheme.secondary
    // For a list's rows, which the arrows focus without a Tab: shown whenever the row has the
    // focus, unless a click gave it.
    property bool whenFocused: false
    visible: !!control && (control.visualFocus === true
                           || (whenFocused && control.activeFocus && control.focusReason !== Qt.MouseFocusReason))
    z: 10

    EnterActivates { target: ring.control }

    // Assistive technology's "press" (Qt Quick's buttons leave it to the page to answer).
    Connections {
        target: ring.control ? ring.control.Accessible : null
        function onPressAction() {
            if (!ring.control.enabled)
                return
            if (typeof ring.control.clicked === "function")
                ring.control.clicked()
            else if (ring.control.popup) // a combo box opens its list
                ring.control.popup.open()
        }
    }
}
