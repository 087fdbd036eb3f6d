import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

// A setting that is on or off: its name, a line on what it does, and the switch. A tap anywhere
// on the row flips it, as do Space, Enter and assistive technology's toggle.
Item {
    id: row
    property string label
    property string description
    property bool checked
    signal toggled(bool on)
    readonly property alias control: toggle
    // Placed by anchors, not a row layout: a description that wraps into fewer lines once laid
    // out again (Windows measures the font a little apart) left the switch where the first,
    // taller row had centred it.
    implicitWidth: texts.implicitWidth + 12 + toggle.implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight)

    TapHandler { onTapped: row.flip() }

    function flip() {
        toggle.toggle()
        toggle.toggled()
    }

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: row.label; color: AppTheme.text; font.pixelSize: 14; font.weight: Font.DemiBold; wrapMode: Text.WordWrap }
        Label {
            Layout.fillWidth: true
            visible: row.description !== ""
            textFormat: Text.PlainText
            text: row.description
            color: AppTheme.muted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }
    Switch {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        objectName: row.objectName !== "" ? row.objectName + "Switch" : ""
        checked: row.checked
        Accessible.name: row.label
        Accessible.description: row.description
        Accessible.onToggleAction: row.flip()
        // The owner decides: the switch shows `checked` again once told.
        onToggled: {
            row.toggled(checked)
            checked = Qt.binding(() => row.checked)
        }
        FocusRing { gap: -4; radius: height / 2 }
    }
}
