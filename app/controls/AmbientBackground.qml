import QtQuick
import Sonivra.Core
import Sonivra.Controls

// The page background: near black with three soft glows that take no input.
Rectangle {
    default property alias content: holder.data
    // Off for pages inside the shell, which draws one background across the whole window so the
    // glows are not cut at the edges of the narrower page column.
    property bool glows: true
    color: glows ? AppTheme.background : "transparent"
    clip: true

    RadialGlow {
        visible: parent.glows
        x: -110; y: -140; width: 360; height: 360
        color: AppTheme.alpha(AppTheme.primary, 0.22)
    }
    RadialGlow {
        visible: parent.glows
        x: parent.width + 140 - width; y: 180; width: 320; height: 320
        color: AppTheme.alpha(AppTheme.secondary, 0.16)
    }
    RadialGlow {
        visible: parent.glows
        x: -60; y: parent.height + 160 - height; width: 300; height: 300
        color: AppTheme.alpha(AppTheme.error, 0.12)
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
