import QtQuick
import QtQuick.Controls
import Sonivra

// Segments of which exactly one is selected. `options`: [{label, value}].
Rectangle {
    id: selector
    property var options: []
    property string value
    signal chosen(string value)
    implicitHeight: 42
    implicitWidth: segments.implicitWidth + 8
    radius: 14
    color: AppTheme.field
    border.color: AppTheme.hairline

    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4
        Repeater {
            model: selector.options
            delegate: AbstractButton {
                id: segment
                required property var modelData
                readonly property bool selected: modelData.value === selector.value
                width: (segments.width - segments.spacing * (selector.options.length - 1)) / selector.options.length
                height: segments.height
                text: modelData.label
                Accessible.checked: selected
                onClicked: selector.chosen(modelData.value)
                background: Rectangle {
                    radius: 10
                    color: segment.selected ? AppTheme.primary : (segment.hovered ? AppTheme.raised : "transparent")
                }
                contentItem: Label {
                    text: segment.modelData.label
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: segment.selected ? "white" : AppTheme.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
