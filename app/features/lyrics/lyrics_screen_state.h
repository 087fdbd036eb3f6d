#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The lyrics page's state. For now it holds the song reference the library hands over; the
// creator's form and results join it with the lyrics creator.
class LyricsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString referenceUrl READ referenceUrl WRITE setReferenceUrl NOTIFY changed)
    Q_PROPERTY(QString referenceLabel READ referenceLabel NOTIFY changed)
public:
    using QObject::QObject;

    QString referenceUrl() const { return m_referenceUrl; }
    void setReferenceUrl(const QString &url);
    QString referenceLabel() const { return m_referenceLabel; }

    // An uploaded audio reference: its address goes into the reference field, its name is the label.
    Q_INVOKABLE void useReference(const QString &address, const QString &label);

signals:
    void changed();

private:
    QString m_referenceUrl;
    QString m_referenceLabel;
};
