/*
 * Publishes the app player on D-Bus as an MPRIS media player. Control calls arrive at the player
 * adaptor and go straight to AppPlayer, while changes in the player come back as signals that lead
 * to announce, which sends out only what differs from the last announcement. For a local file,
 * describeCurrent starts reading tags and cover in the background, and each result triggers
 * another announcement when it arrives. The player counts in milliseconds and MPRIS in
 * microseconds, so values are converted at this border.
 */
#include "services/desktop/mpris_player.h"

#include "core/async.h"
#include "services/desktop/desktop_notifications.h"
#include "services/media/cover_art.h"
#include "services/media/local_media_processor.h"
#include "services/player/app_player.h"

#include <QDBusMessage>
#include <QFileInfo>

namespace {

// Index 3 gives "/org/sonivra/track/3"; a negative index gives the path MPRIS reserves for "no
// track". SetPosition compares against the same form.
QDBusObjectPath trackId(int index)
{
    return QDBusObjectPath(index >= 0 ? QStringLiteral("/org/sonivra/track/%1").arg(index) : QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

} // namespace

MprisPlayer::MprisPlayer(AppPlayer &player, QDBusConnection bus, LocalMediaProcessor *media, CoverArt *covers, QObject *parent)
    : QObject(parent), m_player(player), m_bus(std::move(bus)), m_media(media), m_covers(covers)
{
    // The adaptors become children of this object, and registerObject in publish exports them from
    // there, so they must exist before it. They are deleted with this object.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&m_player, &AppPlayer::revisionChanged, this, [this] {
        // Runs first so that the announcement is not made with the previous file's tags.
        describeCurrent();
        announce();
    });
    connect(&m_player, &AppPlayer::trackDurationChanged, this, &MprisPlayer::announce);
    if (m_covers) {
        connect(m_covers, &CoverArt::ready, this, [this](const QString &file) {
            // The cover cache reports other files too; only the one described now alters the
            // metadata.
            if (file == m_describedPath)
                announce();
        });
    }
}

// A remote track, or none, counts as an empty path: it clears the tags and reads nothing. The path
// is the key to the whole description, so a revision that keeps the same file does not start
// another read.
void MprisPlayer::describeCurrent()
{
    const std::optional<PlayerTrack> track = m_player.current();
    const QString path = track && track->local ? track->source : QString();
    if (path == m_describedPath)
        return;
    // Path and tags change together, before the reads start, so the new file is never shown with
    // the old tags while they run.
    m_describedPath = path;
    m_tags = {};
    if (path.isEmpty())
        return;
    if (m_covers)
        m_covers->request(path);
    if (m_media)
        Async::spawn(readTags(path));
}

// Runs detached, so after the wait this object may be gone or another file may be current. The
// weak pointer and the path comparison drop such late results. The path is taken by value because
// the coroutine outlives the caller's string.
QCoro::Task<> MprisPlayer::readTags(QString path)
{
    QPointer self(this);
    AudioTags tags;
    try {
        tags = co_await m_media->tags(path);
    } catch (...) {
        co_return; // told by its name, as without tags
    }
    if (!self || self->m_describedPath != path)
        co_return;
    self->m_tags = tags;
    self->announce();
}

MprisPlayer::~MprisPlayer()
{
    if (m_published) {
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
        m_bus.unregisterService(QString::fromLatin1(serviceName));
    }
}

bool MprisPlayer::publish()
{
    if (m_published)
        return true;
    // The object goes up before the name, so a client that sees the name appear finds the player
    // behind it. If the name is refused the object is taken down again, leaving nothing published.
    if (!m_bus.isConnected() || !m_bus.registerObject(QString::fromLatin1(objectPath), this))
        return false;
    if (!m_bus.registerService(QString::fromLatin1(serviceName))) {
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
        return false;
    }
    m_published = true;
    // The baseline for announce. The "Can…" keys are not in it, so the first announcement includes
    // them whatever their values.
    m_announced = {{QStringLiteral("PlaybackStatus"), playbackStatus()}, {QStringLiteral("Metadata"), metadata()}};
    return true;
}

void MprisPlayer::publishForApplication(AppPlayer &player, LocalMediaProcessor *media, CoverArt *covers)
{
    // Stays null when there is no bus or the name is taken, so a later call tries again.
    static MprisPlayer *published = nullptr; // lives as long as the process
    if (published)
        return;
    const std::optional<QDBusConnection> bus = DesktopNotifications::sessionBus();
    if (!bus)
        return;
    auto *made = new MprisPlayer(player, *bus, media, covers);
    if (made->publish())
        published = made;
    else
        delete made;
}

QString MprisPlayer::playbackStatus() const
{
    if (m_player.playing())
        return QStringLiteral("Playing");
    return m_player.hasCurrent() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QVariantMap MprisPlayer::metadata() const
{
    const std::optional<PlayerTrack> track = m_player.current();
    QVariantMap map{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track ? m_player.index() : -1))}};
    if (track) {
        // The duration signal can bring us here before describeCurrent has seen a new track, so
        // tags count only if they were read for this very source.
        const bool described = track->local && track->source == m_describedPath;
        QString title = described ? m_tags.title : QString();
        if (title.isEmpty()) {
            title = track->title;
            // A file is named with its extension; a song is not.
            const QString suffix = u'.' + QFileInfo(track->source).suffix();
            if (track->local && suffix.size() > 1 && title.endsWith(suffix, Qt::CaseInsensitive))
                title.chop(suffix.size());
        }
        map.insert(QStringLiteral("xesam:title"), title);
        if (described && !m_tags.artist.isEmpty())
            map.insert(QStringLiteral("xesam:artist"), QStringList{m_tags.artist});
        if (described && !m_tags.album.isEmpty())
            map.insert(QStringLiteral("xesam:album"), m_tags.album);
        if (described && m_tags.track > 0)
            map.insert(QStringLiteral("xesam:trackNumber"), m_tags.track);
        const std::optional<QString> cover = described && m_covers ? m_covers->cached(track->source) : std::nullopt;
        if (cover && !cover->isEmpty())
            map.insert(QStringLiteral("mpris:artUrl"), *cover);
        // An unknown length is left out rather than told as 0. A track of 215000 ms is told as
        // 215000000.
        if (m_player.trackDuration() > 0)
            map.insert(QStringLiteral("mpris:length"), qlonglong(m_player.trackDuration() * 1000));
    }
    return map;
}

qint64 MprisPlayer::positionMicroseconds() const { return m_player.position() * 1000; }
// With 5 tracks, index 3 has a next one (4 < 5) and index 4 has not (5 < 5).
bool MprisPlayer::canGoNext() const { return m_player.index() + 1 < m_player.tracks().size(); }
// True on the first track as well: it asks only for a current track, not for an earlier one.
bool MprisPlayer::canGoPrevious() const { return m_player.hasCurrent(); }
bool MprisPlayer::canPlay() const { return m_player.hasCurrent(); }

void MprisPlayer::announce()
{
    if (!m_published)
        return;
    // Position is absent on purpose of the protocol: MPRIS clients work it out themselves and are
    // told of jumps through Seeked.
    const QVariantMap now{{QStringLiteral("PlaybackStatus"), playbackStatus()},
                          {QStringLiteral("Metadata"), metadata()},
                          {QStringLiteral("CanGoNext"), canGoNext()},
                          {QStringLiteral("CanGoPrevious"), canGoPrevious()},
                          {QStringLiteral("CanPlay"), canPlay()},
                          {QStringLiteral("CanPause"), canPlay()},
                          {QStringLiteral("CanSeek"), canPlay()}};
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        // A key not announced before yields an invalid value, which differs from any real one and
        // so counts as changed.
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty())
        return;
    m_announced = now;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The signal's fixed arguments: the interface, the changed values, and the names of properties
    // invalidated without a value, here none.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_bus.send(signal);
}

void MprisPlayerAdaptor::Next() { m_owner.player().skipToNextAsync(); }
void MprisPlayerAdaptor::Previous() { m_owner.player().skipToPreviousAsync(); }
void MprisPlayerAdaptor::Pause() { m_owner.player().pause(); }
void MprisPlayerAdaptor::PlayPause()
{
    if (m_owner.player().playing())
        m_owner.player().pause();
    else
        m_owner.player().playAsync();
}
void MprisPlayerAdaptor::Stop() { m_owner.player().stop(); }
void MprisPlayerAdaptor::Play() { m_owner.player().playAsync(); }

// The offset is relative and may be negative. At 2000 ms, an offset of -5000000 gives 2000 - 5000
// = -3000, which is raised to 0. With an unknown duration there is no upper limit.
void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    if (!m_owner.canPlay())
        return;
    const qint64 target = std::max<qint64>(0, m_owner.player().position() + offset / 1000);
    if (m_owner.player().trackDuration() > 0 && target > m_owner.player().trackDuration()) {
        Next(); // past the end: what a player's "forward" does at the end of a track
        return;
    }
    m_owner.player().seek(target);
    emit Seeked(target * 1000);
}

// A request that does not fit is ignored without a signal. The track id guards against a client
// acting on a track that has since changed; in a track of 180000 ms, position 200000000 is refused
// because 200000 > 180000.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &track, qlonglong position)
{
    // Only for the track that plays now, and only within it.
    if (!m_owner.canPlay() || track != trackId(m_owner.player().index()) || position < 0 ||
        (m_owner.player().trackDuration() > 0 && position / 1000 > m_owner.player().trackDuration()))
        return;
    m_owner.player().seek(position / 1000);
    emit Seeked(position);
}
