#pragma once

#include "core/platform/audio_output.h"

#include <QAudioOutput>
#include <QMediaPlayer>

// The audio output on Qt Multimedia.
class QtAudioOutput : public AudioOutput {
    Q_OBJECT
public:
    explicit QtAudioOutput(QObject *parent = nullptr);

    QCoro::Task<> playFile(QString path) override;
    QCoro::Task<> playUrl(QString url) override;
    void pause() override { m_player.pause(); }
    void resume() override { m_player.play(); }
    void stop() override { m_player.stop(); }
    void seek(qint64 positionMs) override { m_player.setPosition(positionMs); }
    void release() override;
    bool hasSource() const override { return !m_player.source().isEmpty(); }
    State state() const override { return m_state; }

    // How long a source may take to start before it counts as unplayable.
    int startTimeoutMs = 20000;

private:
    QCoro::Task<> start(QUrl source);
    void setState(State state);

    QMediaPlayer m_player;
    QAudioOutput m_audio;
    State m_state = State::stopped;
};

struct SonivraPluginRegistrar;
extern "C" void sonivra_register_audio_player(SonivraPluginRegistrar *registrar);
