import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Services
import Sonivra.Controls
import Sonivra.Player

// The bar of the app-wide player, under every page. No current track: it takes no space.
Rectangle {
    id: bar
    visible: AppPlayer.hasCurrent
    implicitHeight: visible ? column.implicitHeight + 20 : 0
    color: AppTheme.surface
    Accessible.name: qsTr("Player")

    Rectangle { width: parent.width; height: 1; color: AppTheme.hairline }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10; leftMargin: 16; rightMargin: 12 }
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            // The title area opens the queue.
            AbstractButton {
                objectName: "titleArea"
                Layout.fillWidth: true
                implicitHeight: titles.implicitHeight + 8
                Accessible.name: AppPlayer.currentTitle
                onClicked: queueSheet.open()
                FocusRing { radius: 10 }
                contentItem: ColumnLayout {
                    id: titles
                    spacing: 1
                    Label {
                        objectName: "title"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: AppPlayer.currentTitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: AppTheme.text
                    }
                    Label {
                        objectName: "queuePosition"
                        textFormat: Text.PlainText
                        text: (AppPlayer.index + 1) + " / " + AppPlayer.queue.count
                        font.pixelSize: 12
                        color: AppTheme.muted
                    }
                }
            }
            BarButton { objectName: "previousButton"; glyph: "skip_previous"; tip: qsTr("Anterior"); onClicked: AppPlayer.skipToPreviousAsync() }
            BarButton {
                objectName: "playPauseButton"
                glyph: AppPlayer.playing ? "pause" : "play"
                tip: AppPlayer.playing ? qsTr("Pauză") : qsTr("Redă")
                emphasised: true
                onClicked: AppPlayer.playing ? AppPlayer.pauseAsync() : AppPlayer.playAsync()
            }
            BarButton { objectName: "nextButton"; glyph: "skip_next"; tip: qsTr("Următor"); onClicked: AppPlayer.skipToNextAsync() }
            BarButton { objectName: "closeButton"; glyph: "close"; tip: qsTr("Închide playerul"); onClicked: AppPlayer.closePlayerAsync() }
        }

        AppSlider {
            id: slider
            objectName: "positionSlider"
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, Math.floor(AppPlayer.trackDuration))
            value: Math.min(Math.max(0, Math.floor(AppPlayer.position)), AppPlayer.trackDuration)
            enabled: AppPlayer.trackDuration > 0
            stepSize: 1
            Accessible.name: qsTr("Poziția în piesă")
            Accessible.description: qsTr("%n secunde", "", Math.floor(AppPlayer.position / 1000))
            // Every move of the user's hand seeks, also while dragging.
            onMoved: AppPlayer.seekTo(Math.round(value))
        }

        Label {
            objectName: "errorLine"
            visible: AppPlayer.error !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: AppPlayer.error
            color: AppTheme.error
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    Popup {
        id: queueSheet
        objectName: "queueSheet"
        parent: Overlay.overlay
        modal: true
        width: Math.min(parent ? parent.width : 600, 600)
        height: Math.min(list.contentHeight + 40, (parent ? parent.height : 600) * 0.6)
        x: ((parent ? parent.width : width) - width) / 2
        y: (parent ? parent.height : height) - height
        padding: 0
        background: Rectangle { color: AppTheme.surface; radius: 22; border.color: AppTheme.hairline }
        ListView {
            id: list
            anchors.fill: parent
            anchors.margins: 12
            clip: true
            model: AppPlayer.queue
            delegate: ItemDelegate {
                required property string title
                required property int index
                objectName: "queueRow"
                width: ListView.view.width
                text: title
                highlighted: index === AppPlayer.index
                font.capitalization: Font.MixedCase
                onClicked: {
                    AppPlayer.skipToQueueItemAsync(index)
                    queueSheet.close()
                }
            }
        }
    }

    component BarButton: IconButton {
        property bool emphasised: false
        implicitWidth: 44
        implicitHeight: 44
        glyphSize: emphasised ? 28 : 22
        glyphColor: emphasised ? AppTheme.primary : AppTheme.text
    }
}
