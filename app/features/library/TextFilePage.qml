import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Library

// A page with a title and a text the user can read, scroll and select.
AmbientBackground {
    id: page
    property string title
    property string body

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
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                objectName: "pageText"
                text: page.body
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: AppTheme.text
                font.pixelSize: 15
                background: null
            }
        }
    }
    Keys.onEscapePressed: Navigator.back()
}
