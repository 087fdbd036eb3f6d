import QtQuick
import Sonivra.Core
import Sonivra.Controls

// A rounded square in a gradient with a white icon.
Item {
    id: badge
    property string glyph
    property var gradient: AppTheme.defaultGradient
    property real size: 52
    implicitWidth: size
    implicitHeight: size

    SoftShadowBox { radius: 0.32 * badge.size; blur: 16; offsetY: 6; color: AppTheme.alpha(badge.gradient[0], 0.4) }
    GradientBox {
        anchors.fill: parent
        radius: 0.32 * badge.size
        startColor: badge.gradient[0]
        endColor: badge.gradient[badge.gradient.length - 1]
    }
    Icon { anchors.centerIn: parent; glyph: badge.glyph; size: 26; color: "white" }
}
