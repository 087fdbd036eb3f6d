#pragma once

#include "services/desktop/notifier.h"

#include <QDBusConnection>
#include <optional>

// The desktop's notification service (org.freedesktop.Notifications) on a session bus. Silent
// where none runs. The body is escaped when the service reads markup.
class DesktopNotifications : public Notifier {
    Q_OBJECT
public:
    explicit DesktopNotifications(QDBusConnection bus, QObject *parent = nullptr);

    void show(const Notice &notice, std::function<void(uint id)> shown = {}) override;

    // The session bus of this process, or none when there is no session bus to ask.
    static std::optional<QDBusConnection> sessionBus();

    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";

private slots:
    void onActionInvoked(uint id, const QString &key) { emit actionInvoked(id, key); }
    void onCapabilities(const QStringList &capabilities);

private:
    QDBusConnection m_bus;
    // Until the service says otherwise, the body is escaped: a raw "&" would make a service that
    // reads markup drop the whole text.
    bool m_markup = true;
};
