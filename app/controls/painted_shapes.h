// Shapes Qt Quick's rectangle cannot draw: diagonal gradients, gradient rims, soft shadows and
// round glows. Painted on the CPU, so they look the same with every scene-graph backend.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A rounded box filled with a gradient from its top-left to its bottom-right corner, with an
// optional rim painted as a second gradient.
class GradientBox : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor MEMBER m_start NOTIFY appearanceChanged)
    Q_PROPERTY(QColor endColor MEMBER m_end NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal rimWidth MEMBER m_rimWidth NOTIFY appearanceChanged)
    Q_PROPERTY(QColor rimStartColor MEMBER m_rimStart NOTIFY appearanceChanged)
    Q_PROPERTY(QColor rimEndColor MEMBER m_rimEnd NOTIFY appearanceChanged)
    Q_PROPERTY(qreal innerRadius MEMBER m_innerRadius NOTIFY appearanceChanged)
public:
    explicit GradientBox(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
signals:
    void appearanceChanged();

private:
    QColor m_start = Qt::transparent, m_end = Qt::transparent;
    QColor m_rimStart = Qt::transparent, m_rimEnd = Qt::transparent;
    qreal m_radius = 0, m_rimWidth = 0, m_innerRadius = -1;
};

// The blurred shadow of a rounded box. The item is the box grown by `blur` on every side (the
// shadow's reach); the shadow control places it, shifted down by its offset.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal blur MEMBER m_blur NOTIFY appearanceChanged)
public:
    explicit SoftShadow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
signals:
    void appearanceChanged();

private:
    QColor m_color = QColor(0, 0, 0, 89);
    qreal m_radius = 0, m_blur = 24;
    QImage m_cache;
    QSize m_cacheSize;
    QString m_cacheKey;
};

// A round glow fading from its colour in the middle to nothing at its edge.
class RadialGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY appearanceChanged)
public:
    explicit RadialGlow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
signals:
    void appearanceChanged();

private:
    QColor m_color = Qt::white;
};

// A picture from a local file in a rounded frame, cropped to fill it. `ready` turns true once
// the file has been read; a file that cannot be read leaves it false and the frame empty.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY appearanceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY sourceChanged)
public:
    explicit RoundedImage(QQuickItem *parent = nullptr);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool ready() const { return !m_image.isNull(); }
    void paint(QPainter *painter) override;
signals:
    void sourceChanged();
    void appearanceChanged();

private:
    QUrl m_source;
    QImage m_image;
    qreal m_radius = 16;
};
