/*
 * Loads the videos of a playlist and saves their audio one after another, counting those done. A
 * run works on its own copy of the list and title, so what it saves is fixed when it starts. A
 * requested stop is a flag read between videos, which lets the current transfer finish; a transfer
 * that is itself interrupted ends the whole run. The outcome is told in one snack, unless the
 * object has gone by then.
 */
#include "features/youtube/playlist_run.h"

#include "core/language.h"
#include "services/downloads/download_service.h"

#include <QPointer>

namespace {

constexpr int shownTitles = 30;

} // namespace

PlaylistRun::PlaylistRun(YoutubeService &service, DownloadService &downloads, QObject *parent)
    : QObject(parent), m_service(service), m_downloads(downloads)
{
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        emit listChanged();
        emit runChanged();
    });
}

QString PlaylistRun::heading() const
{
    return tr("%1 • %n melodii", "", int(m_videos.size())).arg(m_title.value_or(QStringLiteral("Playlist")));
}

QStringList PlaylistRun::titles() const
{
    QStringList titles;
    for (const YtSearchResult &v : m_videos.mid(0, shownTitles))
        titles << v.title;
    return titles;
}

QString PlaylistRun::more() const
{
    // With 42 videos, 30 titles are listed and this line counts the other 12; with 30 or fewer it
    // is empty.
    const qsizetype more = m_videos.size() - shownTitles;
    return more > 0 ? tr("… și încă %1").arg(more) : QString();
}

double PlaylistRun::progress() const
{
    return m_videos.isEmpty() ? -1.0 : double(m_processed) / double(m_videos.size());
}

QString PlaylistRun::progressText() const
{
    return tr("Descarc %1 / %2…").arg(m_processed).arg(m_videos.size());
}

QCoro::Task<> PlaylistRun::load(QString link)
{
    // Cleared before the request, so that a failed load, whose exception goes straight to the
    // caller, leaves the list empty.
    m_videos.clear();
    m_title.reset();
    emit listChanged();
    QPointer<PlaylistRun> self(this);
    const YtPlaylist found = co_await m_service.playlist(link);
    if (!self)
        co_return;
    m_title = found.title.isEmpty() ? std::nullopt : std::optional<QString>(found.title);
    m_videos = found.videos;
    emit listChanged();
}

QCoro::Task<> PlaylistRun::download(AudioFormat format, QString quality)
{
    if (m_videos.isEmpty() || m_downloading)
        co_return;
    const QList<YtSearchResult> videos = m_videos;
    const QString album = m_title.value_or(QString());
    m_stopRequested = false;
    m_downloading = true;
    m_processed = 0;
    emit runChanged();

    QPointer<PlaylistRun> self(this);
    DownloadService *downloads = &m_downloads; // outlives the page
    int failed = 0;
    int track = 0;
    for (const YtSearchResult &video : videos) {
        if (!self || self->m_stopRequested)
            break;
        YoutubeService::DownloadOptions options;
        options.format = format;
        options.quality = quality;
        // The track number rises for failed videos too, so the tags keep the playlist's positions.
        options.tags = AudioTags{video.title, video.author, album, ++track, video.thumbnail};
        bool interrupted = false;
        try {
            co_await YoutubeService::downloadAudioToFolder(downloads, video.url, video.title, std::move(options));
        } catch (const TransferInterrupted &) {
            interrupted = true;
        } catch (...) {
            ++failed;
        }
        if (!self)
            co_return;
        // An interrupted video counts as neither processed nor failed: after 5 processed, 1 of
        // them failed, the stop message reports 4 downloaded.
        if (interrupted) {
            m_stopRequested = true;
            break;
        }
        ++m_processed;
        emit runChanged();
    }
    if (!self)
        co_return;
    m_downloading = false;
    emit runChanged();
    const int succeeded = m_processed - failed;
    const QString total = QString::number(videos.size());
    if (m_stopRequested)
        emit snack(tr("Lista oprită: %1/%2 descărcate.").arg(succeeded).arg(total));
    else if (failed > 0)
        emit snack(tr("%1/%2 descărcate (%3 eșuate)").arg(succeeded).arg(total).arg(failed));
    else
        emit snack(tr("Lista descărcată în Sonivra ✓"));
}

void PlaylistRun::requestStop()
{
    // Takes effect at the loop's next check; download() clears the flag when a new run starts.
    m_stopRequested = true;
    emit runChanged();
}
