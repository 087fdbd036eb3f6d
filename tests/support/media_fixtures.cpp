/*
 * Generates small media files for tests and reads back what is in them. Sound and pictures are
 * computed here as raw samples and frames, written to temporary files beside the target, then
 * encoded by the ffmpeg program; a plain WAV skips that last step. The reading half runs ffprobe
 * or ffmpeg and parses the output. Everything blocks until the child process ends or its time
 * limit passes.
 */
#include "support/media_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

bool MediaFixtures::make(const QStringList &arguments)
{
    QProcess ffmpeg;
    // -y overwrites an existing output without asking, so ffmpeg does not stop at a prompt.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    // The wait also returns false when the program could not start or ran past 120 s.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg %s: %s", qPrintable(arguments.join(u' ')), ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool MediaFixtures::wave(const QString &path, double seconds, const std::function<double(double)> &loudness, double frequency)
{
    constexpr int rate = 44100;
    const auto samples = qint64(seconds * rate);
    // 16-bit mono takes two bytes per sample: 2 s gives 88200 samples and 176400 bytes.
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        // Clamping the loudness to 0..1 keeps the product within ±32767, so the cast to qint16
        // cannot overflow.
        const auto value = qint16(std::lround(std::clamp(loudness(t), 0.0, 1.0) * 32767 * std::sin(2 * M_PI * frequency * t)));
        qToLittleEndian(value, data.data() + 2 * i);
    }
    // The four dots hold the place of the RIFF size, which is filled in once the header is
    // complete.
    QByteArray header("RIFF....WAVEfmt ", 16);
    const auto u32 = [&header](quint32 v) { header.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
    const auto u16 = [&header](quint16 v) { header.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
    // Format chunk: its length, PCM, one channel, sample rate, bytes per second, bytes per sample
    // frame, bits per sample. The comma operator runs the calls left to right, which fixes the
    // field order.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    header.append("data", 4);
    u32(quint32(data.size()));
    // The RIFF size leaves out its own first 8 bytes: with a 44-byte header and 176400 bytes of
    // data it is 176436.
    qToLittleEndian(quint32(header.size() - 8 + data.size()), header.data() + 4);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + data) == header.size() + data.size();
}

bool MediaFixtures::frames(const QString &path, QSize size, int count)
{
    // Planar YUV 4:2:0: a bar that moves across a gradient, so that frames differ.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int w = size.width(), h = size.height();
    // One byte of brightness per pixel plus two quarter-size colour planes: 96x64 takes 6144 +
    // 1536 + 1536 = 9216 bytes. Width and height should be even.
    QByteArray frame(w * h * 3 / 2, Qt::Uninitialized);
    for (int n = 0; n < count; ++n) {
        // Columns less than 4 away from (n * 3) % w form the bright bar, so frame 10 at width 96
        // has it at columns 27 to 33.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[y * w + x] = char(std::abs(x - (n * 3) % w) < 4 ? 235 : 16 + (x + y) % 200);
        // The first colour plane also changes with the frame number, from 90 to 149; the second
        // stays constant.
        std::fill(frame.begin() + w * h, frame.begin() + w * h * 5 / 4, char(90 + n % 60));
        std::fill(frame.begin() + w * h * 5 / 4, frame.end(), char(170));
        if (file.write(frame) != frame.size())
            return false;
    }
    return true;
}

QStringList MediaFixtures::rawVideoInput(const QString &path, QSize size, int rate)
{
    // Raw video has no header, so format, size and rate must stand before -i, where ffmpeg applies
    // them to the input.
    return {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
            "-r", QString::number(rate), "-i", path};
}

bool MediaFixtures::tone(const QString &path, double seconds, const QStringList &codec)
{
    const auto steady = [](double) { return 0.5; };
    if (codec.isEmpty() && path.endsWith(QStringLiteral(".wav")))
        return wave(path, seconds, steady);
    const QString plain = path + QStringLiteral(".sine.wav");
    // A failed wave() skips the encoding, and the temporary file is removed either way.
    const bool made = wave(plain, seconds, steady) && make(QStringList{"-i", plain} + codec + QStringList{path});
    QFile::remove(plain);
    return made;
}

bool MediaFixtures::clip(const QString &path, double seconds)
{
    const QString picture = path + QStringLiteral(".frames.yuv"), sound = path + QStringLiteral(".sound.wav");
    // The frame count is rounded up, so 1.5 s gives 23 frames and the picture is not shorter than
    // the sound; -shortest then ends the clip with the shorter stream.
    const bool made = frames(picture, {96, 64}, int(std::ceil(seconds * 15)))
                      && wave(sound, seconds, [](double) { return 0.5; }, 300)
                      && make(rawVideoInput(picture, {96, 64}, 15) + QStringList{"-i", sound, "-c:v", "mpeg4", "-c:a", "aac", "-shortest", path});
    QFile::remove(picture);
    QFile::remove(sound);
    return made;
}

bool MediaFixtures::picture(const QString &path, QSize size)
{
    const QString raw = path + QStringLiteral(".frame.yuv");
    const bool made = frames(raw, size, 1) && make(rawVideoInput(raw, size, 1) + QStringList{"-frames:v", "1", path});
    QFile::remove(raw);
    return made;
}

QStringList MediaFixtures::streams(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_streams", path});
    probe.waitForFinished(60000);
    QStringList kinds;
    // Output that is empty or not JSON parses to an empty object, so a failed probe gives an empty
    // list.
    const QJsonArray list = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &s : list)
        kinds << s.toObject().value(QStringLiteral("codec_type")).toString();
    return kinds;
}

QJsonObject MediaFixtures::probe(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
    probe.waitForFinished(60000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

QString MediaFixtures::tag(const QString &path, const QString &name)
{
    const QJsonObject tags = probe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    // Case is ignored and a suffix after a hyphen is accepted: "lyrics" finds "LYRICS" and
    // "lyrics-eng", but not "lyricsx". The first match wins.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0 || it.key().toLower().startsWith(name.toLower() + u'-'))
            return it.value().toString();
    return {};
}

QByteArray MediaFixtures::audioPackets(const QString &path)
{
    QProcess ffmpeg;
    // With -c copy the checksum covers the encoded packets of the first audio stream, so it shows
    // whether audio was carried over without re-encoding.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a:0", "-c", "copy", "-f", "md5", "-"});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput().trimmed();
}
