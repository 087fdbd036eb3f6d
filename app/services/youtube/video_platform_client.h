#pragma once

#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QList>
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
};

// The video platform, as the application needs it. A client lives on one thread and is closed
// by its owner; every call may fail with any error.
class VideoPlatformClient {
public:
    using ChunkCallback = std::function<void(const QByteArray &)>;

    virtual ~VideoPlatformClient() = default;

    // The 11-character video ID in a link or a bare ID, or nothing.
    static std::optional<QString> parseVideoId(const QString &text);

    // The audio-only streams of a video, asked for with the fixed request profile.
    virtual QCoro::Task<QList<AudioStream>> audioStreams(QString videoId, CancelSignal::Ptr cancel) = 0;
    // Delivers the stream's bytes from `offset` to its end, in order.
    virtual QCoro::Task<> bytes(AudioStream stream, qint64 offset, ChunkCallback onChunk, CancelSignal::Ptr cancel) = 0;
    // Stops whatever the client is doing and frees it.
    virtual void close() = 0;
};

using VideoPlatformClientFactory = std::function<std::unique_ptr<VideoPlatformClient>()>;
