import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Tiktok

// The TikTok page: a post's video without the watermark, its audio as MP3, or its images.
AmbientBackground {
    id: page
    // Its own unless one is given (tests give theirs, with their own services).
    property TiktokScreenState screenState: TiktokScreenState
    // A link dropped on the window for this page.
    function receiveLink(link) { screenState.receiveLink(link) }
    property int savingRow: -1

    Connections {
        target: page.screenState
        function onSnack(text) { Snack.show(text) }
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

    PageFlickable {
        id: flick
        anchors.fill: parent
        bottomMargin: 96 // room to scroll the card above a snack bar
        contentHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            x: 24; y: 24
            width: parent.width - 48
            spacing: 18

            FeatureHeader {
                Layout.fillWidth: true
                glyph: "film"
                title: qsTr("TikTok downloader")
                subtitle: qsTr("Video fără watermark, MP3 sau imagini")
            }

            GlassCard {
                Layout.fillWidth: true
                spacing: 12
                AppTextField {
                    id: linkField
                    objectName: "linkField"
                    Layout.fillWidth: true
                    glyph: "link"
                    rightPadding: pasteButton.width + 16
                    placeholderText: "https://www.tiktok.com/@user/video/..."
                    Accessible.name: qsTr("Link TikTok") // what it is, not its sample address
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
                GradientButton {
                    objectName: "analyzeButton"
                    Layout.fillWidth: true
                    label: qsTr("Analizează")
                    glyph: "search"
                    busy: page.screenState.busy
                    handler: page.screenState.busy ? null : () => page.screenState.resolve()
                }
            }

            ErrorBanner {
                objectName: "errorBanner"
                visible: page.screenState.error !== ""
                Layout.fillWidth: true
                message: page.screenState.error
            }

            GlassCard {
                objectName: "resultCard"
                visible: page.screenState.hasResult
                Layout.fillWidth: true
                spacing: 12

                Image {
                    id: cover
                    objectName: "cover"
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? 170 : 0
                    source: page.screenState.cover
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    // An image that cannot be loaded takes no room.
                    visible: page.screenState.cover !== "" && status === Image.Ready
                    sourceSize.width: 720
                    clip: true
                }
                Label {
                    objectName: "resultTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: page.screenState.title
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: AppTheme.text
                    wrapMode: Text.Wrap
                    Layout.preferredHeight: contentHeight
                }
                Label {
                    objectName: "resultAuthor"
                    visible: page.screenState.author !== ""
                    textFormat: Text.PlainText
                    text: page.screenState.author
                    font.pixelSize: 13
                    color: AppTheme.secondary
                }

                // The rows stay while a file is saved (dimmed, a press waits for the save), so the
                // page keeps its height, its place and the keyboard's place on a row.
                Repeater {
                    model: page.screenState.rows
                    ItemDelegate {
                        id: row
                        required property string label
                        required property string glyph
                        required property string kind
                        required property int index
                        objectName: "row" + index
                        Layout.fillWidth: true
                        padding: 12
                        focusPolicy: Qt.StrongFocus
                        readonly property bool saving: page.screenState.downloading && page.savingRow === index
                        opacity: page.screenState.downloading && !saving ? 0.45 : 1
                        Accessible.name: label
                        FocusRing { radius: 15 }
                        background: Rectangle {
                            radius: 12
                            color: row.hovered ? AppTheme.raised : AppTheme.field
                            border.color: AppTheme.hairline
                            // The save it started, where the user is looking.
                            Rectangle {
                                visible: row.saving
                                anchors { left: parent.left; bottom: parent.bottom; margins: 2 }
                                height: 3
                                radius: 1.5
                                width: (parent.width - 4) * Math.max(0.04, page.screenState.progress)
                                color: AppTheme.secondary
                            }
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { glyph: row.glyph; size: 20; color: AppTheme.secondary }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: row.label
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: AppTheme.text
                                elide: Text.ElideRight
                            }
                            Icon {
                                glyph: row.kind === "inspire" ? "copy" : "download"
                                size: 20
                                color: AppTheme.muted
                            }
                        }
                        onClicked: {
                            if (!page.screenState.downloading)
                                page.savingRow = index
                            page.screenState.runRow(index)
                        }
                    }
                }

                SaveProgress {
                    visible: page.screenState.downloading
                    Layout.fillWidth: true
                    progress: page.screenState.progress
                    text: page.screenState.progressText
                }
            }

            EmptyState {
                objectName: "emptyState"
                visible: page.screenState.showEmpty
                Layout.fillWidth: true
                glyph: "film"
                text: qsTr("Lipește un link TikTok ca să descarci\nvideo fără watermark, MP3 sau imagini.")
            }
        }
    }
}
