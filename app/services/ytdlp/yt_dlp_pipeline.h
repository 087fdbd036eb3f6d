#pragma once

#include "services/downloads/transfer_pipeline.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

class DownloadService;

// A page of any site saved by the local yt-dlp: MP4 (the best video up to 1080p with the best
// audio, merged by ffmpeg) or, for an MP3 transfer, its audio made MP3. yt-dlp works in a private
// staging folder beside the part file, where its own part files let a paused or interrupted
// transfer go on; the finished file is placed like any other.
class YtDlpPipeline : public TransferPipeline {
    Q_DECLARE_TR_FUNCTIONS(YtDlpPipeline)

public:
    QCoro::Task<QString> produce(const TransferAttempt &attempt) override;
    void discard(const Transfer &t) override;

    static QString stagingOf(const Transfer &t);
    // yt-dlp's arguments for `t`: the link the one argument after "--".
    static QStringList arguments(const Transfer &t, const QString &staging);

    // One line of yt-dlp's output as the pipeline reads it.
    struct Line {
        enum Kind { other, plan, progress, newFile, processing, error } kind = other;
        int files = 1; // with plan: the files yt-dlp downloads before merging them
        qint64 downloaded = 0;
        std::optional<double> total; // bytes, or yt-dlp's estimate
        std::optional<double> speed; // bytes per second
        std::optional<int> eta; // seconds
        QString text; // with error: yt-dlp's reason
    };
    static Line read(const QString &line);
};

// A download manager whose ytDlp transfers run through the local yt-dlp.
void useYtDlp(DownloadService &downloads);
