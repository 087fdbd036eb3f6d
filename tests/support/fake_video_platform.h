/*
 * Lets tests script a video client's answers and count how often it was asked. A test fills a
 * Setup, which the factory copies into the clients it makes. A query whose optional is set goes
 * through answer, which counts, waits and may fail; an unset one goes to the real client.
 * audioStreams keeps its own count and delay and ignores failing, while bytes and close go
 * straight to m_bytes.
 */
#pragma once

#include "services/youtube/yt_dlp_client.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

// A video platform whose manifest is a fixed list and whose bytes come, by ranged requests, from
// the test server. Made on the worker's thread by the factory. Its answers about videos, searches
// and playlists are the ones given here, else the real client's (yt-dlp).
class FakeVideoPlatform final : public VideoPlatformClient {
public:
    struct Setup {
        QList<AudioStream> streams;
        std::chrono::milliseconds manifestDelay{0};
        // Copies of a Setup share this counter, so the test's own copy sees requests made by the
        // factory's clients. It is atomic because they run on the worker's thread.
        std::shared_ptr<std::atomic<int>> manifests = std::make_shared<std::atomic<int>>(0);

        std::optional<VideoInfo> video;
        std::optional<QList<VideoInfo>> found;
        std::optional<PlaylistInfo> playlist;
        QList<VideoInfo> playlistVideos;
        std::chrono::milliseconds answerDelay{0};
        bool failing = false; // every answer fails
        std::shared_ptr<std::atomic<int>> questions = std::make_shared<std::atomic<int>>(0);
    };

    explicit FakeVideoPlatform(Setup setup) : m_setup(std::move(setup)) {}
    static VideoPlatformClientFactory factory(Setup setup)
    {
        return [setup] { return std::make_unique<FakeVideoPlatform>(setup); };
    }

    QCoro::Task<VideoInfo> video(QString url, CancelSignal::Ptr cancel) override
    {
        if (!m_setup.video)
            co_return co_await m_bytes.video(url, cancel);
        co_await answer(cancel);
        VideoInfo v = *m_setup.video;
        // The fixed answer takes on the address asked for, so one VideoInfo serves whichever url
        // is passed.
        v.url = url;
        co_return v;
    }
    QCoro::Task<QList<VideoInfo>> search(QString text, int count, CancelSignal::Ptr cancel) override
    {
        if (!m_setup.found)
            co_return co_await m_bytes.search(text, count, cancel);
        co_await answer(cancel);
        // With three videos found, a count of 2 returns the first two and a count of 5 returns all
        // three.
        co_return m_setup.found->mid(0, count);
    }
    QCoro::Task<PlaylistInfo> playlist(QString url, CancelSignal::Ptr cancel) override
    {
        if (!m_setup.playlist)
            co_return co_await m_bytes.playlist(url, cancel);
        co_await answer(cancel);
        co_return *m_setup.playlist;
    }
    QCoro::Task<QList<VideoInfo>> playlistVideos(QString id, int max, CancelSignal::Ptr cancel) override
    {
        // The choice hangs on playlist, not playlistVideos: an empty list is a valid answer, and
        // videos given without a playlist go unused.
        if (!m_setup.playlist)
            co_return co_await m_bytes.playlistVideos(id, max, cancel);
        co_await answer(cancel);
        co_return m_setup.playlistVideos.mid(0, max);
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
    QCoro::Task<> answer(CancelSignal::Ptr cancel)
    {
        // Counted before the delay, so a request cancelled while waiting still shows in questions.
        ++*m_setup.questions;
        co_await cancellableDelay(m_setup.answerDelay, cancel);
        if (m_setup.failing)
            throw std::runtime_error("the platform refused");
    }

    Setup m_setup;
    YtDlpClient m_bytes; // the real ranged fetch
};
