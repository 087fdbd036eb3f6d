/*
 * Brings one YouTube video's audio to a verified part file, and on to MP3 when the transfer asks
 * for it. produce() first tries the injected fetch; when that fails, or the transfer already has a
 * remoteId, it asks the backend's /grab for an address and fetches from there. Both ways meet at
 * the container check, which has to pass before inputReady is set and persisted. A later attempt
 * that finds that flag and the part file skips to the conversion.
 */
#include "services/youtube/youtube_pipeline.h"

#include "core/api_exception.h"
#include "core/service_addresses.h"
#include "services/downloads/download_service.h"
#include "services/youtube/youtube_audio_fetcher.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

namespace {

void removeIfExists(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

YoutubeFetch directFetch()
{
    return [](QString video, QString part, CancelSignal::Ptr cancel, ProgressCallback progress) {
        return downloadYoutubeAudio(std::move(video), std::move(part), std::move(cancel), std::move(progress));
    };
}

} // namespace

YoutubePipeline::YoutubePipeline(YoutubeFetch fetch, bool preview) : m_fetch(std::move(fetch)), m_preview(preview) {}

// Only previews get a path of their own, named by the transfer's id; nullopt says this pipeline
// has no place to propose. The folder is made here, so a failure shows before any download starts.
std::optional<QString> YoutubePipeline::ownPath(const Transfer &t) const
{
    if (!m_preview)
        return std::nullopt;
    QDir temp(QDir::temp().filePath(QStringLiteral("sonivra-audio")));
    if (!temp.mkpath(QStringLiteral(".")))
        throw FileError(QStringLiteral("Cannot create %1").arg(temp.path()));
    return temp.filePath(t.id + QStringLiteral(".m4a"));
}

QCoro::Task<QString> YoutubePipeline::produce(const TransferAttempt &attempt)
{
    const Transfer *t = &attempt.transfer(); // as it is at each step: the attempt's setters change it
    const CancelSignal::Ptr signal = attempt.cancellation();
    const bool toMp3 = t->format == AudioFormat::mp3;
    // The transfer must already have a part path. It is copied, so the attempt's setters cannot
    // change it midway.
    const QString part = *t->part;
    const QString source = part + QStringLiteral(".source.json");

    // A source already complete and verified goes straight to the conversion.
    if (!t->inputReady || !QFile::exists(part)) {
        // Whatever is fetched now is unverified until the check below.
        attempt.setInputReady(false);
        attempt.enter(TransferState::downloading);
        bool fetched = false;
        if (!t->remoteId) {
            try {
                // The conversion owns the last fifth of the bar: a fetch at 0.5 reports 0.4 for an
                // MP3 and 0.5 for an M4A.
                ProgressCallback progress = [attempt, toMp3](double v) { attempt.progress(toMp3 ? v * 0.8 : v); };
                co_await m_fetch(t->url, part, signal, std::move(progress));
                fetched = true;
            } catch (...) {
                // Pause and cancel are never answered with a fallback.
                attempt.checkpoint();
            }
        }
        if (!fetched) {
            // The failed direct fetch may have left bytes and a signature of its own stream, which
            // must not be continued with the backend's file. With a remoteId no direct fetch ran,
            // so the part stays.
            if (!t->remoteId) {
                attempt.setEtag(std::nullopt);
                removeIfExists(part);
                removeIfExists(source);
            }
            attempt.enter(TransferState::preparing);
            attempt.progress(0.0);
            QUrl grab(attempt.addresses().appApiBase + QStringLiteral("/grab"));
            QUrlQuery query;
            // The link has its own '?' and '='; encoded, it stays one value of the outer query.
            query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(t->url)));
            query.addQueryItem(QStringLiteral("type"), QStringLiteral("audio"));
            query.addQueryItem(QStringLiteral("format"), QStringLiteral("m4a"));
            grab.setQuery(query);
            const QString address = co_await attempt.source(grab.toString(QUrl::FullyEncoded));
            co_await attempt.fetch(address, toMp3 ? 0.8 : 1.0);
        }
        // Throwing here leaves inputReady false, so a part of another type is not taken as
        // verified next time.
        if (DownloadFolder::detectedExtension(part, QStringLiteral("source.m4a")) != QLatin1String("m4a"))
            throw ApiException(YoutubePipeline::tr("Sursa nu a returnat audio AAC/M4A."));
        attempt.checkpoint();
        attempt.setInputReady(true);
        // Saved before the conversion, so that a conversion cut short does not cost a second
        // download.
        co_await attempt.persist();
    }
    if (toMp3)
        co_return co_await attempt.convertToMp3(part, 0.8);
    co_return part;
}

void useYoutube(DownloadService &downloads) { useYoutubeFetch(downloads, directFetch()); }

void useYoutubeFetch(DownloadService &downloads, YoutubeFetch fetch)
{
    downloads.setPipeline(TransferKind::youtube, std::make_shared<YoutubePipeline>(fetch, false));
    downloads.setPipeline(TransferKind::youtubePreview, std::make_shared<YoutubePipeline>(fetch, true));
}
