import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// The page's main action. Without a handler, or while busy, it is dimmed and ignores taps.
AbstractButton {
    id: button
    property string label
    property var handler: null
    property string glyph
    property bool busy: false
    property var gradient: AppTheme.defaultGradient
    readonly property bool active: handler !== null && handler !== undefined && !busy

    enabled: active
    implicitHeight: Math.max(54, row.implicitHeight + 28)
    implicitWidth: row.implicitWidth + 28
    opacity: active ? 1 : 0.5
    Behavior on opacity { NumberAnimation { duration: 150 } }
    onClicked: if (active) handler()
    Accessible.name: label

    FocusRing { radius: 19 }

    background: Item {
        SoftShadowBox {
            visible: button.active
            radius: 16; blur: 22; offsetY: 8
            color: AppTheme.alpha(button.gradient[0], 0.45)
        }
        GradientBox {
            anchors.fill: parent
            radius: 16
            startColor: button.gradient[0]
            endColor: button.gradient[button.gradient.length - 1]
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 9
            visible: !button.busy
            Icon {
                visible: button.glyph !== ""
                glyph: button.glyph
                size: 20
                color: AppTheme.background
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                textFormat: Text.PlainText
                text: button.label
                font.pixelSize: 16
                font.weight: Font.Bold
                font.letterSpacing: 0.2
                color: AppTheme.background
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Spinner {
            anchors.centerIn: parent
            visible: button.busy
            width: 20; height: 20
            stroke: 2.2
            color: AppTheme.background
        }
    }
}
