import QtQuick
import QtQuick.Controls
import Sonivra

ToolButton {
    id: button
    property string glyph
    property string tip
    implicitWidth: 48
    implicitHeight: 48
    Accessible.name: tip
    ToolTip.visible: hovered
    ToolTip.text: tip
    ToolTip.delay: 500
    contentItem: Item {
        Icon { anchors.centerIn: parent; glyph: button.glyph; size: 24; color: button.hovered ? AppTheme.text : AppTheme.muted }
    }
}
