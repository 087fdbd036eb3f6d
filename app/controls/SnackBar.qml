import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

// A floating message at the bottom of the window. A plain one leaves by itself; one with an
// action stays until the action is taken or it is closed.
Rectangle {
    id: snack
    property alias text: message.text
    property string action: ""
    property var handler: null
    property bool shown: false

    function show(text) {
        offer(text, "", null)
    }
    function offer(text, action, handler) {
        message.text = text
        snack.action = action
        snack.handler = handler
        shown = true
        if (action === "")
            hideTimer.restart()
        else
            hideTimer.stop()
    }
    function dismiss() {
        shown = false
        handler = null
    }

    objectName: "snackBar"
    anchors.horizontalCenter: parent.horizontalCenter
    y: parent.height - (shown ? height + 24 + Snack.bottomInset : 0)
    width: Math.min(parent.width - 32, Math.max(280, row.implicitWidth + 40))
    height: row.implicitHeight + 28
    radius: 14
    color: AppTheme.raised
    opacity: shown ? 1 : 0
    visible: opacity > 0
    z: 900
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text
    Behavior on opacity { NumberAnimation { duration: 180 } }
    Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 20
        anchors.rightMargin: snack.action !== "" ? 8 : 20
        spacing: 8
        Label {
            id: message
            textFormat: Text.PlainText
            Layout.fillWidth: true
            color: AppTheme.text
            font.pixelSize: 14
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
        Button {
            objectName: "snackAction"
            visible: snack.action !== ""
            text: snack.action
            flat: true
            font.capitalization: Font.MixedCase
            font.weight: Font.Bold
            Material.foreground: AppTheme.secondary
            onClicked: {
                const act = snack.handler
                snack.dismiss()
                if (act)
                    act()
            }
            FocusRing {}
        }
        IconButton {
            objectName: "snackClose"
            visible: snack.action !== ""
            glyph: "close"
            tip: qsTr("Închide")
            glyphColor: AppTheme.muted
            onClicked: snack.dismiss()
        }
    }
    Timer { id: hideTimer; interval: 4000; onTriggered: snack.shown = false }
}
