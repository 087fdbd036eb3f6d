import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// A floating message at the bottom of the window that leaves by itself.
Rectangle {
    id: snack
    property alias text: message.text
    function show(text) {
        message.text = text
        shown = true
        hideTimer.restart()
    }
    property bool shown: false

    anchors.horizontalCenter: parent.horizontalCenter
    y: parent.height - (shown ? height + 24 : 0)
    width: Math.min(parent.width - 32, Math.max(280, message.implicitWidth + 40))
    height: message.implicitHeight + 28
    radius: 14
    color: AppTheme.raised
    opacity: shown ? 1 : 0
    visible: opacity > 0
    z: 900
    Behavior on opacity { NumberAnimation { duration: 180 } }
    Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    Label {
        id: message
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        color: AppTheme.text
        font.pixelSize: 14
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
    Timer { id: hideTimer; interval: 4000; onTriggered: snack.shown = false }
}
