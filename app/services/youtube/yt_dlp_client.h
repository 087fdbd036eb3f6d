#pragma once

#include "core/network/http_transport.h"
#include "services/youtube/video_platform_client.h"

#include <QJsonObject>
#include <QStringList>

// The video platform through the yt-dlp program (metadata as JSON), with the bytes fetched by
// our own transport in ranged requests.
class YtDlpClient final : public VideoPlatformClient {
public:
    static constexpr qint64 rangeSize = 10 * 1024 * 1024; // the platform throttles larger reads

    YtDlpClient();
    ~YtDlpClient() override;

    QCoro::Task<VideoInfo> video(QString url, CancelSignal::Ptr cancel) override;
    QCoro::Task<QList<VideoInfo>> search(QString text, int count, CancelSignal::Ptr cancel) override;
    QCoro::Task<PlaylistInfo> playlist(QString url, CancelSignal::Ptr cancel) override;
    QCoro::Task<QList<VideoInfo>> playlistVideos(QString playlistId, int max, CancelSignal::Ptr cancel) override;
    QCoro::Task<QList<AudioStream>> audioStreams(QString videoId, CancelSignal::Ptr cancel) override;
    QCoro::Task<> bytes(AudioStream stream, qint64 offset, ChunkCallback onChunk, CancelSignal::Ptr cancel) override;
    void close() override;

    // Language "en", time zone UTC, the player clients that answer with MP4 audio.
    static QStringList requestProfile();
    // One entry of yt-dlp's JSON (a video, or a flat search or playlist entry).
    static VideoInfo videoFromJson(const QJsonObject &json);
    // yt-dlp's JSON for one video turned into its audio-only streams.
    static QList<AudioStream> audioStreamsFromJson(const QByteArray &json);

private:
    std::unique_ptr<HttpTransport> m_http;
    CancelSignal::Ptr m_closed = CancelSignal::make();
};
