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

    function close() { closing.start() }

    Rectangle {
        id: scrim
        anchors.fill: parent
        color: "#99000000"
        opacity: 0
        MouseArea { anchors.fill: parent; onClicked: panel.close() }
    }

    Rectangle {
        id: sheet
        width: Math.min(parent.width, 560)
        height: column.implicitHeight + 36
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height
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
                Layout.alignment: Qt.AlignRight
                flat: true
                text: "Închide"
                onClicked: panel.close()
            }
        }
    }

    Component.onCompleted: opening.start()
    Keys.onEscapePressed: close()

    ParallelAnimation {
        id: opening
        NumberAnimation { target: scrim; property: "opacity"; to: 1; duration: 180 }
        NumberAnimation { target: sheet; property: "y"; to: panel.height - sheet.height + 22; duration: 220; easing.type: Easing.OutCubic }
    }
    SequentialAnimation {
        id: closing
        ParallelAnimation {
            NumberAnimation { target: scrim; property: "opacity"; to: 0; duration: 150 }
            NumberAnimation { target: sheet; property: "y"; to: panel.height; duration: 170; easing.type: Easing.InCubic }
        }
        ScriptAction { script: panel.dismissed() }
    }
}
