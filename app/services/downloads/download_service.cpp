#include "services/downloads/download_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"

#include <QPointer>

namespace {

// A plain or backend-converted download: the grab service's job first when the link is one.
class HttpPipeline : public TransferPipeline {
public:
    QCoro::Task<QString> produce(const TransferAttempt &attempt) override
    {
        const QString address = co_await attempt.source();
        co_await attempt.fetch(address);
        co_return *attempt.transfer().part;
    }
};

// A local audio file made MP3, its tags and cover kept; the link is the file's path.
class LocalAudioPipeline : public TransferPipeline {
public:
    QCoro::Task<QString> produce(const TransferAttempt &attempt) override
    {
        return attempt.convertToMp3(attempt.transfer().url, 0.0, true);
    }
};

// What every download manager runs; others (YouTube's) are set on it by whoever makes it.
std::map<TransferKind, std::shared_ptr<TransferPipeline>> basicPipelines()
{
    return {
        {TransferKind::http, std::make_shared<HttpPipeline>()},
        {TransferKind::localAudio, std::make_shared<LocalAudioPipeline>()},
    };
}

} // namespace

void DownloadService::setPipeline(TransferKind kind, std::shared_ptr<TransferPipeline> pipeline)
{
    m_pipelines[kind] = std::move(pipeline);
}

std::shared_ptr<TransferPipeline> DownloadService::pipelineOf(const Transfer &t) const
{
    // A kind this build does not know runs as a plain download.
    const auto found = m_pipelines.find(t.foreignKind ? TransferKind::http : t.kind);
    if (found == m_pipelines.end())
        throw ApiException(DownloadService::tr("Descărcarea a eșuat. Poți reîncerca."));
    return found->second;
}

DownloadService::DownloadService(PreferencesStore &store, const ServiceAddresses &addresses, FFmpegRunner *ffmpeg,
                                 AppSettings *settings, QObject *parent)
    : QObject(parent), m_addresses(addresses), m_settings(settings), m_http(ApiClient::media()), m_processor(ffmpeg),
      m_pipelines(basicPipelines()), m_list(store)
{
    m_progressFrame.setSingleShot(true);
    m_progressFrame.setInterval(std::chrono::milliseconds(16));
    connect(&m_progressFrame, &QTimer::timeout, this, [this] {
        if (std::exchange(m_progressPending, false))
            emit changed();
    });
}

DownloadService::~DownloadService() = default;

QCoro::Task<> DownloadService::load()
{
    QPointer self(this);
    const bool read = co_await m_list.load();
    if (read && self)
        emit changed();
}

QCoro::Task<> DownloadService::_persist()
{
    return m_list.persist();
}

void DownloadService::_update(const TransferHandle &t, std::optional<double> progress)
{
    if (progress) {
        t.write().progress = *progress;
        emit progressed(t->id, *progress);
    }
    // Bytes arrive far more often than a screen is drawn: listeners hear of progress at most
    // once a frame, the first step at once and the last one when the frame ends.
    if (m_progressFrame.isActive()) {
        m_progressPending = true;
        return;
    }
    m_progressFrame.start();
    emit changed();
}

TransferWatch::TransferWatch(DownloadService &downloads, const QString &id, QObject *receiver,
                             std::function<void(double)> onProgress, std::function<void(const TransferRate &)> onRate)
{
    if (onProgress)
        m_progress = QObject::connect(&downloads, &DownloadService::progressed, receiver,
                                      [id, onProgress = std::move(onProgress)](const QString &which, double fraction) {
            if (which == id)
                onProgress(fraction);
        });
    if (onRate)
        m_rate = QObject::connect(&downloads, &DownloadService::rated, receiver,
                                  [id, onRate = std::move(onRate)](const QString &which, const TransferRate &rate) {
            if (which == id)
                onRate(rate);
        });
}

TransferWatch::~TransferWatch()
{
    QObject::disconnect(m_progress);
    QObject::disconnect(m_rate);
}
