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
    readonly property bool principal: s.sourceIndex === 0
    // Opens "Proiectele mele" (the shell knows that page).
    property var openProjects: null

    // A song resumed from the buttons at the top is followed at the card's end: focus goes there,
    // which also scrolls it into view, and on to the first variant when the songs arrive.
    property bool revealSong: false
    property bool followFocus: false
    function focusSongEnd() {
        const row = songRows.itemAt(0)
        if (row && row.visible)
            row.playButton.forceActiveFocus()
        else if (createSongButton.visible)
            createSongButton.forceActiveFocus()
    }
    Connections {
        target: page.s
        function onSnack(text) { Snack.show(text) }
        function onBusyChanged() {
            if (page.revealSong && page.s.songBusy) {
                page.revealSong = false
                page.followFocus = true
                stopSongButton.forceActiveFocus()
            } else if (page.followFocus && !page.s.songBusy) {
                page.followFocus = false
                Qt.callLater(page.focusSongEnd)
            }
        }
    }

    component Caption: Label {
        font.pixelSize: 13
        font.weight: Font.Bold
        color: AppTheme.text
    }
    component SwitchTile: Switch {
        Layout.fillWidth: true
        font.pixelSize: 14
        Accessible.name: text
    }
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
            Label { text: chip.text; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppTheme.text }
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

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
                    title: "Creator de versuri"
                    subtitle: "De la prompt la versuri naturale, pe gustul tău"
                }
                IconButton {
                    objectName: "myLyricsButton"
                    glyph: "bookmarks"
                    tip: "Versurile mele"
                    onClicked: if (page.openProjects) page.openProjects()
                }
            }

            GlassCard {
                objectName: "referenceCard"
                visible: page.s.referenceLabel !== ""
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: "Inspirație: " + page.s.referenceLabel
                    font.weight: Font.Bold
                    color: AppTheme.text
                    elide: Text.ElideMiddle
                }
                Label {
                    Layout.fillWidth: true
                    text: "Creează versurile, apoi apasă „Creează melodia”. Referința este valabilă o oră."
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "removeReference"
                    text: "Elimină referința"
                    flat: true
                    font.capitalization: Font.MixedCase
                    enabled: !page.s.songBusy
                    onClicked: page.s.clearReference()
                    FocusRing {}
                }
            }

            RowLayout {
                objectName: "pendingSong"
                visible: page.s.songPending
                Layout.fillWidth: true
                spacing: 8
                Button {
                    objectName: "resumeSong"
                    text: "Reia melodia în curs"
                    font.capitalization: Font.MixedCase
                    enabled: !page.s.songBusy
                    onClicked: {
                        page.revealSong = true
                        page.s.resumeSong()
                    }
                    FocusRing {}
                }
                Button {
                    objectName: "dismissSong"
                    text: "Renunță la urmărire"
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: page.s.dismissSong()
                    FocusRing {}
                }
            }

            SectionLabel { label: "Sursă" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: page.s.sourceLabels
                    ChoiceChip {
                        required property int index
                        required property string modelData
                        objectName: "source_" + index
                        label: modelData
                        selected: page.s.sourceIndex === index
                        enabled: !page.s.generating && !page.s.coverBusy && !page.s.translating && !page.s.songBusy
                        handler: () => page.s.chooseSource(index)
                    }
                }
            }

            GlassCard {
                Layout.fillWidth: true
                spacing: 10
                Caption { text: page.principal ? "Tema / promptul" : "Descrie tema" }
                AppTextArea {
                    id: themeField
                    objectName: "themeField"
                    Layout.fillWidth: true
                    placeholderText: "ex: o seară de vară lângă mare, dor de cineva plecat..."
                    Accessible.name: page.principal ? "Tema / promptul" : "Descrie tema"
                    text: page.s.theme
                    onTextChanged: page.s.theme = text
                    background.implicitHeight: 76
                }
                Caption { text: "Limba" }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: page.s.languages
                        ChoiceChip {
                            required property string modelData
                            objectName: "language_" + modelData
                            label: modelData
                            selected: page.s.language === modelData
                            handler: () => page.s.language = modelData
                        }
                    }
                }
                RowLayout {
                    visible: page.principal
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Caption { text: "Atmosferă" }
                        ComboBox {
                            objectName: "moodBox"
                            Layout.fillWidth: true
                            model: page.s.moods
                            currentIndex: page.s.moods.indexOf(page.s.mood)
                            onActivated: index => page.s.mood = page.s.moods[index]
                            Accessible.name: "Atmosferă"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Caption { text: "Gen" }
                        ComboBox {
                            objectName: "genreBox"
                            Layout.fillWidth: true
                            model: page.s.genres
                            currentIndex: page.s.genres.indexOf(page.s.genre)
                            onActivated: index => page.s.genre = page.s.genres[index]
                            Accessible.name: "Gen"
                        }
                    }
                }
                ColumnLayout {
                    visible: page.principal
                    Layout.fillWidth: true
                    spacing: 4
                    Caption { objectName: "stanzasCaption"; text: "Strofe: " + page.s.stanzas }
                    AppSlider {
                        objectName: "stanzasSlider"
                        Layout.fillWidth: true
                        from: 1; to: 8; stepSize: 1
                        snapMode: Slider.SnapAlways
                        value: page.s.stanzas
                        onMoved: page.s.stanzas = Math.round(value)
                        Accessible.name: "Strofe: " + page.s.stanzas
                    }
                    SwitchTile {
                        objectName: "chorusSwitch"
                        text: "Include refren"
                        checked: page.s.chorus
                        onToggled: page.s.chorus = checked
                    }
                    SwitchTile {
                        objectName: "repeatSwitch"
                        visible: page.s.chorus
                        text: "Refren care se repetă (melodios)"
                        checked: page.s.repeatChorus
                        onToggled: page.s.repeatChorus = checked
                    }
                    SwitchTile {
                        objectName: "rhymeSwitch"
                        text: "Rime și ritm constant"
                        checked: page.s.rhyme
                        onToggled: page.s.rhyme = checked
                    }
                }
            }

            GlassCard {
                objectName: "seedCard"
                visible: page.principal
                Layout.fillWidth: true
                spacing: 8
                Caption { text: "Începutul tău (opțional)" }
                Label {
                    Layout.fillWidth: true
                    text: "Scrie câteva versuri proprii, iar AI continuă de acolo."
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                AppTextArea {
                    objectName: "seedField"
                    Layout.fillWidth: true
                    placeholderText: "ex: Mă uit pe geam și plouă iar..."
                    Accessible.name: "Începutul tău (opțional)"
                    text: page.s.seedText
                    onTextChanged: page.s.seedText = text
                    background.implicitHeight: 96
                }
                SegmentedSelector {
                    objectName: "seedMode"
                    Layout.fillWidth: true
                    options: [{ label: "Ignoră", value: 0 }, { label: "Păstrează", value: 1 }, { label: "Inspiră-te", value: 2 }]
                    value: page.s.seedMode
                    onChosen: value => page.s.seedMode = value
                }
            }

            GradientButton {
                objectName: "generateButton"
                Layout.fillWidth: true
                label: "Generează versuri"
                glyph: "sparkles"
                busy: page.s.generating
                // Dimmed while anything else works on the lyric: pressing it would do nothing.
                handler: page.s.songBusy || page.s.coverBusy || page.s.translating ? null : () => {
                    page.forceActiveFocus()
                    page.s.generate()
                }
            }

            ErrorBanner {
                objectName: "errorBanner"
                visible: page.s.error !== ""
                Layout.fillWidth: true
                message: page.s.error
            }

            GlassCard {
                objectName: "resultCard"
                visible: page.s.hasResult
                Layout.fillWidth: true
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "resultTitle"
                        Layout.fillWidth: true
                        text: page.s.resultTitle
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        color: AppTheme.text
                        wrapMode: Text.Wrap
                    }
                    IconButton {
                        objectName: "copyButton"
                        glyph: "copy"
                        tip: "Copiază"
                        onClicked: page.s.copyLyric()
                    }
                }
                RoundedImage {
                    objectName: "cover"
                    visible: ready
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(parent.width, 320)
                    Layout.preferredHeight: visible ? Layout.preferredWidth : 0
                    source: page.s.coverUrl
                    radius: 18
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Coperta"
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.hairline }
                TextEdit {
                    objectName: "resultLyrics"
                    Layout.fillWidth: true
                    text: page.s.resultLyrics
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
                SectionLabel { visible: page.s.translation !== ""; label: "Traducere" }
                TextEdit {
                    objectName: "translationText"
                    visible: page.s.translation !== ""
                    Layout.fillWidth: true
                    text: page.s.translation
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
                        text: page.s.speaking ? "Oprește" : "Ascultă"
                        glyph: page.s.speaking ? "stop" : "headphones"
                        onClicked: page.s.toggleSpeak()
                    }
                    ActionChip {
                        objectName: "regenerateChip"
                        text: "Regenerează"
                        glyph: "refresh"
                        enabled: !page.s.generating && !page.s.songBusy
                        onClicked: page.s.generate()
                    }
                    ActionChip {
                        objectName: "editChip"
                        text: "Editează"
                        glyph: "edit"
                        enabled: !page.s.generating && !page.s.songBusy && !page.s.coverBusy && !page.s.translating
                        onClicked: editDialog.start()
                    }
                    ActionChip {
                        objectName: "saveChip"
                        text: "Salvează"
                        glyph: "save"
                        onClicked: page.s.saveToLibrary()
                    }
                    ActionChip {
                        objectName: "exportChip"
                        text: "Export .txt"
                        glyph: "document"
                        onClicked: page.s.exportTxt()
                    }
                    ActionChip {
                        objectName: "coverChip"
                        text: "Coperta"
                        glyph: "image"
                        busy: page.s.coverBusy
                        enabled: !page.s.coverBusy
                        onClicked: page.s.makeCover()
                    }
                    ActionChip {
                        objectName: "translateChip"
                        text: "Tradu"
                        glyph: "globe"
                        busy: page.s.translating
                        enabled: !page.s.translating
                        onClicked: if (!page.s.generating) translateDialog.start()
                    }
                }
                // The song section.
                RowLayout {
                    objectName: "songProgress"
                    visible: page.s.songBusy
                    Layout.fillWidth: true
                    spacing: 10
                    Spinner { implicitWidth: 24; implicitHeight: 24; stroke: 3 }
                    IconButton {
                        id: stopSongButton
                        objectName: "stopSong"
                        onActiveFocusChanged: if (!activeFocus && visible) page.followFocus = false // the user went elsewhere
                        glyph: "pause"
                        tip: "Oprește urmărirea"
                        onClicked: page.s.stopSong()
                    }
                    Label {
                        objectName: "songStatus"
                        Layout.fillWidth: true
                        text: page.s.songStatus
                        color: AppTheme.text
                        wrapMode: Text.Wrap
                    }
                }
                ColumnLayout {
                    visible: !page.s.songBusy && page.s.songs.length === 0
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField {
                        objectName: "referenceField"
                        Layout.fillWidth: true
                        placeholderText: "Inspirație: link audio sau fișier din Bibliotecă"
                        text: page.s.referenceUrl
                        onTextEdited: page.s.referenceUrl = text
                    }
                    GradientButton {
                        id: createSongButton
                        objectName: "createSong"
                        Layout.fillWidth: true
                        label: "Creează melodia (cu voce)"
                        glyph: "note"
                        gradient: ["#25F4EE", "#2BA8FF"]
                        handler: () => page.s.createSong()
                    }
                }
                ColumnLayout {
                    visible: !page.s.songBusy && page.s.songs.length > 0
                    Layout.fillWidth: true
                    spacing: 6
                    SectionLabel { label: "Melodii generate" }
                    Repeater {
                        id: songRows
                        model: page.s.songs
                        RowLayout {
                            required property int index
                            required property var modelData
                            property alias playButton: playButton
                            objectName: "songRow"
                            Layout.fillWidth: true
                            spacing: 8
                            IconButton {
                                id: playButton
                                objectName: "playSong"
                                glyph: modelData.playing ? "pause" : "play"
                                tip: modelData.playing ? "Pauză" : "Ascultă"
                                Accessible.name: tip + " varianta " + (index + 1)
                                onClicked: page.s.toggleSong(index)
                            }
                            Label {
                                text: "Varianta " + (index + 1)
                                color: AppTheme.text
                            }
                            Label {
                                objectName: "songSaved"
                                Layout.fillWidth: true
                                visible: modelData.saved
                                text: "· salvată"
                                color: AppTheme.muted
                                font.pixelSize: 13
                            }
                            Item { Layout.fillWidth: true; visible: !modelData.saved }
                            Spinner {
                                visible: modelData.saving
                                implicitWidth: 20; implicitHeight: 20; stroke: 2
                            }
                            IconButton {
                                objectName: "saveSong"
                                glyph: modelData.saved ? "check_circle" : "download"
                                tip: "Salvează"
                                Accessible.name: tip + " varianta " + (index + 1)
                                onClicked: page.s.saveSong(index)
                            }
                        }
                    }
                    Button {
                        objectName: "regenerateSong"
                        text: "Regenerează melodia"
                        flat: true
                        font.capitalization: Font.MixedCase
                        onClicked: page.s.createSong()
                        FocusRing {}
                    }
                }
            }
        }
    }

    Dialog {
        id: editDialog
        objectName: "editDialog"
        title: "Editează versurile"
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
            Label { text: "Titlu"; color: AppTheme.muted; font.pixelSize: 13 }
            AppTextField { id: editTitle; objectName: "editTitle"; Layout.fillWidth: true; Accessible.name: "Titlu" }
            Label { text: "Versuri"; color: AppTheme.muted; font.pixelSize: 13 }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(editLyrics.implicitHeight, 14 * 22 + 32)
                AppTextArea { id: editLyrics; objectName: "editLyrics"; Accessible.name: "Versuri" }
            }
        }
        footer: DialogButtonBox {
            Material.background: "transparent"
            Button { objectName: "editCancel"; text: "Anulează"; flat: true; font.capitalization: Font.MixedCase; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "editSave"; text: "Salvează"; flat: true; font.capitalization: Font.MixedCase; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: page.s.applyEdit(editTitle.text, editLyrics.text)
    }

    Dialog {
        id: translateDialog
        objectName: "translateDialog"
        title: "Tradu în…"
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
