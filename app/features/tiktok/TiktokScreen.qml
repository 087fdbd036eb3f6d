import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Controls
import Sonivra.Tiktok

// The TikTok page. Its form arrives with the TikTok service.
AmbientBackground {
    id: page

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: column
            x: 24; y: 24
            width: parent.width - 48
            spacing: 18
            FeatureHeader {
                Layout.fillWidth: true
                glyph: "film"
                title: "TikTok downloader"
                subtitle: "Video fără watermark, MP3 sau imagini"
            }
        }
    }
}
