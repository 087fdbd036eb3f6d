import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Home

// The wide-window navigation: every destination with its label, the chosen one highlighted.
Item {
    id: rail
    property var destinations: []
    property int currentIndex: 0
    signal chosen(int index)
    implicitWidth: 96

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        spacing: 12
        Repeater {
            model: rail.destinations
            delegate: Destination {
                required property var modelData
                required property int index
                width: 80
                glyph: modelData.glyph
                label: modelData.label
                selected: index === rail.currentIndex
                onClicked: rail.chosen(index)
            }
        }
    }
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppTheme.hairline }
}
