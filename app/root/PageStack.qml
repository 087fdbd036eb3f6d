import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Editor
import Sonivra.Library
import Sonivra.Lyrics
import Sonivra.Settings

// The one place where a request to show a page becomes a page: what the navigator is asked to
// show is pushed here and its back pops here; the control that asked has the keyboard again once
// the page has gone.
StackView {
    id: stack

    // Per page on top: the page it is, and what had the keyboard when it was asked for.
    property var shown: []
    property Item giveFocusTo: null

    function back() {
        if (depth <= 1)
            return
        const closed = shown.pop()
        giveFocusTo = closed.opener
        pop()
        Navigator.tellClosed(closed.page)
    }

    onBusyChanged: {
        if (!busy && giveFocusTo) {
            giveFocusTo.forceActiveFocus(Qt.TabFocusReason)
            giveFocusTo = null
        }
    }

    Connections {
        target: Navigator
        function onPageRequested(page, properties) {
            stack.shown.push({ page: page, opener: stack.Window.activeFocusItem })
            stack.push(pages[page], properties)
        }
        function onBackRequested() { stack.back() }
    }

    readonly property var pages: ({
        [Navigator.Editor]: editorPage,
        [Navigator.Karaoke]: karaokePage,
        [Navigator.Preview]: previewPage,
        [Navigator.TextFile]: textPage,
        [Navigator.Transfers]: transfersPage,
        [Navigator.Settings]: settingsPage,
        [Navigator.Projects]: projectsPage,
        [Navigator.Project]: projectPage
    })
    Component { id: editorPage; EditorScreen {} }
    Component { id: karaokePage; KaraokeScreen {} }
    Component { id: previewPage; MediaPreview {} }
    Component { id: textPage; TextFilePage {} }
    Component { id: transfersPage; TransfersScreen {} }
    Component { id: settingsPage; SettingsScreen {} }
    Component { id: projectsPage; SavedLyricsScreen {} }
    Component { id: projectPage; ProjectScreen {} }
}
