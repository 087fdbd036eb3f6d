#pragma once

#include "core/app_settings.h"
#include "core/async.h"
#include "core/audio_tags.h"
#include "core/cancel_signal.h"
#include "services/youtube/video_platform_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class DownloadService;

// The video the YouTube page shows in its audio card.
struct YtAudio {
    QString title;
    QString url; // canonical watch link
    AudioFormat format = AudioFormat::m4a;
    QString thumbnail;
    QString ext; // "m4a" or "mp3"
    QString author;
};

// One video of a search or a playlist.
struct YtSearchResult {
    QString title;
    QString url;
    QString author;
    std::optional<std::chrono::seconds> duration;
    QString thumbnail;
};

struct YtPlaylist {
    QString title;
    QList<YtSearchResult> videos; // in playlist order, at most 100
};

// Turns what the user types on the YouTube page into records and files. Holds no state; every
// operation that asks the platform opens its own client and closes it on every way out.
class YoutubeService {
    Q_DECLARE_TR_FUNCTIONS(YoutubeService)

public:
    struct Limits {
        std::chrono::milliseconds read{25'000}; // metadata, search, reading a playlist
        std::chrono::milliseconds list{40'000}; // listing a playlist's videos
    };

    struct DownloadOptions {
        CancelSignal::Ptr cancelToken;
        AudioFormat format = AudioFormat::m4a;
        std::optional<QString> id; // the transfer's, for following its progress (none: a fresh one)
        bool preview = false;
        QString quality = QStringLiteral("320");
        std::optional<AudioTags> tags; // written into the saved file
    };

    // `downloads`: where previews are saved (none: a service that makes no previews).
    explicit YoutubeService(DownloadService *downloads = nullptr, VideoPlatformClientFactory clients = {});

    static QString normalizeUrl(const QString &text);
    QCoro::Task<YtAudio> resolve(QString text, AudioFormat format);
    QCoro::Task<QList<YtSearchResult>> search(QString text);
    QCoro::Task<YtPlaylist> playlist(QString text);
    static YtSearchResult resultOf(const VideoInfo &video);
    QCoro::Task<QString> previewFile(QString text, QString title, CancelSignal::Ptr cancel = {});
    static QCoro::Task<QString> downloadAudioToFolder(DownloadService *downloads, QString text, QString title,
                                                      DownloadOptions options);

    Limits limits;

private:
    std::unique_ptr<VideoPlatformClient> client() const;
    DownloadService *m_downloads;
    VideoPlatformClientFactory m_clients;
};
