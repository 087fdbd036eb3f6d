import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Library

// A local video at its own aspect ratio, its position (drag to seek) and one play/pause button.
// It does not start by itself; it is released with the item.
ColumnLayout {
    id: view
    property string source
    readonly property bool ready: player.mediaStatus === MediaPlayer.LoadedMedia || player.mediaStatus === MediaPlayer.BufferedMedia
                                  || player.mediaStatus === MediaPlayer.EndOfMedia || player.mediaStatus === MediaPlayer.BufferingMedia
    readonly property bool failed: player.error !== MediaPlayer.NoError || player.mediaStatus === MediaPlayer.InvalidMedia
    readonly property alias player: player
    readonly property bool playing: player.playbackState === MediaPlayer.PlayingState
    // Loaded with no picture to show (no decoder for it): said, rather than a black rectangle;
    // its sound still plays.
    readonly property bool noPicture: ready && !failed && !player.hasVideo
    spacing: 10

    MediaPlayer {
        id: player
        objectName: "videoPlayer"
        source: view.source
        videoOutput: screen
        audioOutput: AudioOutput {}
    }
    VideoOutput {
        id: screen
        objectName: "videoOutput"
        visible: view.ready && !view.failed && !view.noPicture
        Layout.fillWidth: true
        Layout.fillHeight: true
        fillMode: VideoOutput.PreserveAspectFit
    }
    Label {
        objectName: "noPicture"
        visible: view.noPicture
        Layout.fillWidth: true
        Layout.fillHeight: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: qsTr("Nu pot afișa imaginea acestui video.")
        color: AppTheme.muted
        wrapMode: Text.Wrap
    }
    Slider {
        objectName: "positionBar"
        visible: view.ready && !view.failed
        Layout.fillWidth: true
        from: 0
        to: Math.max(1, player.duration)
        value: player.position
        onMoved: player.setPosition(value)
        Accessible.name: qsTr("Poziția în video")
    }
    IconButton {
        objectName: "playButton"
        visible: view.ready && !view.failed
        Layout.alignment: Qt.AlignHCenter
        glyph: view.playing ? "pause" : "play"
        tip: view.playing ? qsTr("Pauză") : qsTr("Redă")
        glyphColor: AppTheme.text
        onClicked: view.playing ? player.pause() : player.play()
    }
}
