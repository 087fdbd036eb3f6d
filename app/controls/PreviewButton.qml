import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// Listen to a result: play, or stop while playing; a spinner while the sound is fetched.
AbstractButton {
    id: preview
    property bool busy: false
    property bool playing: false
    property var handler: null
    implicitWidth: 54
    implicitHeight: 54
    onClicked: if (handler) handler()
    Accessible.name: playing ? qsTr("Oprește") : qsTr("Ascultă")
    scale: pressed ? 0.9 : 1
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    ToolTip.visible: (hovered || visualFocus) && !busy
    ToolTip.text: Accessible.name
    ToolTip.delay: visualFocus ? 0 : 500
    FocusRing { radius: width / 2 + gap }

    background: Rectangle {
        radius: width / 2
        color: AppTheme.raised
        border.color: AppTheme.hairline
    }
    contentItem: Item {
        Spinner {
            anchors.fill: parent
            anchors.margins: 16
            visible: preview.busy
            stroke: 2
            color: AppTheme.secondary
        }
        Icon {
            anchors.centerIn: parent
            visible: !preview.busy
            glyph: preview.playing ? "stop" : "play"
            size: 28
            color: AppTheme.secondary
        }
    }
}
