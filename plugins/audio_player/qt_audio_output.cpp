/*
 * Plays a local file or a URL through one QMediaPlayer and translates its signals into the states
 * of AudioOutput. playFile and playUrl both go through start(), which suspends until sound is
 * really playing or throws an ApiException. The player is made on first need, so the other methods
 * must cope with its absence. State changes pass through setState, which announces only real
 * changes.
 */
#include "audio_player/qt_audio_output.h"

#include "core/api_exception.h"
#include "core/one_shot.h"

#include <QFileInfo>
#include <QTimer>

QtAudioOutput::QtAudioOutput(QObject *parent) : AudioOutput(parent) {}

void QtAudioOutput::setLooping(bool looping)
{
    m_looping = looping;
    if (m_player) // otherwise it takes the setting when it is made
        m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

// Makes the player and its audio output on the first call and returns the same one afterwards. The
// signal connections are made here once and serve every later source.
QMediaPlayer &QtAudioOutput::player()
{
    if (m_player)
        return *m_player;
    m_player = std::make_unique<QMediaPlayer>();
    m_audio = std::make_unique<QAudioOutput>();
    QMediaPlayer *p = m_player.get();
    p->setAudioOutput(m_audio.get());
    // Takes over a setLooping that came before the player existed.
    p->setLoops(m_looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    connect(p, &QMediaPlayer::positionChanged, this, &AudioOutput::positionChanged);
    connect(p, &QMediaPlayer::durationChanged, this, &AudioOutput::durationChanged);
    connect(p, &QMediaPlayer::playbackStateChanged, this, [this, p](QMediaPlayer::PlaybackState state) {
        switch (state) {
        case QMediaPlayer::PlayingState: setState(State::playing); break;
        case QMediaPlayer::PausedState: setState(State::paused); break;
        case QMediaPlayer::StoppedState:
            // The end of the media is reported as completion, not as a stop.
            if (p->mediaStatus() != QMediaPlayer::EndOfMedia)
                setState(State::stopped);
            break;
        }
    });
    connect(p, &QMediaPlayer::mediaStatusChanged, this, [this, p](QMediaPlayer::MediaStatus status) {
        // A source without sound (a picture under a sound's name) never played: its end is no
        // completion that moves a queue on; its start said it cannot be played.
        if (status == QMediaPlayer::EndOfMedia && !p->hasAudio()) {
            setState(State::stopped);
            return;
        }
        // The state check keeps completed() from being emitted twice for one end.
        if (status == QMediaPlayer::EndOfMedia && m_state != State::completed) {
            setState(State::completed);
            emit completed();
        }
    });
    return *p;
}

void QtAudioOutput::pause()
{
    if (m_player)
        m_player->pause();
}

// Unlike pause and stop, this makes the player if there is none yet.
void QtAudioOutput::resume() { player().play(); }

void QtAudioOutput::stop()
{
    if (m_player)
        m_player->stop();
    // The signal handler passes over a stop at the end of the media, and a player already at rest
    // sends no signal. Setting the state here turns completed into stopped in those cases too.
    setState(State::stopped);
}

void QtAudioOutput::seek(qint64 positionMs)
{
    // Without a player the position is dropped, not kept for the next source.
    if (m_player)
        m_player->setPosition(positionMs);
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
    // Checked before the player is touched, so a missing file leaves the current sound alone.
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
    QMediaPlayer &p = player();
    auto started = OneShot<bool>::make();
    // Every connection below and the timer hang on this local object. When the coroutine ends, by
    // success or by exception, it is destroyed and none of them can fire into a later start.
    QObject context;
    // It plays once its sound does; a source that ends, or turns out invalid, before that cannot.
    auto settle = [&p, started] {
        // Playing state, sound and media status arrive as separate signals in no fixed order, so
        // each signal checks them all again.
        const QMediaPlayer::MediaStatus status = p.mediaStatus();
        if (p.playbackState() == QMediaPlayer::PlayingState && p.hasAudio()
            && (status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia))
            started->complete(true);
        else if (status == QMediaPlayer::InvalidMedia || (status == QMediaPlayer::EndOfMedia && !p.hasAudio()))
            started->fail(std::make_exception_ptr(ApiException(QStringLiteral("Sursa nu poate fi redată."))));
    };
    connect(&p, &QMediaPlayer::mediaStatusChanged, &context, settle);
    connect(&p, &QMediaPlayer::playbackStateChanged, &context, settle);
    connect(&p, &QMediaPlayer::hasAudioChanged, &context, settle);
    connect(&p, &QMediaPlayer::errorOccurred, &context, [started](QMediaPlayer::Error, const QString &text) {
        started->fail(std::make_exception_ptr(ApiException(text)));
    });
    // Covers a source that neither plays nor reports an error, which would keep the caller
    // waiting; the default is 20 seconds.
    QTimer::singleShot(startTimeoutMs, &context, [started] {
        started->fail(std::make_exception_ptr(ApiException(QStringLiteral("Sursa nu pornește."))));
    });
    p.setSource(source);
    p.play();
    // Checks once directly, in case the player already is in a deciding state and no further
    // signal comes.
    settle();
    // A failure set above is thrown here and travels through playFile or playUrl to their caller.
    // The value can only be true, so it is not used.
    const bool playing = co_await OneShot<bool>::wait(started);
    Q_UNUSED(playing);
}

void QtAudioOutput::release()
{
    if (!m_player)
        return;
    m_player->stop();
    // The empty source makes hasSource() false; the player itself stays for the next play.
    m_player->setSource(QUrl());
}

extern "C" __attribute__((visibility("default"))) void sonivra_register_audio_player(SonivraPluginRegistrar *)
{
    // Made once and kept, so a repeated registration installs the same output again.
    static QtAudioOutput *output = nullptr;
    if (!output)
        output = new QtAudioOutput;
    AudioOutput::install(output);
}
