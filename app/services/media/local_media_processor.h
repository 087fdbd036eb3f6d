#pragma once

#include "core/async.h"
#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class FFmpegRunner;

// The one place that runs FFmpeg on the device: cut, pitch-shift and encode to MP3 or MP4, and
// read a file's duration.
class LocalMediaProcessor {
public:
    struct Options {
        int bitrate = 320; // kbps: 64, 128, 192, 256 or 320
        CancelSignal::Ptr cancelToken;
        std::optional<double> end; // seconds; none: to the end of the input
        ProgressCallback onProgress;
        double pitch = 0.0; // semitones, -12 to +12
        double start = 0.0; // seconds
        bool video = false; // keep the first video stream and write MP4
    };

    // Uses the installed runner unless given another.
    explicit LocalMediaProcessor(FFmpegRunner *runner = nullptr);

    // Writes through `output` + ".part" and renames into place only a verified result.
    QCoro::Task<> convert(QString input, QString output, Options options);
    QCoro::Task<double> duration(QString file);

    // A run still going after this long is stopped and counts as failed.
    std::chrono::milliseconds runLimit = std::chrono::seconds(900);

    static QString pitchFilter(double semitones);
    // The shortest text that reads back as the same double, with at least one digit after the point.
    static QString number(double value);
    static QStringList arguments(const QString &input, double start, double span, const Options &options,
                                 const QString &partFile);

private:
    FFmpegRunner *runner() const;
    static QCoro::Task<double> probeDuration(FFmpegRunner *ffmpeg, QString file);
    FFmpegRunner *m_runner;
};
