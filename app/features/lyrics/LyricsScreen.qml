import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// The lyrics creator: theme, source, language and style; the lyric with its actions.
AmbientBackground {
    id: page
    readonly property LyricsScreenState screenState: LyricsScreenState
    readonly property LyricsScreenState s: screenState
    // A song chosen elsewhere to make new songs like.
    function useReference(address, name) { s.useReference(address, name) }

    Connections {
        target: page.s
        function onSnack(text) { Snack.show(text) }
        // What a press produced comes into view wherever the page was scrolled: its error, or the
        // lyric it generated.
        function onBusyChanged() {
            if (page.s.error !== "" && page.s.error !== page.errorSeen)
                page.reveal(errorBanner)
            else if (page.wasGenerating && !page.s.generating && page.s.hasResult && page.s.error === "")
                page.reveal(resultCard)
            page.errorSeen = page.s.error
            page.wasGenerating = page.s.generating
        }
    }
    Connections {
        target: page.s.song
        // A reference chosen elsewhere (the library's "Inspiră o melodie") shows on arrival.
        function onReferenceChanged() {
            if (page.s.song.referenceLabel !== "")
                page.reveal(referenceCard)
        }
    }
    property string errorSeen
    property bool wasGenerating: false
    function reveal(item) { flick.reveal(item) }

    PageFlickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 48, 860)
            x: (flick.width - width) / 2
            y: 24
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                FeatureHeader {
                    Layout.fillWidth: true
                    glyph: "lyrics"
                    title: qsTr("Creator de versuri")
                    subtitle: qsTr("De la prompt la versuri naturale, pe gustul tău")
                }
                IconButton {
                    objectName: "myLyricsButton"
                    glyph: "bookmarks"
                    tip: qsTr("Versurile mele")
                    onClicked: Navigator.showProjects()
                }
            }

            GlassCard {
                id: referenceCard
                objectName: "referenceCard"
                visible: page.s.song.referenceLabel !== ""
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: qsTr("Inspirație: %1").arg(page.s.song.referenceLabel)
                    font.weight: Font.Bold
                    color: AppTheme.text
                    elide: Text.ElideMiddle
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Creează versurile, apoi apasă „Creează melodia”. Referința este valabilă o oră.")
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "removeReference"
                    text: qsTr("Elimină referința")
                    flat: true
                    font.capitalization: Font.MixedCase
                    enabled: !page.s.song.busy
                    onClicked: page.s.song.clearReference()
                    FocusRing {}
                }
            }

            RowLayout {
                objectName: "pendingSong"
                visible: page.s.song.pending
                Layout.fillWidth: true
                spacing: 8
                Button {
                    objectName: "resumeSong"
                    text: qsTr("Reia melodia în curs")
                    font.capitalization: Font.MixedCase
                    enabled: !page.s.song.busy
                    onClicked: {
                        resultCard.revealSong()
                        page.s.song.resume()
                    }
                    FocusRing {}
                }
                Button {
                    objectName: "dismissSong"
                    text: qsTr("Renunță la urmărire")
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: page.s.song.dismiss()
                    FocusRing {}
                }
            }

            LyricsForm {
                Layout.fillWidth: true
                s: page.s
            }

            GradientButton {
                objectName: "generateButton"
                Layout.fillWidth: true
                label: qsTr("Generează versuri")
                glyph: "sparkles"
                busy: page.s.generating
                // Dimmed while anything else works on the lyric: pressing it would do nothing.
                handler: page.s.song.busy || page.s.coverBusy || page.s.translating ? null : () => {
                    page.forceActiveFocus()
                    page.s.generate()
                }
            }

            ErrorBanner {
                id: errorBanner
                objectName: "errorBanner"
                visible: page.s.error !== ""
                Layout.fillWidth: true
                message: page.s.error
            }

            LyricsResult {
                id: resultCard
                Layout.fillWidth: true
                s: page.s
                onEditRequested: editDialog.start()
                onTranslateRequested: translateDialog.start()
            }
        }
    }

    Dialog {
        id: editDialog
        objectName: "editDialog"
        title: qsTr("Editează versurile")
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 640)
        modal: true
        Material.theme: Material.Dark
        Material.background: AppTheme.raised
        function start() {
            if (!page.s.hasResult)
                return
            editTitle.text = page.s.resultTitle
            editLyrics.text = page.s.resultLyrics
            open()
            editLyrics.forceActiveFocus()
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            Label { text: qsTr("Titlu"); color: AppTheme.muted; font.pixelSize: 13 }
            AppTextField { id: editTitle; objectName: "editTitle"; Layout.fillWidth: true; Accessible.name: qsTr("Titlu") }
            Label { text: qsTr("Versuri"); color: AppTheme.muted; font.pixelSize: 13 }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(editLyrics.implicitHeight, 14 * 22 + 32)
                AppTextArea { id: editLyrics; objectName: "editLyrics"; Accessible.name: qsTr("Versuri") }
            }
        }
        footer: DialogButtonBox {
            Material.background: "transparent"
            Button { objectName: "editCancel"; text: qsTr("Anulează"); flat: true; font.capitalization: Font.MixedCase; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "editSave"; text: qsTr("Salvează"); flat: true; font.capitalization: Font.MixedCase; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: page.s.applyEdit(editTitle.text, editLyrics.text)
    }

    Dialog {
        id: translateDialog
        objectName: "translateDialog"
        title: qsTr("Tradu în…")
        anchors.centerIn: parent
        width: 300
        modal: true
        Material.theme: Material.Dark
        Material.background: AppTheme.raised
        property int counter: 0
        function start() {
            counter = page.s.requestCounter()
            open()
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: page.s.translationTargets()
                ItemDelegate {
                    required property string modelData
                    objectName: "translate_" + modelData
                    Layout.fillWidth: true
                    text: modelData
                    onClicked: {
                        translateDialog.close()
                        page.s.translateTo(modelData, translateDialog.counter)
                    }
                }
            }
        }
    }
}
