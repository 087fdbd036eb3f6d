import QtQuick
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls

// A card with a thin gradient rim and a soft shadow; its children stack in a column.
Item {
    id: card
    default property alias content: column.data
    property real padding: 18
    property alias spacing: column.spacing
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    SoftShadowBox { radius: 22; blur: 24; offsetY: 12; color: "#59000000" }
    GradientBox {
        anchors.fill: parent
        radius: 22
        rimWidth: 1.2
        rimStartColor: AppTheme.alpha(AppTheme.primary, 0.28)
        rimEndColor: "#26FFFFFF"
        innerRadius: 21
        startColor: AppTheme.surface
        endColor: AppTheme.surface
    }
    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 8
    }
}
