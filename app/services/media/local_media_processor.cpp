/*
 * Builds FFmpeg command lines for converting, tagging, cover extraction and waveforms, and runs
 * them through `runOnce`, which adds a time limit and cancellation. Methods take the runner
 * pointer before their first wait and afterwards work on locals and static helpers, so the
 * processor itself may be gone by then. Success is judged by the exit result together with a
 * non-empty output, or by samples actually read. `convert` goes further: it works in a part file,
 * probes it and only then puts it in the place of the output.
 */
#include "services/media/local_media_processor.h"

#include "core/api_exception.h"
#include "core/audio_format.h"
#include "core/files.h"
#include "core/one_shot.h"
#include "core/platform/ffmpeg_runner.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <cmath>
#include <cstring>

namespace {

QString invalidParameters() { return LocalMediaProcessor::tr("Parametri audio invalizi."); }
QString processingFailed() { return LocalMediaProcessor::tr("Procesarea locală a eșuat. Verifică fișierul și reîncearcă."); }
QString noDuration() { return LocalMediaProcessor::tr("Fișierul nu conține audio cu o durată validă."); }

// An input FFmpeg may open only as a local file: a "media" file that is a playlist or a concat
// list naming network addresses cannot make it fetch them.
QStringList inputFile(const QString &path)
{
    // FFmpeg applies options to the file that follows them, so the whitelist has to stand directly
    // before its own -i and be repeated for each input.
    return {QStringLiteral("-protocol_whitelist"), QStringLiteral("file,pipe"), QStringLiteral("-i"), path};
}

} // namespace

LocalMediaProcessor::LocalMediaProcessor(FFmpegRunner *runner) : m_runner(runner) {}

// Turns a missing runner into an ordinary processing error, so callers need no null check.
FFmpegRunner *LocalMediaProcessor::runner() const
{
    if (!m_runner)
        throw ApiException(processingFailed());
    return m_runner;
}

// Plain decimal notation without an exponent, with at least one decimal: 48000 gives "48000.0" and
// 0.5 stays "0.5".
QString LocalMediaProcessor::number(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// `asetrate` replays the samples at another rate, which shifts pitch and speed together; `atempo`
// then undoes the speed change. For +12 semitones the factor is 2: asetrate=96000.0, atempo=0.5.
// For -12 it is 0.5: asetrate=24000.0, atempo=2.0. The first resampling makes 48000 the true
// starting rate whatever the input had.
QString LocalMediaProcessor::pitchFilter(double semitones)
{
    const double factor = std::pow(2.0, semitones / 12.0);
    return QStringLiteral("aresample=48000,asetrate=") + number(48000 * factor) + QStringLiteral(",atempo=")
        + number(1 / factor) + QStringLiteral(",aresample=48000");
}

QStringList LocalMediaProcessor::arguments(const QString &input, double start, double span, const Options &o,
                                           const QString &partFile)
{
    QStringList a{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    // After the input, -ss and -t act on the output, and -t is a length, not an end: a range from
    // 10 to 25 seconds gives "-ss 10.0 -t 15.0".
    a << inputFile(input) << "-ss" << number(start) << "-t" << number(span);
    if (o.video)
        a << "-map" << "0:v:0" << "-c:v" << "mpeg4" << "-q:v" << "3";
    a << "-map" << "0:a:0";
    // The question mark makes the cover optional, so a song without a picture still converts.
    if (!o.video && o.keepCover)
        a << "-map" << "0:v:0?" << "-c:v" << "copy" << "-disposition:v:0" << "attached_pic";
    else if (!o.video)
        a << "-vn";
    // At pitch 0 the filter chain is left out altogether.
    if (o.pitch != 0)
        a << "-af" << pitchFilter(o.pitch);
    a << "-c:a" << (o.video ? "aac" : "libmp3lame");
    a << "-b:a" << QString::number(o.bitrate) + u'k';
    a << "-ar" << "48000" << "-threads" << "2";
    if (o.video)
        a << "-movflags" << "+faststart";
    else
        // Readers without ID3 2.4 are common; the MP4 container's own keys are no tags of the song.
        a << "-id3v2_version" << "3" << "-metadata" << "major_brand=" << "-metadata" << "minor_version="
          << "-metadata" << "compatible_brands=";
    // The format must be named because the part file's ".part" ending tells FFmpeg nothing.
    a << "-f" << (o.video ? "mp4" : "mp3");
    a << partFile;
    return a;
}

QCoro::Task<double> LocalMediaProcessor::duration(QString file)
{
    return probeDuration(runner(), std::move(file));
}

QCoro::Task<AudioTags> LocalMediaProcessor::tags(QString file)
{
    QStringList args{"-v", "error", "-print_format", "json", "-show_format"};
    args << inputFile(QFileInfo(file).absoluteFilePath());
    FFmpegRunner *ffmpeg = runner();
    const QMap<QString, QString> format = co_await ffmpeg->probeFormat(std::move(args));
    // Tag names differ in case between containers ("title", "TITLE").
    QMap<QString, QString> found;
    // Keys come in sorted order, capitals first, and a later insert overwrites: if both "TITLE"
    // and "title" are present, the value of "title" is kept.
    for (auto it = format.cbegin(); it != format.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("TAG:")))
            found.insert(it.key().mid(4).toLower(), it.value().trimmed());
    }
    AudioTags tags;
    tags.title = found.value(QStringLiteral("title"));
    tags.artist = found.value(QStringLiteral("artist"));
    tags.album = found.value(QStringLiteral("album"));
    // A missing or non-numeric track becomes 0, which `writeTags` treats as none.
    tags.track = found.value(QStringLiteral("track")).section(u'/', 0, 0).toInt(); // "3/12"
    // M4A's lyrics atom reads as "lyrics"; an ID3 lyrics frame as "lyrics-" and its language.
    for (auto it = found.cbegin(); it != found.cend() && tags.lyrics.isEmpty(); ++it)
        if (it.key() == QLatin1String("lyrics") || it.key().startsWith(QLatin1String("lyrics-")))
            tags.lyrics = it.value();
    co_return tags;
}

// Static, with the runner passed in, so `convert` and `peaks` can await it without depending on
// the processor's lifetime.
QCoro::Task<double> LocalMediaProcessor::probeDuration(FFmpegRunner *ffmpeg, QString file)
{
    QStringList args{"-v", "error", "-print_format", "json", "-show_format", "-show_streams"};
    args << inputFile(QFileInfo(file).absoluteFilePath());
    const auto format = co_await ffmpeg->probeFormat(std::move(args));
    bool ok = false;
    const double seconds = format.value(QStringLiteral("duration")).toDouble(&ok);
    // Text such as "inf" or "nan" can parse as a number, so a successful parse alone is not
    // enough.
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        throw ApiException(noDuration());
    co_return seconds;
}

// Wraps the runner's callbacks into one awaitable run. Three things can end it: FFmpeg finishing,
// the token being cancelled, or the timer firing. The last two just ask the runner to cancel; the
// wait itself ends when the completion callback delivers the run.
QCoro::Task<FFmpegRunner::Run> LocalMediaProcessor::runOnce(FFmpegRunner *ffmpeg, QStringList arguments,
                                                           std::chrono::milliseconds limit, CancelSignal::Ptr token,
                                                           FFmpegRunner::Statistics statistics)
{
    // Shared with the callbacks, which may outlive this call: they look at `running` first.
    struct State {
        bool running = true;
        bool timedOut = false;
        OneShot<FFmpegRunner::Run>::Ptr waiter = OneShot<FFmpegRunner::Run>::make();
    };
    auto state = std::make_shared<State>();
    const int runId = ffmpeg->start(
        arguments, [state](const FFmpegRunner::Run &run) { state->waiter->complete(run); },
        [state, statistics](qint64 timeMs) {
            if (state->running && statistics)
                statistics(timeMs);
        });
    // 0 stands for "not subscribed" and is what the cleanup below tests.
    const int cancelId = token ? token->subscribe([state, ffmpeg, runId] {
        if (state->running)
            ffmpeg->cancel(runId);
    })
                               : 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [state, ffmpeg, runId] {
        // Set before the cancel, so the mark is already there if cancelling completes the run at
        // once.
        state->timedOut = true;
        ffmpeg->cancel(runId);
    });
    timer.start(limit);
    FFmpegRunner::Run run = co_await OneShot<FFmpegRunner::Run>::wait(state->waiter);
    // From here on, late statistics and cancellations do nothing.
    state->running = false;
    if (cancelId)
        token->unsubscribe(cancelId);
    // Forces a negative code so that a run stopped at the limit cannot pass for FFmpeg's own
    // verdict on the file; `extractCover` depends on this difference.
    if (state->timedOut)
        run.returnCode = -1;
    co_return run;
}

// Returns false for "no picture" and throws when no verdict was reached. CoverArt remembers the
// first for good and tries the second again, so the two must stay apart.
QCoro::Task<bool> LocalMediaProcessor::extractCover(QString input, QString output, int side)
{
    // Cuts the middle square, then scales it: 640x480 becomes 480x480, then 128x128 for a side of
    // 128. The quotes keep the comma inside min() from ending the filter.
    const QString scale = QStringLiteral("crop='min(iw,ih)':'min(iw,ih)',scale=%1:%1").arg(side);
    QStringList args{"-y", "-nostdin"};
    // A cover belongs to a sound: the first output (one frame of it, thrown away) fails on a file
    // without one, such as a picture named ".mp3", which is then no cover of itself.
    args << inputFile(input) << QStringList{"-map", "0:a:0", "-frames:a", "1", "-f", "null", "-"}
         << QStringList{"-map", "0:v:0", "-frames:v", "1", "-vf", scale, "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "4", "-f", "image2", output};
    FFmpegRunner *ffmpeg = runner();
    const FFmpegRunner::Run run = co_await runOnce(ffmpeg, std::move(args), std::chrono::seconds(30), nullptr, nullptr);
    if (run.returnCode < 0)
        throw ApiException(processingFailed()); // not run, or stopped at the time limit
    // FFmpeg read the file and found no picture to write (or could not read it at all).
    co_return run.succeeded() && QFileInfo(output).size() > 0;
}

QCoro::Task<> LocalMediaProcessor::writeTags(QString input, QString output, AudioFormat format, AudioTags tags, QString picture,
                                             CancelSignal::Ptr token)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-nostdin")};
    args << inputFile(input);
    // The picture becomes input 1, which the "1:v:0" mapping below refers to.
    if (!picture.isEmpty())
        args << inputFile(picture);
    args << QStringLiteral("-map") << QStringLiteral("0:a:0") << QStringLiteral("-c:a") << QStringLiteral("copy");
    // A 1200x900 picture is cropped to 900x900 and scaled to 800x800; a 500x300 one becomes
    // 300x300 and is not enlarged.
    if (!picture.isEmpty()) {
        // The middle square of the picture, at most 800 pixels a side.
        args << QStringLiteral("-map") << QStringLiteral("1:v:0") << QStringLiteral("-c:v") << QStringLiteral("mjpeg")
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuvj420p") << QStringLiteral("-q:v") << QStringLiteral("3")
             << QStringLiteral("-vf") << QStringLiteral("crop='min(iw,ih)':'min(iw,ih)',scale='min(800,iw)':-1")
             << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-disposition:v:0")
             << QStringLiteral("attached_pic") << QStringLiteral("-metadata:s:v") << QStringLiteral("comment=Cover (front)");
    }
    // Each value is one argument of its own: quotes, newlines and any other text pass as they are.
    const auto meta = [&args](const char *key, const QString &value) {
        // An empty value adds no argument, so it does not erase a tag FFmpeg carries over from the
        // input.
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << QString::fromLatin1(key) + u'=' + value;
    };
    meta("title", tags.title);
    meta("artist", tags.artist);
    meta("album", tags.album);
    if (tags.track > 0)
        meta("track", QString::number(tags.track));
    // "ipod" is FFmpeg's name for its M4A writer.
    if (format == AudioFormat::mp3)
        args << QStringLiteral("-id3v2_version") << QStringLiteral("3") << QStringLiteral("-write_id3v1") << QStringLiteral("0")
             << QStringLiteral("-f") << QStringLiteral("mp3");
    else
        args << QStringLiteral("-f") << QStringLiteral("ipod");
    args << output;
    FFmpegRunner *ffmpeg = runner();
    const FFmpegRunner::Run run = co_await runOnce(ffmpeg, std::move(args), std::chrono::minutes(2), token, nullptr);
    // Comes before the result check, so a cancelled run surfaces as a cancellation and not as a
    // write error.
    if (token)
        token->checkpoint();
    if (!run.succeeded() || QFileInfo(output).size() == 0)
        throw ApiException(QStringLiteral("FFmpeg could not write the tags"));
}

// Writes a complete second file and leaves the input alone; SongLyrics::keep passes a part path
// and swaps it in afterwards, or removes it on failure.
QCoro::Task<> LocalMediaProcessor::writeLyrics(QString input, QString output, QString lyrics)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-nostdin")};
    args << inputFile(input);
    // Every stream and tag as it was (the cover too), the lyrics added.
    args << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c") << QStringLiteral("copy")
         << QStringLiteral("-map_metadata") << QStringLiteral("0") << QStringLiteral("-metadata")
         << QStringLiteral("lyrics=") + lyrics << QStringLiteral("-f") << QStringLiteral("ipod") << output;
    FFmpegRunner *ffmpeg = runner();
    const FFmpegRunner::Run run = co_await runOnce(ffmpeg, std::move(args), std::chrono::minutes(2), nullptr, nullptr);
    if (!run.succeeded() || QFileInfo(output).size() == 0)
        throw ApiException(QStringLiteral("FFmpeg could not write the lyrics"));
}

QCoro::Task<> LocalMediaProcessor::convert(QString input, QString output, Options o)
{
    // Absolute paths let the check below recognise the same file when one is given as a relative
    // path.
    const QString inputPath = QFileInfo(input).absoluteFilePath();
    const QString outputPath = QFileInfo(output).absoluteFilePath();
    // The finite checks are needed beside the ranges: comparisons with NaN are false, so a NaN
    // start would pass "start < 0" unnoticed.
    if (!std::isfinite(o.start) || !std::isfinite(o.pitch) || (o.end && !std::isfinite(*o.end)) || o.start < 0
        || (o.end && *o.end <= o.start) || std::abs(o.pitch) > 12 || !mp3Bitrates().contains(o.bitrate)
        || inputPath == outputPath)
        throw ApiException(invalidParameters());
    const auto checkpoint = [&o] {
        if (o.cancelToken)
            o.cancelToken->checkpoint();
    };
    checkpoint();

    const QFileInfo inputInfo(inputPath);
    if (!inputInfo.exists() || inputInfo.size() == 0)
        throw ApiException(LocalMediaProcessor::tr("Fișierul audio nu mai există sau este gol."));
    // Nothing below touches `this` after the first wait.
    FFmpegRunner *ffmpeg = runner();
    const auto limitDuration = runLimit;
    // Without an end the range runs to the end of the file: a 200 second file started at 30 gives
    // 170. A start past the end gives a negative span and is refused next.
    const double span = o.end ? *o.end - o.start : co_await probeDuration(ffmpeg, inputPath) - o.start;
    if (!(span > 0))
        throw ApiException(LocalMediaProcessor::tr("Intervalul selectat este gol."));
    checkpoint();

    const QString partFile = outputPath + QStringLiteral(".part");
    // The exception is held until the part file has been removed, so success, failure and
    // cancellation share one cleanup.
    std::exception_ptr failure;
    try {
        const ProgressCallback onProgress = o.onProgress;
        const CancelSignal::Ptr token = o.cancelToken;
        FFmpegRunner::Statistics statistics = [token, onProgress, span](qint64 timeMs) {
            if ((token && token->isCancelled()) || !onProgress)
                return;
            // With a span of 170 seconds, 85000 ms reports 0.5. The cap of 0.99 leaves 1.0 for the
            // moment the checked file is in place.
            onProgress(std::clamp(double(timeMs) / (span * 1000), 0.0, 0.99));
        };
        FFmpegRunner::Run run = co_await runOnce(ffmpeg, arguments(inputPath, o.start, span, o, partFile), limitDuration, token, statistics);
        // Without this check a cancelled first run would look like a failed one and start the
        // retry.
        checkpoint();
        // A picture that cannot be copied should not cost the sound, so a failed run is tried once
        // more without it.
        if (!run.succeeded() && o.keepCover) {
            o.keepCover = false;
            run = co_await runOnce(ffmpeg, arguments(inputPath, o.start, span, o, partFile), limitDuration, token, statistics);
            checkpoint();
        }
        const QFileInfo part(partFile);
        if (!run.succeeded() || !part.exists() || part.size() == 0)
            throw ApiException(processingFailed());
        // The value is not used; the call throws when the result has no valid duration, before an
        // existing output is replaced.
        co_await probeDuration(ffmpeg, partFile);
        checkpoint();
        Files::replace(partFile, outputPath);
        if (o.onProgress)
            o.onProgress(1.0);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a successful replace the part file has already moved, and nothing is left to remove.
    if (QFile::exists(partFile))
        QFile::remove(partFile);
    if (failure)
        std::rethrow_exception(failure);
}

// Reduces the samples to `count` peaks from 0 to 1, each the loudest absolute level in its share
// of the file. Returns an empty list when the file cannot be opened, holds no samples, or `count`
// is not positive.
QList<float> LocalMediaProcessor::readPeaks(const QString &samplesFile, int count)
{
    QFile file(samplesFile);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // 16-bit WAV, which every FFmpeg writes (a trimmed one may have neither a raw muxer nor 8-bit
    // samples): the samples are the "data" chunk's, after the chunks before it (each padded to
    // an even size).
    qint64 at = 12;
    qint64 bytes = 0;
    for (std::array<char, 8> head{}; file.seek(at) && file.read(head.data(), 8) == 8;) {
        const qint64 size = qFromLittleEndian<quint32>(head.data() + 4);
        if (std::memcmp(head.data(), "data", 4) == 0) {
            // The declared size is capped at what the file really holds after the 8-byte chunk
            // header.
            bytes = std::min<qint64>(size, file.size() - at - 8);
            break;
        }
        // A 16-byte chunk at 12 leads to 36; one of 5 bytes takes 8 + 5 + 1, the last being the
        // padding.
        at += 8 + size + (size & 1);
    }
    const qint64 total = bytes / 2;
    if (total <= 0 || !file.seek(at + 8))
        return {};
    QList<float> peaks(count, 0.0f);
    QByteArray chunk;
    qint64 index = 0;
    // Reads at most 1 MiB at a time (2^19 samples of 2 bytes), so memory use does not grow with
    // the file.
    while (index < total && !(chunk = file.read(2 * std::min<qint64>(1 << 19, total - index))).isEmpty()) {
        // The bound skips a lone byte at the end of a chunk.
        for (qsizetype i = 0; i + 1 < chunk.size(); i += 2) {
            // Widened to int before `abs`, because 32768 does not fit in 16 bits; -32768 gives
            // exactly 1.0.
            const float level = std::abs(int(qFromLittleEndian<qint16>(chunk.constData() + i))) / 32768.0f;
            // With 1000 samples and 10 peaks, sample 100 goes to slot 1 and sample 999 to slot 9.
            // As `index` stays below `total`, the slot stays below `count`. With fewer samples
            // than peaks, the slots in between remain 0.
            float &peak = peaks[int(index * count / total)];
            peak = std::max(peak, level);
            ++index;
        }
    }
    return peaks;
}

QCoro::Task<QList<float>> LocalMediaProcessor::peaks(QString file, int count, CancelSignal::Ptr token)
{
    FFmpegRunner *ffmpeg = runner();
    const auto limit = runLimit;
    // The duration sets the sample rate: 200 seconds hits the upper bound of 8000, and an hour
    // gets 4444, about 16 million samples or 32 MB.
    const double seconds = co_await probeDuration(ffmpeg, file);
    // A low rate is enough to see the shape, and keeps a long file's samples small.
    const int rate = int(std::clamp(16e6 / seconds, 1000.0, 8000.0));
    // Lives in the coroutine's frame, so the folder and its samples are removed on every way out,
    // and not before the worker's result has been awaited.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/sonivra-wave-XXXXXX"));
    if (!folder.isValid())
        throw ApiException(processingFailed());
    const QString samples = folder.filePath(QStringLiteral("samples.wav"));
    QStringList args{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    args << inputFile(QFileInfo(file).absoluteFilePath())
         << QStringList{"-map", "0:a:0", "-vn", "-ac", "1", "-ar", QString::number(rate), "-c:a", "pcm_s16le", "-map_metadata", "-1", "-f", "wav", samples};
    FFmpegRunner::Statistics unused;
    const FFmpegRunner::Run run = co_await runOnce(ffmpeg, std::move(args), limit, token, std::move(unused));
    if (token)
        token->checkpoint();
    if (!run.succeeded())
        throw ApiException(processingFailed());
    // The worker gets copies and calls a static method, so it touches nothing of this object.
    QFuture<QList<float>> reading = QtConcurrent::run([samples, count] { return readPeaks(samples, count); });
    QList<float> found = co_await reading;
    // A run that succeeded but produced no samples is reported as a file without usable audio.
    if (found.isEmpty())
        throw ApiException(noDuration());
    co_return found;
}
