/*
 * Sends notices to the freedesktop notification service over D-Bus and passes the user's chosen
 * actions back as a signal. The constructor subscribes to actions and asks what the service can
 * do; show then builds each message according to that answer. Calls are asynchronous, so the
 * caller does not wait for the service. sessionBus is the guarded way to get a connection to
 * construct this with.
 */
#include "services/desktop/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

namespace {
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent) : Notifier(parent), m_bus(std::move(bus))
{
    // The bus finds the slot by its text signature, so the slot's name and parameter types must
    // stay in step with this string.
    m_bus.connect(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), interfaceName,
                  QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    const QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                            interfaceName, QStringLiteral("GetCapabilities"));
    // If the call fails, onCapabilities does not run and the body goes on being escaped.
    m_bus.callWithCallback(ask, this, SLOT(onCapabilities(QStringList)));
}

void DesktopNotifications::onCapabilities(const QStringList &capabilities)
{
    m_markup = capabilities.contains(QStringLiteral("body-markup"));
}

std::optional<QDBusConnection> DesktopNotifications::sessionBus()
{
    // Asking for a bus that is not there would try to start one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Either sign of a bus is enough: the address variable, or the socket file. With
    // XDG_RUNTIME_DIR at /run/user/1000, the file looked for is /run/user/1000/bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

void DesktopNotifications::show(const Notice &notice, std::function<void(uint id)> shown)
{
    QString body = notice.body;
    // "R&B" goes out as "R&amp;B", which a service that reads markup shows as "R&B" again.
    if (m_markup)
        body = body.toHtmlEscaped();
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("sonivra")}};
    if (!notice.category.isEmpty())
        hints.insert(QStringLiteral("category"), notice.category);
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                          interfaceName, QStringLiteral("Notify"));
    // Order and types must match the signature of Notify, hence the explicit uint and int. The 0
    // means a new notification that replaces none, and -1 leaves the display time to the service.
    message.setArguments({QStringLiteral("Sonivra"), uint(0), QStringLiteral("sonivra"), notice.summary, body,
                          notice.actions, hints, int(-1)});
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // With this object as context, the callback cannot run once the object is gone. An error reply
    // ends quietly, without calling `shown`.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, shown = std::move(shown)] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isError() && shown)
            shown(reply.value());
    });
}
