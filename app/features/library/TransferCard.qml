import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Library

// One transfer: name, status, progress while active, and the buttons its state allows.
GlassCard {
    id: transferCard
    property var card
    signal pause()
    signal resume()
    signal cancel()
    signal removeFromList()
    spacing: 6

    Label {
        objectName: "name"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: transferCard.card.name
        font.weight: Font.Bold
        font.pixelSize: 15
        color: AppTheme.text
        elide: Text.ElideMiddle
    }
    Label {
        objectName: "status"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: transferCard.card.status
        font.pixelSize: 13
        color: AppTheme.muted
        wrapMode: Text.Wrap
    }
    ProgressBar {
        objectName: "progress"
        visible: transferCard.card.active
        Layout.fillWidth: true
        from: 0
        to: 1
        indeterminate: transferCard.card.progress < 0
        value: Math.max(0, transferCard.card.progress)
        Accessible.name: qsTr("Progresul pentru %1").arg(transferCard.card.name)
    }
    Flow {
        // A Flow keeps the height of buttons that were shown: without any, it goes.
        visible: transferCard.card.canPause || transferCard.card.canResume || transferCard.card.canCancel || transferCard.card.canRemove
        Layout.fillWidth: true
        spacing: 4
        CardButton { objectName: "pauseButton"; visible: transferCard.card.canPause; text: qsTr("Pauză"); glyph: "pause"; onClicked: transferCard.pause() }
        CardButton { objectName: "resumeButton"; visible: transferCard.card.canResume; text: qsTr("Reia"); glyph: "refresh"; onClicked: transferCard.resume() }
        CardButton { objectName: "cancelButton"; visible: transferCard.card.canCancel; text: qsTr("Anulează"); glyph: "close"; onClicked: transferCard.cancel() }
        CardButton { objectName: "removeButton"; visible: transferCard.card.canRemove; text: qsTr("Șterge din listă"); glyph: "delete"; onClicked: transferCard.removeFromList() }
    }

    component CardButton: Button {
        property string glyph
        FocusRing { gap: -4; radius: 10 }
        flat: true
        font.capitalization: Font.MixedCase
        icon.source: AppTheme.icon(glyph)
        icon.color: AppTheme.primary
        icon.width: 18
        icon.height: 18
    }
}
