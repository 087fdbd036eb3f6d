import QtQuick
import Sonivra.Core
import Sonivra.Controls

// A turning arc, for work in progress.
Item {
    id: spinner
    property color color: AppTheme.secondary
    property real stroke: 2
    implicitWidth: 20
    implicitHeight: 20

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = spinner.stroke
            ctx.lineCap = "round"
            ctx.strokeStyle = spinner.color
            ctx.beginPath()
            const r = (Math.min(width, height) - spinner.stroke) / 2
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible
        }
    }
    onColorChanged: arc.requestPaint()
}
