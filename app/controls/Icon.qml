import QtQuick
import QtQuick.Controls.impl
import Sonivra.Core
import Sonivra.Controls

// One of our line icons, tinted.
IconImage {
    property string glyph
    property int size: 24
    source: glyph ? AppTheme.icon(glyph) : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: AppTheme.muted
}
