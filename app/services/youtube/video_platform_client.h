#pragma once

#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One audio-only stream of a video, as the platform offers it.
struct AudioStream {
    QString container; // "mp4", "webm", …
    qint64 bitrate = 0; // bits per second
    qint64 size = 0;    // exact size in bytes; 0 when the platform only estimates it
    int tag = 0;        // the platform's numeric format tag
    QString url;
    // Headers the platform expects on requests for the bytes (user agent and the like).
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A video as the platform reports it.
struct VideoInfo {
    QString id;
    QString title;
    QString author;
    QString url; // the canonical watch link
    std::optional<double> durationSeconds;
    QString thumbnailHigh;
    QString thumbnailMedium;
};

struct PlaylistInfo {
    QString id;
    QString title;
};

// The video platform, as the application needs it. A client lives on one thread and is closed
// by its owner; every call may fail with any error.
class VideoPlatformClient {
public:
    using ChunkCallback = std::function<void(const QByteArray &)>;

    virtual ~VideoPlatformClient() = default;

    // The 11-character video ID in a link or a bare ID, or nothing.
    static std::optional<QString> parseVideoId(const QString &text);

    virtual QCoro::Task<VideoInfo> video(QString url, CancelSignal::Ptr cancel) = 0;
    // The first page of video results, in the platform's order, at most `count`.
    virtual QCoro::Task<QList<VideoInfo>> search(QString text, int count, CancelSignal::Ptr cancel) = 0;
    virtual QCoro::Task<PlaylistInfo> playlist(QString url, CancelSignal::Ptr cancel) = 0;
    // The playlist's videos in order, never more than `max`.
    virtual QCoro::Task<QList<VideoInfo>> playlistVideos(QString playlistId, int max, CancelSignal::Ptr cancel) = 0;

    // The audio-only streams of a video, asked for with the fixed request profile.
    virtual QCoro::Task<QList<AudioStream>> audioStreams(QString videoId, CancelSignal::Ptr cancel) = 0;
    // Delivers the stream's bytes from `offset` to its end, in order.
    virtual QCoro::Task<> bytes(AudioStream stream, qint64 offset, ChunkCallback onChunk, CancelSignal::Ptr cancel) = 0;
    // Stops whatever the client is doing and frees it.
    virtual void close() = 0;
};

using VideoPlatformClientFactory = std::function<std::unique_ptr<VideoPlatformClient>()>;
