#pragma once

#include "core/async.h"
#include "core/cancel_signal.h"
#include "core/one_shot.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

enum class TransferState { queued, preparing, downloading, converting, paused, failed, cancelled, done };

QString transferStateName(TransferState state);

enum class SaveStatus { saved, cancelled };

// What the requester of a save learns when its transfer ends.
struct SaveResult {
    SaveStatus status = SaveStatus::cancelled;
    std::optional<QString> path; // with saved: the file's full path
};

// One download, conversion or server-side grab, owned by DownloadService.
struct Transfer {
    using Ptr = std::shared_ptr<Transfer>;

    QString kind = QStringLiteral("http"); // "http", "localAudio", "youtube", "youtubePreview"
    QString format = QStringLiteral("m4a");
    int bitrate = 320; // kbps, for MP3 conversions
    bool inputReady = false;
    QString id;
    QString url;
    QString name;
    TransferState state = TransferState::queued;
    double progress = 0.0;
    std::optional<QString> path;
    std::optional<QString> part;
    std::optional<QString> remoteId;
    std::optional<QString> etag;
    std::optional<QString> error;
    CancelSignal::Ptr token;
    // The attempt has passed its last checkpoint and is putting the file in place: a pause or
    // cancel from here on would contradict the file that lands.
    bool finishing = false;
    ProgressCallback onProgress;
    OneShot<SaveResult>::Ptr completion;

    // Microseconds since the epoch, then a secure random 32-bit number, both in decimal.
    static QString newId();

    // Keys in the stored order: id, url, name, state, path, part, remoteId, etag, kind, format,
    // bitrate, inputReady.
    QString toJson() const;
    // Nothing when the object is unreadable. Only done survives a restart; every other state
    // comes back paused.
    static Ptr fromJson(const QJsonObject &json);
};
