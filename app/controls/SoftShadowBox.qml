import QtQuick
import Sonivra.Controls

// Places a soft shadow under the item it fills: `blur` beyond each side, `offsetY` down.
SoftShadow {
    property real offsetY: 0
    x: -blur
    y: -blur + offsetY
    width: parent ? parent.width + 2 * blur : 0
    height: parent ? parent.height + 2 * blur : 0
}
