import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// The end of the result card: the song job followed, or the reference and "Creează melodia",
// or the variants made from the lyric.
ColumnLayout {
    id: section
    required property SongSectionState song
    spacing: 10

    // A job resumed from the top of the page is followed here: the focus comes to the stop button
    // (which scrolls it into view), and on to the first variant when the songs arrive.
    property bool revealing: false
    property bool following: false
    function reveal() { revealing = true }
    function focusEnd() {
        const row = songRows.itemAt(0)
        if (row && row.visible)
            row.playButton.forceActiveFocus()
        else if (createSongButton.visible)
            createSongButton.forceActiveFocus()
    }
    Connections {
        target: section.song
        function onStateChanged() {
            if (section.revealing && section.song.busy) {
                section.revealing = false
                section.following = true
                stopSongButton.forceActiveFocus()
            } else if (section.following && !section.song.busy) {
                section.following = false
                Qt.callLater(section.focusEnd)
            }
        }
    }

    RowLayout {
        objectName: "songProgress"
        visible: section.song.busy
        Layout.fillWidth: true
        spacing: 10
        Spinner { implicitWidth: 24; implicitHeight: 24; stroke: 3 }
        IconButton {
            id: stopSongButton
            objectName: "stopSong"
            onActiveFocusChanged: if (!activeFocus && visible) section.following = false // the user went elsewhere
            glyph: "pause"
            tip: qsTr("Oprește urmărirea")
            onClicked: section.song.stop()
        }
        Label {
            objectName: "songStatus"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: section.song.status
            color: AppTheme.text
            wrapMode: Text.Wrap
        }
    }
    ColumnLayout {
        visible: !section.song.busy && section.song.variants.count === 0
        Layout.fillWidth: true
        spacing: 10
        AppTextField {
            objectName: "referenceField"
            Layout.fillWidth: true
            placeholderText: qsTr("Inspirație: link audio sau fișier din Bibliotecă")
            Accessible.name: qsTr("Inspirație")
            text: section.song.referenceUrl
            onTextEdited: section.song.referenceUrl = text
        }
        GradientButton {
            id: createSongButton
            objectName: "createSong"
            Layout.fillWidth: true
            label: qsTr("Creează melodia (cu voce)")
            glyph: "note"
            gradient: ["#25F4EE", "#2BA8FF"]
            handler: () => section.song.create()
        }
    }
    ColumnLayout {
        visible: !section.song.busy && section.song.variants.count > 0
        Layout.fillWidth: true
        spacing: 6
        SectionLabel { label: qsTr("Melodii generate") }
        Repeater {
            id: songRows
            model: section.song.variants
            RowLayout {
                required property int index
                required property bool playing
                required property bool saving
                required property bool saved
                property alias playButton: playButton
                objectName: "songRow"
                Layout.fillWidth: true
                spacing: 8
                IconButton {
                    id: playButton
                    objectName: "playSong"
                    glyph: playing ? "pause" : "play"
                    tip: playing ? qsTr("Pauză") : qsTr("Ascultă")
                    Accessible.name: qsTr("%1 varianta %2").arg(tip).arg(index + 1)
                    onClicked: section.song.toggle(index)
                }
                Label {
                    textFormat: Text.PlainText
                    text: qsTr("Varianta %1").arg(index + 1)
                    color: AppTheme.text
                }
                Label {
                    objectName: "songSaved"
                    Layout.fillWidth: true
                    visible: saved
                    text: qsTr("· salvată")
                    color: AppTheme.muted
                    font.pixelSize: 13
                }
                Item { Layout.fillWidth: true; visible: !saved }
                Spinner {
                    visible: saving
                    implicitWidth: 20; implicitHeight: 20; stroke: 2
                }
                IconButton {
                    objectName: "saveSong"
                    glyph: saved ? "check_circle" : "download"
                    tip: qsTr("Salvează")
                    Accessible.name: qsTr("%1 varianta %2").arg(tip).arg(index + 1)
                    onClicked: section.song.save(index)
                }
            }
        }
        Button {
            objectName: "regenerateSong"
            text: qsTr("Regenerează melodia")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: section.song.create()
            FocusRing {}
        }
    }
}
