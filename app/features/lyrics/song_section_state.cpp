/*
 * Runs song jobs through the music service, and plays and saves the variants they bring. A job
 * works on a copy of the project shown when it starts. Its finished songs go to a keeper, which
 * lists them if that project is still shown and writes them to the library even when the section
 * is gone. Status texts carry the page's request counter and are dropped once it has moved on. The
 * section can be destroyed while one of its coroutines waits, so each checks a QPointer before
 * touching members again. Rows are told apart by the song's address.
 */
#include "features/lyrics/song_section_state.h"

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
    // An address without a whole number in "expires" counts as not expired. The number is in
    // seconds and the clock in milliseconds: "expires=2000" is compared as 2000000, and that very
    // millisecond is already too late.
    bool whole = false;
    const qint64 expires = QUrlQuery(QUrl(reference)).queryItemValue(QStringLiteral("expires")).toLongLong(&whole);
    return whole && QDateTime::currentMSecsSinceEpoch() >= expires * 1000;
}

// A missing title or address becomes an empty text, but a missing path stays unset: that is how
// the section knows a song without a saved file.
SongVariantsModel::Variant variantOf(const SongEntry &song)
{
    return {song.value(QStringLiteral("title")).value_or(QString()), song.value(QStringLiteral("url")).value_or(QString()),
            song.value(QStringLiteral("path"))};
}

} // namespace

SongSectionState::SongSectionState(Page page, LyricsLibrary &library, AppPlayer &player, DownloadService *downloads,
                         std::unique_ptr<MusicService> music)
    : m_page(std::move(page)), m_library(library), m_player(player), m_downloads(downloads), m_music(std::move(music))
{
    // The mark follows the player, not the taps: the current track's source is the song's address,
    // as queued by toggleSong. Any state but playing, or no current track, clears it.
    connect(&m_player, &AppPlayer::stateChanges, this, [this](AudioOutput::State state) {
        const std::optional<PlayerTrack> current = m_player.current();
        m_variants.setPlaying(state == AudioOutput::State::playing && current ? std::optional<QString>(current->source) : std::nullopt);
    });
}

SongSectionState::~SongSectionState()
{
    m_music->cancel(); // the pending song stays for later
}

QString SongSectionState::styleFor(const QString &genre)
{
    return genre == QLatin1String("Auto") ? QStringLiteral("pop") : genre;
}

void SongSectionState::setReferenceUrl(const QString &url)
{
    // Signals only a real change, so a text field bound both ways does not set off another round.
    if (url != m_referenceUrl) {
        m_referenceUrl = url;
        emit referenceChanged();
    }
}

void SongSectionState::useReference(const QString &address, const QString &label)
{
    // Both are set before the one signal, so a binding cannot read the new address with the old
    // label.
    m_referenceUrl = address;
    m_referenceLabel = label;
    emit referenceChanged();
}

void SongSectionState::clearReference()
{
    if (m_busy)
        return;
    m_referenceUrl.clear();
    m_referenceLabel.clear();
    emit referenceChanged();
}

void SongSectionState::setStatus(const QString &text)
{
    m_status = text;
    emit stateChanged();
}

QList<GeneratedSong> SongSectionState::songList() const
{
    QList<GeneratedSong> songs;
    for (const SongVariantsModel::Variant &variant : m_variants.variants())
        songs.append({variant.title, variant.url});
    return songs;
}

QHash<QString, QString> SongSectionState::savedPaths() const
{
    // Songs without a file get no entry, so a missing address means not saved.
    QHash<QString, QString> paths;
    for (const SongVariantsModel::Variant &variant : m_variants.variants()) {
        if (variant.path)
            paths.insert(variant.url, *variant.path);
    }
    return paths;
}

void SongSectionState::showSongs(const QList<SongEntry> &songs, bool keepUnsaved)
{
    QList<SongVariantsModel::Variant> rows;
    for (const SongEntry &song : songs)
        rows.append(variantOf(song));
    // The project's songs come first, with their own order and titles; what only the list knows is
    // then added. With A in the project without a path, and A (with a path) and B listed, the
    // result is A with the listed path, then B. A path the project has itself is kept.
    if (keepUnsaved) {
        for (const SongVariantsModel::Variant &shown : m_variants.variants()) {
            const auto same = std::find_if(rows.begin(), rows.end(), [&](const auto &row) { return row.url == shown.url; });
            if (same == rows.end())
                rows.append(shown);
            else if (!same->path)
                same->path = shown.path;
        }
    }
    m_variants.setVariants(rows);
}

void SongSectionState::addTo(SavedLyric &project) const
{
    for (const SongVariantsModel::Variant &variant : m_variants.variants()) {
        if (variant.path)
            project.setSongPath(variant.url, *variant.path, variant.title);
        else
            project.addSong(variant.title, variant.url);
    }
}

void SongSectionState::list(const SavedLyric &project, const QList<GeneratedSong> &made)
{
    // With no project shown the optional is empty and equals no id, so nothing is listed.
    if (m_page.projectId() != project.id)
        return;
    QList<SongVariantsModel::Variant> rows = m_variants.variants();
    for (const GeneratedSong &song : made) {
        // A song already listed keeps its row and its path. As `rows` grows during the loop, an
        // address given twice in `made` is also listed once.
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const auto &row) { return row.url == song.url; }))
            rows.append({song.title, song.url, std::nullopt});
    }
    m_variants.setVariants(rows);
}

namespace {

// A free function that takes its arguments by value: the coroutine holds its own copies and needs
// nothing of the section, which may be destroyed during the write.
QCoro::Task<> storeSongs(LyricsLibrary *library, SavedLyric project, QList<GeneratedSong> made)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Adds to the project as stored when the edit runs, not to the copy taken when the job began,
    // so edits made during the job are not overwritten.
    LyricsLibrary::Edit edit = [made, now](SavedLyric &stored) {
        for (const GeneratedSong &song : made)
            stored.addSong(song.title, song.url);
        stored.ts = now;
    };
    const QString id = project.id;
    try {
        co_await library->change(id, std::move(edit), project);
    } catch (...) {
        // Passed on as an exception rather than swallowed, so that whoever awaits the keeper
        // learns that the songs were not written.
        throw ApiException(SongSectionState::tr("Melodiile sunt gata, dar nu le-am putut păstra în proiect. "
                                          "Apasă „Reia melodia în curs” ca să le aduci din nou."));
    }
}

} // namespace

MusicService::Keep SongSectionState::keeperFor(const SavedLyric &project)
{
    QPointer self(this);
    LyricsLibrary *library = &m_library; // outlives every page
    // The songs are listed before they are written, so they show even when the write fails;
    // showSongs can then keep them. The lambda is not a coroutine itself: it passes copies to
    // storeSongs, so the task does not depend on the captures staying alive. `made` may be moved
    // only after list has read it.
    return [self, library, project](QList<GeneratedSong> made) {
        if (self)
            self->list(project, made);
        return storeSongs(library, project, std::move(made));
    };
}

QCoro::Task<> SongSectionState::openPending()
{
    QPointer self(this);
    try {
        const std::optional<QJsonObject> pending = co_await m_music->pending();
        if (self) {
            m_pending = pending.has_value();
            emit stateChanged();
        }
    } catch (...) {
        // Not known: the buttons stay away until a song job says otherwise.
    }
}

QCoro::Task<> SongSectionState::createSong()
{
    if (!m_page.hasResult() || m_busy || m_page.generating())
        co_return;
    // Read once at the start and compared later: if the job began at 4 and the page is now at 5,
    // its status and error are not shown, though its songs are still kept.
    const int counter = m_page.requestCounter();
    // The songs are for this project, whatever the page shows when they come.
    const SavedLyric project = m_page.shownProject();
    // Set before the first wait, so a second tap meanwhile stops at the check above.
    m_busy = true;
    m_status = tr("Pornesc…");
    emit errorSaid(std::nullopt);
    emit stateChanged();
    QPointer self(this);
    const MusicService::Status status = [self, counter](const QString &text) {
        if (self && counter == self->m_page.requestCounter())
            self->setStatus(text);
    };
    const QString reference = m_referenceUrl.trimmed();
    const QString style = styleFor(m_page.genre());
    const MusicService::Keep keep = keeperFor(project);
    try {
        // A reference of blanks alone counts as none. Genre style and title go only to a plain
        // song, while a cover gets the lyric and the reference. The expiry error is thrown inside
        // the try, so it is shown like a failed job and the busy state still ends.
        if (!reference.isEmpty()) {
            if (expired(reference))
                throw ApiException(tr("Referința a expirat. Alege din nou „Inspiră” din Bibliotecă."));
            co_await m_music->createCover(project.text, status, reference, project.id, keep);
        } else {
            co_await m_music->createSong(project.text, status, style, project.title, project.id, keep);
        }
    } catch (...) {
        if (self && counter == m_page.requestCounter())
            emit errorSaid(userMessage(std::current_exception(), tr("Generarea melodiei a eșuat: ")));
    }
    // The music service is owned by the section, so it can be asked again only while the section
    // lives.
    if (!self)
        co_return;
    std::optional<QJsonObject> pending;
    bool known = true;
    try {
        // Asked of the service rather than concluded from success or failure, since a job that
        // failed or was stopped may still be pending. If the question itself fails, the last known
        // answer stays.
        pending = co_await m_music->pending();
    } catch (...) {
        known = false; // the section is not left busy for it
    }
    if (self) {
        if (known)
            m_pending = pending.has_value();
        m_busy = false;
        emit stateChanged();
    }
}

QCoro::Task<> SongSectionState::resumeSong()
{
    QPointer self(this);
    std::optional<QJsonObject> record;
    try {
        record = co_await m_music->pending();
    } catch (...) {
        if (self)
            emit snack(errorText(std::current_exception()));
        co_return;
    }
    // Checked after the wait, because another job may have started while the record was read.
    // Nothing waits between here and setting `m_busy`, so the answer still holds there.
    if (!self || !record || m_busy)
        co_return;
    // The project the song is for: named by the record, or (older records) the one with its lyric.
    const QString lyrics = record->value(QStringLiteral("lyrics")).toString();
    const QString named = record->value(QStringLiteral("projectId")).toString();
    std::optional<SavedLyric> found = named.isEmpty() ? std::nullopt : m_library.find(named);
    // Also tried when the record names a project the library does not have. The lyric must be
    // equal to the letter, and the first match is taken.
    if (!found) {
        for (const SavedLyric &saved : m_library.items()) {
            if (saved.text == lyrics) {
                found = saved;
                break;
            }
        }
    }
    SavedLyric project;
    if (found) {
        project = *found;
    } else {
        // The id comes from the record, so it is the same at each resume: task "42" gives
        // "song-42", and trying again does not make a second project.
        project.id = named.isEmpty() ? QStringLiteral("song-") + record->value(QStringLiteral("taskId")).toString() : named;
        project.title = record->value(QStringLiteral("title")).toString();
        project.text = lyrics;
        project.ts = QDateTime::currentMSecsSinceEpoch();
    }
    // Raised before anything is shown, which makes callbacks of earlier requests stale; the number
    // returned is the one this job's status is checked against.
    const int counter = m_page.raiseCounter();
    m_busy = true;
    // Sent before the job resumes, so that the page can already show this project when the keeper
    // compares ids and lists the songs.
    emit projectFound(project, found.has_value());
    emit errorSaid(std::nullopt); // said of what the page showed before, such as the stop being resumed now
    emit stateChanged();
    const MusicService::Status status = [self, counter](const QString &text) {
        if (self && counter == self->m_page.requestCounter())
            self->setStatus(text);
    };
    const MusicService::Keep keep = keeperFor(project);
    try {
        co_await m_music->resume(status, keep);
        // Cleared only when the resume ends without an exception; after a failure the job can
        // still be offered.
        if (self)
            m_pending = false;
    } catch (...) {
        if (self)
            emit snack(errorText(std::current_exception()));
    }
    if (self) {
        m_busy = false;
        emit stateChanged();
    }
}

QCoro::Task<> SongSectionState::dismissSong()
{
    QPointer self(this);
    try {
        co_await m_music->dismissPending();
    } catch (...) {
        if (self)
            emit snack(errorText(std::current_exception()));
        co_return;
    }
    if (self) {
        // Only after the service has dropped the job: a failure leaves the flag as it was.
        m_pending = false;
        emit stateChanged();
    }
}

void SongSectionState::stop()
{
    m_music->cancel();
    // A stopped job can be resumed, so this is set at once. `m_busy` is left alone: the coroutine
    // that runs the job clears it when its own wait ends.
    m_pending = true;
    emit stateChanged();
}

void SongSectionState::toggleSong(const SongVariantsModel::Variant &song)
{
    if (m_variants.playing() == song.url) {
        m_player.pause();
        return;
    }
    // The whole list is queued, not just the song tapped. `start` is the queue's size before the
    // song is added, hence its index: the third variant finds two queued and gives 2.
    QList<PlayerTrack> queue;
    int start = 0;
    for (const SongVariantsModel::Variant &each : m_variants.variants()) {
        if (each.url == song.url)
            start = int(queue.size());
        queue.append(PlayerTrack{each.url, each.title, false});
    }
    Async::spawn(m_player.playTracks(std::move(queue), start));
}

QCoro::Task<> SongSectionState::saveSong(SongVariantsModel::Variant song)
{
    // The mark is kept by address, so the same song is not downloaded twice at once while other
    // variants can still be saved. `song` is a copy, as the rows may be replaced during the
    // download.
    if (m_variants.saving(song.url) || !m_downloads)
        co_return;
    m_variants.setSaving(song.url, true);
    // The file belongs to the song of this project, whatever the page shows when it is saved.
    const SavedLyric project = m_page.shownProject();
    const QString name = m_page.hasResult() ? m_page.resultTitle() : song.title;
    emit snack(tr("Descarc melodia…"));
    QPointer self(this);
    LyricsLibrary *library = &m_library; // the file's path is recorded even when the page has gone
    try {
        const QString fileName = DownloadFolder::sanitize(name) + QStringLiteral(".mp3");
        const SaveResult saved = co_await m_downloads->save(song.url, fileName);
        if (saved.status == SaveStatus::saved) {
            // A file can be saved without its path being known; then the user is told, but there
            // is nothing to record.
            if (saved.path) {
                const QString path = *saved.path;
                if (self && m_page.projectId() == project.id) {
                    // Read anew after the download, since songs may have been added meanwhile;
                    // writing back an earlier copy would lose them.
                    QList<SongVariantsModel::Variant> rows = m_variants.variants();
                    for (SongVariantsModel::Variant &row : rows) {
                        if (row.url == song.url)
                            row.path = path;
                    }
                    m_variants.setVariants(rows);
                }
                LyricsLibrary::Edit edit = [song, path](SavedLyric &stored) { stored.setSongPath(song.url, path, song.title); };
                const QString id = project.id;
                co_await library->change(id, std::move(edit), project);
            }
            if (self)
                emit snack(tr("Salvat în folderul Sonivra ✓"));
        }
    } catch (...) {
        if (self)
            emit snack(tr("Salvarea a eșuat: %1").arg(errorText(std::current_exception())));
    }
    // Reached after success and failure alike, otherwise the song would stay marked and could not
    // be saved again.
    if (self)
        m_variants.setSaving(song.url, false);
}

void SongSectionState::create() { Async::spawn(createSong()); }
void SongSectionState::resume() { Async::spawn(resumeSong()); }
void SongSectionState::dismiss() { Async::spawn(dismissSong()); }

void SongSectionState::save(int index)
{
    // An index outside the list, such as -1, is ignored.
    if (index >= 0 && index < m_variants.variants().size())
        Async::spawn(saveSong(m_variants.variants()[index]));
}

void SongSectionState::toggle(int index)
{
    if (index >= 0 && index < m_variants.variants().size())
        toggleSong(m_variants.variants()[index]);
}
