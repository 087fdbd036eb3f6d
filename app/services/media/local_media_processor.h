#pragma once

#include "core/async.h"
#include "core/audio_format.h"
#include "core/audio_tags.h"
#include "core/cancel_signal.h"
#include "core/platform/ffmpeg_runner.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// The one place that runs FFmpeg on the device: cut, pitch-shift and encode to MP3 or MP4, and
// read a file's duration.
class LocalMediaProcessor {
    Q_DECLARE_TR_FUNCTIONS(LocalMediaProcessor)

public:
    struct Options {
        int bitrate = 320; // kbps: 64, 128, 192, 256 or 320
        CancelSignal::Ptr cancelToken;
        std::optional<double> end; // seconds; none: to the end of the input
        ProgressCallback onProgress;
        double pitch = 0.0; // semitones, -12 to +12
        double start = 0.0; // seconds
        bool video = false; // keep the first video stream and write MP4
        // MP3: the input's picture goes with it as the cover (the tags always do). An input whose
        // picture cannot be a cover (a real video) is converted without it.
        bool keepCover = false;
    };

    // Runs FFmpeg through `runner` (none: every run fails as FFmpeg failing would).
    explicit LocalMediaProcessor(FFmpegRunner *runner);

    // Writes through `output` + ".part" and renames into place only a verified result.
    QCoro::Task<> convert(QString input, QString output, Options options);
    QCoro::Task<double> duration(QString file);
    // The title, artist, album and track number the file's tags give (empty where none).
    QCoro::Task<AudioTags> tags(QString file);
    // Writes `input` again as `output` with the tags (ID3v2.3 for MP3, iTunes atoms for M4A) and,
    // given a picture, that picture cropped to a square JPEG as the cover. The audio is copied
    // as it is, never encoded again. Throws ApiException when FFmpeg fails; `output` may then hold
    // a partial file.
    // The sound file's embedded picture (its first video stream) as a square JPEG thumbnail `side`
    // pixels wide, written to `output`; false when the file has none, or no sound. Throws ApiException when
    // FFmpeg cannot run or runs past its time.
    QCoro::Task<bool> extractCover(QString input, QString output, int side);
    QCoro::Task<> writeTags(QString input, QString output, AudioFormat format, AudioTags tags, QString picture = {},
                            CancelSignal::Ptr token = {});
    // Writes the M4A `input` again as `output` with `lyrics` in its lyrics atom, every stream and
    // tag copied as it is. Throws ApiException when FFmpeg fails.
    QCoro::Task<> writeLyrics(QString input, QString output, QString lyrics);
    // The loudest level (0…1) in each of `count` equal stretches of the file's first audio stream:
    // its waveform. Decoded by FFmpeg, counted on a worker thread.
    QCoro::Task<QList<float>> peaks(QString file, int count, CancelSignal::Ptr token = {});

    // A run still going after this long is stopped and counts as failed.
    std::chrono::milliseconds runLimit = std::chrono::seconds(900);

    static QString pitchFilter(double semitones);
    // The shortest text that reads back as the same double, with at least one digit after the point.
    static QString number(double value);
    static QStringList arguments(const QString &input, double start, double span, const Options &options,
                                 const QString &partFile);

private:
    static QList<float> readPeaks(const QString &samplesFile, int count);
    FFmpegRunner *runner() const;
    // One run with a time limit, stopped when `token` is cancelled; a run stopped by the limit
    // counts as failed.
    static QCoro::Task<FFmpegRunner::Run> runOnce(FFmpegRunner *ffmpeg, QStringList arguments, std::chrono::milliseconds limit,
                                                  CancelSignal::Ptr token, FFmpegRunner::Statistics statistics);
    static QCoro::Task<double> probeDuration(FFmpegRunner *ffmpeg, QString file);
    FFmpegRunner *m_runner;
};
