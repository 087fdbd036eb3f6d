import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Editor

// The editor: cut a range, shift the pitch, hear the processed preview, save a new file.
AmbientBackground {
    id: page
    // Made for this file by the library; closed and deleted with the page.
    property EditorScreenState screenState
    readonly property bool known: screenState && screenState.duration > 0
    Component.onDestruction: if (screenState) screenState.closeAndDelete()

    PageFlickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 48, 760)
            x: (parent.width - width) / 2
            y: 16
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                IconButton {
                    objectName: "backButton"
                    glyph: "arrow_back"
                    tip: qsTr("Înapoi")
                    glyphColor: AppTheme.text
                    onClicked: Navigator.back()
                }
                Label { text: qsTr("Editor"); font.pixelSize: 20; font.weight: Font.Bold; color: AppTheme.text }
            }

            GlassCard {
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Icon { glyph: page.screenState.video ? "film" : "note"; size: 26; color: AppTheme.secondary }
                    Label {
                        objectName: "fileName"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: page.screenState.name
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: AppTheme.text
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.preferredHeight: contentHeight
                    }
                }
            }

            GlassCard {
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    PreviewButton {
                        objectName: "playButton"
                        enabled: page.known && !page.screenState.processing
                        playing: page.screenState.previewPlaying
                        handler: () => page.screenState.togglePlay()
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Previzualizarea procesează selecția cu același pitch și tempo ca fișierul exportat.")
                            font.pixelSize: 13
                            color: AppTheme.muted
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "timeText"
                            textFormat: Text.PlainText
                            text: page.screenState.timeText
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: AppTheme.text
                        }
                    }
                }
            }

            SectionLabel { text: qsTr("Taie (trim)") }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Label { textFormat: Text.PlainText; text: qsTr("Start: %1").arg(page.screenState.clockText(page.screenState.start)); color: AppTheme.text }
                Label { textFormat: Text.PlainText; text: qsTr("Durată: %1").arg(page.screenState.clockText(page.screenState.end - page.screenState.start)); color: AppTheme.text }
                Label { textFormat: Text.PlainText; text: qsTr("Sfârșit: %1").arg(page.screenState.clockText(page.screenState.end)); color: AppTheme.text }
            }
            // The thumbs' times above them, while the slider is in use.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 16
                Layout.bottomMargin: -12
                Repeater {
                    model: [range.first, range.second]
                    Label {
                        required property var modelData
                        visible: page.known && (modelData.pressed || modelData.handle.activeFocus || range.hovered)
                        x: range.leftPadding + modelData.visualPosition * (range.availableWidth - modelData.handle.width)
                           + modelData.handle.width / 2 - width / 2
                        textFormat: Text.PlainText
                        text: page.screenState.clockText(modelData.value * range.span)
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: AppTheme.text
                    }
                }
            }
            RangeSlider {
                id: range
                objectName: "rangeSlider"
                // In fractions of the duration, so the two values never wait for the end of the scale.
                readonly property real span: page.known ? page.screenState.duration : 1
                Layout.fillWidth: true
                enabled: page.known && !page.screenState.processing
                from: 0
                to: 1
                stepSize: page.known ? Math.min(1, 1 / span) : 0 // a second per arrow key
                snapMode: RangeSlider.NoSnap
                first.onMoved: page.screenState.chooseRange(first.value * span, second.value * span)
                second.onMoved: page.screenState.chooseRange(first.value * span, second.value * span)
                Accessible.name: qsTr("Selecția: %1 – %2").arg(page.screenState.clockText(page.screenState.start))
                                                          .arg(page.screenState.clockText(page.screenState.end))
                // From the state's own duration: `span` may not have heard the news yet.
                function follow() {
                    const d = page.screenState.duration
                    if (d > 0)
                        setValues(page.screenState.start / d, page.screenState.end / d)
                    else
                        setValues(0, 1)
                }
                Component.onCompleted: follow()
                Connections {
                    target: page.screenState
                    function onChanged() { range.follow() }
                }
            }
            // The file's waveform under the slider's track: the selection lit, the preview's place as a line.
            Item {
                objectName: "waveform"
                visible: page.screenState.waveformLoading || page.screenState.peaks.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Forma de undă a fișierului")

                Item {
                    id: track
                    readonly property real handle: range.first.handle ? range.first.handle.width : 0
                    x: range.leftPadding + handle / 2
                    width: range.availableWidth - handle
                    height: parent.height
                    function at(seconds) { return page.known ? width * seconds / page.screenState.duration : 0 }

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Qt.rgba(1, 1, 1, 0.04)
                    }
                    Rectangle {
                        visible: page.screenState.waveformLoading
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: AppTheme.muted
                        opacity: 0.5
                    }
                    WaveformView {
                        anchors.fill: parent
                        peaks: page.screenState.peaks
                        color: AppTheme.muted
                        opacity: 0.55
                    }
                    // The selected part again, in full colour.
                    Item {
                        x: track.at(page.screenState.start)
                        width: Math.max(0, track.at(page.screenState.end) - x)
                        height: parent.height
                        clip: true
                        Rectangle { anchors.fill: parent; color: AppTheme.primary; opacity: 0.14 }
                        WaveformView {
                            x: -parent.x
                            width: track.width
                            height: track.height
                            peaks: page.screenState.peaks
                            color: AppTheme.secondary
                        }
                    }
                    Rectangle {
                        objectName: "positionLine"
                        visible: page.screenState.previewPlaying || page.screenState.previewPosition > 0
                        x: track.at(page.screenState.start + page.screenState.previewPosition) - width / 2
                        width: 2
                        height: parent.height
                        color: AppTheme.text
                    }
                }
            }
            Label {
                visible: !page.known
                text: qsTr("Se citește durata…")
                font.pixelSize: 13
                color: AppTheme.muted
            }

            SectionLabel { objectName: "pitchTitle"; text: page.screenState.pitchText }
            AppSlider {
                objectName: "pitchSlider"
                Layout.fillWidth: true
                enabled: !page.screenState.processing
                from: -12
                to: 12
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: page.screenState.pitch
                onMoved: page.screenState.choosePitch(value)
                Accessible.name: page.screenState.pitchText
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Pitch-ul se procesează pe dispozitiv, păstrând tempo-ul. Previzualizarea și exportul folosesc aceleași setări.")
                font.pixelSize: 13
                color: AppTheme.muted
                wrapMode: Text.Wrap
            }

            RowLayout {
                visible: page.screenState.processing
                Layout.fillWidth: true
                spacing: 12
                Spinner {
                    objectName: "processingProgress"
                    implicitWidth: 28
                    implicitHeight: 28
                    stroke: 3
                    value: page.screenState.progress
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Procesez pe dispozitiv…")
                    color: AppTheme.text
                }
                Button {
                    objectName: "cancelButton"
                    text: qsTr("Anulează")
                    font.capitalization: Font.MixedCase
                    onClicked: page.screenState.cancel()
                    FocusRing {}
                }
            }
            GradientButton {
                objectName: "saveButton"
                visible: !page.screenState.processing
                Layout.fillWidth: true
                label: qsTr("Salvează editat")
                glyph: "download"
                handler: page.known ? () => page.screenState.process() : null
            }

            ErrorBanner {
                objectName: "messageBanner"
                visible: page.screenState.message !== ""
                Layout.fillWidth: true
                message: page.screenState.message
                success: page.screenState.message.startsWith("Salvat: ")
            }
        }
    }
    Keys.onEscapePressed: Navigator.back()
}
