import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Youtube

// A loaded playlist: download all of it, or stop after the current file.
GlassCard {
    id: card
    property YoutubeScreenState screenState
    objectName: "playlistCard"
    spacing: 12

    Label {
        objectName: "heading"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: card.screenState.playlist.heading
        font.pixelSize: 16
        font.weight: Font.Bold
        color: AppTheme.text
        elide: Text.ElideRight
    }

    ColumnLayout {
        visible: card.screenState.playlist.downloading
        Layout.fillWidth: true
        spacing: 8
        ProgressBar {
            objectName: "playlistProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            indeterminate: card.screenState.playlist.progress < 0
            value: Math.max(0, card.screenState.playlist.progress)
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "processedText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.screenState.playlist.progressText
                font.pixelSize: 13
                color: AppTheme.muted
            }
            Button {
                objectName: "stopButton"
                flat: true
                FocusRing { gap: -4; radius: 10 }
                text: qsTr("Oprește după fișierul curent")
                font.capitalization: Font.MixedCase
                enabled: !card.screenState.playlist.stopRequested
                onClicked: card.screenState.playlist.requestStop()
            }
        }
    }
    GradientButton {
        objectName: "downloadAllButton"
        visible: !card.screenState.playlist.downloading
        Layout.fillWidth: true
        label: card.screenState.downloadAllLabel
        glyph: "download"
        handler: () => card.screenState.downloadPlaylist()
    }
    Label {
        Layout.fillWidth: true
        text: qsTr("Sunt încărcate maximum 100 de melodii din playlist.")
        font.pixelSize: 12
        color: AppTheme.muted
        wrapMode: Text.Wrap
    }
    Repeater {
        model: card.screenState.playlist.titles
        RowLayout {
            required property string modelData
            Layout.fillWidth: true
            spacing: 10
            Icon { glyph: "note"; size: 16; color: AppTheme.muted }
            Label {
                objectName: "playlistTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: modelData
                font.pixelSize: 13
                color: AppTheme.text
                elide: Text.ElideRight
            }
        }
    }
    Label {
        objectName: "moreTitles"
        visible: card.screenState.playlist.more !== ""
        textFormat: Text.PlainText
        text: card.screenState.playlist.more
        font.pixelSize: 13
        color: AppTheme.muted
    }
}
