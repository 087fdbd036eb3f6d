import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra

// The YouTube page. Its modes arrive with the YouTube page's own work.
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
                glyph: "equalizer"
                title: "YouTube → Audio"
                subtitle: "M4A direct sau MP3 — link ori ID"
            }
        }
    }
}
