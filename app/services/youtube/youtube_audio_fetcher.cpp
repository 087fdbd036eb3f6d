/*
 * Downloads a video's audio into a partial file on a thread of its own, continuing an earlier
 * attempt when the source is still the same. downloadYoutubeAudio stays on the caller's thread: it
 * arms the time limits and the cancellation, starts the worker, waits for the first outcome and
 * then for the worker to let go of its files. The worker chooses a stream, writes its bytes and
 * reports by signals, with "exited" as the last one. The two sides share a handle, through which a
 * stop request can be made even when the worker is already gone.
 */
#include "services/youtube/youtube_audio_fetcher.h"

#include "core/api_exception.h"
#include "core/files.h"
#include "core/one_shot.h"
#include "core/ordered_json.h"
#include "services/youtube/yt_dlp_client.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcFetch, "sonivra.youtube.fetch")

namespace {
QString unavailable() { return YoutubeFetchWorker::tr("Sursa YouTube nu oferă un flux audio accesibil acum."); }
} // namespace

// Describes the bytes rather than the address they come from, so a partial file can be matched
// with a later lookup. Video "abc" with tag 7, size 5000 and no lmt gives an array of "abc", 7,
// 5000 and null; a change in any of them makes the download start over.
QString youtubeSourceSignature(const QString &videoId, int tag, qint64 size, const std::optional<QString> &lmt)
{
    return OrderedJson::array({OrderedJson::quote(videoId), QString::number(tag), QString::number(size),
                               lmt ? OrderedJson::quote(*lmt) : QStringLiteral("null")});
}

void YoutubeFetchWorker::Handle::stop()
{
    // The destructor takes the same lock, so the worker cannot vanish between the test and the
    // posting. The call is queued in order to run on the worker's own thread.
    std::lock_guard lock(mutex);
    if (worker)
        QMetaObject::invokeMethod(worker, &YoutubeFetchWorker::stopNow, Qt::QueuedConnection);
}

YoutubeFetchWorker::YoutubeFetchWorker(QString video, QString partPath, VideoPlatformClientFactory factory, qint64 maxSize)
    : m_video(std::move(video)), m_partPath(std::move(partPath)), m_factory(std::move(factory)), m_maxSize(maxSize)
{
    m_handle->worker = this;
}

YoutubeFetchWorker::~YoutubeFetchWorker()
{
    // Waits for a stop that is just being posted, then clears the pointer so that later ones do
    // nothing.
    std::lock_guard lock(m_handle->mutex);
    m_handle->worker = nullptr;
}

void YoutubeFetchWorker::stopNow()
{
    // The client calls in _download carry this signal. When one of them fails because of it, the
    // download ends on its usual error path, which closes the files and the client.
    m_stop->cancel(QStringLiteral("terminated"));
}

void YoutubeFetchWorker::start()
{
    Async::spawn(_download());
}

QCoro::Task<> YoutubeFetchWorker::_download()
{
    const QString sourcePath = m_partPath + QStringLiteral(".source.json");
    // Created here and not in the constructor, because a client lives on one thread and this code
    // runs on the worker's.
    std::unique_ptr<VideoPlatformClient> client = m_factory ? m_factory() : std::make_unique<YtDlpClient>();
    QFile part(m_partPath);
    try {
        const auto videoId = VideoPlatformClient::parseVideoId(m_video);
        if (!videoId)
            throw ApiException(QStringLiteral("Not a video"));
        QList<AudioStream> streams = co_await client->audioStreams(*videoId, m_stop);
        streams.removeIf([](const AudioStream &s) { return s.container != QLatin1String("mp4"); });
        if (streams.isEmpty())
            throw ApiException(QStringLiteral("No AAC"));
        // The highest bitrate comes first, and equal ones keep the platform's order because the
        // sort is stable.
        std::stable_sort(streams.begin(), streams.end(), [](const AudioStream &a, const AudioStream &b) { return a.bitrate > b.bitrate; });
        const AudioStream stream = streams.first();
        // A size of 0 means the platform only estimates it. Such a stream is refused, since both
        // the progress fraction and the test for completeness need the exact size.
        if (stream.size < 1 || stream.size > m_maxSize)
            throw ApiException(QStringLiteral("Invalid size"));

        const QUrlQuery query(QUrl(stream.url));
        const std::optional<QString> lmt =
            query.hasQueryItem(QStringLiteral("lmt")) ? std::optional(query.queryItemValue(QStringLiteral("lmt"))) : std::nullopt;
        const QString signature = youtubeSourceSignature(*videoId, stream.tag, stream.size, lmt);

        qint64 offset = 0;
        QFile source(sourcePath);
        // Bytes on disk are continued only if the side file carries the same signature; otherwise
        // they may belong to another stream. With a size of 1000, a part of 400 bytes resumes at
        // 400 and reports 0.4, while one of 1200 cannot be right and starts again from 0.
        if (source.exists() && part.exists() && source.open(QIODevice::ReadOnly)
            && QString::fromUtf8(source.readAll()) == signature) {
            offset = QFileInfo(m_partPath).size();
            if (offset > stream.size)
                offset = 0;
        }
        source.close();
        // Unbuffered: what progress reports is on disk, also for the resume after a crash.
        const auto mode = offset > 0 ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        if (!part.open(mode | QIODevice::Unbuffered))
            throw FileError(part.errorString());
        // Written only after the part file is open. When starting over, the old bytes are already
        // cut off by then, so an interruption between the two steps cannot pair them with the new
        // signature.
        Files::writeDurably(sourcePath, signature.toUtf8());
        emit progress(double(offset) / double(stream.size));

        // A part that is already complete needs no request and goes straight on to "done".
        if (offset < stream.size) {
            const qint64 size = stream.size;
            // The callback refers to locals of this frame, so it must not be called after bytes
            // has finished.
            VideoPlatformClient::ChunkCallback write = [&](const QByteArray &chunk) {
                if (part.write(chunk) != chunk.size())
                    throw FileError(part.errorString());
                offset += chunk.size();
                if (offset > size)
                    throw ApiException(QStringLiteral("Invalid stream length"));
                emit progress(double(offset) / double(size));
            };
            co_await client->bytes(stream, offset, std::move(write), m_stop);
        }
        // A stream that ends early leaves the part and its signature in place, so the next attempt
        // can continue from there.
        if (offset != stream.size)
            throw ApiException(QStringLiteral("Incomplete stream"));
        if (!part.flush())
            throw FileError(part.errorString());
        part.close();
        emit done();
    } catch (...) {
        qCDebug(lcFetch).noquote() << "fetch failed:" << errorText(std::current_exception());
        part.close(); // before anyone hears of the failure and touches the file
        emit error();
    }
    part.close();
    client->close();
    client.reset();
    // Comes last on success and failure alike: it ends the thread and tells the caller that the
    // files are free.
    emit exited();
}

QCoro::Task<> downloadYoutubeAudio(QString video, QString partPath, CancelSignal::Ptr cancelToken, ProgressCallback onProgress,
                                   VideoPlatformClientFactory clientFactory, YoutubeFetchLimits limits)
{
    // Runs before any timer or thread exists, so leaving here needs no clean-up.
    if (cancelToken)
        cancelToken->checkpoint();

    auto completion = OneShot<bool>::make();
    QObject channel; // the reply channel: messages land here, on this thread
    QTimer idle;
    idle.setSingleShot(true);
    QTimer overall;
    overall.setSingleShot(true);
    const auto fail = [completion](std::exception_ptr error) { completion->fail(std::move(error)); };
    // Starting a running QTimer restarts it, so each progress report pushes the idle limit back.
    // The overall limit is started once and never extended.
    const auto heartbeat = [&idle](std::chrono::milliseconds duration) { idle.start(duration); };
    QObject::connect(&idle, &QTimer::timeout, &channel, [fail] {
        fail(std::make_exception_ptr(ApiException(YoutubeFetchWorker::tr("Sursa YouTube nu a răspuns la timp."))));
    });
    QObject::connect(&overall, &QTimer::timeout, &channel, [fail] {
        fail(std::make_exception_ptr(ApiException(YoutubeFetchWorker::tr("Descărcarea a depășit timpul maxim."))));
    });
    overall.start(limits.overall);
    const int cancelId = cancelToken ? cancelToken->subscribe([fail, cancelToken] { fail(cancelToken->reason()); }) : 0;
    // The first limit covers the stream lookup, since the worker reports no progress until it has
    // chosen a stream and opened its files.
    heartbeat(limits.firstIdle);

    auto *thread = new QThread;
    auto *worker = new YoutubeFetchWorker(video, partPath, clientFactory, limits.maxSize);
    const auto handle = worker->handle();
    worker->moveToThread(thread);
    QObject::connect(worker, &YoutubeFetchWorker::progress, &channel, [&, completion](double fraction) {
        // Once the outcome is settled, late progress must not start the idle timer again or reach
        // the caller.
        if (completion->isCompleted())
            return;
        heartbeat(limits.idle);
        if (onProgress)
            onProgress(fraction);
    });
    QObject::connect(worker, &YoutubeFetchWorker::done, &channel, [completion] { completion->complete(true); });
    const auto unavailableNow = [fail] { fail(std::make_exception_ptr(ApiException(unavailable()))); };
    QObject::connect(worker, &YoutubeFetchWorker::error, &channel, unavailableNow);
    QObject::connect(worker, &YoutubeFetchWorker::exited, &channel, unavailableNow); // harmless after "done"
    Latch gone; // the worker has closed its files: the caller may delete, append or truncate them
    QObject::connect(worker, &YoutubeFetchWorker::exited, &gone, &Latch::set);
    QObject::connect(thread, &QThread::started, worker, &YoutubeFetchWorker::start);
    QObject::connect(worker, &YoutubeFetchWorker::exited, thread, &QThread::quit);
    // Worker and thread are both deleted when the thread finishes, so nothing here frees them,
    // even if this call returns before that.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();

    std::exception_ptr failure;
    try {
        co_await OneShot<bool>::wait(completion);
    } catch (...) {
        // Kept for later instead of leaving at once: the worker has to be stopped and waited for
        // after a failure too, and co_await is not allowed inside a handler.
        failure = std::current_exception();
    }
    handle->stop(); // the worker closes its files and client and ends its thread
    idle.stop();
    overall.stop();
    // A worker stuck in a system call must not hold the caller for ever.
    QTimer exitLimit;
    exitLimit.setSingleShot(true);
    QObject::connect(&exitLimit, &QTimer::timeout, &gone, &Latch::set);
    exitLimit.start(limits.exitWait);
    co_await gone.wait();
    // The timer is single-shot, so it is inactive only if it fired, which means the limit and not
    // the worker opened the latch.
    if (!exitLimit.isActive())
        qCWarning(lcFetch) << "the fetch worker did not stop in time";
    if (cancelToken)
        cancelToken->unsubscribe(cancelId);
    if (failure)
        std::rethrow_exception(failure);
}
