import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// The lyric shown: its title, cover, text and translation, what can be done with it, and the
// songs made from it.
GlassCard {
    id: card
    objectName: "resultCard"
    required property LyricsScreenState s
    // The page's dialogs.
    signal editRequested()
    signal translateRequested()
    // A song job resumed from the top of the page: followed here.
    function revealSong() { songSection.reveal() }

    component ActionChip: AbstractButton {
        id: chip
        property string glyph
        property bool busy: false
        leftPadding: 12; rightPadding: 14; topPadding: 8; bottomPadding: 8
        opacity: enabled ? 1 : 0.45
        Accessible.name: text
        FocusRing { radius: 14 }
        background: Rectangle {
            radius: 11
            color: chip.hovered ? AppTheme.raised : AppTheme.field
            border.color: AppTheme.hairline
        }
        contentItem: RowLayout {
            spacing: 6
            Item {
                implicitWidth: 18; implicitHeight: 18
                Icon { anchors.fill: parent; glyph: chip.glyph; size: 18; color: AppTheme.secondary; visible: !chip.busy }
                Spinner { anchors.fill: parent; visible: chip.busy }
            }
            Label { textFormat: Text.PlainText; text: chip.text; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppTheme.text }
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    visible: card.s.hasResult
    Layout.fillWidth: true
    spacing: 12
    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "resultTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: card.s.resultTitle
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppTheme.text
            wrapMode: Text.Wrap
        }
        IconButton {
            objectName: "copyButton"
            glyph: "copy"
            tip: qsTr("Copiază")
            onClicked: card.s.copyLyric()
        }
    }
    RoundedImage {
        objectName: "cover"
        visible: ready
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(parent.width, 320)
        Layout.preferredHeight: visible ? Layout.preferredWidth : 0
        source: card.s.coverUrl
        radius: 18
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Coperta")
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.hairline }
    TextEdit {
        objectName: "resultLyrics"
        Layout.fillWidth: true
        text: card.s.resultLyrics
        readOnly: true
        selectByMouse: true
        wrapMode: Text.Wrap
        color: AppTheme.text
        selectionColor: AppTheme.alpha(AppTheme.primary, 0.4)
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        activeFocusOnTab: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    SectionLabel { visible: card.s.translation !== ""; label: qsTr("Traducere") }
    TextEdit {
        objectName: "translationText"
        visible: card.s.translation !== ""
        Layout.fillWidth: true
        text: card.s.translation
        readOnly: true
        selectByMouse: true
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        activeFocusOnTab: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.hairline }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        ActionChip {
            objectName: "speakChip"
            text: card.s.speaking ? qsTr("Oprește") : qsTr("Ascultă")
            glyph: card.s.speaking ? "stop" : "headphones"
            onClicked: card.s.toggleSpeak()
        }
        ActionChip {
            objectName: "regenerateChip"
            text: qsTr("Regenerează")
            glyph: "refresh"
            enabled: !card.s.generating && !card.s.song.busy
            onClicked: card.s.generate()
        }
        ActionChip {
            objectName: "editChip"
            text: qsTr("Editează")
            glyph: "edit"
            enabled: !card.s.generating && !card.s.song.busy && !card.s.coverBusy && !card.s.translating
            onClicked: card.editRequested()
        }
        ActionChip {
            objectName: "saveChip"
            text: qsTr("Salvează")
            glyph: "save"
            onClicked: card.s.saveToLibrary()
        }
        ActionChip {
            objectName: "exportChip"
            text: qsTr("Export .txt")
            glyph: "document"
            onClicked: card.s.exportTxt()
        }
        ActionChip {
            objectName: "coverChip"
            text: qsTr("Coperta")
            glyph: "image"
            busy: card.s.coverBusy
            enabled: !card.s.coverBusy
            onClicked: card.s.makeCover()
        }
        ActionChip {
            objectName: "translateChip"
            text: qsTr("Tradu")
            glyph: "globe"
            busy: card.s.translating
            enabled: !card.s.translating
            onClicked: if (!card.s.generating) card.translateRequested()
        }
    }
    SongSection {
        id: songSection
        Layout.fillWidth: true
        song: card.s.song
    }
}
