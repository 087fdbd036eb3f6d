#pragma once

#include "core/audio_format.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class PreferencesStore;

// The user's two lasting YouTube choices: the default format and the default MP3 quality.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ytFormat READ ytFormat NOTIFY changed)
    Q_PROPERTY(QString ytQuality READ ytQuality NOTIFY changed)

public:
    static AppSettings &I();
    explicit AppSettings(QObject *parent = nullptr);

    static const QStringList formats;
    static const QStringList qualities;

    QString ytFormat() const { return m_ytFormat; }
    QString ytQuality() const { return m_ytQuality; }

    QCoro::Task<> load();
    QCoro::Task<> setYtFormat(QString value);
    QCoro::Task<> setYtQuality(QString value);

signals:
    void changed();

private:
    QCoro::Task<> set(QString *field, QString key, QStringList allowed, QString value);

    PreferencesStore *m_store = nullptr;
    QString m_ytFormat = QStringLiteral("m4a");
    QString m_ytQuality = QStringLiteral("320");
};
