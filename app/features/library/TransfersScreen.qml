import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
                tip: qsTr("Înapoi")
                glyphColor: AppTheme.text
                onClicked: Navigator.back()
            }
            Label { text: qsTr("Descărcări"); font.pixelSize: 20; font.weight: Font.Bold; color: AppTheme.text; Layout.fillWidth: true }
            Button {
                objectName: "clearButton"
                visible: transfers.anyEnded
                Layout.rightMargin: 12
                text: qsTr("Golește lista")
                flat: true
                font.capitalization: Font.MixedCase
                Accessible.description: qsTr("Scoate din listă descărcările încheiate; fișierele rămân în folder")
                onClicked: confirm.ask("", "")
                FocusRing {}
            }
        }

        Label {
            objectName: "emptyText"
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Nu ai descărcări în această sesiune.")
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
                onRemoveFromList: confirm.ask(model.transferId, model.name)
            }
        }
    }

    // Asked before anything leaves the list: one transfer (its id) or every one that ended.
    Dialog {
        id: confirm
        objectName: "confirmRemove"
        property string transferId
        property Item opener: null
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 440)
        modal: true
        Material.theme: Material.Dark
        Material.background: AppTheme.raised
        Overlay.modal: Rectangle { color: "#99000000" }
        title: transferId !== "" ? qsTr("Ștergi din listă?") : qsTr("Golești lista?")
        function ask(id, name) {
            transferId = id
            question.text = id !== ""
                ? qsTr("„%1” nu va mai apărea în Descărcări. Fișierul rămâne în folderul Sonivra.").arg(name)
                : qsTr("Descărcările încheiate, eșuate sau anulate nu vor mai apărea aici. Fișierele rămân în folderul Sonivra; cele în curs și cele în pauză rămân în listă.")
            opener = page.Window.activeFocusItem
            open()
        }
        onAccepted: transferId !== "" ? transfers.removeFromList(transferId) : transfers.clearList()
        onClosed: if (opener) opener.forceActiveFocus(Qt.TabFocusReason)
        contentItem: Label {
            id: question
            objectName: "removeQuestion"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.text
        }
        footer: DialogButtonBox {
            Material.background: "transparent"
            Button {
                objectName: "removeNo"
                text: qsTr("Anulează")
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                FocusRing {}
            }
            Button {
                objectName: "removeYes"
                text: confirm.transferId !== "" ? qsTr("Șterge din listă") : qsTr("Golește lista")
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                FocusRing {}
            }
        }
    }
}
