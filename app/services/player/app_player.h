#pragma once

#include "core/platform/audio_output.h"
#include "core/preferences.h"
#include "core/row_list_model.h"
#include "core/write_chain.h"
#include "services/player/player_track.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The playback state offered to the operating system's media session.
struct PlaybackState {
    QStringList controls; // "skipToPrevious", "pause" or "play", "skipToNext", "stop"
    QStringList systemActions;
    QList<int> compactControls;
    QString processingState; // "idle" or "ready"
    bool playing = false;
    qint64 positionMs = 0;
    std::optional<int> queueIndex;
};

// The one audio player of the application: a queue, its current track, persisted across restarts.
class AppPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 trackDuration READ trackDuration NOTIFY trackDurationChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The bar rebuilds on `revision`; these read the rest of what it shows.
    Q_PROPERTY(bool playing READ playing NOTIFY revisionChanged)
    Q_PROPERTY(int index READ index NOTIFY revisionChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY revisionChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY revisionChanged)
    // The queue's titles (role title), in play order.
    Q_PROPERTY(RowListModel *queue READ queue CONSTANT)
public:
    static AppPlayer &I();
    // QML's access to the single instance.
    static AppPlayer *create(QQmlEngine *, QJSEngine *);
    // `output` may be null: every open then fails with the player's message.
    // What was playing is kept in `store`, which outlives the player.
    AppPlayer(AudioOutput *output, PreferencesStore &store, QObject *parent = nullptr);
    // A new output of the kind this player plays through, for a page's own player; none without one.
    std::unique_ptr<AudioOutput> anotherOutput() const { return m_output ? m_output->another() : nullptr; }

    QCoro::Task<> initialize();
    QCoro::Task<> playTracks(QList<PlayerTrack> tracks, int start = 0);
    QCoro::Task<> play();
    void pause();
    void stop();
    void seek(qint64 positionMs);
    QCoro::Task<> skipToNext();
    QCoro::Task<> skipToPrevious();
    QCoro::Task<> skipToQueueItem(int i);
    QCoro::Task<> closePlayer();

    // For the bar: not awaited.
    Q_INVOKABLE void playAsync();
    Q_INVOKABLE void pauseAsync() { pause(); }
    Q_INVOKABLE void seekTo(qint64 positionMs) { seek(positionMs); }
    Q_INVOKABLE void skipToNextAsync();
    Q_INVOKABLE void skipToPreviousAsync();
    Q_INVOKABLE void skipToQueueItemAsync(int i);
    Q_INVOKABLE void closePlayerAsync();

    QList<PlayerTrack> tracks() const { return m_tracks; }
    int index() const { return m_index; }
    std::optional<PlayerTrack> current() const;
    bool hasCurrent() const { return current().has_value(); }
    QString currentTitle() const { return current() ? current()->title : QString(); }
    qint64 position() const { return m_position; }
    qint64 trackDuration() const { return m_trackDuration; }
    int revision() const { return m_revision; }
    QString error() const { return m_error; }
    bool playing() const;

    // What the media session would show.
    PlaybackState playbackState() const { return m_playbackState; }
    QVariantList sessionQueue() const { return m_sessionQueue; }
    RowListModel *queue() { return &m_queue; }
    QVariantMap sessionItem() const { return m_sessionItem; }

    static constexpr const char *queueKey = "playerQueueV1";
    static QString openFailedMessage();

signals:
    void positionChanged();
    void trackDurationChanged();
    void revisionChanged();
    void errorChanged();
    // The output's own state changes, for pages that watch whether their preview plays.
    void stateChanges(AudioOutput::State state);

private:
    QCoro::Task<> _open();
    QCoro::Task<> openStep(int generation, PlayerTrack track);
    QCoro::Task<> closeStep();
    void _broadcast();
    void bump();
    void setError(const QString &error);
    void setPosition(qint64 ms);
    void setTrackDuration(qint64 ms);
    void publishQueue();
    bool restore(const QString &text);

    QPointer<AudioOutput> m_output;
    PreferencesStore &m_store;
    QList<PlayerTrack> m_tracks;
    int m_index = -1;
    qint64 m_position = 0;
    qint64 m_trackDuration = 0;
    int m_revision = 0;
    QString m_error;
    bool m_initialized = false;
    int m_openGeneration = 0;
    WriteChain m_work; // opens and closes, strictly one after another
    PlaybackState m_playbackState;
    QVariantList m_sessionQueue;
    RowListModel m_queue{{"title"}};
    QVariantMap m_sessionItem;
};
