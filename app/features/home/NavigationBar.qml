import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Home

// The narrow-window navigation along the bottom.
Rectangle {
    id: bar
    property var destinations: []
    property int currentIndex: 0
    property bool labelsForAll: true
    signal chosen(int index)
    implicitHeight: 76
    color: AppTheme.surface

    Rectangle { width: parent.width; height: 1; color: AppTheme.hairline }
    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0
        Repeater {
            model: bar.destinations
            delegate: Destination {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                glyph: modelData.glyph
                label: modelData.label
                selected: index === bar.currentIndex
                showLabel: bar.labelsForAll || selected
                onClicked: bar.chosen(index)
            }
        }
    }
}
