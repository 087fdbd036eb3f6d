import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// The filled text field of the theme: no outline at rest, a hairline when enabled, the accent
// when focused.
TextField {
    id: field
    property string glyph // an optional icon before the text
    leftPadding: glyph ? 48 : 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 16
    color: AppTheme.text
    placeholderTextColor: AppTheme.hint
    selectionColor: AppTheme.alpha(AppTheme.primary, 0.4)
    selectedTextColor: AppTheme.text
    font.pixelSize: 15
    // Named by its hint for assistive technology, as a sighted user knows it.
    Accessible.name: placeholderText
    Accessible.description: placeholderText

    background: Rectangle {
        implicitHeight: 54
        radius: 16
        color: AppTheme.field
        border.width: field.activeFocus ? 1.5 : (field.enabled ? 1 : 0)
        border.color: field.activeFocus ? AppTheme.primary : AppTheme.hairline
        Icon {
            visible: field.glyph !== ""
            glyph: field.glyph
            size: 20
            color: AppTheme.hint
            x: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
