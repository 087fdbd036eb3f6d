import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Controls
import Sonivra.Lyrics

// The lyrics page. Its form and results arrive with the lyrics creator.
AmbientBackground {
    id: page
    readonly property alias screenState: lyricsState

    LyricsScreenState { id: lyricsState }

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
                glyph: "lyrics"
                title: "Creator de versuri"
                subtitle: "De la prompt la versuri naturale, pe gustul tău"
            }
        }
    }
}
