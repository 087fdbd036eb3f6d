/*
 * Lists the download folder, narrows the list by kind and search text, and carries out what the
 * user does with a row. load() reads the folder on a worker thread into m_files, then rebuild()
 * filters that into m_model, whose rows are what the page's row numbers refer to; a new filter or
 * query needs only rebuild(). Both are coroutines that may overlap, so each run takes a number and
 * compares it after waiting to tell whether a newer one has started. Anything that resumes after a
 * wait must first check that the page still exists.
 */
#include "features/library/library_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/song_lyrics.h"
#include "services/player/app_player.h"
#include "services/universal/universal_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QStringDecoder>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

QString unreadable() { return LibraryScreenState::tr("Nu pot citi biblioteca. Verifică accesul la folder."); }

} // namespace

LibraryScreenState::LibraryScreenState(DownloadService &downloads, AppPlayer &player, FFmpegRunner *ffmpeg, ShareSheet *sheet,
                                       SongLyrics *songs, QObject *parent)
    : QObject(parent), m_downloads(downloads), m_player(player), m_ffmpeg(ffmpeg), m_sheet(sheet), m_songs(songs)
{
}

LibraryScreenState::~LibraryScreenState()
{
    // runAction may be waiting for this answer; a no lets it finish without deleting anything.
    if (m_deleteAnswer)
        m_deleteAnswer->complete(false);
}

MediaKind LibraryScreenState::kindOf(const QString &name)
{
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                                    QStringLiteral("gif")};
    // Only the part after the last dot counts, in any case: "a.live.JPG" is an image. A name
    // without a dot has an empty extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    // Audio is tested first, so an extension found in both lists would count as audio.
    if (DownloadFolder::audioExtensions().contains(ext))
        return MediaKind::audio;
    if (DownloadFolder::videoExtensions().contains(ext))
        return MediaKind::video;
    if (images.contains(ext))
        return MediaKind::image;
    return MediaKind::other;
}

QList<MediaFile> LibraryScreenState::listFolder(const QString &folder)
{
    const QDir dir(folder);
    // The empty path is refused because QDir would take it for the current directory.
    if (folder.isEmpty() || !dir.exists() || !QFileInfo(folder).isReadable())
        throw FileError(unreadable());
    QList<MediaFile> files;
    // Hidden entries are the scheduler's working files: the listing leaves them out itself.
    QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString name = info.fileName();
        // Unfinished downloads and files with no bytes yet are left out.
        if (name.startsWith(u'.') || name.endsWith(QLatin1String(".part")) || info.size() == 0)
            continue;
        // The values follow the order of MediaFile's fields. The lyrics mark is settled further
        // down, once all names are known; the lower-case name is made here once so that a search
        // need not make it for each keystroke.
        files.append({info.filePath(), name, info.size(), kindOf(name), info.lastModified(), false, name.toLower()});
    }
    // A song's .lrc is part of the song: not listed on its own, shown as a mark on the song's row.
    QSet<QString> songs;
    // completeBaseName drops only the last extension, so "a.b.mp3" is kept as "a.b" and pairs with
    // "a.b.lrc".
    for (const MediaFile &file : files)
        if (file.kind == MediaKind::audio)
            songs.insert(QFileInfo(file.name).completeBaseName());
    QSet<QString> timed;
    files.removeIf([&songs, &timed](const MediaFile &file) {
        const QFileInfo info(file.name);
        // An .lrc with no song of the same base name stays in the list as a row of its own.
        if (info.suffix().compare(QLatin1String("lrc"), Qt::CaseInsensitive) != 0 || !songs.contains(info.completeBaseName()))
            return false;
        timed.insert(info.completeBaseName());
        return true;
    });
    // Two songs that share a base name both get the mark from the one .lrc.
    for (MediaFile &file : files)
        file.lyrics = file.kind == MediaKind::audio && timed.contains(QFileInfo(file.name).completeBaseName());
    // Newest first; files with the same time keep the order in which the folder gave them.
    std::stable_sort(files.begin(), files.end(), [](const MediaFile &a, const MediaFile &b) { return a.modified > b.modified; });
    return files;
}

void LibraryScreenState::setKindFilter(int kind)
{
    // A number outside the enum means no filter: -1 and 4 both show every kind, 3 shows only the
    // other files.
    const std::optional<MediaKind> chosen = kind < 0 || kind > int(MediaKind::other) ? std::nullopt
                                                                                       : std::optional<MediaKind>(MediaKind(kind));
    if (chosen == m_kindFilter)
        return;
    m_kindFilter = chosen;
    Async::spawn(rebuild());
}

void LibraryScreenState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Async::spawn(rebuild());
}

QList<MediaFile> LibraryScreenState::filtered(const QList<MediaFile> &files, std::optional<MediaKind> kind, const QString &needle)
{
    QList<MediaFile> shown;
    // The needle must already be in lower case, as it is compared with the folded name. The order
    // of the files is kept.
    for (const MediaFile &file : files)
        if ((!kind || *kind == file.kind) && (needle.isEmpty() || file.folded.contains(needle)))
            shown.append(file);
    return shown;
}

QCoro::Task<> LibraryScreenState::rebuild()
{
    // Counted before the size check, so a short list filtered at once also outdates a background
    // run still under way.
    const int number = ++m_filterNumber;
    const QString needle = m_query.toLower();
    if (m_files.size() < filterInBackgroundFrom) {
        m_model.reset(filtered(m_files, m_kindFilter, needle));
        emit changed();
        co_return;
    }
    QPointer<LibraryScreenState> self(this);
    // Nothing when the rows are those shown already (the first letters of a name most files share).
    QFuture<std::optional<QList<MediaFile>>> filtering =
        QtConcurrent::run([files = m_files, kind = m_kindFilter, needle, shownNow = m_model.rows()]() -> std::optional<QList<MediaFile>> {
            // Works on copies taken when the run began, since m_files and the model may change on
            // the UI thread meanwhile.
            QList<MediaFile> rows = filtered(files, kind, needle);
            // The sizes must be compared first: std::equal is given no end for the second list and
            // would read past it.
            const bool same = rows.size() == shownNow.size()
                && std::equal(rows.cbegin(), rows.cend(), shownNow.cbegin(), [](const MediaFile &a, const MediaFile &b) {
                       return a.path == b.path && a.size == b.size && a.modified == b.modified && a.lyrics == b.lyrics;
                   });
            return same ? std::nullopt : std::optional(std::move(rows));
        });
    std::optional<QList<MediaFile>> shown = co_await filtering;
    // Ends this coroutine's hold on the future's stored result before the rows go to the model.
    filtering = {};
    // A later keystroke's rows are on their way: these are already out of date.
    if (!self || number != m_filterNumber)
        co_return;
    if (shown)
        m_model.reset(std::move(*shown));
    // Sent even when the rows are the same, because load() relies on it to announce its new
    // loading and error state.
    emit changed();
}

QCoro::Task<> LibraryScreenState::load()
{
    // Marks this run as the newest; an earlier one still listing will find its number passed.
    const int number = ++m_loadNumber;
    m_loading = true;
    m_loadError.reset();
    emit changed();

    QPointer<LibraryScreenState> self(this);
    QString folder;
    try {
        folder = DownloadFolder::folderPath();
    } catch (...) {
        folder.clear(); // cannot be made: listed as unreadable below
    }
    // Named, not a temporary inside co_await: g++ 12 would destroy the lambda twice.
    QFuture<std::optional<QList<MediaFile>>> listing = QtConcurrent::run([folder]() -> std::optional<QList<MediaFile>> {
        // Failure comes back as an empty optional, so the worker touches nothing of the page and
        // the await has no listing error to throw.
        try {
            return listFolder(folder);
        } catch (...) {
            return std::nullopt;
        }
    });
    const std::optional<QList<MediaFile>> found = co_await listing;
    if (!self)
        co_return;
    // If load 2 starts while load 1 is listing, load 1 finds 1 against 2: its list is dropped and
    // m_loading stays set until load 2 is done.
    const bool latest = number == m_loadNumber;
    // m_files is not cleared, so the rows of the last good listing stay in view beside the error.
    if (!found)
        m_loadError = unreadable();
    else if (latest)
        LibraryModel::freeElsewhere(std::exchange(m_files, *found));
    if (latest)
        m_loading = false;
    co_await rebuild();
}

// The file is taken by value: a pointer into the model would not survive a reload during a wait.
QCoro::Task<> LibraryScreenState::openFile(MediaFile file)
{
    switch (file.kind) {
    case MediaKind::audio: {
        const std::optional<PlayerTrack> current = m_player.current();
        // Opening the song that is already current toggles between pause and play instead of
        // starting the queue again.
        if (current && current->source == file.path) {
            if (m_player.playing())
                m_player.pause();
            else
                co_await m_player.play();
            co_return;
        }
        QList<PlayerTrack> queue;
        int start = 0;
        // The queue comes from the whole folder, not from the filtered rows, so songs hidden by a
        // search are played too. The start counts songs only: with a.mp3, b.mp4 and c.mp3, opening
        // c gives 1.
        for (const MediaFile &each : m_files) {
            if (each.kind != MediaKind::audio)
                continue;
            if (each.path == file.path)
                start = int(queue.size());
            queue.append(PlayerTrack{each.path, each.name, true});
        }
        co_await m_player.playTracks(queue, start);
        co_return;
    }
    case MediaKind::video:
        m_player.pause(); // two sounds never overlap
        emit preview(QUrl::fromLocalFile(file.path).toString(), file.name, true);
        co_return;
    case MediaKind::image:
        emit preview(QUrl::fromLocalFile(file.path).toString(), file.name, false);
        co_return;
    case MediaKind::other:
        break;
    }
    // Of the remaining files only text can be shown; opening any other does nothing.
    if (!file.name.toLower().endsWith(QLatin1String(".txt")))
        co_return;
    QFile text(file.path);
    if (!text.open(QIODevice::ReadOnly))
        throw FileError(text.errorString());
    // The whole file is decoded in one call. Stateless makes a character cut off at the end an
    // error, instead of something kept for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString body = utf8.decode(text.readAll());
    if (utf8.hasError())
        throw FileError(QStringLiteral("the file is not UTF-8 text: ") + file.name);
    emit showText(file.name, body);
}

QCoro::Task<> LibraryScreenState::runAction(QString action, MediaFile file)
{
    // One action at a time for each file; a second one is dropped, not queued. The mark set next
    // is removed at the end of this coroutine, which failures reach too because they are caught.
    if (m_model.isBusy(file.path))
        co_return;
    m_model.setBusy(file.path, true);
    QPointer<LibraryScreenState> self(this);
    // Kept in the coroutine's own frame, so the steps after a wait can reach these services
    // without going through the page.
    AppPlayer *player = &m_player;
    DownloadService *downloads = &m_downloads;
    std::exception_ptr failure;
    try {
        if (action == QLatin1String("delete")) {
            if (m_deleteAnswer) // one question at a time: an unanswered one counts as no
                m_deleteAnswer->complete(false);
            m_deleteAnswer = OneShot<bool>::make();
            // A second hold on the answer, since answerDelete clears the member before completing
            // it. The answer has to exist before the signal, as a handler may reply at once.
            const auto answer = m_deleteAnswer;
            emit confirmDelete(file.name);
            const bool yes = co_await OneShot<bool>::wait(answer);
            if (self && yes) {
                const std::optional<PlayerTrack> current = player->current();
                // The song is closed first: on Windows a file that is held open may refuse to be
                // removed.
                if (current && current->source == file.path)
                    co_await player->closePlayer();
                // A file that is already gone counts as deleted; only one that is still there is a
                // failure.
                if (!QFile::remove(file.path) && QFileInfo::exists(file.path))
                    throw FileError(QStringLiteral("could not delete ") + file.name);
                // Its .lrc goes with it, unless another song of the same name keeps it.
                const QString base = QFileInfo(file.name).completeBaseName();
                const bool shared = std::any_of(self->m_files.cbegin(), self->m_files.cend(), [&](const MediaFile &other) {
                    return other.path != file.path && other.kind == MediaKind::audio && QFileInfo(other.name).completeBaseName() == base;
                });
                if (file.kind == MediaKind::audio && !shared)
                    QFile::remove(SongLyrics::lrcPathOf(file.path));
                if (self)
                    co_await self->load();
            }
        } else if (action == QLatin1String("share")) {
            co_await DownloadFolder::shareFile(m_sheet, file.path);
        } else if (action == QLatin1String("inspire")) {
            emit snack(tr("Încarc referința audio…"));
            const qsizetype dot = file.name.lastIndexOf(u'.');
            // Passed on without the dot and in its own case: "a.MP3" gives "MP3".
            const QString ext = dot >= 0 ? file.name.mid(dot + 1) : QString();
            UniversalService service(m_downloads.addresses(), m_ffmpeg); // the manager's backend, which outlives the page
            const QString address = co_await service.uploadReferenceFile(file.path, ext);
            if (self) {
                emit self->referenceReady(address, file.name);
                emit self->snack(tr("Referința a fost adăugată la Versuri. Creează versurile, apoi melodia."));
            }
        } else if (action == QLatin1String("mp3")) {
            emit snack(tr("Convertesc în MP3 320 kbps pe dispozitiv…"));
            static const QRegularExpression extension(QStringLiteral(R"(\.[^.]+$)"));
            // Only the last extension goes: "song.live.flac" is saved as "song.live (320
            // kbps).mp3".
            const QString base = QString(file.name).remove(extension);
            DownloadService::SaveOptions options;
            options.kind = TransferKind::localAudio;
            options.format = AudioFormat::mp3;
            options.bitrate = 320;
            const SaveResult result = co_await downloads->save(file.path, base + QStringLiteral(" (320 kbps).mp3"), options);
            // A save that ends in any other status without throwing brings no message from here
            // and no reload.
            if (result.status == SaveStatus::saved && self) {
                emit self->snack(tr("MP3 salvat în bibliotecă."));
                co_await self->load();
            }
        } else if (action == QLatin1String("lyrics") && m_songs) {
            emit snack(tr("Caut versurile…"));
            const bool kept = co_await m_songs->lookUp(file.path);
            if (self) {
                emit self->snack(kept ? tr("Versurile au fost salvate cu melodia.") : tr("Nu am găsit versuri pentru această melodie."));
                // The folder is read again whether or not lyrics were found.
                co_await self->load();
            }
        } else if (action == QLatin1String("edit") || action == QLatin1String("karaoke")) {
            // Silences the player before the editor or karaoke page opens.
            player->pause();
            if (self) {
                if (action == QLatin1String("edit"))
                    emit self->openEditor(file.path, file.name, file.kind == MediaKind::video);
                else
                    emit self->openKaraoke(file.path, file.name);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The busy marks belong to the page's model, so with the page gone there is nothing to unmark
    // and nobody to tell.
    if (!self)
        co_return;
    if (failure)
        emit snack(tr("Operația a eșuat: %1").arg(errorText(failure)));
    // Unmarked by path, not by row, because a reload may have moved or removed the row. After a
    // deletion this just takes the path out of the busy set.
    m_model.setBusy(file.path, false);
}

void LibraryScreenState::reload() { Async::spawn(load()); }

void LibraryScreenState::open(int row)
{
    // A row that a reload has meanwhile taken away gives null, and the tap is ignored.
    if (const MediaFile *file = m_model.at(row))
        Async::spawn(openFile(*file));
}

void LibraryScreenState::act(const QString &action, int row)
{
    if (const MediaFile *file = m_model.at(row))
        Async::spawn(runAction(action, *file));
}

void LibraryScreenState::answerDelete(bool yes)
{
    // The member is emptied before completing, so a second reply finds no question and does
    // nothing, and the resumed coroutine sees none open.
    if (const auto answer = std::exchange(m_deleteAnswer, nullptr))
        answer->complete(yes);
}

QVariantList LibraryScreenState::menuFor(const QString &kind) const
{
    QVariantList entries;
    const auto entry = [&entries](const QString &label, const QString &action) {
        // The action must be spelled as runAction compares it; a word it does not know does
        // nothing there.
        entries << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("action"), action}};
    };
    if (kind == QLatin1String("audio")) {
        entry(tr("Convertește în MP3 · 320 kbps"), QStringLiteral("mp3"));
        entry(QStringLiteral("Karaoke"), QStringLiteral("karaoke"));
        // Offered under the same condition as runAction sets for it, so the entry is not a dead
        // one.
        if (m_songs)
            entry(tr("Caută versuri"), QStringLiteral("lyrics"));
        entry(tr("Inspiră o melodie"), QStringLiteral("inspire"));
    }
    if (kind == QLatin1String("audio") || kind == QLatin1String("video"))
        entry(tr("Taie / Pitch"), QStringLiteral("edit"));
    // Every kind gets these last two; for images and other files they are the whole menu.
    entry(tr("Distribuie"), QStringLiteral("share"));
    entry(tr("Șterge"), QStringLiteral("delete"));
    return entries;
}

