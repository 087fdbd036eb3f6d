#pragma once

#include <QProcess>
#include <QTemporaryDir>

// A PulseAudio server of the test's own with one null sink: sound goes nowhere, but programs
// that need a sound server (speech engines, players) run as they would at a desk. While it
// lives, this process and its children use it.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    bool ready() const { return m_ready; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_previous;
    bool m_ready = false;
};
