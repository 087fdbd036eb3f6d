import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Splash

// The first page: the artwork fades in with a slight overshoot, then the home shell replaces it.
Rectangle {
    id: splash
    property alias delay: state.delay
    signal goHome()
    color: AppTheme.background

    SplashScreenState {
        id: state
        shown: splash.StackView.status === StackView.Active || splash.StackView.status === StackView.Activating
        onGoHome: splash.goHome()
    }

    property real progress: 0
    NumberAnimation on progress { from: 0; to: 1; duration: 900; running: true }
    readonly property real fade: easeOut(progress)
    function easeOut(t) { return 1 - Math.pow(1 - t, 3) }
    // Ease-out-back: passes 1.0 slightly before settling on it.
    function easeOutBack(t) { const c1 = 1.70158, c3 = c1 + 1; return 1 + c3 * Math.pow(t - 1, 3) + c1 * Math.pow(t - 1, 2) }

    Image {
        anchors.fill: parent
        source: Assets.url("splash.png")
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(width, height) // decoded at the size shown, not the artwork's own
        opacity: splash.fade
        scale: 0.92 + 0.08 * splash.easeOutBack(splash.progress)
        asynchronous: false
    }
    LoadingBar {
        width: 130
        anchors.horizontalCenter: parent.horizontalCenter
        // 0.86 of the way from the centre to the bottom edge.
        y: parent.height / 2 + 0.86 * parent.height / 2 - height / 2
        opacity: splash.fade
    }
    Component.onCompleted: state.start()
}
