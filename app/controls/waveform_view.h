#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A waveform drawn once as a picture, again only when its peaks, colour or size change: what
// moves over it (the selection, the position) is laid on top by the page.
class WaveformView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> peaks READ peaks WRITE setPeaks NOTIFY peaksChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit WaveformView(QQuickItem *parent = nullptr);

    QList<qreal> peaks() const { return m_peaks; }
    void setPeaks(const QList<qreal> &peaks);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void peaksChanged();
    void colorChanged();

private:
    QList<qreal> m_peaks;
    QColor m_color = Qt::white;
};
