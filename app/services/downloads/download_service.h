#pragma once

#include "core/network/http_transport.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "core/transfer_rate.h"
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
        // Written into an MP3 or M4A before it is put in place.
        std::optional<AudioTags> tags;
        // The new transfer's id, made with Transfer::newId() by a caller that follows its
        // progress (progressed, rated); none: a fresh one.
        std::optional<QString> id;
    };

    // Adds a transfer at the front of the list and completes when it is done (saved, with the
    // path) or paused or cancelled. Fails with the transfer's failure message.
    QCoro::Task<SaveResult> save(QString link, QString name, SaveOptions options);
    QCoro::Task<SaveResult> save(QString link, QString name) { return save(std::move(link), std::move(name), SaveOptions()); }
    // Each by the transfer's id; an id the list does not hold changes nothing.
    void pause(const QString &id);
    QCoro::Task<> resume(QString id);
    // Completes when the transfer's files are gone.
    QCoro::Task<> cancel(QString id);
    // Takes finished, failed and cancelled transfers off the list (one write for all): the saved
    // files stay in the folder, a failed one's working files go. A transfer that runs or is paused
    // is never removed. Completes with how many were removed once the list is stored.
    QCoro::Task<int> remove(QStringList ids);
    QCoro::Task<int> removeAllEnded();
    static bool removable(TransferState state)
    {
        return state == TransferState::done || state == TransferState::failed || state == TransferState::cancelled;
    }

    // The list as it is now, newest first: snapshots that later changes leave as they are.
    QList<Transfer::Ptr> tasks() const;

    // Reads the stored list once per process (again while it could not be read). Unfinished
    // transfers come back paused.
    QCoro::Task<> load();
    // The process is ending: the list is written as it is now (see TransferList::writeWholeNow).
    void closing() { m_list.writeWholeNow(); }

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
    // As its bytes arrive or its conversion runs: 0 to 1, below 0 while the total is unknown.
    void progressed(const QString &id, double fraction);
    // How fast it goes, when its source tells.
    void rated(const QString &id, const TransferRate &rate);

private:
    friend class TransferAttempt; // a pipeline's only way in
    friend struct DownloadServiceTestAccess; // tests arrange states no run would stop in

    QList<TransferHandle> &transfers() { return m_list.items(); }
    std::optional<TransferHandle> find(const QString &id) const;

    // Writes a snapshot of the whole list taken now; writes reach the store one at a time, in call
    // order. Fails with "Nu pot salva lista descărcărilor." when the store refuses this write.
    QCoro::Task<> _persist();
    void _update(const TransferHandle &t, std::optional<double> progress = {});
    void _pump();
    QCoro::Task<> _run(TransferHandle t);
    void _pause(const TransferHandle &t);
    void _finish(const TransferHandle &t, std::optional<SaveResult> result, std::exception_ptr error = {});
    // Writes t's tags into `file` (of type `ext`) when it is MP3 or M4A and the setting allows; a
    // failure leaves the file as it was and is recorded in the diagnostics, never thrown.
    QCoro::Task<> _tag(TransferHandle t, QString file, QString ext);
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

// Hears one transfer's progress and speed, through the manager's signals, for as long as it lives
// (and `receiver` does).
class TransferWatch {
public:
    TransferWatch(DownloadService &downloads, const QString &id, QObject *receiver, std::function<void(double)> onProgress,
                  std::function<void(const TransferRate &)> onRate = {});
    ~TransferWatch();
    TransferWatch(const TransferWatch &) = delete;
    TransferWatch &operator=(const TransferWatch &) = delete;

private:
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_rate;
};
