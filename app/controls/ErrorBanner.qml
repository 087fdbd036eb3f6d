import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

Rectangle {
    property alias message: messageLabel.text
    implicitHeight: row.implicitHeight + 28
    implicitWidth: row.implicitWidth + 28
    radius: 14
    color: AppTheme.alpha(AppTheme.error, 0.10)
    border.width: 1
    border.color: AppTheme.alpha(AppTheme.error, 0.40)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
        Icon { glyph: "error_outline"; size: 20; color: AppTheme.error; Layout.alignment: Qt.AlignTop }
        Label {
            id: messageLabel
            Layout.fillWidth: true
            font.pixelSize: 13
            color: AppTheme.text
            wrapMode: Text.Wrap
        }
    }
}
