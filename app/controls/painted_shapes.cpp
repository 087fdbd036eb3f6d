/*
 * Paints gradient boxes, shadows, glows and cropped pictures with QPainter inside Qt Quick items.
 * A change to an appearance property emits appearanceChanged, which schedules a repaint, and
 * paint() then draws from the current members. The shadow keeps its blurred image between paints,
 * while the picture is decoded when its source is set, so painting it does no file reading.
 */
#include "controls/painted_shapes.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

void repaintOnChange(QQuickPaintedItem *item)
{
    // The string-based connect finds the signal by name at run time, since QQuickPaintedItem does
    // not declare it; each class passed here must have appearanceChanged().
    QObject::connect(item, SIGNAL(appearanceChanged()), item, SLOT(update()));
}

QPainterPath roundedBox(const QRectF &box, qreal radius)
{
    QPainterPath path;
    // The radius stops at half the shorter side: a 100 by 40 box asked for 30 gets 20.
    radius = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    path.addRoundedRect(box, radius, radius);
    return path;
}

QLinearGradient diagonal(const QRectF &box, const QColor &start, const QColor &end)
{
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return gradient;
}

// Three passes of a box blur come close to a Gaussian; on the alpha channel only.
void blurAlpha(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    // Results are written in place, so each line is copied first; otherwise the sums would mix in
    // blurred pixels.
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto pixel = [&](int i) -> uchar & {
                const int x = horizontal ? i : o, y = horizontal ? o : i;
                return image.scanLine(y)[x];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = pixel(i);
            int sum = 0;
            const int span = 2 * radius + 1;
            // Positions beyond an end repeat the end pixel, so the window has 2 * radius + 1
            // samples everywhere.
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                pixel(i) = static_cast<uchar>(sum / span);
                sum += line[std::min(i + radius + 1, inner - 1)] - line[std::max(i - radius, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace

GradientBox::GradientBox(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    repaintOnChange(this);
}

void GradientBox::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    if (m_rimWidth > 0) {
        painter->fillPath(roundedBox(box, m_radius), diagonal(box, m_rimStart, m_rimEnd));
        const QRectF inner = box.adjusted(m_rimWidth, m_rimWidth, -m_rimWidth, -m_rimWidth);
        // A negative inner radius means it follows the outer one: radius 20 with a rim of 3 gives
        // 17, keeping the rim even around the corners.
        const qreal innerRadius = m_innerRadius >= 0 ? m_innerRadius : m_radius - m_rimWidth;
        // The inside replaces the rim's colour rather than blending over it.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillPath(roundedBox(inner, innerRadius), diagonal(inner, m_start, m_end));
        return;
    }
    painter->fillPath(roundedBox(box, m_radius), diagonal(box, m_start, m_end));
}

SoftShadow::SoftShadow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    repaintOnChange(this);
}

void SoftShadow::paint(QPainter *painter)
{
    const QRectF area(0, 0, width(), height());
    const QRectF box = area.adjusted(m_blur, m_blur, -m_blur, -m_blur);
    if (box.isEmpty())
        return;
    // Blurred at a quarter of the size: the blur hides the lost detail and costs a sixteenth.
    constexpr qreal scale = 0.25;
    // Rounded up and kept to at least 1, so a tiny item still gets a valid image: a width of 201
    // gives 51.
    const QSize size(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    const QString key = QStringLiteral("%1/%2/%3").arg(m_radius).arg(m_blur).arg(m_color.rgba());
    // Any input that alters the pixels must be in the key or the size, or a stale shadow would be
    // drawn.
    if (m_cache.isNull() || m_cacheSize != size || m_cacheKey != key) {
        QImage mask(size, QImage::Format_Alpha8);
        mask.fill(0);
        {
            // The inner scope ends the painter before the mask is blurred. Scaling it allows the
            // box to be given in item coordinates.
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.fillPath(roundedBox(box, m_radius), Qt::black);
        }
        // The blur is converted to mask pixels and halved: 24 * 0.25 / 2 gives a radius of 3.
        blurAlpha(mask, std::max(1, int(std::round(m_blur * scale / 2))));
        QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(m_color);
        {
            QPainter p(&tinted);
            // DestinationIn keeps the fill colour and multiplies its alpha by the mask's, so a
            // translucent shadow colour stays translucent.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, mask);
        }
        m_cache = tinted;
        m_cacheSize = size;
        m_cacheKey = key;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(area, m_cache);
}

RadialGlow::RadialGlow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    repaintOnChange(this);
}

void RadialGlow::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    QRadialGradient gradient(box.center(), std::min(width(), height()) / 2);
    QColor edge = m_color;
    edge.setAlpha(0);
    gradient.setColorAt(0, m_color);
    // Beyond the last stop the gradient continues with this transparent colour, so the corners of
    // the filled rectangle stay empty.
    gradient.setColorAt(1, edge);
    painter->fillRect(box, gradient);
}

RoundedImage::RoundedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    repaintOnChange(this);
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Cleared first, so a remote, empty or unreadable source leaves no old picture behind and
    // ready() false.
    m_image = QImage();
    if (source.isLocalFile() && !source.toLocalFile().isEmpty()) {
        // Covers are small; the reader scales a big one down as it decodes.
        QImageReader reader(source.toLocalFile());
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        // Reduces the longer side to 1024: 4000 by 3000 is decoded as 1024 by 768. If the reader
        // cannot tell the size, the picture is read in full.
        if (full.isValid() && std::max(full.width(), full.height()) > 1024)
            reader.setScaledSize(full.scaled(1024, 1024, Qt::KeepAspectRatio));
        m_image = reader.read();
    }
    // Emitted after reading because this signal also announces `ready`.
    emit sourceChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(roundedBox(box, m_radius));
    // Cropped to fill: the picture's middle part with the frame's proportions.
    const QSizeF cut = box.size().scaled(m_image.size(), Qt::KeepAspectRatio);
    // Centres the cut: a 400 by 300 picture in a square frame uses 300 by 300, starting at x = 50,
    // y = 0.
    const QRectF from((m_image.width() - cut.width()) / 2, (m_image.height() - cut.height()) / 2, cut.width(), cut.height());
    painter->drawImage(box, m_image, from);
}
