import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Youtube

// One search result: thumbnail, title, author and duration; a tap picks it.
ItemDelegate {
    id: tile
    property var result: ({})
    objectName: "resultTile"
    padding: 10
    Accessible.name: result.title || ""

    FocusRing { radius: 19 }

    background: Rectangle {
        radius: 16
        color: tile.hovered ? AppTheme.raised : AppTheme.alpha(AppTheme.surface, 0.85)
        border.color: AppTheme.hairline
    }
    contentItem: RowLayout {
        spacing: 12
        Item {
            Layout.preferredWidth: 76
            Layout.preferredHeight: 56
            Rectangle { anchors.fill: parent; radius: 10; color: AppTheme.field }
            Image {
                objectName: "thumbnail"
                anchors.fill: parent
                source: tile.result.thumbnail || ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
                sourceSize.width: 152
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false // a nested layout fills by default; the lines stay together
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Label {
                objectName: "title"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.result.title || ""
                font.pixelSize: 14
                font.weight: Font.Bold
                color: AppTheme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                // The height of the lines shown at the final width, not at the first one.
                Layout.preferredHeight: contentHeight
            }
            Label {
                objectName: "line"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.result.line || ""
                font.pixelSize: 12
                color: AppTheme.muted
                elide: Text.ElideRight
            }
        }
        Icon { glyph: "download"; size: 22; color: AppTheme.secondary }
    }
}
