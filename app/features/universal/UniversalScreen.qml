import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Controls
import Sonivra.Universal

// The page for links from any other site. Its form arrives with the universal service.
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
                glyph: "globe"
                title: "Universal"
                subtitle: "Instagram, Facebook, X, SoundCloud și altele"
            }
        }
    }
}
