import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Library

// A picture or a video from the library, shown inside the application.
AmbientBackground {
    id: page
    property string source // the file's address
    property string title
    property bool video: false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            IconButton {
                objectName: "backButton"
                glyph: "arrow_back"
                tip: qsTr("Înapoi")
                glyphColor: AppTheme.text
                onClicked: Navigator.back()
            }
            Label {
                objectName: "pageTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: page.title
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppTheme.text
                elide: Text.ElideMiddle
            }
        }

        // The picture: the wheel or a pinch zooms, a double click toggles 1× and 2.5×, dragging pans.
        Flickable {
            id: viewport
            objectName: "imageViewport"
            visible: !page.video && picture.status !== Image.Error
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: Math.max(width, picture.width * picture.scale)
            contentHeight: Math.max(height, picture.height * picture.scale)
            property real zoom: 1
            function zoomTo(value) { zoom = Math.max(1, Math.min(6, value)) }
            Image {
                id: picture
                objectName: "picture"
                source: page.video ? "" : page.source
                width: viewport.width
                height: viewport.height
                fillMode: Image.PreserveAspectFit
                autoTransform: true // a photo's EXIF orientation: upright as it was taken
                asynchronous: true
                transformOrigin: Item.TopLeft
                scale: viewport.zoom
            }
            PinchHandler {
                target: null
                onActiveScaleChanged: viewport.zoomTo(activeScale)
            }
            WheelHandler {
                onWheel: event => viewport.zoomTo(viewport.zoom * (event.angleDelta.y > 0 ? 1.15 : 1 / 1.15))
            }
            TapHandler {
                onDoubleTapped: viewport.zoomTo(viewport.zoom > 1 ? 1 : 2.5)
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: picture.status === Image.Loading
            }
        }
        Loader {
            id: video
            objectName: "videoArea"
            active: page.video
            visible: active && item.ready && !item.failed
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: Component { VideoView { source: page.source } }
        }
        BusyIndicator {
            objectName: "videoLoading"
            visible: video.item !== null && !video.item.ready && !video.item.failed
            running: visible
            Layout.alignment: Qt.AlignCenter
            Layout.fillHeight: true
        }
        Label {
            objectName: "previewMessage"
            visible: (!page.video && picture.status === Image.Error) || (video.item !== null && video.item.failed)
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: page.video ? qsTr("Acest format video nu poate fi redat pe dispozitiv.") : qsTr("Imagine indisponibilă.")
            color: AppTheme.muted
            wrapMode: Text.Wrap
        }
    }
    Keys.onEscapePressed: Navigator.back()
}
