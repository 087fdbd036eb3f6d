// The editor's service with the real ffmpeg: the size limit before anything runs, the reserved
// name freed when a run fails, and what an edit really sounds like, measured from its samples.

#include "core/api_exception.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/media/edit_service.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>

namespace {

// The file decoded to mono 16-bit samples at 44.1 kHz.
QVector<qint16> samples(const QString &file, const QString &scratch)
{
    // WAV, not raw samples: every FFmpeg writes WAV (a trimmed one may have no raw muxer).
    const QString wav = scratch + QStringLiteral("/decoded.wav");
    if (!MediaFixtures::make({"-i", file, "-map_metadata", "-1", "-c:a", "pcm_s16le", "-ac", "1", "-ar", "44100", wav}))
        return {};
    const QByteArray bytes = TestFiles::readAll(wav);
    const qsizetype data = bytes.indexOf("data", 12);
    if (data < 0 || bytes.size() < data + 8)
        return {};
    const QByteArray pcm = bytes.mid(data + 8);
    QVector<qint16> out(pcm.size() / 2);
    std::memcpy(out.data(), pcm.constData(), size_t(out.size()) * 2);
    return out;
}

// A pure tone's frequency: rising zero crossings per second, away from the edges.
double dominantFrequency(const QVector<qint16> &s)
{
    const qsizetype from = s.size() / 10, to = s.size() - s.size() / 10;
    int rising = 0;
    for (qsizetype i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            ++rising;
    return rising / (double(to - from) / 44100.0);
}

} // namespace

class TestEditService : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString tone;

private slots:
    void initTestCase()
    {
        sonivra_register_ffmpeg_runner(nullptr);
        tone = dir.filePath(QStringLiteral("tone.m4a"));
        QVERIFY(MediaFixtures::tone(tone, 6, {"-c:a", "aac"}));
    }

    // Over 200 MB: refused at once, for a preview and an export alike; nothing is written, and the
    // export's reserved name is freed as for any other failure.
    void tooBigIsRefusedFirst()
    {
        const QString big = dir.filePath(QStringLiteral("big.m4a"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(250LL * 1048576)); // sparse: nothing real is written
        file.close();
        const QString output = dir.filePath(QStringLiteral("big (edit).mp3"));
        TestFiles::write(output, {});
        EditService service(FFmpegRunner::current());
        const auto outcome = runSync(service.editFile(big, output, {}));
        QCOMPARE(outcome.errorText(), QStringLiteral("Fișierul depășește 200 MB."));
        QVERIFY(!QFile::exists(output));
        QVERIFY(!QFile::exists(output + QStringLiteral(".part")));
    }

    // A failed run frees the reserved name when it is still empty, and leaves a file with content.
    void aFailedRunFreesItsEmptyReservation()
    {
        const QString notMedia = dir.filePath(QStringLiteral("notes.m4a"));
        TestFiles::write(notMedia, "not audio at all");
        const QString reserved = dir.filePath(QStringLiteral("notes (edit).mp3"));
        TestFiles::write(reserved, {});
        EditService service(FFmpegRunner::current());
        const auto failed = runSync(service.editFile(notMedia, reserved, {}));
        QVERIFY(!failed.ok());
        QVERIFY(!QFile::exists(reserved));

        const QString kept = dir.filePath(QStringLiteral("kept.mp3"));
        TestFiles::write(kept, "someone's file");
        QVERIFY(!runSync(service.editFile(notMedia, kept, {})).ok());
        QCOMPARE(TestFiles::readAll(kept), QByteArray("someone's file"));

        auto cancel = CancelSignal::make();
        cancel->cancel(QStringLiteral("Anulat"));
        TestFiles::write(reserved, {});
        LocalMediaProcessor::Options options;
        options.cancelToken = cancel;
        QCOMPARE(runSync(service.editFile(tone, reserved, options)).errorText(), QStringLiteral("Anulat"));
        QVERIFY(!QFile::exists(reserved));
    }

    // 2.0 s to 5.0 s of a 440 Hz tone, an octave up: three seconds of 880 Hz.
    void anOctaveUpKeepsTheTempo()
    {
        const QString output = dir.filePath(QStringLiteral("tone (edit).mp3"));
        TestFiles::write(output, {}); // reserved, as the editor does
        LocalMediaProcessor::Options options;
        options.start = 2.0;
        options.end = 5.0;
        options.pitch = 12;
        QVERIFY(runSync(EditService(FFmpegRunner::current()).editFile(tone, output, options)).ok());
        const QVector<qint16> s = samples(output, dir.path());
        QVERIFY(!s.isEmpty());
        const double seconds = s.size() / 44100.0;
        QVERIFY2(std::abs(seconds - 3.0) <= 0.05, qPrintable(QString::number(seconds)));
        const double frequency = dominantFrequency(s);
        QVERIFY2(std::abs(frequency - 880.0) <= 880.0 * 0.02, qPrintable(QString::number(frequency)));
    }
};

QTEST_GUILESS_MAIN(TestEditService)
#include "tst_edit_service.moc"
