import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// A button that is only an icon: its tip is its name for assistive technology and shows on hover
// and on keyboard focus.
ToolButton {
    id: button
    property string glyph
    property string tip
    property real glyphSize: 24
    property color glyphColor: hovered || visualFocus ? AppTheme.text : AppTheme.muted
    implicitWidth: 48
    implicitHeight: 48
    Accessible.name: tip
    ToolTip.visible: (hovered || visualFocus) && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: visualFocus ? 0 : 500
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            glyph: button.glyph
            size: button.glyphSize
            color: button.enabled ? button.glyphColor : AppTheme.muted
        }
    }
    FocusRing { gap: -2; radius: width / 2 }
}
