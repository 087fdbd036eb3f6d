import QtQuick
import Sonivra.Core
import Sonivra.Controls

// An indeterminate bar: a cyan stretch sweeping along a faint track.
Rectangle {
    id: track
    implicitHeight: 3
    radius: 4
    color: "#22FFFFFF"
    clip: true

    Rectangle {
        id: bar
        width: track.width * 0.4
        height: track.height
        radius: 4
        color: AppTheme.secondary
        NumberAnimation on x {
            from: -bar.width; to: track.width; duration: 1200
            loops: Animation.Infinite; easing.type: Easing.InOutQuad
            running: track.visible
        }
    }
}
