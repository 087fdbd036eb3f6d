#pragma once

#include "core/async.h"
#include "core/cancel_signal.h"
#include "services/youtube/video_platform_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <mutex>

struct YoutubeFetchLimits {
    std::chrono::milliseconds firstIdle{25'000}; // until the first progress
    std::chrono::milliseconds idle{40'000};      // between progress messages
    std::chrono::milliseconds overall{720'000};
    qint64 maxSize = qint64(1) << 30;
    std::chrono::milliseconds exitWait{10'000}; // for the worker to close its files after a stop
};

// Fetches a video's AAC audio-only stream into `partPath` on a worker thread, resuming a part
// whose ".source.json" signature still matches the stream. Fails with the signal's reason or an
// ApiException for the user.
QCoro::Task<> downloadYoutubeAudio(QString video, QString partPath, CancelSignal::Ptr cancelToken = {},
                                   ProgressCallback onProgress = {}, VideoPlatformClientFactory clientFactory = {},
                                   YoutubeFetchLimits limits = YoutubeFetchLimits());

// The compact JSON text that says which stream a part file's bytes belong to.
QString youtubeSourceSignature(const QString &videoId, int tag, qint64 size, const std::optional<QString> &lmt);

// The worker: lives on its own thread and speaks only through its signals.
class YoutubeFetchWorker : public QObject {
    Q_OBJECT
public:
    YoutubeFetchWorker(QString video, QString partPath, VideoPlatformClientFactory factory, qint64 maxSize);
    ~YoutubeFetchWorker() override;

    // Thread-safe: asks a worker that may already be gone to stop.
    struct Handle {
        std::mutex mutex;
        YoutubeFetchWorker *worker = nullptr;
        void stop();
    };
    std::shared_ptr<Handle> handle() const { return m_handle; }

    void start();

signals:
    void progress(double fraction);
    void done();
    void error();
    void exited();

private:
    QCoro::Task<> _download();
    void stopNow();

    QString m_video;
    QString m_partPath;
    VideoPlatformClientFactory m_factory;
    qint64 m_maxSize;
    CancelSignal::Ptr m_stop = CancelSignal::make();
    std::shared_ptr<Handle> m_handle = std::make_shared<Handle>();
};
