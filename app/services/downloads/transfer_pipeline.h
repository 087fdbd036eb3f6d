#pragma once

#include "core/cancel_signal.h"
#include "core/transfer_rate.h"
#include "services/downloads/transfer_slot.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class DownloadService;
struct ServiceAddresses;

// One attempt of one transfer: all a pipeline (or the fetch) may do with the download manager.
class TransferAttempt {
public:
    // `signal`: the attempt's pause and cancel; none for an attempt that cannot be stopped.
    TransferAttempt(DownloadService &service, TransferHandle t, CancelSignal::Ptr signal)
        : m_service(service), m_t(std::move(t)), m_signal(std::move(signal))
    {
    }

    // The transfer as it is now (read-only: what a pipeline may change has a setter below).
    const Transfer &transfer() const { return *m_t; }
    const CancelSignal::Ptr &cancellation() const { return m_signal; }
    // Where the manager's backend is.
    const ServiceAddresses &addresses() const;
    // Throws the pause's or cancel's reason once either landed.
    void checkpoint() const
    {
        if (m_signal)
            m_signal->checkpoint();
    }

    // Moves to `state` unless a pause or cancel landed meanwhile (then fails with its reason):
    // a step that completes must not overwrite it.
    void enter(TransferState state) const;
    // The transfer's progress, 0 to 1 (below 0: unknown); listeners hear of it at most once a frame.
    void progress(double value) const;
    // How fast it goes, when the source tells: for whoever asked for the save.
    void rate(const TransferRate &value) const;
    // What the attempt learnt, kept with the transfer for the next attempt: whether the input
    // beside the part file is complete, the part's entity tag, the backend's job id.
    void setInputReady(bool ready) const;
    void setEtag(std::optional<QString> etag) const;
    void setRemoteId(std::optional<QString> id) const;
    // Writes the manager's list with what this attempt learnt.
    QCoro::Task<> persist() const;

    // The address to download: the transfer's own link (or `sourceUrl`), or, for a link to the
    // backend's grab service, the file of a finished conversion job (started once, then polled).
    QCoro::Task<QString> source(std::optional<QString> sourceUrl = {}) const;
    // Fills the part file from `address`, resuming when the server proves the bytes are the same;
    // progress runs from 0 to `progressScale`. A connection that breaks mid-body is resumed from
    // the bytes on disk `resumes` times, when the server's entity tag proves the rest belongs to them.
    QCoro::Task<> fetch(QString address, double progressScale = 1.0, int resumes = 3) const;
    // Converts `input` to MP3 at the transfer's bit rate into the part path + ".mp3" and returns
    // that path; progress runs from `from` to 1.0. `keepCover`: the input's picture goes along.
    QCoro::Task<QString> convertToMp3(QString input, double from, bool keepCover = false) const;

private:
    DownloadService &m_service;
    TransferHandle m_t;
    CancelSignal::Ptr m_signal;
};

// How one kind of transfer gets from its link to the file that is put in place. The scheduler
// owns the transfer's paths, its state around the attempt, the final placement and the cleanup.
class TransferPipeline {
public:
    virtual ~TransferPipeline() = default;
    // The final path when the file does not go into the download folder; none: a reservation
    // there under the transfer's name.
    virtual std::optional<QString> ownPath(const Transfer &) const { return std::nullopt; }
    // Brings the transfer's bytes into its part file (or beside it) and returns the file to place.
    virtual QCoro::Task<QString> produce(const TransferAttempt &attempt) = 0;
    // Removes what the pipeline keeps beside the part file; the scheduler calls it once the
    // transfer is done, failed or cancelled (never while an attempt runs).
    virtual void discard(const Transfer &) {}
};
