import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// The theme's slider: a 4-pixel track, the accent up to a white thumb.
Slider {
    id: slider
    // Qt's accessibility reads a slider's range under these names (Qt Quick 1's).
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - 2
        implicitWidth: 200
        implicitHeight: 4
        width: slider.availableWidth
        height: 4
        Rectangle { anchors.fill: parent; radius: 2; color: AppTheme.raised }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: slider.enabled ? AppTheme.primary : AppTheme.muted
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: "white"
        // The pressed halo: the accent at 15 %.
        Rectangle {
            anchors.centerIn: parent
            width: 36; height: 36; radius: 18
            color: AppTheme.alpha(AppTheme.primary, 0.15)
            visible: slider.pressed || slider.hovered || slider.visualFocus
        }
    }
}
