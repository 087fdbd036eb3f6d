#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Where the desktop shows a notification: the freedesktop service on Linux, the notification area
// on Windows. Silent where there is none: a notification that cannot be shown is not worth a word.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    struct Notice {
        QString summary;
        QString body; // plain text
        QStringList actions; // key, label, key, label…
        QString category; // "transfer.complete", "transfer.error"
    };
    // `shown` hears the id it was shown under (never when nothing showed it).
    virtual void show(const Notice &notice, std::function<void(uint id)> shown = {}) = 0;

signals:
    // The user chose the action `key` of notification `id`.
    void actionInvoked(uint id, const QString &key);
};
