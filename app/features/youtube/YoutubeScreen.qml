import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Youtube

// The YouTube page: a link, a search or a playlist, in M4A or MP3, with a preview.
AmbientBackground {
    id: page
    // Its own unless one is given (tests give theirs, with their own services).
    property YoutubeScreenState screenState: YoutubeScreenState
    // A link dropped on the window for this page.
    function receiveLink(link) { screenState.receiveLink(link) }

    Connections {
        target: page.screenState
        function onSnack(text) {
            Snack.show(text)
            // The card whose button caused it stays above the bar at the window's bottom.
            const card = audioCard.visible ? audioCard : (playlistCard.visible ? playlistCard : null)
            if (card)
                flick.bringIntoView(card, page.snackReserve())
        }
        function onChanged() {
            // A card that appears (a picked search result: below the tiles) is scrolled to.
            const shown = page.screenState.card.hasAudio
            if (shown && !page.audioShown)
                flick.reveal(audioCard, 0)
            page.audioShown = shown
        }
        // A field gives up the keyboard (its text is taken); a button pressed from the keyboard keeps it.
        function onDropFocus() {
            const focused = page.Window.activeFocusItem
            if (focused && focused.cursorPosition !== undefined)
                page.forceActiveFocus()
        }
        function onPasted() {
            linkField.cursorPosition = linkField.length
            linkField.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    property bool audioShown: false
    // How far the window's snack bar reaches above this page's bottom edge.
    function snackReserve() {
        const bottom = page.mapToItem(null, 0, page.height).y
        return Math.max(0, bottom - (page.Window.height - Snack.bottomInset - 96)) + 12
    }

    PageFlickable {
        id: flick
        anchors.fill: parent
        // Room to scroll the last card above a snack bar.
        bottomMargin: 96
        contentHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            x: 24; y: 24
            width: parent.width - 48
            spacing: 18

            FeatureHeader {
                Layout.fillWidth: true
                glyph: "equalizer"
                title: qsTr("YouTube → Audio")
                subtitle: qsTr("M4A direct sau MP3 — link ori ID")
            }

            GlassCard {
                Layout.fillWidth: true
                spacing: 12

                SegmentedSelector {
                    objectName: "modeSelector"
                    Layout.fillWidth: true
                    value: page.screenState.mode
                    options: [
                        { label: qsTr("Link"), value: YoutubeScreenState.Link, glyph: "link" },
                        { label: qsTr("Caută"), value: YoutubeScreenState.Search, glyph: "search" },
                        { label: qsTr("Listă"), value: YoutubeScreenState.List, glyph: "playlist" }
                    ]
                    onChosen: value => page.screenState.chooseMode(value)
                }

                // The link field serves Link and Listă with the same text.
                AppTextField {
                    id: linkField
                    objectName: "linkField"
                    visible: page.screenState.mode !== YoutubeScreenState.Search
                    Layout.fillWidth: true
                    glyph: page.screenState.mode === YoutubeScreenState.List ? "playlist" : "link"
                    rightPadding: pasteButton.width + 16
                    placeholderText: page.screenState.mode === YoutubeScreenState.List ? qsTr("Link playlist YouTube (…&list=…)")
                                                        : qsTr("https://youtube.com/watch?v=...  sau  ID")
                    // Named for what it is, not by its sample address.
                    Accessible.name: page.screenState.mode === YoutubeScreenState.List ? qsTr("Link playlist YouTube") : qsTr("Link YouTube sau ID")
                    Accessible.description: placeholderText
                    text: page.screenState.linkText
                    onTextEdited: page.screenState.linkText = text
                    PasteButton {
                        id: pasteButton
                        objectName: "pasteButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        handler: () => page.screenState.paste()
                    }
                }
                AppTextField {
                    id: searchField
                    objectName: "searchField"
                    visible: page.screenState.mode === YoutubeScreenState.Search
                    Layout.fillWidth: true
                    glyph: "search"
                    placeholderText: qsTr("Caută o melodie după nume…")
                    EnterKey.type: Qt.EnterKeySearch
                    text: page.screenState.searchText
                    onTextEdited: page.screenState.searchText = text
                    onAccepted: page.screenState.search()
                }

                Label {
                    Layout.topMargin: 4
                    text: qsTr("Format")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: AppTheme.muted
                }
                SegmentedSelector {
                    objectName: "formatSelector"
                    Layout.fillWidth: true
                    value: page.screenState.format
                    options: [
                        { label: "M4A", value: "m4a", glyph: "flash" },
                        { label: "MP3", value: "mp3", glyph: "note" }
                    ]
                    onChosen: value => page.screenState.chooseFormat(value)
                }
                Label {
                    visible: page.screenState.format === "mp3"
                    text: qsTr("Calitate (kbps)")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: AppTheme.muted
                }
                Flow {
                    visible: page.screenState.format === "mp3"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: page.screenState.qualities
                        ChoiceChip {
                            required property string modelData
                            objectName: "quality" + modelData
                            label: modelData
                            selected: page.screenState.quality === modelData
                            handler: () => page.screenState.chooseQuality(modelData)
                        }
                    }
                }
                Label {
                    visible: page.screenState.format !== "mp3"
                    Layout.fillWidth: true
                    text: qsTr("M4A păstrează sunetul AAC al sursei, fără conversie.")
                    font.pixelSize: 13
                    color: AppTheme.muted
                    wrapMode: Text.Wrap
                }

                GradientButton {
                    objectName: "mainButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    label: page.screenState.mainLabel
                    glyph: page.screenState.mainGlyph
                    busy: page.screenState.mainBusy
                    handler: page.screenState.mainEnabled ? () => page.screenState.runMain() : null
                }
            }

            ColumnLayout {
                visible: page.screenState.mode === YoutubeScreenState.Search && page.screenState.songs.results.count > 0
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: page.screenState.songs.results
                    ResultTile {
                        required property var model
                        required property int index
                        Layout.fillWidth: true
                        result: model
                        onClicked: page.screenState.pickResult(index)
                    }
                }
            }

            PlaylistCard {
                id: playlistCard
                visible: page.screenState.mode === YoutubeScreenState.List && page.screenState.playlist.loaded
                Layout.fillWidth: true
                screenState: page.screenState
            }

            ErrorBanner {
                objectName: "errorBanner"
                visible: page.screenState.error !== ""
                Layout.fillWidth: true
                message: page.screenState.error
            }
            // What one press can do about it, and what that does.
            Label {
                objectName: "errorActionNote"
                visible: page.screenState.errorAction !== ""
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: page.screenState.errorActionNote
                color: AppTheme.muted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            GradientButton {
                objectName: "errorAction"
                visible: page.screenState.errorAction !== ""
                Layout.fillWidth: true
                label: page.screenState.errorAction
                glyph: "refresh"
                busy: page.screenState.errorActionBusy
                handler: page.screenState.errorActionBusy ? null : () => page.screenState.takeErrorAction()
            }

            AudioCard {
                id: audioCard
                visible: page.screenState.card.hasAudio
                Layout.fillWidth: true
                screenState: page.screenState
            }

            EmptyState {
                objectName: "emptyState"
                visible: page.screenState.showEmpty
                Layout.fillWidth: true
                glyph: "headphones"
                text: qsTr("Lipește un link YouTube și alege formatul.\nM4A se descarcă fără conversie.")
            }
        }
    }
}
