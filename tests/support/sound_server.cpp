/*
 * Runs a PulseAudio child in a temporary folder and points PULSE_SERVER at its socket, but only
 * once that socket exists. The destructor restores the variable, then stops the server.
 */
#include "support/sound_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

SoundServer::SoundServer() : m_previous(qgetenv("PULSE_SERVER"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both folders lead into the temporary directory, so the socket appears there as pulse/native.
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    m_server.setProcessEnvironment(environment);
    // It must not hold the test's output open, nor outlive a test that crashes.
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.start(QStringLiteral("pulseaudio"),
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--log-level=error", "--load=module-null-sink sink_name=null",
                    "--load=module-native-protocol-unix auth-anonymous=1"});
    if (!m_server.waitForStarted(5000))
        return;
    const QString socket = m_dir.filePath(QStringLiteral("pulse/native"));
    const QDeadlineTimer deadline(10000);
    // Looks every 20 ms for at most 10 s, and stops early when the server has exited.
    while (!QFile::exists(socket) && !deadline.hasExpired() && m_server.state() == QProcess::Running)
        QThread::msleep(20);
    m_ready = QFile::exists(socket);
    if (m_ready)
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
}

SoundServer::~SoundServer()
{
    // An empty saved value means the variable was unset or empty; either way it is removed.
    if (m_previous.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_previous);
    m_server.terminate();
    if (!m_server.waitForFinished(3000))
        m_server.kill();
}
