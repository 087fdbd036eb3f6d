import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Controls
import Sonivra.Library

// The library page. Its list arrives with the library.
AmbientBackground {
    id: page
    // The shell hands its callback for a file used as a song reference.
    property var useReferenceHandler: null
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
                glyph: "library"
                title: "Biblioteca mea"
                subtitle: "Tot ce ai salvat în folderul Sonivra"
            }
        }
    }
}
