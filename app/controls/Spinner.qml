import QtQuick
import Sonivra.Core
import Sonivra.Controls

// Work in progress: a turning arc while the amount done is unknown (value 0), then a ring that
// fills with it.
Item {
    id: spinner
    property color color: AppTheme.secondary
    property real stroke: 2
    property real value: 0 // 0…1
    readonly property bool determinate: value > 0
    implicitWidth: 20
    implicitHeight: 20
    Accessible.role: Accessible.ProgressBar
    Accessible.name: determinate ? Math.round(value * 100) + "%" : ""

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = spinner.stroke
            ctx.lineCap = "round"
            const r = (Math.min(width, height) - spinner.stroke) / 2
            if (spinner.determinate) {
                ctx.strokeStyle = AppTheme.raised
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, 0, Math.PI * 2)
                ctx.stroke()
            }
            ctx.strokeStyle = spinner.color
            ctx.beginPath()
            const start = -Math.PI / 2
            ctx.arc(width / 2, height / 2, r, start,
                    start + Math.PI * (spinner.determinate ? 2 * Math.min(1, spinner.value) : 1.5))
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 900; loops: Animation.Infinite
            running: spinner.visible && !spinner.determinate
        }
        // A ring that shows a value stands upright.
        Binding on rotation { when: spinner.determinate; value: 0 }
    }
    onColorChanged: arc.requestPaint()
    onValueChanged: arc.requestPaint()
}
