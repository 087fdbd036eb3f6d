import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

// A status line: a failure in the error colour, or a success in the calm one.
Rectangle {
    property alias message: messageLabel.text
    property bool success: false
    readonly property color tone: success ? AppTheme.secondary : AppTheme.error
    implicitHeight: row.implicitHeight + 28
    implicitWidth: row.implicitWidth + 28
    radius: 14
    color: AppTheme.alpha(tone, 0.10)
    border.width: 1
    border.color: AppTheme.alpha(tone, 0.40)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
        Icon { glyph: success ? "check_circle" : "error_outline"; size: 20; color: tone; Layout.alignment: Qt.AlignTop }
        Label {
            id: messageLabel
            textFormat: Text.PlainText
            Layout.fillWidth: true
            font.pixelSize: 13
            color: AppTheme.text
            wrapMode: Text.Wrap
        }
    }
}
