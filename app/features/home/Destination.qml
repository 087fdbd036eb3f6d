import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Home

// One navigation destination: an icon in a pill that lights up when chosen, and its label.
AbstractButton {
    id: destination
    property string glyph
    property string label
    property bool selected: false
    property bool showLabel: true
    implicitHeight: column.implicitHeight
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected

    contentItem: Item {}
    FocusRing { radius: 16 }
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56; height: 32; radius: 16
            color: destination.selected ? AppTheme.alpha(AppTheme.primary, 0.18)
                                        : (destination.hovered ? AppTheme.alpha(AppTheme.text, 0.06) : "transparent")
            Icon {
                anchors.centerIn: parent
                glyph: destination.glyph
                size: 24
                color: destination.selected ? AppTheme.primary : AppTheme.muted
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: destination.showLabel
            textFormat: Text.PlainText
            text: destination.label
            font.pixelSize: 12
            font.weight: destination.selected ? Font.Bold : Font.Medium
            color: destination.selected ? AppTheme.text : AppTheme.muted
        }
    }
}
