import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// A small pill that pastes into the field beside it.
AbstractButton {
    id: paste
    property var handler: null
    implicitWidth: pill.implicitWidth + 6
    implicitHeight: pill.implicitHeight
    onClicked: if (handler) handler()
    Accessible.name: qsTr("Lipește")

    FocusRing { radius: 13 }

    background: Item {}
    contentItem: Item {
        Rectangle {
            id: pill
            implicitWidth: row.implicitWidth + 24
            implicitHeight: row.implicitHeight + 16
            width: implicitWidth
            height: parent.height
            radius: 10
            color: AppTheme.alpha(AppTheme.primary, paste.pressed ? 0.26 : 0.16)
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 6
                Icon { glyph: "paste"; size: 16; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: qsTr("Lipește")
                    font.pointSize: 12.5 * 0.75 // 12.5 px at 96 dpi; pixel sizes are whole
                    font.weight: Font.Bold
                    color: AppTheme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
