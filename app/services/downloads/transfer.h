#pragma once

#include "core/audio_format.h"
#include "core/audio_tags.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

enum class TransferState { queued, preparing, downloading, converting, paused, failed, cancelled, done };

QString transferStateName(TransferState state);

// What a transfer is, which decides the pipeline it runs through.
enum class TransferKind {
    http, // a file link, or a link to the backend's grab service
    localAudio, // a local audio file converted to MP3
    youtube, // a YouTube video's audio
    youtubePreview, // the same for listening, kept in the temporary folder
    ytDlp, // a page of any site, saved by the local yt-dlp
};

QString transferKindName(TransferKind kind);
std::optional<TransferKind> transferKindFromName(const QString &name);

enum class SaveStatus { saved, cancelled };

// What the requester of a save learns when its transfer ends.
struct SaveResult {
    SaveStatus status = SaveStatus::cancelled;
    std::optional<QString> path; // with saved: the file's full path
};

// One download, conversion or server-side grab: its record, as it is stored. The download
// manager's scheduler is its only writer; everyone else is given snapshots (Ptr), which never
// change once given.
struct Transfer {
    using Ptr = std::shared_ptr<const Transfer>;

    TransferKind kind = TransferKind::http;
    AudioFormat format = AudioFormat::m4a;
    // A stored kind or format this build does not know: written back as it was read. Such a
    // transfer runs as "http" without conversion.
    std::optional<QString> foreignKind;
    std::optional<QString> foreignFormat;
    int bitrate = 320; // kbps, for MP3 conversions
    bool inputReady = false;
    std::optional<AudioTags> tags;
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

    // Microseconds since the epoch, then a secure random 32-bit number, both in decimal.
    static QString newId();

    // Keys in the stored order: id, url, name, state, path, part, remoteId, etag, kind, format,
    // bitrate, inputReady, then "tags" only when there are some (a member older builds ignore).
    QString toJson() const;
    // Nothing when the object is unreadable. Only done survives a restart; every other state
    // comes back paused.
    static std::optional<Transfer> fromJson(const QJsonObject &json);
};
