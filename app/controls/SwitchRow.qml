import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

// A setting that is on or off: its name, a line on what it does, and the switch. A tap anywhere
// on the row flips it, as do Space, Enter and assistive technology's toggle.
RowLayout {
    id: row
    property string label
    property string description
    property bool checked
    signal toggled(bool on)
    readonly property alias control: toggle
    spacing: 12

    TapHandler { onTapped: row.flip() }

    function flip() {
        toggle.toggle()
        toggle.toggled()
    }

    ColumnLayout {
        Layout.fillWidth: true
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
