import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Library

// The library page: the download folder's files, newest first, and what can be done with each.
AmbientBackground {
    id: page
    // Its own unless one is given (tests give theirs).
    property LibraryScreenState screenState: LibraryScreenState
    Component.onCompleted: page.screenState.reload()
    function reload() { page.screenState.reload() }

    // What had the keyboard when a row's menu opened: its menu and the dialogs it leads to give
    // the focus back there (to the list, if the row is gone), shown as the user left it.
    property Item returnTo: null
    property bool byKeyboard: false
    function giveFocusBack(item, byKeyboard) {
        const reason = byKeyboard ? Qt.TabFocusReason : Qt.MouseFocusReason
        // Mid-reload the current row is not made yet: it takes the focus once it is.
        if (list.reloading) {
            list.hadFocus = true
            return
        }
        // A row the list let go of in a reload is no place for the keyboard: the current row is.
        let row = item
        while (row && row.objectName !== "fileRow")
            row = row.parent
        if (item && item.visible && (!row || row === list.currentItem))
            item.forceActiveFocus(reason)
        else if (list.currentItem)
            list.currentItem.forceActiveFocus(reason)
        else if (list.count > 0)
            list.forceActiveFocus(reason)
    }

    Connections {
        target: page.screenState
        function onSnack(text) { Snack.show(text) }
        function onConfirmDelete(name) {
            deleteDialog.fileName = name
            deleteDialog.open()
        }
        function onReferenceReady(address, name) { Navigator.useReference(address, name) }
        function onPreview(source, name, video) { Navigator.showPreview(source, name, video) }
        function onShowText(title, text) { Navigator.showTextFile(title, text) }
        function onOpenEditor(path, name, video) { Navigator.showEditor(path, name, video) }
        function onOpenKaraoke(path, name) { Navigator.showKaraoke(path, name) }
    }
    // The library reloads when the editor closes: the new file shows.
    Connections {
        target: Navigator
        function onPageClosed(closed) {
            if (closed === Navigator.Editor)
                page.screenState.reload()
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property string fileName
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 440)
        modal: true
        Material.theme: Material.Dark
        Material.background: AppTheme.raised
        Overlay.modal: Rectangle { color: "#99000000" }
        title: qsTr("Ștergi fișierul?")
        contentItem: Label {
            textFormat: Text.PlainText
            text: deleteDialog.fileName
            color: AppTheme.text
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "cancelDelete"
                text: qsTr("Anulează")
                flat: true
                font.capitalization: Font.MixedCase // the texts as they are, not in capitals
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmDelete"
                text: qsTr("Șterge")
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.screenState.answerDelete(true)
        onRejected: page.screenState.answerDelete(false)
        onClosed: page.giveFocusBack(page.returnTo, page.byKeyboard)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        anchors.bottomMargin: 0
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: qsTr("Biblioteca mea")
                font.pixelSize: 24
                font.weight: Font.Bold
                color: AppTheme.text
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "projectsButton"
                glyph: "bookmarks"
                tip: qsTr("Proiecte și versuri")
                onClicked: Navigator.showProjects()
            }
            IconButton {
                objectName: "reloadButton"
                glyph: "refresh"
                tip: qsTr("Reîncarcă")
                onClicked: page.screenState.reload()
            }
        }

        AppTextField {
            objectName: "searchField"
            Layout.fillWidth: true
            glyph: "search"
            placeholderText: qsTr("Caută în bibliotecă")
            text: page.screenState.query
            onTextEdited: page.screenState.query = text
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [
                    { label: qsTr("Toate"), kind: -1 }, { label: qsTr("Audio"), kind: 0 }, { label: qsTr("Video"), kind: 1 },
                    { label: qsTr("Imagini"), kind: 2 }, { label: qsTr("Altele"), kind: 3 }
                ]
                ChoiceChip {
                    required property var modelData
                    objectName: "chip" + modelData.label
                    label: modelData.label
                    selected: page.screenState.kindFilter === modelData.kind
                    handler: () => page.screenState.kindFilter = modelData.kind
                }
            }
        }

        LoadingBar {
            objectName: "loadingBar"
            visible: page.screenState.loading
            Layout.fillWidth: true
        }
        Label {
            objectName: "loadError"
            visible: page.screenState.loadError !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: page.screenState.loadError
            color: AppTheme.error
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "emptyText"
            visible: list.count === 0 && !page.screenState.loading
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Niciun fișier găsit.")
            color: AppTheme.muted
        }

        ListView {
            id: list
            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            // Room for a focused row's ring, which is drawn just outside the row.
            topMargin: 4
            bottomMargin: 96
            model: page.screenState.files
            ScrollBar.vertical: ScrollBar {}
            // One Tab stop, the current row: the arrows move between the rows, Tab goes on to the
            // row's menu button and then leaves the list.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            // Only the rows in sight exist, so assistive technology is told of no hidden one.
            cacheBuffer: 0
            FocusInView { view: list }
            // The keyboard's place survives a reload: on the same file wherever it moved, else
            // (deleted) on the row that took its place.
            property int place: 0
            property string placePath
            property bool reloading: false
            // Whether the keyboard was in the list when the reload began: its row may go with it.
            property bool hadFocus: false
            function keepPlace() {
                reloading = false
                if (count === 0)
                    return
                const row = model.rowOf(placePath)
                currentIndex = row >= 0 ? row : Math.min(place, count - 1)
                // The row that had it may be gone, or going once the view lets go of it.
                if (hadFocus && currentItem)
                    currentItem.forceActiveFocus(Qt.TabFocusReason)
                hadFocus = false
            }
            onCurrentIndexChanged: {
                if (reloading)
                    return
                if (currentIndex >= 0) {
                    place = currentIndex
                    placePath = model.pathAt(currentIndex)
                } else {
                    Qt.callLater(keepPlace)
                }
            }
            Connections {
                target: list.model
                function onAboutToReplaceRows() {
                    list.reloading = true
                    list.hadFocus = list.activeFocus
                }
                function onRowsReplaced() { Qt.callLater(list.keepPlace) }
            }
            // Pulled down past its top and let go: the folder is read again.
            onDragEnded: if (contentY < -72) page.screenState.reload()

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string name
                required property string size
                required property string kind
                required property bool busy
                required property string cover
                required property bool hasLyrics
                objectName: "fileRow"
                x: 4
                width: ListView.view.width - 8
                padding: 10
                focusPolicy: Qt.ClickFocus
                // The list's focus goes to its current row.
                focus: ListView.isCurrentItem
                KeyNavigation.tab: menuButton
                Accessible.name: name
                Accessible.description: hasLyrics ? qsTr("%1, cu versuri").arg(size) : size
                FocusRing { radius: 17; whenFocused: true }
                // The menu key or Shift+F10 opens the row's menu, as a right-hand button would.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Menu
                            || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                        menuButton.openMenu()
                        event.accepted = true
                    }
                }
                background: Rectangle {
                    radius: 14
                    color: row.hovered ? AppTheme.raised : AppTheme.alpha(AppTheme.surface, 0.85)
                    border.color: AppTheme.hairline
                }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 12
                        color: AppTheme.field
                        Icon {
                            anchors.centerIn: parent
                            size: 22
                            color: AppTheme.secondary
                            visible: coverImage.status !== Image.Ready
                            glyph: row.kind === "audio" ? "note" : row.kind === "video" ? "film"
                                 : row.kind === "image" ? "image" : "document"
                        }
                        // The picture embedded in an audio file, read in the background.
                        Image {
                            id: coverImage
                            objectName: "fileCover"
                            anchors.fill: parent
                            source: row.cover
                            visible: status === Image.Ready
                            asynchronous: true
                            fillMode: Image.PreserveAspectCrop
                            sourceSize: Qt.size(88, 88)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "fileName"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: row.name
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: AppTheme.text
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Layout.preferredHeight: contentHeight
                        }
                        RowLayout {
                            spacing: 6
                            Label {
                                objectName: "fileSize"
                                textFormat: Text.PlainText
                                text: row.size
                                font.pixelSize: 12
                                color: AppTheme.muted
                            }
                            // The song keeps its lyrics (its .lrc beside it).
                            Icon {
                                objectName: "lyricsMark"
                                visible: row.hasLyrics
                                glyph: "lyrics"
                                size: 14
                                color: AppTheme.secondary
                            }
                        }
                    }
                    IconButton {
                        id: menuButton
                        objectName: "menuButton"
                        glyph: row.busy ? "" : "more_vert"
                        tip: qsTr("Opțiuni fișier")
                        enabled: !row.busy
                        // Reached by Tab from its row only; the next Tab leaves the list.
                        focusPolicy: Qt.ClickFocus
                        KeyNavigation.backtab: row
                        Keys.onTabPressed: {
                            const next = list.nextItemInFocusChain(true)
                            if (next)
                                next.forceActiveFocus(Qt.TabFocusReason)
                        }
                        onClicked: openMenu()
                        // Under the button, its right edge on the button's: never past the window.
                        // The focus goes back where it was when the menu closes.
                        function openMenu() {
                            if (row.busy)
                                return
                            list.currentIndex = row.index
                            const focused = page.Window.activeFocusItem
                            page.returnTo = focused
                            page.byKeyboard = !!focused && focused.focusReason !== Qt.MouseFocusReason
                            menu.popup(this, width - menu.width, height)
                            // From the keyboard the first entry is highlighted, as desktop menus do.
                            if (page.byKeyboard)
                                menu.currentIndex = 0
                        }
                        Spinner {
                            anchors.centerIn: parent
                            width: 20; height: 20
                            visible: row.busy
                        }
                        Menu {
                            id: menu
                            objectName: "fileMenu"
                            width: 300
                            // Popups do not take the page's theme by themselves.
                            Material.theme: Material.Dark
                            Material.background: AppTheme.raised
                            property string chosen
                            // The focus is back on the row before the entry acts: a dialog or a page
                            // it opens gives the focus back to the row when it closes.
                            onClosed: {
                                page.giveFocusBack(page.returnTo, page.byKeyboard)
                                const action = chosen
                                chosen = ""
                                if (action !== "")
                                    page.screenState.act(action, row.index)
                            }
                            Repeater {
                                model: page.screenState.menuFor(row.kind)
                                MenuItem {
                                    required property var modelData
                                    objectName: "action_" + modelData.action
                                    text: modelData.label
                                    onTriggered: menu.chosen = modelData.action
                                }
                            }
                        }
                    }
                }
                onClicked: {
                    ListView.view.currentIndex = index
                    page.screenState.open(index)
                }
            }
        }
    }
}
