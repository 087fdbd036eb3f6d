#pragma once

#include "core/platform/audio_output.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <memory>

// The audio output on Qt Multimedia.
class QtAudioOutput : public AudioOutput {
    Q_OBJECT
public:
    explicit QtAudioOutput(QObject *parent = nullptr);

    QCoro::Task<> playFile(QString path) override;
    QCoro::Task<> playUrl(QString url) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 positionMs) override;
    void release() override;
    bool hasSource() const override { return m_player && !m_player->source().isEmpty(); }
    State state() const override { return m_state; }
    qint64 position() const override { return m_player ? m_player->position() : -1; }
    void setLooping(bool looping) override;
    std::unique_ptr<AudioOutput> another() const override { return std::make_unique<QtAudioOutput>(); }

    // How long a source may take to start before it counts as unplayable.
    int startTimeoutMs = 20000;

private:
    QCoro::Task<> start(QUrl source);
    void setState(State state);
    QMediaPlayer &player();

    // Made at the first play: bringing up the media framework costs more than the window's
    // whole first frame.
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    State m_state = State::stopped;
    bool m_looping = false;
};

struct SonivraPluginRegistrar;
extern "C" void sonivra_register_audio_player(SonivraPluginRegistrar *registrar);
