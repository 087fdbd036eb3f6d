import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Splash
import Sonivra.Home

// Everything the window shows: the dark theme, the page stack that starts with the splash, and the
// snack bar.
Control {
    id: app
    // How long the splash stays; tests shorten it.
    property int splashDuration: 2100
    readonly property alias pages: stack

    anchors.fill: parent
    font.family: AppTheme.fontFamily
    Material.theme: Material.Dark
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.text
    Accessible.name: "Sonivra"

    background: Rectangle { color: AppTheme.background }
    contentItem: TapCatcher {
        PageStack {
            id: stack
            anchors.fill: parent
            // From a component: the stack then destroys the splash once it is replaced.
            initialItem: splash
            // Pages on top of the shell fade in and out; the splash leaves the same way.
            replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 } }
            replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300 } }
            pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
            pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 200 } }
            popEnter: Transition { NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 200 } }
            popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }
        }
        SnackBar { id: snackBar }
    }

    Component {
        id: splash
        SplashScreen {
            delay: app.splashDuration
            onGoHome: stack.replace(null, homeShell)
        }
    }
    Component { id: homeShell; SonivraHome {} }

    // The system's back action closes a page opened on top of the shell.
    function back() { stack.back() }
    Shortcut { sequences: [StandardKey.Back, "Esc"]; onActivated: app.back() }
    TapHandler { acceptedButtons: Qt.BackButton; onTapped: app.back() }

    Connections {
        target: Snack
        function onRequested(text) { snackBar.show(text) }
        function onOffered(text, action, handler) { snackBar.offer(text, action, handler) }
    }
}
