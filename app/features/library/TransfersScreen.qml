import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Library

// Every transfer of the download manager with its state, progress and buttons.
AmbientBackground {
    id: page
    readonly property TransfersScreenState screenState: transfers

    readonly property TransfersScreenState transfers: TransfersScreenState

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 12
            spacing: 8
            IconButton {
                objectName: "backButton"
                glyph: "arrow_back"
                tip: "Înapoi"
                glyphColor: AppTheme.text
                onClicked: Navigator.back()
            }
            Label { text: "Descărcări"; font.pixelSize: 20; font.weight: Font.Bold; color: AppTheme.text }
        }

        Label {
            objectName: "emptyText"
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Nu ai descărcări în această sesiune."
            color: AppTheme.muted
            font.pixelSize: 14
        }

        ListView {
            id: list
            objectName: "transferList"
            visible: list.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 900
            Layout.alignment: Qt.AlignHCenter
            clip: true
            spacing: 12
            topMargin: 8
            bottomMargin: 24
            leftMargin: 16
            rightMargin: 16
            model: transfers.cards
            ScrollBar.vertical: ScrollBar {}
            delegate: TransferCard {
                required property var model
                width: list.width - list.leftMargin - list.rightMargin
                card: model
                onPause: transfers.pause(model.transferId)
                onResume: transfers.resume(model.transferId)
                onCancel: transfers.cancel(model.transferId)
            }
        }
    }
}
