import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Player
import Sonivra.Home

// The page the user works in: top bar, the five pages kept alive, rail or bottom bar, and the
// player bar under the content. Links and files dropped anywhere on it go where they belong.
// The pages are the composition root's to give, in the order of the destinations; a page that
// takes a link has receiveLink(link), the lyrics page useReference(address, name), the library
// reload().
AmbientBackground {
    id: shell
    objectName: "homeShell"
    property list<Component> pages
    readonly property HomeShellState screenState: HomeShellState
    readonly property HomeShellState shellState: screenState
    readonly property bool wide: width >= 850
    readonly property var destinations: [
        { glyph: "lyrics", label: qsTr("Versuri") },
        { glyph: "equalizer", label: "YouTube" },
        { glyph: "film", label: "TikTok" },
        { glyph: "globe", label: "Universal" },
        { glyph: "library", label: qsTr("Bibliotecă") }
    ]

    Binding { target: shell.shellState; property: "shown"; value: shell.StackView.status === StackView.Active }

    // The page of a destination, once made.
    function pageItem(index) {
        const loader = pagesLayout.children[index]
        return loader ? loader.item : null
    }

    // A song chosen elsewhere as a reference goes to the lyrics page, which then shows.
    Connections {
        target: Navigator
        function onReferenceChosen(address, name) {
            shell.shellState.select(HomeShellState.Lyrics)
            const lyrics = shell.pageItem(HomeShellState.Lyrics)
            if (lyrics)
                lyrics.useReference(address, name)
        }
    }
    Connections {
        target: shell.shellState
        function onLibraryChosen() {
            const library = shell.pageItem(HomeShellState.Library)
            if (library)
                library.reload()
        }
    }

    // Snack bars rise above the player bar and the bottom bar while this page is on show.
    Binding {
        target: Snack
        property: "bottomInset"
        value: playerBar.height + (navigationBar.visible ? navigationBar.height : 0)
        when: shell.StackView.status === StackView.Active
        restoreMode: Binding.RestoreValue
    }

    Connections {
        target: shellState
        // The page is already selected (and made): its field takes the link.
        function onLinkDropped(page, link) {
            const shown = shell.pageItem(page)
            if (shown)
                shown.receiveLink(link)
        }
        function onSnack(text) { Snack.show(text) }
    }

    DropArea {
        id: drops
        objectName: "dropArea"
        anchors.fill: parent
        z: 100
        onEntered: drag => drag.accepted = shellState.accepts(drag.urls, drag.hasText ? drag.text : "")
        onDropped: drop => {
            shellState.dropped(drop.urls, drop.hasText ? drop.text : "")
            drop.accept(Qt.CopyAction)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 12
            visible: drops.containsDrag
            radius: 24
            color: AppTheme.alpha(AppTheme.background, 0.85)
            border.width: 2
            border.color: AppTheme.secondary
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 10
                Icon { glyph: "download"; size: 48; color: AppTheme.secondary; Layout.alignment: Qt.AlignHCenter }
                Label {
                    text: qsTr("Lasă aici linkul sau fișierul")
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: qsTr("Linkurile merg la pagina lor; fișierele audio și video se copiază în folderul Sonivra.")
                    color: AppTheme.muted
                    font.pixelSize: 14
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Top bar: the logo, then the ways to the transfers and the settings.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 20
            Layout.rightMargin: 12
            spacing: 4
            Image {
                source: Assets.url("logo.png")
                Layout.preferredHeight: 38
                Layout.preferredWidth: 38 * sourceSize.width / Math.max(1, sourceSize.height)
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            Item { Layout.fillWidth: true }
            IconButton { objectName: "transfersButton"; glyph: "downloading"; tip: qsTr("Descărcări"); onClicked: Navigator.showTransfers() }
            IconButton { objectName: "settingsButton"; glyph: "settings"; tip: qsTr("Setări"); onClicked: Navigator.showSettings() }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            NavigationRail {
                objectName: "navigationRail"
                visible: shell.wide
                Layout.fillHeight: true
                destinations: shell.destinations
                currentIndex: shellState.selectedIndex
                onChosen: index => shellState.select(index)
            }

            // The pages and the player bar share one column of at most 1100 pixels.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ColumnLayout {
                    width: Math.min(parent.width, 1100)
                    height: parent.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 0
                    StackLayout {
                        id: pagesLayout
                        objectName: "pages"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: shellState.selectedIndex
                        LazyPage { shown: pagesLayout.currentIndex === 0; sourceComponent: shell.pages[0] ?? null }
                        LazyPage { shown: pagesLayout.currentIndex === 1; sourceComponent: shell.pages[1] ?? null }
                        LazyPage { shown: pagesLayout.currentIndex === 2; sourceComponent: shell.pages[2] ?? null }
                        LazyPage { shown: pagesLayout.currentIndex === 3; sourceComponent: shell.pages[3] ?? null }
                        LazyPage { shown: pagesLayout.currentIndex === 4; sourceComponent: shell.pages[4] ?? null }
                    }
                    GlobalPlayer {
                        id: playerBar
                        objectName: "playerBar"
                        Layout.fillWidth: true
                    }
                }
            }
        }

        NavigationBar {
            id: navigationBar
            objectName: "navigationBar"
            visible: !shell.wide
            Layout.fillWidth: true
            destinations: shell.destinations
            currentIndex: shellState.selectedIndex
            labelsForAll: shellState.textScaleFactor <= 1.4
            onChosen: index => shellState.select(index)
        }
    }
}
