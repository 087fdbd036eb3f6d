import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// "Proiectele mele": the saved lyric projects, searched, opened, deleted with an undo.
AmbientBackground {
    id: page
    readonly property SavedLyricsScreenState screenState: SavedLyricsScreenState

    Component.onCompleted: {
        screenState.search = ""
        // Once the page is in its window: typing searches at once.
        Qt.callLater(() => search.forceActiveFocus())
    }

    Connections {
        target: page.screenState
        function onDeleted(id) {
            const state = page.screenState
            Snack.offer(qsTr("Proiect șters."), qsTr("Anulează"), () => state.undo(id))
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 12
            spacing: 8
            IconButton {
                objectName: "backButton"
                glyph: "arrow_back"
                tip: qsTr("Înapoi")
                glyphColor: AppTheme.text
                onClicked: Navigator.back()
            }
            Label { text: qsTr("Proiectele mele"); font.pixelSize: 20; font.weight: Font.Bold; color: AppTheme.text }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 900
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 12

            AppTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                glyph: "search"
                placeholderText: qsTr("Caută titlu sau versuri")
                onTextEdited: page.screenState.search = text
                KeyNavigation.down: list
            }

            Label {
                objectName: "loadWarning"
                visible: page.screenState.warning !== ""
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: page.screenState.warning
                color: AppTheme.error
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "emptyText"
                visible: list.count === 0
                Layout.fillWidth: true
                Layout.topMargin: 24
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Nu am găsit proiecte. Salvează versurile generate pentru a începe.")
                color: AppTheme.muted
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }

            ListView {
                id: list
                objectName: "projectList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 8
                // Room for a focused row's ring, which is drawn just outside the row.
                topMargin: 4
                bottomMargin: 24
                model: page.screenState.projects
                keyNavigationEnabled: true
                activeFocusOnTab: true
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string title
                    required property string lyric
                    objectName: "projectRow"
                    x: 4
                    width: ListView.view.width - 8
                    padding: 14
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: title
                    FocusRing { radius: 17 }
                    background: Rectangle {
                        radius: 14
                        color: row.hovered ? AppTheme.raised : AppTheme.alpha(AppTheme.surface, 0.85)
                        border.color: AppTheme.hairline
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                objectName: "projectTitle"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: row.title
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: AppTheme.text
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "projectText"
                                Layout.fillWidth: true
                                Layout.preferredHeight: contentHeight
                                textFormat: Text.PlainText
                                text: row.lyric
                                font.pixelSize: 13
                                color: AppTheme.muted
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                            }
                        }
                        IconButton {
                            objectName: "deleteButton"
                            glyph: "delete"
                            tip: qsTr("Șterge proiectul")
                            onClicked: page.screenState.remove(row.index)
                        }
                    }
                    onClicked: {
                        const project = page.screenState.projectFor(index)
                        if (project)
                            Navigator.showProject(project)
                    }
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Keys.onDeletePressed: page.screenState.remove(row.index)
                }
            }
        }
    }
    Keys.onEscapePressed: Navigator.back()
}
