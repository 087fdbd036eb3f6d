// The lyrics page's song section: songs made from the lyric, followed, resumed, played, saved.

#include "features/lyrics/lyrics_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// An uploaded reference says until when it is valid: its "expires", in seconds.
bool expired(const QString &reference)
{
    // An address with no "expires", or one that is not a whole number, leaves this false and
    // counts as still valid. Otherwise the seconds are scaled to the clock's milliseconds:
    // expires=1000 is compared as 1000000, and the moment of expiry itself already counts as
    // expired.
    bool whole = false;
    const qint64 expires = QUrlQuery(QUrl(reference)).queryItemValue(QStringLiteral("expires")).toLongLong(&whole);
    return whole && QDateTime::currentMSecsSinceEpoch() >= expires * 1000;
}

} // namespace

QString LyricsScreenState::_style(const QString &genre)
{
    // The form's "Auto" becomes "pop"; another genre passes through unchanged.
    return genre == QLatin1String("Auto") ? QStringLiteral("pop") : genre;
}

QVariantList LyricsScreenState::songs() const
{
    // The rows are built anew on each call by looking up each song's address in the playing,
    // saving and saved state. Whoever changes the songs, the saving set or the saved paths must
    // therefore emit songsChanged, or the page keeps old rows.
    QVariantList list;
    for (const GeneratedSong &song : m_songs)
        list.append(QVariantMap{{"title", song.title},
                                {"url", song.url},
                                {"playing", m_playingSong == song.url},
                                {"saving", m_songsBeingSaved.contains(song.url)},
                                {"saved", m_savedSongPaths.contains(song.url)}});
    return list;
}

QCoro::Task<> LyricsScreenState::_openSongs()
{
    // The pointer turns null if this object is destroyed while the coroutine waits, so members are
    // touched only after testing it. The other coroutines here follow the same rule after each
    // co_await.
    QPointer self(this);
    const std::optional<QJsonObject> pending = co_await m_music->pending();
    if (self) {
        m_songPending = pending.has_value();
        emit busyChanged();
    }
}

QCoro::Task<> LyricsScreenState::_createSong()
{
    // Without a lyric there is nothing to sing, and while one is being generated the shown one is
    // about to be replaced. The busy flag keeps a second song from starting.
    if (!m_result || m_songBusy || m_generating)
        co_return;
    // Kept to recognise the lyric this song belongs to: if the counter has moved on when the
    // answer arrives, the songs, status texts and errors are dropped.
    const int counter = m_counter;
    m_songBusy = true;
    m_songs.clear();
    m_songStatus = QStringLiteral("Pornesc…");
    m_error.reset();
    emit songsChanged();
    emit busyChanged();
    QPointer self(this);
    const MusicService::Status status = [self, counter](const QString &text) {
        if (self && counter == self->m_counter) {
            self->m_songStatus = text;
            emit self->busyChanged();
        }
    };
    // The lyric is copied before the first wait, because m_result can be replaced while the song
    // is being made.
    const LyricsResult lyric = *m_result;
    const QString reference = m_referenceUrl.trimmed();
    try {
        QList<GeneratedSong> made;
        if (!reference.isEmpty()) {
            // Tested before anything is sent. The exception is caught below like a failure of the
            // service, so the user reads it through m_error.
            if (expired(reference))
                throw ApiException(QStringLiteral("Referința a expirat. Alege din nou „Inspiră” din Bibliotecă."));
            made = co_await m_music->createCover(lyric.lyrics, status, reference);
        } else {
            // Without a reference the style and title describe the song; with one, only the lyric
            // and the reference are passed.
            made = co_await m_music->createSong(lyric.lyrics, status, _style(m_genre), lyric.title);
        }
        if (self && counter == m_counter) {
            m_songs = made;
            emit songsChanged();
            co_await _persistProject();
        }
    } catch (...) {
        if (self && counter == m_counter) {
            m_error = userMessage(std::current_exception(), QStringLiteral("Generarea melodiei a eșuat: "));
        }
    }
    if (!self)
        co_return;
    // A failed or stopped attempt can leave a pending record, so it is asked for again. This runs
    // even when the counter has moved on, since m_songBusy would otherwise stay set; it is cleared
    // only once the answer is known.
    const std::optional<QJsonObject> pending = co_await m_music->pending();
    if (self) {
        m_songPending = pending.has_value();
        m_songBusy = false;
        emit busyChanged();
    }
}

QCoro::Task<> LyricsScreenState::_resumeSong()
{
    QPointer self(this);
    const std::optional<QJsonObject> record = co_await m_music->pending();
    // Busy is tested after the wait, because another song may have started meanwhile.
    if (!self || !record || m_songBusy)
        co_return;
    const QString lyrics = record->value(QStringLiteral("lyrics")).toString();
    std::optional<SavedLyric> project;
    // The record is matched to a saved project by its exact lyric text, and the first match wins.
    // The title is not compared.
    for (const SavedLyric &saved : m_library.items()) {
        if (saved.text == lyrics) {
            project = saved;
            break;
        }
    }
    // Raised before the result is replaced, so answers still under way for the previous lyric fail
    // their own counter test.
    const int counter = ++m_counter;
    m_songBusy = true;
    m_result = LyricsResult{record->value(QStringLiteral("title")).toString(), lyrics};
    // With no matching project the id comes from the task: taskId "42" gives "song-42", so
    // resuming the same record gives the same id again.
    m_projectId = project ? project->id : QStringLiteral("song-") + record->value(QStringLiteral("taskId")).toString();
    m_translation = project ? project->translation : std::nullopt;
    m_coverPath = project ? project->coverPath : std::nullopt;
    m_songs.clear();
    m_savedSongPaths.clear();
    m_error.reset(); // said of what the page showed before, such as the stop being resumed now
    if (project) {
        // Only songs with both an address and a file count as saved. The address is the key
        // songs() looks up, so a resumed song that was downloaded earlier shows as saved.
        for (const SongEntry &song : project->songs) {
            const auto url = song.value(QStringLiteral("url"));
            const auto path = song.value(QStringLiteral("path"));
            if (url && path)
                m_savedSongPaths.insert(*url, *path);
        }
    }
    emit resultChanged();
    emit songsChanged();
    emit busyChanged();
    const MusicService::Status status = [self](const QString &text) {
        if (self) {
            self->m_songStatus = text;
            emit self->busyChanged();
        }
    };
    try {
        const QList<GeneratedSong> made = co_await m_music->resume(status);
        // The songs are shown and saved only if this lyric is still the current one.
        if (self && counter == m_counter) {
            m_songs = made;
            m_songPending = false;
            emit songsChanged();
            co_await _persistProject();
        }
    } catch (...) {
        // The pending flag is left alone on failure, so the song can still be offered for
        // resuming.
        if (self)
            emit snack(errorText(std::current_exception()));
    }
    if (self) {
        m_songBusy = false;
        emit busyChanged();
    }
}

QCoro::Task<> LyricsScreenState::_dismissSong()
{
    QPointer self(this);
    // The flag falls only after the record is dismissed; if that throws, the song stays offered.
    co_await m_music->dismissPending();
    if (self) {
        m_songPending = false;
        emit busyChanged();
    }
}

void LyricsScreenState::stopFollowing()
{
    // Only the following stops here. m_songBusy is cleared by the coroutine that was waiting, once
    // its own wait ends.
    m_music->cancel();
    m_songPending = true;
    emit busyChanged();
}

void LyricsScreenState::_toggleSong(const GeneratedSong &song)
{
    if (m_playingSong == song.url) {
        m_player.pause();
        return;
    }
    QList<PlayerTrack> queue;
    int start = 0;
    for (const GeneratedSong &each : std::as_const(m_songs)) {
        // The index is taken before the song is appended: for the second of three songs the queue
        // holds one track, so start is 1. The whole list is queued, not just the chosen song.
        if (each.url == song.url)
            start = int(queue.size());
        queue.append(PlayerTrack{each.url, each.title, false});
    }
    Async::spawn(m_player.playTracks(std::move(queue), start));
}

QCoro::Task<> LyricsScreenState::_saveSong(GeneratedSong song)
{
    // The guard is per address, so different songs can be saved at the same time, but one song not
    // twice.
    if (m_songsBeingSaved.contains(song.url) || !m_downloads)
        co_return;
    m_songsBeingSaved.insert(song.url);
    emit songsChanged();
    const int counter = m_counter;
    // The name is fixed before the download, as the lyric shown may change during it.
    const QString name = m_result ? m_result->title : song.title;
    emit snack(QStringLiteral("Descarc melodia…"));
    QPointer self(this);
    try {
        const QString fileName = DownloadFolder::sanitize(name) + QStringLiteral(".mp3");
        const SaveResult saved = co_await m_downloads->save(song.url, fileName);
        if (self && saved.status == SaveStatus::saved) {
            // If the user has moved on, the path is not recorded, because it would be written into
            // another project. The file itself is saved, so the message below still appears.
            if (counter == m_counter && saved.path) {
                m_savedSongPaths.insert(song.url, *saved.path);
                emit songsChanged();
                co_await _persistProject();
            }
            // Tested again, since the page may have gone while the project was being saved.
            if (self)
                emit snack(QStringLiteral("Salvat în folderul Sonivra ✓"));
        }
    } catch (...) {
        if (self)
            emit snack(QStringLiteral("Salvarea a eșuat: ") + errorText(std::current_exception()));
    }
    // Reached after success and failure alike, whatever the counter, so the row does not stay
    // marked as saving.
    if (self) {
        m_songsBeingSaved.remove(song.url);
        emit songsChanged();
    }
}

void LyricsScreenState::createSong() { Async::spawn(_createSong()); }
void LyricsScreenState::resumeSong() { Async::spawn(_resumeSong()); }
void LyricsScreenState::dismissSong() { Async::spawn(_dismissSong()); }

void LyricsScreenState::saveSong(int index)
{
    // An index outside the list is ignored. The song is passed by value, so the coroutine keeps
    // its own copy even if m_songs is cleared during the download.
    if (index >= 0 && index < m_songs.size())
        Async::spawn(_saveSong(m_songs[index]));
}

void LyricsScreenState::toggleSong(int index)
{
    if (index >= 0 && index < m_songs.size())
        _toggleSong(m_songs[index]);
}

void LyricsScreenState::clearReference()
{
    // The reference stays as it is while a song is being made.
    if (m_songBusy)
        return;
    m_referenceUrl.clear();
    m_referenceLabel.clear();
    emit formChanged();
}
