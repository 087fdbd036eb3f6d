/*
 * Turns the YouTube page's input into video records, lists and saved files. The lookups open a
 * client, run it through withinLimit(), which bounds the wait and turns general failures into one
 * sentence for the user, and copy the answer into the page's own types. Downloads take another
 * path: the link is normalized and handed to the download manager, whose pipelines do the
 * fetching. normalizeUrl() ties the two together, since one spelling per video lets previewFile()
 * find a finished transfer by comparing links.
 */
#include "services/youtube/youtube_service.h"

#include "core/api_exception.h"
#include "services/downloads/download_service.h"
#include "services/youtube/yt_dlp_client.h"
#include "services/ytdlp/yt_dlp_failure.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace {

const QString mainDomain = QStringLiteral("youtube.com");
const QString shortHost = QStringLiteral("youtu.be");

// The dot matters: "music.youtube.com" passes, while "notyoutube.com" does not. The host must
// already be in lower case.
bool onMainDomain(const QString &host)
{
    return host == mainDomain || host.endsWith(u'.' + mainDomain);
}

// Runs `work` with a signal that fires after `limit`; the client stops (and kills its process)
// when it does. Any failure becomes `message`.
template<typename T, typename Work>
QCoro::Task<T> withinLimit(std::chrono::milliseconds limit, QString message, CancelSignal::Ptr outer, Work work)
{
    auto deadline = CancelSignal::anyOf(outer, nullptr);
    // The timer lives in the coroutine's frame, so it goes away with every return or throw and
    // cannot fire after the work has ended. It needs the thread's event loop to run.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [deadline] { deadline->cancel(QStringLiteral("time limit")); });
    timer.start(limit);
    try {
        co_return co_await work(deadline);
    } catch (const YtDlpFailure &failure) {
        // A stop the caller asked for passes through unchanged, so it is not shown as a failed
        // lookup. When the time limit fires, `outer` is not cancelled, and the checks below
        // decide.
        if (outer && outer->isCancelled())
            throw;
        // yt-dlp said why: that is what the user reads, not the page's general sentence.
        if (failure.kind != YtDlpFailure::Kind::other)
            throw;
        throw ApiException(message);
    } catch (...) {
        if (outer && outer->isCancelled())
            throw;
        throw ApiException(message);
    }
}

} // namespace

YoutubeService::YoutubeService(DownloadService *downloads, VideoPlatformClientFactory clients)
    : m_downloads(downloads), m_clients(std::move(clients))
{
}

std::unique_ptr<VideoPlatformClient> YoutubeService::client() const
{
    return m_clients ? m_clients() : std::make_unique<YtDlpClient>();
}

QString YoutubeService::normalizeUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed);
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QString host = url.host().toLower();
        if (url.scheme().toLower() != QLatin1String("https") || !(host == shortHost || onMainDomain(host)))
            throw ApiException(YoutubeService::tr("Introdu un link YouTube HTTPS valid."));
    }
    const QString id = VideoPlatformClient::parseVideoId(trimmed).value_or(QString());
    if (id.isEmpty())
        throw ApiException(YoutubeService::tr("Introdu un link sau ID YouTube valid."));
    return QStringLiteral("https://www.youtube.com/watch?v=") + id;
}

YtSearchResult YoutubeService::resultOf(const VideoInfo &video)
{
    YtSearchResult r;
    r.title = video.title;
    r.url = video.url;
    r.author = video.author;
    // Rounded to the nearest second, so 212.6 becomes 213; an unknown duration stays unset instead
    // of becoming zero.
    if (video.durationSeconds)
        r.duration = std::chrono::seconds(qRound64(*video.durationSeconds));
    r.thumbnail = video.thumbnailMedium;
    return r;
}

QCoro::Task<YtAudio> YoutubeService::resolve(QString text, AudioFormat format)
{
    const QString link = normalizeUrl(text);
    // `platform` owns the client for the whole coroutine, including the wait; the lambda holds
    // only the raw pointer and must not outlive it.
    auto platform = client();
    VideoPlatformClient *c = platform.get();
    // Arguments named first: g++ 12 destroys a temporary inside co_await twice.
    auto work = [c, link](CancelSignal::Ptr s) { return c->video(link, s); };
    QString failed = YoutubeService::tr("Nu pot citi acest clip. Verifică linkul și reîncearcă.");
    const VideoInfo video = co_await withinLimit<VideoInfo>(limits.read, std::move(failed), nullptr, std::move(work));
    co_return YtAudio{video.title, link, format, video.thumbnailHigh, audioFormatName(format), video.author};
}

QCoro::Task<QList<YtSearchResult>> YoutubeService::search(QString text)
{
    auto platform = client();
    VideoPlatformClient *c = platform.get();
    const QString query = text.trimmed();
    auto work = [c, query](CancelSignal::Ptr s) { return c->search(query, 25, s); };
    QString failed = YoutubeService::tr("Căutarea a eșuat. Verifică conexiunea și reîncearcă.");
    const QList<VideoInfo> found = co_await withinLimit<QList<VideoInfo>>(limits.read, std::move(failed), nullptr, std::move(work));
    QList<YtSearchResult> results;
    // Cut again here, so the page gets at most 25 whatever the client returns.
    for (const VideoInfo &v : found.mid(0, 25))
        results.append(resultOf(v));
    co_return results;
}

QCoro::Task<YtPlaylist> YoutubeService::playlist(QString text)
{
    const QUrl url(text); // not trimmed
    if (url.scheme() != QLatin1String("https") || !onMainDomain(url.host().toLower()))
        throw ApiException(YoutubeService::tr("Introdu un link de listă YouTube HTTPS valid."));
    const QString failed = YoutubeService::tr("Nu am putut încărca lista. Verifică linkul și reîncearcă.");
    auto platform = client();
    VideoPlatformClient *c = platform.get();
    const Limits limit = limits; // the page may drop this service while we wait
    auto read = [c, text](CancelSignal::Ptr s) { return c->playlist(text, s); };
    // Two steps, each with its own limit: the first finds the list's ID and title, the second its
    // videos. With the default limits the whole call can take up to 25 + 40 = 65 seconds.
    const PlaylistInfo info = co_await withinLimit<PlaylistInfo>(limit.read, failed, nullptr, std::move(read));
    const QString id = info.id;
    auto list = [c, id](CancelSignal::Ptr s) { return c->playlistVideos(id, 100, s); };
    const QList<VideoInfo> videos = co_await withinLimit<QList<VideoInfo>>(limit.list, failed, nullptr, std::move(list));
    YtPlaylist result{info.title, {}};
    for (const VideoInfo &v : videos.mid(0, 100))
        result.videos.append(resultOf(v));
    co_return result;
}

// Static, so a download does not depend on a service object staying alive; `downloads` must
// outlive the wait.
QCoro::Task<QString> YoutubeService::downloadAudioToFolder(DownloadService *downloads, QString text, QString title,
                                                           DownloadOptions options)
{
    const QString link = normalizeUrl(text);
    const QString ext = audioFormatName(options.format);
    const QString name = DownloadFolder::sanitize(title) + u'.' + ext;
    bool whole = false;
    const int quality = options.quality.toInt(&whole);
    DownloadService::SaveOptions save;
    // Quality arrives as text: "192" gives 192, while text that is no whole number, such as
    // "320k", gives 320.
    save.bitrate = whole ? quality : 320;
    save.cancellation = options.cancelToken;
    save.format = options.format;
    save.kind = options.preview ? TransferKind::youtubePreview : TransferKind::youtube;
    save.id = options.id;
    if (!options.preview)
        save.tags = options.tags;
    // Waits for the transfer's outcome. Anything but a saved file with a path ends as
    // TransferInterrupted below.
    const SaveResult result = co_await downloads->save(link, name, std::move(save));
    if (result.status == SaveStatus::saved && result.path)
        co_return QString(*result.path);
    throw TransferInterrupted(YoutubeService::tr("Descărcare întreruptă. O poți relua din Descărcări."));
}

QCoro::Task<QString> YoutubeService::previewFile(QString text, QString title, CancelSignal::Ptr cancel)
{
    const QString link = normalizeUrl(text);
    if (!m_downloads)
        throw std::logic_error("a preview needs the download manager the service was made with");
    DownloadService *downloads = m_downloads;
    // Any finished transfer of the same link will do, preview or not and in either format, as long
    // as its file still exists. Otherwise a new preview is saved.
    for (const auto &t : downloads->tasks()) {
        if (t->url == link && t->state == TransferState::done && t->path && QFileInfo::exists(*t->path))
            co_return QString(*t->path);
    }
    DownloadOptions options;
    options.cancelToken = cancel;
    options.preview = true;
    co_return co_await downloadAudioToFolder(downloads, link, title, std::move(options));
}
