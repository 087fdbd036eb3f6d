import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// The theme's multi-line field: the filled look of AppTextField, growing with its text.
TextArea {
    id: area
    padding: 16
    color: AppTheme.text
    placeholderTextColor: AppTheme.hint
    selectionColor: AppTheme.alpha(AppTheme.primary, 0.4)
    selectedTextColor: AppTheme.text
    font.pixelSize: 15
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    // Tab leaves the field, as in every other control.
    KeyNavigation.priority: KeyNavigation.BeforeItem
    Keys.onTabPressed: event => { nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
    Keys.onBacktabPressed: event => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }

    background: Rectangle {
        implicitHeight: 120
        radius: 16
        color: AppTheme.field
        border.width: area.activeFocus ? 1.5 : (area.enabled ? 1 : 0)
        border.color: area.activeFocus ? AppTheme.primary : AppTheme.hairline
    }
}
