import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core

// A download under way: its bar (moving without a value until the first bytes) and its text.
ColumnLayout {
    id: root
    property real progress: 0
    property string text
    spacing: 8

    ProgressBar {
        objectName: "saveProgress"
        Layout.fillWidth: true
        from: 0
        to: 1
        indeterminate: root.progress === 0
        value: root.progress
        Accessible.name: root.text
    }
    Label {
        objectName: "progressText"
        textFormat: Text.PlainText
        text: root.text
        font.pixelSize: 13
        font.weight: Font.Bold
        color: AppTheme.text
    }
}
