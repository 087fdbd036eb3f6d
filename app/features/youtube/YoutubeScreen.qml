import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra

// The YouTube page: a link, a search or a playlist, in M4A or MP3, with a preview.
AmbientBackground {
    id: page
    // Its own unless one is given (tests give theirs, with their own services).
    property YoutubeScreenState screenState: YoutubeScreenState {}

    Connections {
        target: page.screenState
        function onSnack(text) { Snack.show(text) }
        function onDropFocus() { page.forceActiveFocus() }
        function onPasted() { linkField.cursorPosition = linkField.length }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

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

            GlassCard {
                Layout.fillWidth: true
                spacing: 12

                SegmentedSelector {
                    objectName: "modeSelector"
                    Layout.fillWidth: true
                    value: String(page.screenState.mode)
                    options: [
                        { label: "Link", value: "0", glyph: "link" },
                        { label: "Caută", value: "1", glyph: "search" },
                        { label: "Listă", value: "2", glyph: "playlist" }
                    ]
                    onChosen: value => page.screenState.chooseMode(Number(value))
                }

                // The link field serves Link and Listă with the same text.
                AppTextField {
                    id: linkField
                    objectName: "linkField"
                    visible: page.screenState.mode !== 1
                    Layout.fillWidth: true
                    glyph: page.screenState.mode === 2 ? "playlist" : "link"
                    rightPadding: pasteButton.width + 16
                    placeholderText: page.screenState.mode === 2 ? "Link playlist YouTube (…&list=…)"
                                                        : "https://youtube.com/watch?v=...  sau  ID"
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
                    visible: page.screenState.mode === 1
                    Layout.fillWidth: true
                    glyph: "search"
                    placeholderText: "Caută o melodie după nume…"
                    EnterKey.type: Qt.EnterKeySearch
                    text: page.screenState.searchText
                    onTextEdited: page.screenState.searchText = text
                    onAccepted: page.screenState.search()
                }

                Label {
                    Layout.topMargin: 4
                    text: "Format"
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
                    text: "Calitate (kbps)"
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
                    text: "M4A păstrează sunetul AAC al sursei, fără conversie."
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
                visible: page.screenState.mode === 1 && page.screenState.results.length > 0
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: page.screenState.mode === 1 ? page.screenState.results : []
                    ResultTile {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        result: modelData
                        onClicked: page.screenState.pickResult(index)
                    }
                }
            }

            PlaylistCard {
                visible: page.screenState.mode === 2 && page.screenState.hasPlaylist
                Layout.fillWidth: true
                screenState: page.screenState
            }

            ErrorBanner {
                objectName: "errorBanner"
                visible: page.screenState.error !== ""
                Layout.fillWidth: true
                message: page.screenState.error
            }

            AudioCard {
                visible: page.screenState.hasAudio
                Layout.fillWidth: true
                screenState: page.screenState
            }

            EmptyState {
                objectName: "emptyState"
                visible: page.screenState.showEmpty
                Layout.fillWidth: true
                glyph: "headphones"
                text: "Lipește un link YouTube și alege formatul.\nM4A se descarcă fără conversie."
            }
        }
    }
}
