import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

Label {
    property string label
    textFormat: Text.PlainText
    text: label.toUpperCase()
    font.pixelSize: 11
    font.weight: Font.Bold
    font.letterSpacing: 1.1
    color: AppTheme.muted
    bottomPadding: 10
}
