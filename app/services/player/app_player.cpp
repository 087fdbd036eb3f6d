/*
 * Drives one audio output through a queue of tracks with a current index. Playing or skipping
 * moves the index at once and then queues an open step on the chain that closing also uses, so
 * loading, saving and removing the stored queue never overlap. A generation counter, raised by
 * each open or close, tells an older step that it is outdated. Signals from the output come back
 * as position, duration and state changes, which the bar and the session state read. initialize()
 * connects those signals and restores the saved queue without starting playback.
 */
#include "services/player/app_player.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/ordered_json.h"
#include "core/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <cmath>

// restore() reads this back: a `source` or `title` that is not a string rejects the whole saved
// queue, while `local` counts only as a JSON true.
QString PlayerTrack::toJson() const
{
    return OrderedJson::object({{QStringLiteral("source"), source}, {QStringLiteral("title"), title},
                                {QStringLiteral("local"), local}});
}

QVariantMap PlayerTrack::media() const
{
    return {{QStringLiteral("id"), source},
            {QStringLiteral("title"), title},
            {QStringLiteral("playable"), true},
            {QStringLiteral("extras"), QVariantMap{{QStringLiteral("local"), local}}}};
}

QString AppPlayer::openFailedMessage()
{
    return AppPlayer::tr("Nu pot reda acest fișier. Verifică sursa sau descarcă-l din nou.");
}

AppPlayer::AppPlayer(AudioOutput *output, PreferencesStore &store, QObject *parent)
    : QObject(parent), m_output(output), m_store(store)
{
    // Fills the session state, so a read before initialize() already gets "idle" and its controls.
    _broadcast();
}

std::optional<PlayerTrack> AppPlayer::current() const
{
    if (m_index < 0 || m_index >= m_tracks.size())
        return std::nullopt;
    return m_tracks.at(m_index);
}

bool AppPlayer::playing() const
{
    return m_output && m_output->state() == AudioOutput::State::playing;
}

QCoro::Task<> AppPlayer::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the first await: a second call made while the store is still being read returns
    // at once and cannot connect the signals twice.
    m_initialized = true;
    // A desktop output has no audio session to configure: music, media usage and focus are the
    // defaults of its sink.
    if (m_output) {
        // Position ticks do not bump the revision, so the bar is not rebuilt for each one.
        connect(m_output, &AudioOutput::positionChanged, this, &AppPlayer::setPosition);
        connect(m_output, &AudioOutput::durationChanged, this, [this](qint64 ms) {
            setTrackDuration(ms);
            if (!m_sessionItem.isEmpty())
                m_sessionItem.insert(QStringLiteral("duration"), ms);
            _broadcast();
        });
        connect(m_output, &AudioOutput::stateChanged, this, [this](AudioOutput::State state) {
            _broadcast();
            bump();
            emit stateChanges(state);
        });
        connect(m_output, &AudioOutput::completed, this, [this] {
            // With three tracks, index 1 moves on to 2; at index 2 the test 3 < 3 fails and the
            // player stops, keeping the queue and its last track as current.
            if (m_index + 1 < m_tracks.size())
                Async::spawn(skipToNext());
            else
                stop();
        });
    }
    QPointer<AppPlayer> self(this);
    PreferencesStore *store = &m_store;
    if (!self)
        co_return;
    const QString key = QString::fromLatin1(queueKey);
    const std::optional<QString> stored = co_await store->getString(key);
    if (self && stored)
        restore(*stored);
}

// A damaged queue is dropped without a word: the player simply starts empty.
bool AppPlayer::restore(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    if (!root.value(QLatin1String("tracks")).isArray())
        return false;
    // Gathered aside first, so a bad entry late in the list leaves the player's own queue
    // untouched.
    QList<PlayerTrack> tracks;
    for (const QJsonValue &element : root.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject track = element.toObject();
        if (!element.isObject() || !track.value(QLatin1String("source")).isString() ||
            !track.value(QLatin1String("title")).isString())
            return false;
        tracks.append({track.value(QLatin1String("source")).toString(), track.value(QLatin1String("title")).toString(),
                       track.value(QLatin1String("local")) == QJsonValue(true)});
    }
    const QJsonValue index = root.value(QLatin1String("index"));
    const double number = index.toDouble(std::nan(""));
    // Only a whole number passes: 1.5 or a missing index rejects the queue. The bound keeps the
    // cast to int below within range.
    if (tracks.isEmpty() || !index.isDouble() || number != std::floor(number) || std::abs(number) > 1e9)
        return false;
    m_tracks = tracks;
    // An index outside the list is moved to its nearest end: with three tracks, 7 becomes 2 and -4
    // becomes 0.
    m_index = std::clamp(static_cast<int>(number), 0, static_cast<int>(tracks.size()) - 1);
    publishQueue();
    m_sessionItem = current()->media();
    bump();
    return true;
}

QCoro::Task<> AppPlayer::playTracks(QList<PlayerTrack> tracks, int start)
{
    if (tracks.isEmpty())
        co_return;
    m_tracks = tracks;
    m_index = std::clamp(start, 0, static_cast<int>(tracks.size()) - 1);
    publishQueue();
    co_await _open();
}

QCoro::Task<> AppPlayer::play()
{
    if (!current())
        co_return;
    // A restored queue is only shown, not loaded, so the first play has to open its track; a
    // paused one resumes where it was.
    if (!m_output || !m_output->hasSource())
        co_await _open();
    else
        m_output->resume();
}

void AppPlayer::pause()
{
    if (m_output)
        m_output->pause();
}

void AppPlayer::stop()
{
    if (m_output)
        m_output->stop();
    setPosition(0);
    // Written by hand after the output has stopped: _broadcast() would say "ready", since the
    // queue still has a current track.
    m_playbackState.playing = false;
    m_playbackState.processingState = QStringLiteral("idle");
    bump();
}

void AppPlayer::seek(qint64 positionMs)
{
    if (m_output)
        m_output->seek(positionMs);
    setPosition(positionMs);
    _broadcast();
}

QCoro::Task<> AppPlayer::skipToNext()
{
    if (m_index + 1 >= m_tracks.size())
        co_return;
    ++m_index;
    co_await _open();
}

QCoro::Task<> AppPlayer::skipToPrevious()
{
    // Covers the first track and also the -1 of an empty queue.
    if (m_index < 1) {
        seek(0); // the first track restarts
        co_return;
    }
    --m_index;
    co_await _open();
}

QCoro::Task<> AppPlayer::skipToQueueItem(int i)
{
    if (i < 0 || i >= m_tracks.size())
        co_return;
    m_index = i;
    co_await _open();
}

QCoro::Task<> AppPlayer::_open()
{
    // The number is taken now, not when the step runs. Three quick skips get 1, 2 and 3; steps
    // still waiting with 1 or 2 return without loading anything, and one already loading gives up
    // after its await.
    const int generation = ++m_openGeneration;
    const std::optional<PlayerTrack> track = current();
    if (!track)
        co_return;
    // Named first: g++ 12 destroys a temporary inside co_await twice.
    WriteChain::Step step = [this, generation, track = *track]() { return openStep(generation, track); };
    co_await m_work.enqueue(std::move(step));
}

QCoro::Task<> AppPlayer::openStep(int generation, PlayerTrack track)
{
    QPointer<AppPlayer> self(this);
    // Asked again after each await, before any member is touched: the player may be gone by then,
    // so `self` is tested before the generation is read.
    auto superseded = [&] { return !self || self->m_openGeneration != generation; };
    if (superseded())
        co_return;
    // A remote track comes over HTTPS or not at all, as everything else the program fetches.
    const bool plain = !track.local && QUrl(track.source).scheme() != QLatin1String("https");
    try {
        setError({});
        if (m_output)
            m_output->stop();
        setPosition(0);
        setTrackDuration(0);
        m_sessionItem = track.media();
        // Both cases throw so that they share the release and the error message in the catch block
        // below.
        if (!m_output || plain)
            throw ApiException(openFailedMessage());
        if (track.local)
            co_await m_output->playFile(track.source);
        else
            co_await m_output->playUrl(track.source);
        if (superseded()) {
            // Two tracks never play at once: a newer open or a close came meanwhile.
            if (self && m_output)
                m_output->stop();
            co_return;
        }
        PreferencesStore *store = &m_store;
        if (superseded())
            co_return;
        QStringList encoded;
        for (const PlayerTrack &t : m_tracks)
            encoded << t.toJson();
        // The tracks go in with the last arg(), so a "%1" inside a title stays as it is.
        const QString queue = QStringLiteral("{\"index\":%1,\"tracks\":%2}").arg(m_index).arg(OrderedJson::array(encoded));
        // A refused write keeps the older queue for the next start; playback is not affected.
        const QString key = QString::fromLatin1(queueKey);
        co_await store->setString(key, queue);
        if (superseded())
            co_return;
    } catch (...) {
        // An outdated open fails silently, because the output and the error text now belong to the
        // newer request.
        if (superseded())
            co_return;
        // The output may still hold the previous track: "Redă" must open this one again, never
        // resume that one under this one's title.
        if (m_output)
            m_output->release();
        setError(plain ? AppPlayer::tr("Conexiunea necesită HTTPS.") : openFailedMessage());
    }
    _broadcast();
    bump();
}

QCoro::Task<> AppPlayer::closePlayer()
{
    // What the bar shows is cleared here at once; the output and the stored queue wait for their
    // turn in the chain. An open that is already saving finishes first, so the removal comes after
    // its write, and a playTracks() called meanwhile saves its new queue after the removal.
    ++m_openGeneration; // pending opens give up
    m_tracks.clear();
    m_index = -1;
    setTrackDuration(0);
    setPosition(0);
    setError({});
    m_sessionQueue.clear();
    m_queue.set({});
    m_sessionItem.clear();
    bump(); // the bar goes at once
    WriteChain::Step step = [this] { return closeStep(); };
    co_await m_work.enqueue(std::move(step));
}

QCoro::Task<> AppPlayer::closeStep()
{
    QPointer<AppPlayer> self(this);
    stop();
    if (m_output)
        m_output->release();
    PreferencesStore *store = &m_store;
    if (!self)
        co_return;
    const QString key = QString::fromLatin1(queueKey);
    co_await store->remove(key);
}

void AppPlayer::playAsync() { Async::spawn(play()); }
void AppPlayer::skipToNextAsync() { Async::spawn(skipToNext()); }
void AppPlayer::skipToPreviousAsync() { Async::spawn(skipToPrevious()); }
void AppPlayer::skipToQueueItemAsync(int i) { Async::spawn(skipToQueueItem(i)); }
void AppPlayer::closePlayerAsync() { Async::spawn(closePlayer()); }

// Rebuilds the session state from the live members but signals nothing; callers that need the bar
// redrawn follow it with bump().
void AppPlayer::_broadcast()
{
    const bool isPlaying = playing();
    m_playbackState.controls = {QStringLiteral("skipToPrevious"), isPlaying ? QStringLiteral("pause") : QStringLiteral("play"),
                                QStringLiteral("skipToNext"), QStringLiteral("stop")};
    m_playbackState.systemActions = {QStringLiteral("seek")};
    m_playbackState.compactControls = {0, 1, 2};
    m_playbackState.processingState = current() ? QStringLiteral("ready") : QStringLiteral("idle");
    m_playbackState.playing = isPlaying;
    m_playbackState.positionMs = m_position;
    m_playbackState.queueIndex = m_index >= 0 ? std::optional<int>(m_index) : std::nullopt;
}

// Call after m_tracks changes. Both lists keep its order, so a row number in the model is the
// index skipToQueueItem() takes.
void AppPlayer::publishQueue()
{
    m_sessionQueue.clear();
    QList<QVariantMap> titles;
    for (const PlayerTrack &track : m_tracks) {
        m_sessionQueue << track.media();
        titles.append({{QStringLiteral("title"), track.title}});
    }
    m_queue.set(std::move(titles));
}

// Change the members first, then call this: the playing, index and title properties have no other
// signal, and a directly connected slot reads them during the emit.
void AppPlayer::bump()
{
    ++m_revision;
    emit revisionChanged();
}

// An unchanged text sends no signal. openStep() clears the error before each try, so the same
// failure twice in a row is still announced twice.
void AppPlayer::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void AppPlayer::setPosition(qint64 ms)
{
    if (m_position == ms)
        return;
    m_position = ms;
    emit positionChanged();
}

// Zero means not known yet: openStep() resets it, and the output's own report fills it in.
void AppPlayer::setTrackDuration(qint64 ms)
{
    if (m_trackDuration == ms)
        return;
    m_trackDuration = ms;
    emit trackDurationChanged();
}
