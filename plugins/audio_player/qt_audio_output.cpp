#include "audio_player/qt_audio_output.h"

#include "core/api_exception.h"
#include "core/one_shot.h"

#include <QFileInfo>
#include <QTimer>

QtAudioOutput::QtAudioOutput(QObject *parent) : AudioOutput(parent)
{
    m_player.setAudioOutput(&m_audio);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &AudioOutput::positionChanged);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &AudioOutput::durationChanged);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        switch (state) {
        case QMediaPlayer::PlayingState: setState(State::playing); break;
        case QMediaPlayer::PausedState: setState(State::paused); break;
        case QMediaPlayer::StoppedState:
            // The end of the media is reported as completion, not as a stop.
            if (m_player.mediaStatus() != QMediaPlayer::EndOfMedia)
                setState(State::stopped);
            break;
        }
    });
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && m_state != State::completed) {
            setState(State::completed);
            emit completed();
        }
    });
}

void QtAudioOutput::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QCoro::Task<> QtAudioOutput::playFile(QString path)
{
    if (!QFileInfo(path).isFile())
        throw ApiException(QStringLiteral("Fișierul nu există: %1").arg(path));
    const QUrl source = QUrl::fromLocalFile(path); // named: see start()
    co_await start(source);
}

QCoro::Task<> QtAudioOutput::playUrl(QString url)
{
    // Named: g++ 12 destroys a temporary inside co_await twice.
    const QUrl source(url);
    co_await start(source);
}

QCoro::Task<> QtAudioOutput::start(QUrl source)
{
    auto started = OneShot<bool>::make();
    QObject context;
    auto settle = [this, started] {
        if (m_player.playbackState() == QMediaPlayer::PlayingState &&
            (m_player.mediaStatus() == QMediaPlayer::BufferedMedia || m_player.mediaStatus() == QMediaPlayer::LoadedMedia ||
             m_player.mediaStatus() == QMediaPlayer::BufferingMedia))
            started->complete(true);
        else if (m_player.mediaStatus() == QMediaPlayer::InvalidMedia)
            started->fail(std::make_exception_ptr(ApiException(QStringLiteral("Sursa nu poate fi redată."))));
    };
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, &context, settle);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, &context, settle);
    connect(&m_player, &QMediaPlayer::errorOccurred, &context, [started](QMediaPlayer::Error, const QString &text) {
        started->fail(std::make_exception_ptr(ApiException(text)));
    });
    QTimer::singleShot(startTimeoutMs, &context, [started] {
        started->fail(std::make_exception_ptr(ApiException(QStringLiteral("Sursa nu pornește."))));
    });
    m_player.setSource(source);
    m_player.play();
    settle();
    const bool playing = co_await OneShot<bool>::wait(started);
    Q_UNUSED(playing);
}

void QtAudioOutput::release()
{
    m_player.stop();
    m_player.setSource(QUrl());
}

extern "C" __attribute__((visibility("default"))) void sonivra_register_audio_player(SonivraPluginRegistrar *)
{
    static QtAudioOutput *output = nullptr;
    if (!output)
        output = new QtAudioOutput;
    AudioOutput::install(output);
}
