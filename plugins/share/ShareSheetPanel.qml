import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The share sheet inside the window: a dimmed backdrop and a sheet rising from the bottom.
Item {
    id: panel
    required property var files
    required property QtObject actions
    signal dismissed()

    anchors.fill: parent
    z: 1000
    Material.theme: Material.Dark
    Material.accent: "#FF2D46"

    // False until the panel is in the window and sized, so the sheet rises from the bottom edge.
    property bool shown: false
    function close() {
        shown = false
        dismissTimer.start()
    }

    Rectangle {
        id: scrim
        anchors.fill: parent
        color: "#99000000"
        opacity: panel.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180 } }
        MouseArea { anchors.fill: parent; onClicked: panel.close() }
    }

    Rectangle {
        id: sheet
        // Its rounded bottom (`tucked`) stays below the window's edge; what is above has room
        // for all of it, the last button too.
        readonly property int tucked: 22
        width: Math.min(parent.width, 560)
        height: column.implicitHeight + 36 + tucked
        anchors.horizontalCenter: parent.horizontalCenter
        y: panel.shown ? panel.height - height + tucked : panel.height
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        radius: 22
        color: "#111119"
        border.color: "#14FFFFFF"
        MouseArea { anchors.fill: parent } // taps on the sheet stay on it

        ColumnLayout {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: panel.files.length === 1 ? panel.files[0].split("/").pop() : panel.files.length + " fișiere"
                textFormat: Text.PlainText // a file's name, whatever it holds
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideMiddle
                color: "#F6F6FA"
            }
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                text: "Trimite sau deschide"
                font.pixelSize: 13
                color: "#A0A0B0"
            }
            Repeater {
                model: [
                    { label: "Deschide", act: function() { panel.actions.openFile(panel.files[0]) } },
                    { label: "Arată în folder", act: function() { panel.actions.showInFolder(panel.files[0]) } },
                    { label: "Copiază fișierul", act: function() { panel.actions.copyFiles(panel.files) } }
                ]
                delegate: ItemDelegate {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.label
                    onClicked: { modelData.act(); panel.close() }
                }
            }
            Button {
                objectName: "closeShare"
                Layout.alignment: Qt.AlignRight
                flat: true
                text: "Închide"
                font.capitalization: Font.MixedCase
                onClicked: panel.close()
            }
        }
    }

    // Made before it has a parent: it opens once it is in the window.
    Component.onCompleted: Qt.callLater(() => {
        shown = true
        panel.forceActiveFocus()
    })
    // Esc is the sheet's while it is open, not the window's "back".
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
    Keys.onEscapePressed: close()
    Timer { id: dismissTimer; interval: 230; onTriggered: panel.dismissed() }
}
