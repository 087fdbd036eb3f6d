pragma Singleton
import QtQuick
import Sonivra.Core

// The one dark look: palette, the font, and the default accent gradient.
QtObject {
    readonly property color background: "#07070C"
    readonly property color surface: "#111119"
    readonly property color field: "#0E0E16"
    readonly property color raised: "#1A1A26"
    readonly property color primary: "#FF2D46"
    readonly property color secondary: "#25F4EE"
    readonly property color error: "#FE2C55"
    readonly property color text: "#F6F6FA"
    readonly property color muted: "#A0A0B0"
    readonly property color hint: "#AAAABA"
    readonly property color hairline: "#14FFFFFF"
    readonly property color blue: "#2BA8FF"

    readonly property string fontFamily: "Space Grotesk"
    readonly property var defaultGradient: [primary, secondary]
    readonly property var folderGradient: [secondary, blue]

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function icon(name) { return Assets.icon(name) }
}
