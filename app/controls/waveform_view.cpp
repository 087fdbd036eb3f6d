/*
 * Paints a list of peaks as mirrored bars, one for each whole pixel of width. The setters ignore
 * an equal value, so only a real change emits a signal and asks for a repaint.
 */
#include "controls/waveform_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

WaveformView::WaveformView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void WaveformView::setPeaks(const QList<qreal> &peaks)
{
    if (peaks == m_peaks)
        return;
    m_peaks = peaks;
    emit peaksChanged();
    update();
}

void WaveformView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void WaveformView::paint(QPainter *painter)
{
    const int columns = int(std::floor(width()));
    const qreal middle = height() / 2;
    if (m_peaks.isEmpty() || columns <= 0 || middle <= 0)
        return;
    // One bar per pixel column, as tall as the loudest stretch under it, mirrored around the middle.
    const qsizetype count = m_peaks.size();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (int x = 0; x < columns; ++x) {
        // With 1000 peaks on 300 columns, column 1 takes peaks 3 to 5. With fewer peaks than
        // columns the range could come out empty, so it is widened to one peak.
        const qsizetype from = x * count / columns;
        const qsizetype to = std::max(from + 1, qsizetype(x + 1) * count / columns);
        const qreal peak = *std::max_element(m_peaks.begin() + from, m_peaks.begin() + std::min(to, count));
        const qreal half = std::max(0.5, std::clamp(peak, 0.0, 1.0) * middle);
        painter->drawRect(QRectF(x, middle - half, 1, 2 * half));
    }
}
