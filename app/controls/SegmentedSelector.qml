import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// Segments of which exactly one is selected. `options`: [{label, value, glyph}], the glyph optional.
Rectangle {
    id: selector
    property var options: []
    property var value // a text or an enum's value
    signal chosen(var value)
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
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: selected
                onClicked: if (!selected) selector.chosen(modelData.value)
                FocusRing { radius: 13 }
                background: Rectangle {
                    radius: 10
                    color: segment.selected ? AppTheme.primary : (segment.hovered ? AppTheme.raised : "transparent")
                }
                contentItem: Item {
                    implicitWidth: content.implicitWidth
                    implicitHeight: content.implicitHeight
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 7
                        Icon {
                            visible: !!segment.modelData.glyph
                            glyph: segment.modelData.glyph || ""
                            size: 18
                            color: segment.selected ? "white" : AppTheme.muted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: segment.modelData.label
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: segment.selected ? "white" : AppTheme.text
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
