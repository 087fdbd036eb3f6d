/*
 * Exercises a media processor on small generated files: conversion, pitch, covers, waveforms,
 * cancelling and error texts, mostly through real FFmpeg runs. The sources are made once in a
 * temporary directory, and the tests push the processor's coroutines through runSync() and compare
 * the outcome or its Romanian message. A recorder sits between the processor and the real runner,
 * so a test can check both the exact command line and the file that came of it. The directory is
 * shared by all tests, so a file written by one is still there for the next and names must not
 * clash.
 */
#include "core/api_exception.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/media/local_media_processor.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// The real runner, remembering the argument lists it was given.
class RecordingRunner : public FFmpegRunner {
public:
    // Does the actual work; the overrides forward to it, so outcomes are those of real processes.
    ProcessFFmpegRunner real;
    // Argument lists in the order start() got them. init() empties it, so a count covers one test
    // function or one data row.
    QList<QStringList> runs;
    int start(const QStringList &arguments, Completion completion, Statistics statistics) override
    {
        // Noted before forwarding, so a run that fails to start is still counted.
        runs << arguments;
        return real.start(arguments, std::move(completion), std::move(statistics));
    }
    void cancel(int id) override { real.cancel(id); }
    // Forwards without noting anything: a probe made this way does not add to runs, which lets
    // argumentLists() demand exactly one entry even when the span had to be probed.
    QCoro::Task<QMap<QString, QString>> probeFormat(QStringList arguments) override
    {
        return real.probeFormat(std::move(arguments));
    }
};

// What the FFmpeg runner logged while a test ran.
QStringList ffmpegLog;
// Lives at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture state.
QtMessageHandler previousHandler = nullptr;
void keepFFmpegLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category may be null, hence the first test. Wrapping it in QByteArray compares the
    // characters rather than the pointers. Lines of other categories go on to the earlier handler,
    // so the test framework's own output is not swallowed.
    if (context.category && QByteArray(context.category) == "sonivra.ffmpeg")
        ffmpegLog << text;
    else if (previousHandler)
        previousHandler(type, context, text);
}

// Means "no end given" in the data tables, whose column holds a plain double. NaN is unequal even
// to itself, so the tests look for it with std::isnan().
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

// One object runs all the slots, so the source files and the recorder persist between tests, while
// the QTemporaryDir removes the files when the object goes.
class LocalMediaProcessorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString tone;  // 3 s of sine, WAV
    QString clip;  // 2 s of picture and sound, MP4
    QString longTone; // 200 s, WAV
    RecordingRunner runner;

    // Builds a path only; nothing is created.
    QString out(const QString &name) const { return dir.filePath(name); }
    // Conversions write to the output name plus ".part", so a name found here is an unfinished
    // result that was not cleaned up. Hidden files are included, subdirectories are not searched.
    QStringList leftovers() const { return QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden); }

private slots:
    // Runs once before the tests; if a source cannot be made, Qt Test skips the test functions
    // rather than letting them fail one by one.
    void initTestCase()
    {
        tone = dir.filePath(QStringLiteral("tone.wav"));
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        longTone = dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(MediaFixtures::tone(tone, 3));
        QVERIFY(MediaFixtures::clip(clip, 2));
        // Must stay long enough for FFmpeg to report progress before it finishes, since the
        // cancelling tests act on the first report.
        QVERIFY(MediaFixtures::tone(longTone, 200, {"-ar", "8000"}));
    }

    void init() { runner.runs.clear(); }

    // Whole values keep a ".0" and others carry as many digits as the double needs.
    // QString::number() with its default six digits would turn the semitone row into 50854.2 and
    // detune the filter.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("whole") << 96000.0 << "96000.0";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("one semitone up") << 48000 * std::pow(2.0, 1.0 / 12) << "50854.228529246175";
        QTest::newRow("its inverse") << 1 / std::pow(2.0, 1.0 / 12) << "0.9438743126816934";
        QTest::newRow("a tenth") << 0.1 << "0.1";
        QTest::newRow("long span") << 3723.25 << "3723.25";
    }

    void numbers()
    {
        QFETCH(double, value);
        QTEST(LocalMediaProcessor::number(value), "text");
    }

    // The rate is 48000 · 2^(n/12) and the tempo its inverse. For +12, asetrate=96000 plays the
    // samples twice as fast and an octave up, then atempo=0.5 stretches them back to the old
    // length. The first aresample matters because the rate is worked out from 48000: a 44100 Hz
    // source sent straight to 96000 would rise by a factor of about 2.18, not 2.
    void pitchFilter_data()
    {
        QTest::addColumn<double>("semitones");
        QTest::addColumn<QString>("filter");
        QTest::newRow("+12") << 12.0 << "aresample=48000,asetrate=96000.0,atempo=0.5,aresample=48000";
        QTest::newRow("-12") << -12.0 << "aresample=48000,asetrate=24000.0,atempo=2.0,aresample=48000";
        QTest::newRow("+1") << 1.0 << "aresample=48000,asetrate=50854.228529246175,atempo=0.9438743126816934,aresample=48000";
        // Asked directly, zero semitones still gives the full chain; convert() leaves the filter
        // out at pitch 0, as the rows of argumentLists() without "-af" show.
        QTest::newRow("0") << 0.0 << "aresample=48000,asetrate=48000.0,atempo=1.0,aresample=48000";
    }

    void pitchFilter()
    {
        QFETCH(double, semitones);
        QTEST(LocalMediaProcessor::pitchFilter(semitones), "filter");
    }

    void argumentLists_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end"); // NaN: none, span from the probe
        QTest::addColumn<QStringList>("middle"); // what follows "-t", span

        // The input is the 200 s tone, so the probed span must come out as "200.0".
        QTest::newRow("audio, whole file, span from the probe")
            << false << 0.0 << 0.0 << notANumber
            << QStringList{"-map", "0:a:0", "-vn", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "48000", "-threads", "2",
                           "-id3v2_version", "3", "-metadata", "major_brand=", "-metadata", "minor_version=",
                           "-metadata", "compatible_brands=", "-f", "mp3"};
        // The span is 2.0 - 0.5 = 1.5 s. The pitch filter keeps the length, so the span needs no
        // correction for it.
        QTest::newRow("audio with pitch")
            << false << -12.0 << 0.5 << 2.0
            << QStringList{"-map", "0:a:0", "-vn", "-af", "aresample=48000,asetrate=24000.0,atempo=2.0,aresample=48000",
                           "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "48000", "-threads", "2",
                           "-id3v2_version", "3", "-metadata", "major_brand=", "-metadata", "minor_version=",
                           "-metadata", "compatible_brands=", "-f", "mp3"};
        // Picture is mapped before sound, which is also the stream order checked in the finished
        // file. The range 1.0 to 1.5 lies inside the 2 s clip.
        QTest::newRow("video")
            << true << 0.0 << 1.0 << 1.5
            << QStringList{"-map", "0:v:0", "-c:v", "mpeg4", "-q:v", "3", "-map", "0:a:0", "-c:a", "aac", "-b:a", "128k",
                           "-ar", "48000", "-threads", "2", "-movflags", "+faststart", "-f", "mp4"};
    }

    void argumentLists()
    {
        QFETCH(bool, video);
        QFETCH(double, pitch);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QStringList, middle);
        const QString input = video ? clip : longTone;
        const QString output = out(video ? QStringLiteral("args.mp4") : QStringLiteral("args.mp3"));
        LocalMediaProcessor processor(&runner);
        LocalMediaProcessor::Options options{.bitrate = 128, .pitch = pitch, .start = start, .video = video};
        // With NaN the option stays empty, and convert() has to find the length itself.
        if (!std::isnan(end))
            options.end = end;
        if (std::isnan(end))
            options.end = std::nullopt;
        const auto outcome = runSync(processor.convert(input, output, options));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        // One start per conversion; finding out the length must not show up as a run of its own.
        QCOMPARE(runner.runs.size(), 1);
        const QString span = std::isnan(end) ? QStringLiteral("200.0") : LocalMediaProcessor::number(end - start);
        // The whole list is compared, so order counts. The whitelist stands before "-i" because
        // FFmpeg applies input options to the next input, while "-ss" and "-t" after it act on the
        // output.
        const QStringList expected = QStringList{"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-protocol_whitelist",
                                                 "file,pipe", "-i", input, "-ss", LocalMediaProcessor::number(start), "-t", span}
            + middle + QStringList{output + ".part"};
        // FFmpeg writes to the ".part" name, whose suffix says nothing of the format; that is why
        // the expected lists end with an explicit "-f".
        QCOMPARE(runner.runs.first(), expected);
        QCOMPARE(MediaFixtures::streams(output), video ? QStringList({"video", "audio"}) : QStringList({"audio"}));
        // After a success the temporary name must be gone, with the result under its final one.
        QVERIFY(leftovers().isEmpty());
    }

    // Here "valid" means that the parameters pass, not that the conversion succeeds: those rows
    // still end in an error, for the missing input.
    void invalidParametersTouchNothing_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end"); // NaN: none
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("valid");
        QTest::newRow("pitch +12") << 0.0 << 1.0 << 12.0 << 320 << true;
        QTest::newRow("pitch -12") << 0.0 << 1.0 << -12.0 << 64 << true;
        // Twelve semitones either way are allowed, as the two rows above show; just past that is
        // refused.
        QTest::newRow("pitch 12.01") << 0.0 << 1.0 << 12.01 << 320 << false;
        QTest::newRow("160 kbps") << 0.0 << 1.0 << 0.0 << 160 << false;
        // The end must lie strictly after the start, so a span of zero is refused too.
        QTest::newRow("end equal to start") << 1.0 << 1.0 << 0.0 << 320 << false;
        QTest::newRow("end before start") << 2.0 << 1.0 << 0.0 << 320 << false;
        QTest::newRow("negative start") << -0.5 << notANumber << 0.0 << 320 << false;
        QTest::newRow("infinite end") << 0.0 << infinity << 0.0 << 320 << false;
        // NaN answers false to both "less than -12" and "greater than 12", so a check written that
        // way would let it through.
        QTest::newRow("NaN pitch") << 0.0 << 1.0 << notANumber << 320 << false;
    }

    void invalidParametersTouchNothing()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, pitch);
        QFETCH(int, bitrate);
        QFETCH(bool, valid);
        LocalMediaProcessor processor(&runner);
        LocalMediaProcessor::Options options{.bitrate = bitrate, .pitch = pitch, .start = start};
        if (!std::isnan(end))
            options.end = end;
        // A missing input: a valid call gets past the parameters and stops there.
        const auto outcome = runSync(processor.convert(out(QStringLiteral("missing.wav")), out(QStringLiteral("x.mp3")), options));
        // The two messages tell which check stopped the call, and so also pin their order:
        // parameters first, then the file.
        QCOMPARE(outcome.errorText(), valid ? QStringLiteral("Fișierul audio nu mai există sau este gol.")
                                            : QStringLiteral("Parametri audio invalizi."));
        QVERIFY(runner.runs.isEmpty());
    }

    void refusals()
    {
        LocalMediaProcessor processor(&runner);
        // The same file in and out, however it is spelled.
        QCOMPARE(runSync(processor.convert(tone, dir.path() + QStringLiteral("/./tone.wav"), {})).errorText(),
                 QStringLiteral("Parametri audio invalizi."));
        // Converting a file onto itself would destroy the source, and later tests still need this
        // one.
        QVERIFY(QFileInfo(tone).size() > 0);

        // The parameters alone look fine, but without an end the span is 3 - 3.5 s, which is below
        // zero. This can be told only once the length is known.
        QCOMPARE(runSync(processor.convert(tone, out(QStringLiteral("late.mp3")), {.start = 3.5})).errorText(),
                 QStringLiteral("Intervalul selectat este gol."));

        QFile empty(out(QStringLiteral("empty.wav")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // Opening and closing without a write leaves a file of zero bytes, which gets the same
        // message as a missing one.
        empty.close();
        QCOMPARE(runSync(processor.convert(empty.fileName(), out(QStringLiteral("e.mp3")), {})).errorText(),
                 QStringLiteral("Fișierul audio nu mai există sau este gol."));

        QFile text(out(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("these are not sounds\n");
        text.close();
        // Without an end the probe speaks first; with one, FFmpeg itself fails.
        QCOMPARE(runSync(processor.convert(text.fileName(), out(QStringLiteral("t.mp3")), {})).errorText(),
                 QStringLiteral("Fișierul nu conține audio cu o durată validă."));
        QCOMPARE(runSync(processor.convert(text.fileName(), out(QStringLiteral("t.mp3")), {.end = 1.0})).errorText(),
                 QStringLiteral("Procesarea locală a eșuat. Verifică fișierul și reîncearcă."));
        QCOMPARE(runSync(processor.duration(text.fileName())).errorText(), QStringLiteral("Fișierul nu conține audio cu o durată validă."));
        QVERIFY(!QFile::exists(out(QStringLiteral("t.mp3"))));
        QVERIFY(leftovers().isEmpty());
    }

    void progressEndsWithOneFinalReport()
    {
        LocalMediaProcessor processor(&runner);
        QList<double> reports;
        bool finalBeforeFile = false;
        const QString output = out(QStringLiteral("progress.mp3"));
        // Captures by reference are fine because runSync() returns only when the conversion is
        // over.
        const auto outcome = runSync(processor.convert(longTone, output, {.onProgress = [&](double v) {
            reports << v;
            // At the moment of the 1.0 report the file must already bear its final name, since a
            // listener may open it right away. The result goes into a flag because a QVERIFY in
            // here would leave just the lambda, not the test.
            if (v == 1.0 && !QFile::exists(output))
                finalBeforeFile = true;
        }}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        // At least one report on the way besides the final one; otherwise the range check below
        // would have nothing to look at.
        QVERIFY(reports.size() >= 2);
        QCOMPARE(reports.count(1.0), 1);
        QCOMPARE(reports.last(), 1.0);
        QVERIFY(!finalBeforeFile);
        // Reports before the last are capped at 0.99, so that 1.0 can mean "finished" and nothing
        // else.
        for (int i = 0; i + 1 < reports.size(); ++i)
            QVERIFY(reports[i] >= 0.0 && reports[i] <= 0.99);
        // The length may differ slightly because MP3 stores whole frames of 1152 samples, 24 ms at
        // 48000 Hz.
        QVERIFY(std::abs(runSync(processor.duration(output)).value.value() - 200.0) < 0.2);
    }

    void cancellingMidRun()
    {
        LocalMediaProcessor processor(&runner);
        auto token = CancelSignal::make();
        const QString output = out(QStringLiteral("cancelled.mp4"));
        // Cancel once FFmpeg has shown progress, so the run is really under way.
        bool cancelled = false;
        const auto outcome = runSync(processor.convert(longTone, output, {.cancelToken = token, .onProgress = [&](double) {
            // Further reports may arrive before the process stops, so the flag keeps the cancel to
            // a single call.
            if (!cancelled) {
                cancelled = true;
                token->cancel(QStringLiteral("paused"));
            }
        }, .pitch = 3}));
        QVERIFY(cancelled);
        // The caller gets the reason passed to cancel(), not the general failure message.
        QCOMPARE(outcome.errorText(), QStringLiteral("paused"));
        QVERIFY(!QFile::exists(output));
        QVERIFY(leftovers().isEmpty());

        // Cancelled before the start: nothing runs.
        QCOMPARE(runSync(processor.convert(longTone, output, {.cancelToken = token})).errorText(), QStringLiteral("paused"));
    }

    void runLimitStopsARun()
    {
        LocalMediaProcessor processor(&runner);
        // Far less than converting 200 s of sound takes, so the limit strikes first.
        processor.runLimit = 1ms;
        const auto outcome = runSync(processor.convert(longTone, out(QStringLiteral("slow.mp3")), {.pitch = 5}));
        // Running out of time counts as a failed run with the general message, unlike a cancel,
        // which keeps its own text.
        QCOMPARE(outcome.errorText(), QStringLiteral("Procesarea locală a eșuat. Verifică fișierul și reîncearcă."));
        QVERIFY(leftovers().isEmpty());
    }

    // The log hears nothing of a run that went well (no banner, no warnings of a cover read), and
    // one line of one that failed; a cancel is no failure.
    void theLogHearsOnlyFailures()
    {
        ffmpegLog.clear();
        previousHandler = qInstallMessageHandler(keepFFmpegLines);
        // A failing QVERIFY returns from the test at once; the guard puts the handler back on that
        // path too.
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
        LocalMediaProcessor processor(&runner);
        QVERIFY(runSync(processor.convert(tone, out(QStringLiteral("quiet.mp3")), {.end = 1.0})).ok());
        // value_or(true) makes an outcome without a value fail here as well, so this passes only
        // for a proper "no cover" answer.
        QVERIFY(!runSync(processor.extractCover(tone, out(QStringLiteral("none.jpg")), 64)).value.value_or(true));
        // Also protects the lines below: a mismatch returns before first() is called on an empty
        // list.
        QCOMPARE(ffmpegLog.size(), 1); // the cover read of a file that has no picture
        QVERIFY2(ffmpegLog.first().startsWith(QStringLiteral("ffmpeg ended with 1: ")), qPrintable(ffmpegLog.first()));
        QVERIFY(!ffmpegLog.first().contains(QStringLiteral("\n")));
        QVERIFY(!ffmpegLog.first().contains(QStringLiteral("configuration:"))); // no banner

        // Drops the line of the cover read, so what follows counts the cancelled run alone.
        ffmpegLog.clear();
        auto token = CancelSignal::make();
        bool cancelled = false;
        runSync(processor.convert(longTone, out(QStringLiteral("stopped.mp3")), {.cancelToken = token, .onProgress = [&](double) {
            // std::exchange hands back the old flag while setting it, so the first report cancels
            // and later ones do nothing.
            if (!std::exchange(cancelled, true))
                token->cancel(QStringLiteral("paused"));
        }}));
        QVERIFY(cancelled);
        QCOMPARE(ffmpegLog, QStringList());
    }

    // A cover is a sound file's own picture: a picture under a sound's name is no cover of itself.
    void covers_data()
    {
        // Selects the branch in covers() and also names the song and thumbnail files, so the rows
        // must differ: QFile::copy() refuses to overwrite.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("found");
        QTest::newRow("a song with a cover") << "covered" << true;
        QTest::newRow("a song without one") << "bare" << false;
        QTest::newRow("a picture named .mp3") << "picture" << false;
    }

    void covers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, found);
        const QString picture = out(QStringLiteral("picture.png"));
        QVERIFY(MediaFixtures::picture(picture, {80, 60}));
        const QString sound = out(QStringLiteral("sound.mp3"));
        // Encoded by the first row that gets here and reused by the others.
        QVERIFY(QFile::exists(sound) || MediaFixtures::tone(sound, 1, {"-c:a", "libmp3lame"}));
        const QString song = out(kind + QStringLiteral(".mp3"));
        LocalMediaProcessor processor(&runner);
        if (kind == QStringLiteral("covered"))
            QVERIFY(runSync(processor.writeTags(sound, song, AudioFormat::mp3, AudioTags{.title = "T"}, picture)).ok());
        else if (kind == QStringLiteral("bare"))
            QVERIFY(QFile::copy(sound, song));
        else
            QVERIFY(QFile::copy(picture, song));
        const QString thumbnail = out(kind + QStringLiteral(".jpg"));
        const auto cover = runSync(processor.extractCover(song, thumbnail, 64));
        QVERIFY2(cover.ok(), qPrintable(cover.errorText()));
        // Having no cover is a successful outcome holding false, not an error; the check above
        // makes sure there is a value to dereference.
        QCOMPARE(*cover.value, found);
        // An 80x60 picture fitted by its proportions would be 64x48, so this asks for a full
        // square. With no thumbnail written, QImage is null and its size is 0x0.
        QCOMPARE(QImage(thumbnail).size(), found ? QSize(64, 64) : QSize(0, 0));
    }

    void missingFFmpegIsAFailureNotACrash()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit()); // no ffmpeg, no ffprobe there
        // The environment belongs to the whole process, so without this the tests that follow
        // would not find FFmpeg either.
        auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        ProcessFFmpegRunner bare;
        LocalMediaProcessor processor(&bare);
        QCOMPARE(runSync(processor.convert(tone, out(QStringLiteral("n.mp3")), {.end = 1.0})).errorText(),
                 QStringLiteral("Procesarea locală a eșuat. Verifică fișierul și reîncearcă."));
        // The probe needs no program: it reads the file itself.
        QVERIFY(std::abs(runSync(processor.duration(tone)).value.value_or(0) - 3.0) < 0.01);
    }

    // The waveform follows the loudness: a second of silence, one quiet, one loud; a video's sound
    // has one too; a file without sound and a cancelled run say so; nothing stays in the temporary
    // folder.
    void waveform()
    {
        const QString steps = out(QStringLiteral("steps.wav"));
        // The function gives the amplitude at second t: 0, then 0.25, then 0.9.
        QVERIFY(MediaFixtures::wave(steps, 3, [](double t) { return t < 1 ? 0.0 : t < 2 ? 0.25 : 0.9; }));
        LocalMediaProcessor processor(&runner);
        // Thirty peaks over 3 s are 0.1 s each: 0 to 9 fall in the silence, 10 to 19 in the quiet
        // second, 20 to 29 in the loud one.
        const auto found = runSync(processor.peaks(steps, 30));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        const QList<float> peaks = *found.value;
        QCOMPARE(peaks.size(), 30);
        // The stretches at the steps may hold both sides.
        for (int i = 1; i < 9; ++i)
            QVERIFY2(peaks[i] < 0.02f, qPrintable(QString::number(peaks[i])));
        for (int i = 11; i < 19; ++i)
            QVERIFY2(std::abs(peaks[i] - 0.25f) < 0.03f, qPrintable(QString::number(peaks[i])));
        for (int i = 21; i < 29; ++i)
            QVERIFY2(std::abs(peaks[i] - 0.9f) < 0.05f, qPrintable(QString::number(peaks[i])));

        const auto pictureSound = runSync(processor.peaks(clip, 10));
        QVERIFY2(pictureSound.ok(), qPrintable(pictureSound.errorText()));
        QVERIFY(*std::max_element(pictureSound.value->begin(), pictureSound.value->end()) > 0.1f);

        QFile text(out(QStringLiteral("words.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no sound in here\n");
        text.close();
        QCOMPARE(runSync(processor.peaks(text.fileName(), 10)).errorText(), QStringLiteral("Fișierul nu conține audio cu o durată validă."));

        const auto token = CancelSignal::make();
        // A zero timer fires only when the event loop turns, so peaks() has been called before the
        // cancel arrives.
        QTimer::singleShot(0, [token] { token->cancel(QStringLiteral("page closed")); });
        QCOMPARE(runSync(processor.peaks(longTone, 10, token)).errorText(), QStringLiteral("page closed"));
        // Looks in the system's temporary folder, not in dir, so a matching folder of another
        // process would fail this too.
        QVERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("sonivra-wave-*")}, QDir::Dirs).isEmpty());
    }

    // A "song" that is a playlist of network addresses: no run of FFmpeg (probe, conversion,
    // waveform, cover, tags) opens them.
    void aPlaylistCannotReachTheNetwork()
    {
        QTcpServer listener;
        // No port is given, so the system picks a free one, and it is written into the playlist
        // below.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        int contacts = 0;
        connect(&listener, &QTcpServer::newConnection, &listener, [&] {
            // One signal may stand for several waiting connections, so the queue is drained to
            // count them all.
            while (QTcpSocket *socket = listener.nextPendingConnection()) {
                ++contacts;
                socket->close();
            }
        });
        // FFmpeg judges a file by its content as well as its name, so the .mp3 suffix does not
        // keep it from being seen as a playlist.
        const QString playlist = out(QStringLiteral("playlist.mp3"));
        QFile file(playlist);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nhttp://127.0.0.1:%1/a.ts\n#EXT-X-ENDLIST\n")
                       .arg(listener.serverPort()).toUtf8());
        file.close();
        LocalMediaProcessor processor(&runner);
        QVERIFY(!runSync(processor.convert(playlist, out("c.mp3"), LocalMediaProcessor::Options{.bitrate = 128})).ok());
        QVERIFY(!runSync(processor.peaks(playlist, 10)).ok());
        const auto cover = runSync(processor.extractCover(playlist, out("c.jpg"), 64));
        QVERIFY(cover.ok() && !*cover.value); // read, and no picture found
        QVERIFY(!runSync(processor.writeTags(playlist, out("t.mp3"), AudioFormat::mp3, AudioTags{.title = "T"}, tone)).ok());
        // Lets the event loop deliver connections still waiting; counting at once could miss them.
        QTest::qWait(200);
        QCOMPARE(contacts, 0);
        // Without a recorded run the loop below would pass having checked nothing.
        QVERIFY(!runner.runs.isEmpty());
        for (const QStringList &run : std::as_const(runner.runs)) {
            // The whitelist holds for one input, so a run with several "-i" needs it before each.
            // The i >= 2 test comes first to keep the look back inside the list.
            for (qsizetype i = 0; i < run.size(); ++i) {
                if (run[i] == QLatin1String("-i"))
                    QVERIFY2(i >= 2 && run[i - 2] == QLatin1String("-protocol_whitelist") && run[i - 1] == QLatin1String("file,pipe"),
                             qPrintable(run.join(u' ')));
            }
        }
    }
};

// Gives a QCoreApplication, whose event loop serves the timers, sockets and processes; QImage
// works without a GUI application.
QTEST_GUILESS_MAIN(LocalMediaProcessorTest)
#include "tst_local_media_processor.moc"
