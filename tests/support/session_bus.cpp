/*
 * Starts a dbus-daemon child and keeps the address it prints on its first line; when that fails
 * the address stays empty and ok() is false.
 */
#include "support/session_bus.h"

#include <csignal>
#include <sys/prctl.h>

SessionBus::SessionBus()
{
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(10000))
        return;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

SessionBus::~SessionBus()
{
    // Connections are closed by name while the daemon still runs, before it is told to stop.
    for (const QString &name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QDBusConnection SessionBus::connect(const QString &name)
{
    if (!m_names.contains(name))
        m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
}
