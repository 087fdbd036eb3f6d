#pragma once

#include "core/cancel_signal.h"
#include "services/downloads/transfer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class DownloadService;

// One attempt of one transfer as its pipeline sees it.
struct TransferAttempt {
    DownloadService &service;
    Transfer::Ptr t;
    CancelSignal::Ptr signal;

    // Moves to `state` unless a pause or cancel landed meanwhile (then fails with its reason):
    // a step that completes must not overwrite it.
    void enter(TransferState state) const;
    // Converts `input` to MP3 at the transfer's bit rate into the part path + ".mp3" and returns
    // that path; progress runs from `from` to 1.0. `keepCover`: the input's picture goes along.
    QCoro::Task<QString> convertToMp3(QString input, double from, bool keepCover = false) const;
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
};
