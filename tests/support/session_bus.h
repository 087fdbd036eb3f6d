#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A private session bus for one test: its own dbus-daemon, which dies with the test process.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();

    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection of its own to the bus, named `name` in this process.
    QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};
