#pragma once

#include "core/audio_tags.h"

#include <QCoro/QCoroTask>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

class AppPlayer;
class CoverArt;
class LocalMediaProcessor;

// The app player as the desktop sees a media player (MPRIS 2, "org.mpris.MediaPlayer2.sonivra"):
// media keys, the lock screen and the sound widget show what plays and control it. A local
// file is told by its tags (title, artist, album) and its cover, once they are read.
class MprisPlayer : public QObject {
    Q_OBJECT
public:
    // `media` reads a local file's tags, `covers` its picture; without them the track's own
    // title is all that is told.
    MprisPlayer(AppPlayer &player, QDBusConnection bus, LocalMediaProcessor *media = nullptr, CoverArt *covers = nullptr,
                QObject *parent = nullptr);
    ~MprisPlayer() override;

    // Takes the bus name and publishes the player; false, and nothing else, without a session bus
    // or when another instance holds the name.
    bool publish();
    // The application's, on the session bus, once the player is up.
    static void publishForApplication(AppPlayer &player, LocalMediaProcessor *media, CoverArt *covers);

    AppPlayer &player() { return m_player; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qint64 positionMicroseconds() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;

    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.sonivra";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";

private:
    // Tells listeners which of the player interface's properties changed.
    void announce();
    // Reads the current local file's tags and picture when it is another file than last time.
    void describeCurrent();
    QCoro::Task<> readTags(QString path);

    AppPlayer &m_player;
    QDBusConnection m_bus;
    LocalMediaProcessor *m_media;
    CoverArt *m_covers;
    // What the current local file says of itself.
    QString m_describedPath;
    AudioTags m_tags;
    bool m_published = false;
    QVariantMap m_announced;
};

// org.mpris.MediaPlayer2: who we are.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisPlayer *parent) : QDBusAbstractAdaptor(parent) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Sonivra"); }
    QString desktopEntry() const { return QStringLiteral("sonivra"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }
public slots:
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: what plays, and the transport.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canPlay)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisPlayer *parent) : QDBusAbstractAdaptor(parent), m_owner(*parent) {}
    QString playbackStatus() const { return m_owner.playbackStatus(); }
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return m_owner.metadata(); }
    double volume() const { return 1.0; }
    void setVolume(double) {}
    qlonglong position() const { return m_owner.positionMicroseconds(); }
    bool canGoNext() const { return m_owner.canGoNext(); }
    bool canGoPrevious() const { return m_owner.canGoPrevious(); }
    bool canPlay() const { return m_owner.canPlay(); }
    bool canControl() const { return true; }
public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &track, qlonglong position);
    void OpenUri(const QString &) {}
signals:
    void Seeked(qlonglong position);

private:
    MprisPlayer &m_owner;
};
