import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

// A page's heading: badge, title and one line of what the page does.
RowLayout {
    property alias glyph: badge.glyph
    property alias title: titleLabel.text
    property alias subtitle: subtitleLabel.text
    property alias gradient: badge.gradient
    spacing: 14

    GradientBadge { id: badge; size: 52 }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        Label {
            id: titleLabel
            textFormat: Text.PlainText
            Layout.fillWidth: true
            font.pixelSize: 23
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.5
            lineHeight: 1.05
            color: AppTheme.text
            elide: Text.ElideRight
        }
        Label {
            id: subtitleLabel
            textFormat: Text.PlainText
            Layout.fillWidth: true
            font.pixelSize: 13
            color: AppTheme.muted
            wrapMode: Text.WordWrap
        }
    }
}
