import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// Karaoke: the file plays while its synced lyrics follow, the line being sung in the middle.
AmbientBackground {
    id: page
    // Made for this file by the library; closed and deleted with the page.
    property KaraokeScreenState screenState
    readonly property KaraokeScreenState s: screenState
    Component.onDestruction: if (screenState) screenState.closeAndDelete()
    Keys.onEscapePressed: Navigator.back()

    // The list's top margin, which the scroll target counts in.
    readonly property int listMargin: 40

    // The middle of the current row to the middle of the view; nothing before the first line.
    function scrollToCurrent() {
        const index = s.current
        if (index < 0 || !lyrics.visible || rows.count <= index)
            return
        const row = rows.itemAt(index)
        if (!row)
            return
        const rowHeight = row.height > 0 ? row.height : 26
        const target = row.y + listMargin - lyrics.height / 2 + rowHeight / 2
        scroll.to = Math.max(0, Math.min(target, Math.max(0, lyrics.contentHeight - lyrics.height)))
        scroll.restart()
    }
    Connections {
        target: page.s
        function onCurrentChanged() { page.scrollToCurrent() }
        function onListCandidates() { candidateSheet.open() }
        function onSnack(text) { Snack.show(text) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            IconButton {
                objectName: "closeButton"
                glyph: "expand_more"
                tip: qsTr("Închide")
                glyphColor: AppTheme.text
                onClicked: Navigator.back()
            }
            Label {
                objectName: "fileName"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: page.s.name
                font.pixelSize: 17
                font.weight: Font.Bold
                color: AppTheme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                implicitWidth: 44; implicitHeight: 44
                Spinner { anchors.centerIn: parent; width: 22; height: 22; visible: page.s.searching }
                IconButton {
                    id: chooseButton
                    objectName: "chooseLyrics"
                    anchors.fill: parent
                    visible: !page.s.searching
                    glyph: "search"
                    tip: qsTr("Alege alte versuri")
                    glyphColor: AppTheme.text
                    onClicked: queryDialog.start()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Spinner {
                objectName: "loading"
                anchors.centerIn: parent
                width: 40; height: 40
                visible: page.s.loading
            }

            ColumnLayout {
                objectName: "messageView"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                visible: !page.s.loading && page.s.message !== ""
                spacing: 12
                Icon { Layout.alignment: Qt.AlignHCenter; glyph: "lyrics"; size: 48 }
                Label {
                    objectName: "message"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: page.s.message
                    color: AppTheme.text
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                // The chooser one press away: the candidates already found, else a new search.
                Button {
                    id: chooseFromMessage
                    objectName: "chooseFromMessage"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Alege alte versuri")
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: AppTheme.secondary
                    onClicked: page.s.candidates.count > 0 ? candidateSheet.open() : queryDialog.start()
                    FocusRing {}
                }
                Button {
                    objectName: "syncFromMessage"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Sincronizează")
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: AppTheme.secondary
                    Accessible.description: qsTr("Potrivește versurile cu muzica, vers cu vers")
                    onClicked: syncDialog.start()
                    FocusRing {}
                }
            }

            Flickable {
                id: lyrics
                objectName: "lyrics"
                anchors.fill: parent
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Versuri")
                visible: !page.s.loading && page.s.message === ""
                clip: true
                contentWidth: width
                contentHeight: lines.height + 2 * page.listMargin
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onHeightChanged: page.scrollToCurrent()
                NumberAnimation {
                    id: scroll
                    target: lyrics
                    property: "contentY"
                    duration: 350
                    easing.type: Easing.OutCubic
                }

                Column {
                    id: lines
                    x: 24
                    y: page.listMargin
                    width: lyrics.width - 48
                    Repeater {
                        id: rows
                        model: page.s.lineTexts
                        Item {
                            id: row
                            required property int index
                            required property string text
                            readonly property bool isCurrent: index === page.s.current
                            objectName: "line_" + index
                            width: lines.width
                            // Read by assistive technology as a list whose selected item is the
                            // line being sung.
                            Accessible.role: Accessible.ListItem
                            Accessible.name: text
                            Accessible.selectable: true
                            Accessible.selected: isCurrent
                            // Every row is as tall as its text in the highlighted style, so the
                            // rows never move when the highlight does.
                            height: measure.height + 28
                            // Rows fade out in the top and bottom 15 % of the view.
                            readonly property real middle: y + page.listMargin + height / 2 - lyrics.contentY
                            opacity: Math.max(0, Math.min(1, Math.min(middle, lyrics.height - middle) / (lyrics.height * 0.15)))
                            Text {
                                id: measure
                                visible: false
                                width: parent.width
                                textFormat: Text.PlainText
                                text: row.text
                                font.pixelSize: 21
                                font.weight: Font.ExtraBold
                                lineHeight: 1.2
                                wrapMode: Text.Wrap
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                textFormat: Text.PlainText
                                text: row.text
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                lineHeight: 1.2
                                font.pixelSize: row.isCurrent ? 21 : 16
                                font.weight: row.isCurrent ? Font.ExtraBold : Font.Medium
                                color: page.s.timing && row.index === page.s.timingIndex ? AppTheme.secondary
                                       : row.isCurrent ? "#F5F7FA" : row.index < page.s.current ? "#6B7280" : "#A3AAB8"
                                Behavior on font.pixelSize { NumberAnimation { duration: 250 } }
                                Behavior on color { ColorAnimation { duration: 250 } }
                            }
                            TapHandler { onTapped: page.s.seek(page.s.lineTime(row.index)) }
                        }
                    }
                }
            }
        }

        // When the lines come too early or too late: a nudge of 0.1 s, kept with the song.
        RowLayout {
            objectName: "offsetRow"
            Layout.alignment: Qt.AlignHCenter
            visible: page.s.canOffset
            spacing: 6
            Button {
                objectName: "offsetLater"
                text: qsTr("−0,1 s")
                flat: true
                font.capitalization: Font.MixedCase
                Accessible.name: qsTr("Versurile mai târziu cu 0,1 secunde")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                ToolTip.delay: 500
                onClicked: page.s.nudgeOffset(-1)
                FocusRing {}
            }
            Label {
                objectName: "offsetText"
                textFormat: Text.PlainText
                text: qsTr("Decalaj %1").arg(page.s.offsetText)
                color: AppTheme.text
                font.pixelSize: 14
                Accessible.name: qsTr("Decalajul versurilor: %1").arg(page.s.offsetText)
            }
            Button {
                objectName: "offsetEarlier"
                text: qsTr("+0,1 s")
                flat: true
                font.capitalization: Font.MixedCase
                Accessible.name: qsTr("Versurile mai devreme cu 0,1 secunde")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                ToolTip.delay: 500
                onClicked: page.s.nudgeOffset(1)
                FocusRing {}
            }
            Button {
                objectName: "syncButton"
                text: qsTr("Sincronizează")
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: AppTheme.secondary
                Accessible.description: qsTr("Potrivește versurile cu muzica, vers cu vers")
                onClicked: syncDialog.start()
                FocusRing {}
            }
        }

        KaraokeTiming {
            id: timingPanel
            objectName: "timingPanel"
            Layout.fillWidth: true
            visible: page.s.timing
            s: page.s
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Label { objectName: "positionText"; textFormat: Text.PlainText; text: page.s.clockText(page.s.position); color: AppTheme.muted; font.pixelSize: 13 }
            AppSlider {
                objectName: "positionSlider"
                Layout.fillWidth: true
                from: 0
                to: page.s.duration > 0 ? page.s.duration : 1
                value: page.s.duration > 0 ? Math.min(page.s.position, page.s.duration) : 0
                Accessible.name: qsTr("Poziția în piesă")
                Accessible.description: qsTr("%n secunde", "", Math.floor(page.s.position / 1000))
                onMoved: page.s.seek(Math.round(value))
            }
            Label { objectName: "durationText"; textFormat: Text.PlainText; text: page.s.clockText(page.s.duration); color: AppTheme.muted; font.pixelSize: 13 }
        }
        RoundButton {
            objectName: "playButton"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64; implicitHeight: 64
            Material.background: AppTheme.primary
            icon.source: AppTheme.icon(page.s.playing ? "pause" : "play")
            icon.color: "white"
            icon.width: 30; icon.height: 30
            Accessible.name: page.s.playing ? qsTr("Pauză") : qsTr("Redă")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            ToolTip.delay: 500
            onClicked: page.s.togglePlay()
            FocusRing { radius: 34 }
        }
    }

    // The words to time: the song's own plain lyrics, or any the user types or pastes.
    Dialog {
        id: syncDialog
        objectName: "syncDialog"
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 520)
        modal: true
        Material.theme: Material.Dark
        Material.background: AppTheme.raised
        Overlay.modal: Rectangle { color: "#99000000" }
        title: qsTr("Sincronizează versurile")
        // Timing starts once the dialog is gone, the keyboard on the large button.
        onAccepted: page.s.startTiming(syncField.text)
        onClosed: if (page.s.timing) timingPanel.begin()
        function start() {
            syncField.text = page.s.plainLyrics !== "" ? page.s.plainLyrics : page.s.lineTexts.count > 0 ? page.s.lyricsText() : ""
            open()
            syncField.forceActiveFocus()
        }
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: qsTr("Câte un vers pe rând. Melodia pornește de la început; apeși Spațiu când începe fiecare vers.")
                color: AppTheme.muted
                wrapMode: Text.Wrap
            }
            AppTextArea {
                id: syncField
                objectName: "syncField"
                Layout.fillWidth: true
                Layout.preferredHeight: 220
                placeholderText: qsTr("Lipește sau scrie versurile aici")
                Accessible.name: qsTr("Versurile de sincronizat")
            }
        }
        footer: DialogButtonBox {
            Material.background: "transparent"
            Button {
                objectName: "startTiming"
                text: qsTr("Începe")
                flat: true
                font.capitalization: Font.MixedCase
                onClicked: syncDialog.accept()
                FocusRing {}
            }
        }
    }

    Dialog {
        id: queryDialog
        objectName: "queryDialog"
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 440)
        modal: true
        Material.theme: Material.Dark
        Material.background: AppTheme.raised
        Overlay.modal: Rectangle { color: "#99000000" }
        title: qsTr("Titlu și artist")
        onRejected: chooseButton.forceActiveFocus()
        function start() {
            queryField.text = page.s.defaultQuery()
            open()
            queryField.forceActiveFocus()
            queryField.selectAll()
        }
        function submit() {
            close()
            page.s.search(queryField.text)
        }
        contentItem: AppTextField {
            id: queryField
            objectName: "queryField"
            Accessible.name: qsTr("Titlu și artist")
            onAccepted: queryDialog.submit()
        }
        footer: DialogButtonBox {
            Material.background: "transparent"
            Button {
                objectName: "searchButton"
                text: qsTr("Caută")
                flat: true
                font.capitalization: Font.MixedCase
                onClicked: queryDialog.submit()
                FocusRing {}
            }
        }
    }

    Popup {
        id: candidateSheet
        objectName: "candidateSheet"
        parent: Overlay.overlay
        width: Math.min(page.width, 640)
        x: (parent.width - width) / 2
        y: parent.height - height
        height: Math.min(sheetColumn.implicitHeight + 32, parent.height * 0.7)
        modal: true
        padding: 16
        Material.theme: Material.Dark
        Overlay.modal: Rectangle { color: "#99000000" }
        background: Rectangle { color: AppTheme.raised; radius: 18 }
        enter: Transition { NumberAnimation { property: "y"; from: candidateSheet.parent.height; duration: 200; easing.type: Easing.OutCubic } }
        onOpened: if (candidateList.count > 0) candidateList.focusRow(0)
        onClosed: chooseButton.forceActiveFocus() // the keyboard goes on from where it went in

        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            spacing: 4
            Label {
                objectName: "noResults"
                visible: page.s.candidates.count === 0
                text: qsTr("Nu am găsit rezultate.")
                color: AppTheme.text
                font.pixelSize: 15
                Layout.margins: 12
            }
            ListView {
                id: candidateList
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: contentHeight
                visible: count > 0
                clip: true
                model: page.s.candidates
                // The arrows move the keyboard's focus from row to row, ring and all.
                function focusRow(index) {
                    const row = itemAtIndex(index)
                    if (row) {
                        positionViewAtIndex(index, ListView.Contain)
                        row.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
                delegate: ItemDelegate {
                    id: candidate
                    required property int index
                    required property string title
                    required property string subtitle
                    objectName: "candidate_" + index
                    width: ListView.view.width
                    Accessible.name: title + ", " + subtitle
                    contentItem: ColumnLayout {
                        spacing: 2
                        Label { textFormat: Text.PlainText; text: candidate.title; color: AppTheme.text; font.pixelSize: 15; font.weight: Font.DemiBold; elide: Text.ElideRight; Layout.fillWidth: true }
                        Label { textFormat: Text.PlainText; text: candidate.subtitle; color: AppTheme.muted; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
                    }
                    onClicked: {
                        candidateSheet.close()
                        page.s.chooseCandidate(index)
                    }
                    Keys.onDownPressed: candidateList.focusRow(index + 1)
                    Keys.onUpPressed: candidateList.focusRow(index - 1)
                    FocusRing { gap: -2; radius: 10 }
                }
            }
        }
    }
}
