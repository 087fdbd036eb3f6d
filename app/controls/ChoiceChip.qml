import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// A chip that shows whether it is the chosen one.
AbstractButton {
    id: chip
    property string label
    property bool selected: false
    property var handler: null
    text: label
    // Checkable so assistive technology hears which chip is chosen; a click changes nothing by
    // itself (the handler decides), so the binding comes back at once.
    checkable: true
    checked: selected
    leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    onClicked: {
        checked = Qt.binding(() => chip.selected)
        if (handler)
            handler()
    }
    opacity: enabled ? 1 : 0.45
    Accessible.name: label

    FocusRing { radius: 14 }

    background: Rectangle {
        radius: 11
        color: chip.selected ? AppTheme.primary : AppTheme.field
        border.width: 1
        border.color: AppTheme.hairline
    }
    contentItem: Label {
        textFormat: Text.PlainText
        text: chip.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: chip.selected ? "white" : AppTheme.text
        horizontalAlignment: Text.AlignHCenter
    }
}
