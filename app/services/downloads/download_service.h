#pragma once

#include "core/network/http_transport.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "services/media/local_media_processor.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/transfer.h"
#include "services/downloads/transfer_fetch.h"
#include "services/downloads/transfer_list.h"
#include "services/downloads/transfer_pipeline.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <map>
#include <QList>
#include <QObject>
#include <QTimer>

// The download manager: every transfer of the process, persisted as one list, newest first.
class AppSettings;

class DownloadService : public QObject {
    Q_OBJECT

public:
    static DownloadService &I();
    // The list is kept in `store`; a backend's conversions are asked of `addresses` (both outlive
    // the manager). `settings`: whether saved audio files are tagged (none: they always are).
    // `ffmpeg` converts and tags.
    DownloadService(PreferencesStore &store, const ServiceAddresses &addresses, FFmpegRunner *ffmpeg,
                    AppSettings *settings = nullptr, QObject *parent = nullptr);
    ~DownloadService() override;

    struct SaveOptions {
        int bitrate = 320;
        CancelSignal::Ptr cancellation; // cancelling it pauses the transfer
        AudioFormat format = AudioFormat::m4a;
        TransferKind kind = TransferKind::http;
        ProgressCallback onProgress;
        RateCallback onRate;
        // Written into an MP3 or M4A before it is put in place.
        std::optional<AudioTags> tags;
    };

    // Adds a transfer at the front of the list and completes when it is done (saved, with the
    // path) or paused or cancelled. Fails with the transfer's failure message.
    QCoro::Task<SaveResult> save(QString link, QString name, SaveOptions options);
    QCoro::Task<SaveResult> save(QString link, QString name) { return save(std::move(link), std::move(name), SaveOptions()); }
    void pause(const Transfer::Ptr &t);
    QCoro::Task<> resume(Transfer::Ptr t);
    // Completes when the transfer's files are gone.
    QCoro::Task<> cancel(Transfer::Ptr t);

    // A read-only snapshot of the list, newest first.
    QList<Transfer::Ptr> tasks() const { return m_list.items(); }

    // Reads the stored list once per process (again while it could not be read). Unfinished
    // transfers come back paused.
    QCoro::Task<> load();

    // The pipeline each kind of transfer runs through: plain downloads and local conversions from
    // the start; a source's own kinds are set by whoever makes the manager (the composition root
    // sets YouTube's).
    void setPipeline(TransferKind kind, std::shared_ptr<TransferPipeline> pipeline);

    int running() const { return m_running; }
    const ServiceAddresses &addresses() const { return m_addresses; }

    // Limits of every fetch; tests shorten them rather than wait.
    TransferFetch::Limits limits;

signals:
    void changed();
    // A transfer's attempt ended done or failed (not paused or cancelled), once it is stored.
    void ended(Transfer::Ptr t);

private:
    friend class TransferAttempt; // a pipeline's only way in

    QList<Transfer::Ptr> &transfers() { return m_list.items(); }

    // Writes a snapshot of the whole list taken now; writes reach the store one at a time, in call
    // order. Fails with "Nu pot salva lista descărcărilor." when the store refuses this write.
    QCoro::Task<> _persist();
    void _update(const Transfer::Ptr &t, std::optional<double> progress = {});
    void _pump();
    QCoro::Task<> _run(Transfer::Ptr t);
    void _finish(const Transfer::Ptr &t, std::optional<SaveResult> result, std::exception_ptr error = {});
    // Writes t's tags into `file` (of type `ext`) when it is MP3 or M4A and the setting allows; a
    // failure leaves the file as it was and is recorded in the diagnostics, never thrown.
    QCoro::Task<> _tag(Transfer::Ptr t, QString file, QString ext);
    std::chrono::milliseconds tagLimit = std::chrono::seconds(60);

    // Shared: a running attempt keeps its pipeline even when another is set meanwhile.
    std::shared_ptr<TransferPipeline> pipelineOf(const Transfer &t) const;

    const ServiceAddresses &m_addresses;
    AppSettings *m_settings;
    std::unique_ptr<HttpTransport> m_http; // every request of the transfers
    TransferFetch m_fetch{*m_http, m_addresses, limits};
    LocalMediaProcessor m_processor;
    std::map<TransferKind, std::shared_ptr<TransferPipeline>> m_pipelines;
    TransferList m_list;
    QTimer m_progressFrame; // progress heard by listeners at most once per run of this timer
    bool m_progressPending = false;
    int m_running = 0;
};
