#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <functional>

// The desktop's notification service (org.freedesktop.Notifications) on a session bus. Silent
// where none runs: a notification that cannot be shown is not worth a word to the user.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QDBusConnection bus, QObject *parent = nullptr);

    struct Notice {
        QString summary;
        QString body; // plain text: escaped here when the service reads markup
        QStringList actions; // key, label, key, label…
        QString category; // "transfer.complete", "transfer.error"
    };
    // `shown` hears the id the service gave it (never when nothing showed it).
    void show(const Notice &notice, std::function<void(uint id)> shown = {});

    // The session bus of this process, or none when there is no session bus to ask.
    static std::optional<QDBusConnection> sessionBus();

    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";

signals:
    void actionInvoked(uint id, const QString &key);

private slots:
    void onActionInvoked(uint id, const QString &key) { emit actionInvoked(id, key); }
    void onCapabilities(const QStringList &capabilities);

private:
    QDBusConnection m_bus;
    // Until the service says otherwise, the body is escaped: a raw "&" would make a service that
    // reads markup drop the whole text.
    bool m_markup = true;
};
