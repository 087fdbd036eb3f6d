import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Universal

// The Universal page: a link from any site, then its video as MP4 or its audio as MP3.
AmbientBackground {
    id: page
    // Its own unless one is given (tests give theirs, with their own services).
    property UniversalScreenState screenState: UniversalScreenState
    // A link dropped on the window for this page.
    function receiveLink(link) { screenState.receiveLink(link) }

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
                glyph: "globe"
                title: "Universal"
                subtitle: qsTr("Instagram, Facebook, X, SoundCloud și altele")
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
                    placeholderText: qsTr("Lipește orice link video/audio…")
                    Accessible.name: qsTr("Link video sau audio")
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
                    handler: page.screenState.busy ? null : () => page.screenState.analyze()
                }
            }

            ErrorBanner {
                objectName: "errorBanner"
                visible: page.screenState.error !== ""
                Layout.fillWidth: true
                message: page.screenState.error
            }

            GlassCard {
                objectName: "infoCard"
                visible: page.screenState.hasInfo
                Layout.fillWidth: true
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    Item {
                        visible: page.screenState.thumbnail !== ""
                        Layout.preferredWidth: 76
                        Layout.preferredHeight: 56
                        Rectangle { anchors.fill: parent; radius: 10; color: AppTheme.field }
                        Image {
                            objectName: "thumbnail"
                            anchors.fill: parent
                            source: page.screenState.thumbnail
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                            sourceSize.width: 152
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: false
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 4
                        Label {
                            objectName: "infoTitle"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: page.screenState.title
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            color: AppTheme.text
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Layout.preferredHeight: contentHeight
                        }
                        Label {
                            objectName: "infoUploader"
                            visible: page.screenState.uploader !== ""
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: page.screenState.uploader
                            font.pixelSize: 13
                            color: AppTheme.secondary
                            elide: Text.ElideRight
                        }
                        // Which road the save takes: the backend, TikTok, or the local yt-dlp.
                        Label {
                            objectName: "infoRoad"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: page.screenState.road
                            font.pixelSize: 12
                            color: AppTheme.muted
                            elide: Text.ElideRight
                            Accessible.name: text
                        }
                        Label {
                            objectName: "formatNote"
                            visible: text !== ""
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: page.screenState.formatNote
                            font.pixelSize: 12
                            color: AppTheme.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                RowLayout {
                    visible: !page.screenState.downloading
                    Layout.fillWidth: true
                    spacing: 12
                    GradientButton {
                        objectName: "videoButton"
                        Layout.fillWidth: true
                        label: qsTr("Video")
                        glyph: "film"
                        handler: page.screenState.busy ? null : () => page.screenState.download("video")
                    }
                    GradientButton {
                        objectName: "mp3Button"
                        Layout.fillWidth: true
                        label: "MP3"
                        glyph: "note"
                        handler: page.screenState.busy ? null : () => page.screenState.download("audio")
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
                glyph: "globe"
                text: qsTr("Funcționează cu zeci de site-uri.\nLipește un link și analizează.")
            }
        }
    }
}
