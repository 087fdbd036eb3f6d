import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Player
import Sonivra.Lyrics

// One saved project: cover, lyric, translation, songs; edited, copied, played, exported.
AmbientBackground {
    id: page
    // Made for this project by the saved projects page; deleted with the page.
    property ProjectScreenState screenState
    Component.onDestruction: if (screenState) screenState.closeAndDelete()

    Connections {
        target: page.screenState
        function onSnack(text) { Snack.show(text) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 8
            IconButton {
                objectName: "backButton"
                glyph: "arrow_back"
                tip: qsTr("Înapoi")
                glyphColor: AppTheme.text
                onClicked: Navigator.back()
            }
            Label {
                objectName: "projectTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: page.screenState.title
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppTheme.text
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "editButton"
                glyph: page.screenState.editing ? "save" : "edit"
                tip: page.screenState.editing ? qsTr("Salvează modificările") : qsTr("Editează versurile")
                enabled: !page.screenState.saving
                onClicked: page.screenState.editOrSave()
            }
            IconButton {
                objectName: "copyButton"
                glyph: "copy"
                tip: qsTr("Copiază")
                onClicked: page.screenState.copyLyric()
            }
        }

        PageFlickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 32

            ColumnLayout {
                id: column
                width: Math.min(flick.width - 32, 860)
                x: (flick.width - width) / 2
                y: 8
                spacing: 14

                Image {
                    objectName: "cover"
                    visible: page.screenState.hasCover && !page.screenState.coverMissing
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? Math.min(240, implicitHeight * width / Math.max(1, implicitWidth)) : 0
                    source: page.screenState.coverUrl
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Coperta")
                }
                Label {
                    objectName: "coverMissing"
                    visible: page.screenState.coverMissing
                    text: qsTr("Coperta nu mai este în folder.")
                    color: AppTheme.muted
                    font.pixelSize: 13
                }

                // Viewing.
                TextEdit {
                    objectName: "lyricText"
                    visible: !page.screenState.editing
                    Layout.fillWidth: true
                    text: page.screenState.text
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
                ColumnLayout {
                    visible: !page.screenState.editing && page.screenState.translation !== ""
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.hairline }
                    Label { text: qsTr("Traducere"); font.pixelSize: 15; font.weight: Font.Bold; color: AppTheme.text }
                    TextEdit {
                        objectName: "translationText"
                        Layout.fillWidth: true
                        text: page.screenState.translation
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        color: AppTheme.text
                        selectionColor: AppTheme.alpha(AppTheme.primary, 0.4)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        activeFocusOnTab: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                // Editing.
                ColumnLayout {
                    visible: page.screenState.editing
                    Layout.fillWidth: true
                    spacing: 8
                    Label { text: qsTr("Titlu"); color: AppTheme.muted; font.pixelSize: 13 }
                    AppTextField {
                        objectName: "titleField"
                        Layout.fillWidth: true
                        text: page.screenState.titleField
                        Accessible.name: qsTr("Titlu")
                        onTextEdited: page.screenState.titleField = text
                    }
                    Label { text: qsTr("Versuri"); color: AppTheme.muted; font.pixelSize: 13 }
                    AppTextArea {
                        objectName: "lyricField"
                        Layout.fillWidth: true
                        text: page.screenState.textField
                        Accessible.name: qsTr("Versuri")
                        onTextChanged: page.screenState.textField = text
                    }
                    Label { text: qsTr("Traducere"); color: AppTheme.muted; font.pixelSize: 13 }
                    AppTextArea {
                        objectName: "translationField"
                        Layout.fillWidth: true
                        text: page.screenState.translationField
                        Accessible.name: qsTr("Traducere")
                        onTextChanged: page.screenState.translationField = text
                    }
                }

                Repeater {
                    id: songRows
                    model: page.screenState.songs
                    ItemDelegate {
                        id: songRow
                        required property int index
                        required property string title
                        objectName: "songRow"
                        Layout.fillWidth: true
                        padding: 12
                        // Variants of one song share its title: each says which it is.
                        readonly property string variant: songRows.count > 1 ? qsTr("varianta %1").arg(index + 1) : ""
                        // Filled from the last: a title holding "%2" is not taken for a place to fill.
                        Accessible.name: variant ? qsTr("Ascultă %1, %2").replace("%2", () => variant).replace("%1", () => title)
                                                 : qsTr("Ascultă %1").arg(title)
                        FocusRing { radius: 15 }
                        background: Rectangle {
                            radius: 12
                            color: parent.hovered ? AppTheme.raised : AppTheme.alpha(AppTheme.surface, 0.85)
                            border.color: AppTheme.hairline
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { glyph: "play"; size: 22; color: AppTheme.secondary }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: songRow.title + (songRow.variant ? " · " + songRow.variant : "")
                                color: AppTheme.text
                                font.pixelSize: 14
                                elide: Text.ElideRight
                            }
                        }
                        onClicked: page.screenState.play(index)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }

                Button {
                    objectName: "exportButton"
                    text: qsTr("Exportă proiectul (.json)")
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: page.screenState.exportProject()
                    FocusRing {}
                }
            }
        }

        GlobalPlayer {
            id: playerBar
            objectName: "playerBar"
            Layout.fillWidth: true
        }
    }
    Binding {
        target: Snack
        property: "bottomInset"
        value: playerBar.height
        when: page.StackView.status === StackView.Active
        restoreMode: Binding.RestoreValue
    }
    Keys.onEscapePressed: Navigator.back()
}
