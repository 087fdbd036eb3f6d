#pragma once

#include "services/youtube/yt_dlp_client.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <memory>

// A video platform whose manifest is a fixed list and whose bytes come, by ranged requests, from
// the test server. Made on the worker's thread by the factory.
class FakeVideoPlatform final : public VideoPlatformClient {
public:
    struct Setup {
        QList<AudioStream> streams;
        std::chrono::milliseconds manifestDelay{0};
        std::shared_ptr<std::atomic<int>> manifests = std::make_shared<std::atomic<int>>(0);
    };

    explicit FakeVideoPlatform(Setup setup) : m_setup(std::move(setup)) {}
    static VideoPlatformClientFactory factory(Setup setup)
    {
        return [setup] { return std::make_unique<FakeVideoPlatform>(setup); };
    }

    // Only streams and bytes are faked; the rest is the real client's business.
    QCoro::Task<VideoInfo> video(QString url, CancelSignal::Ptr cancel) override { return m_bytes.video(url, cancel); }
    QCoro::Task<QList<VideoInfo>> search(QString text, int count, CancelSignal::Ptr cancel) override
    {
        return m_bytes.search(text, count, cancel);
    }
    QCoro::Task<PlaylistInfo> playlist(QString url, CancelSignal::Ptr cancel) override { return m_bytes.playlist(url, cancel); }
    QCoro::Task<QList<VideoInfo>> playlistVideos(QString id, int max, CancelSignal::Ptr cancel) override
    {
        return m_bytes.playlistVideos(id, max, cancel);
    }
    QCoro::Task<QList<AudioStream>> audioStreams(QString, CancelSignal::Ptr cancel) override
    {
        ++*m_setup.manifests;
        co_await cancellableDelay(m_setup.manifestDelay, cancel);
        co_return m_setup.streams;
    }
    QCoro::Task<> bytes(AudioStream stream, qint64 offset, ChunkCallback onChunk, CancelSignal::Ptr cancel) override
    {
        return m_bytes.bytes(std::move(stream), offset, std::move(onChunk), std::move(cancel));
    }
    void close() override { m_bytes.close(); }

private:
    Setup m_setup;
    YtDlpClient m_bytes; // the real ranged fetch
};
