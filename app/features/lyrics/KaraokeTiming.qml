import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// Timing a song by hand, under the karaoke's lines: the song's waveform with where it plays, the
// next line to mark, and one large button. Space (or the button) marks the line's start where the
// song is; Backspace takes one line back, the song with it.
ColumnLayout {
    id: timing
    property KaraokeScreenState s
    readonly property string nextLine: s ? s.timingNext : ""
    spacing: 10

    // The button takes the keyboard as timing starts, so Space marks at once.
    function begin() { markButton.forceActiveFocus(Qt.OtherFocusReason) }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 56
        visible: timing.s.peaks.length > 0
        WaveformView {
            objectName: "timingWaveform"
            anchors.fill: parent
            peaks: timing.s.peaks
            color: AppTheme.alpha(AppTheme.secondary, 0.55)
        }
        Rectangle {
            objectName: "timingPosition"
            width: 2
            height: parent.height
            color: AppTheme.primary
            x: timing.s.duration > 0 ? parent.width * Math.min(1, timing.s.position / timing.s.duration) : 0
        }
    }
    Label {
        objectName: "timingHint"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: qsTr("Apasă Spațiu (sau butonul) când începe fiecare vers. Backspace: un vers înapoi.")
        color: AppTheme.muted
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    GradientButton {
        id: markButton
        objectName: "markButton"
        Layout.fillWidth: true
        Layout.preferredHeight: 64
        label: timing.nextLine !== "" ? qsTr("Acum: %1").arg(timing.nextLine) : qsTr("Acum")
        glyph: "check_circle"
        handler: () => timing.s.markLine()
        Accessible.description: qsTr("Versul %1 din %2").arg(timing.s.timingIndex + 1).arg(timing.s.timingCount)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Backspace) {
                timing.s.stepBack()
                event.accepted = true
            }
        }
    }
    Button {
        objectName: "cancelTiming"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("Renunță")
        flat: true
        font.capitalization: Font.MixedCase
        onClicked: timing.s.cancelTiming()
        FocusRing {}
    }
}
