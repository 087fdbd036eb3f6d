import QtQuick
import Sonivra

// The mark of keyboard focus on a button, in the theme's colours; it also lets Enter press the
// button as Space does. Put one inside each button.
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
    visible: !!control && control.visualFocus === true
    z: 10

    EnterActivates { target: ring.control }
}
