import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Youtube

// The video whose audio the page is about to save: listen first, then save it.
GlassCard {
    id: card
    property YoutubeScreenState screenState
    objectName: "audioCard"
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        Item {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            Rectangle { anchors.fill: parent; radius: 14; color: AppTheme.field }
            Image {
                id: thumbnail
                objectName: "thumbnail"
                anchors.fill: parent
                source: card.screenState.card.audioThumbnail
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
                sourceSize.width: 128
            }
            Icon {
                anchors.centerIn: parent
                visible: thumbnail.status !== Image.Ready
                glyph: "note"
                size: 28
                color: AppTheme.muted
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false // a nested layout fills by default; the lines stay together
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Label {
                objectName: "audioTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.screenState.card.audioTitle
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                // The height of the lines shown at the final width, not at the first one.
                Layout.preferredHeight: contentHeight
            }
            Label {
                objectName: "audioInfo"
                textFormat: Text.PlainText
                text: card.screenState.card.audioInfo
                font.pixelSize: 13
                color: AppTheme.secondary
            }
        }
    }

    RowLayout {
        visible: card.screenState.card.saving
        Layout.fillWidth: true
        spacing: 12
        ProgressBar {
            objectName: "saveProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            indeterminate: card.screenState.card.progress === 0
            value: card.screenState.card.progress
        }
        Label {
            objectName: "percent"
            textFormat: Text.PlainText
            text: card.screenState.card.progressText
            font.pixelSize: 13
            font.weight: Font.Bold
            color: AppTheme.text
        }
    }

    RowLayout {
        visible: !card.screenState.card.saving
        Layout.fillWidth: true
        spacing: 12
        PreviewButton {
            objectName: "previewButton"
            busy: card.screenState.card.previewLoading
            playing: card.screenState.card.previewPlaying
            handler: () => card.screenState.togglePreview()
        }
        GradientButton {
            objectName: "saveButton"
            Layout.fillWidth: true
            label: card.screenState.card.saveLabel
            glyph: "download"
            handler: () => card.screenState.save()
        }
    }
}
