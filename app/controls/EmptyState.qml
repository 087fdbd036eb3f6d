import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

Column {
    id: empty
    property string glyph
    property alias text: caption.text
    property var gradient: AppTheme.defaultGradient
    topPadding: 36
    bottomPadding: 36
    spacing: 14

    Item {
        width: 72; height: 72
        anchors.horizontalCenter: parent.horizontalCenter
        GradientBox {
            anchors.fill: parent
            radius: 36
            startColor: AppTheme.alpha(empty.gradient[0], 0.18)
            endColor: AppTheme.alpha(empty.gradient[empty.gradient.length - 1], 0.06)
        }
        Rectangle { anchors.fill: parent; radius: 36; color: "transparent"; border.color: AppTheme.hairline }
        Icon { anchors.centerIn: parent; glyph: empty.glyph; size: 30; color: empty.gradient[0] }
    }
    Label {
        id: caption
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pointSize: 13.5 * 0.75 // 13.5 px at 96 dpi; pixel sizes are whole
        color: AppTheme.muted
    }
}
