import QtQuick
import QtQuick.Controls
import Sonivra.Core
import Sonivra.Controls

// The theme's combo box: the focus ring every control shows, and its choice read as the box's
// own value (no unnamed text inside it for assistive technology).
ComboBox {
    id: box
    contentItem: Label {
        leftPadding: 12
        rightPadding: box.indicator ? box.indicator.width + box.spacing : 12
        text: box.displayText
        textFormat: Text.PlainText
        font: box.font
        color: AppTheme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    Accessible.description: displayText
    FocusRing { radius: 8 }
}
