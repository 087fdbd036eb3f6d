#include "support/media_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <cmath>

bool MediaFixtures::make(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg %s: %s", qPrintable(arguments.join(u' ')), ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

namespace {

// A 440 Hz sine as 16-bit mono WAV at 44.1 kHz, written here: FFmpeg's generators (lavfi) are
// not in every build of it.
bool writeSine(const QString &path, double seconds)
{
    constexpr int rate = 44100;
    const auto samples = qint64(seconds * rate);
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < samples; ++i) {
        const auto value = qint16(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 440 * double(i) / rate)));
        qToLittleEndian(value, data.data() + 2 * i);
    }
    QByteArray header("RIFF....WAVEfmt ", 16);
    const auto u32 = [&header](quint32 v) { header.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
    const auto u16 = [&header](quint16 v) { header.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    header.append("data", 4);
    u32(quint32(data.size()));
    qToLittleEndian(quint32(header.size() - 8 + data.size()), header.data() + 4);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + data) == header.size() + data.size();
}

} // namespace

bool MediaFixtures::tone(const QString &path, double seconds, const QStringList &codec)
{
    if (codec.isEmpty() && path.endsWith(QStringLiteral(".wav")))
        return writeSine(path, seconds);
    const QString plain = path + QStringLiteral(".sine.wav");
    const bool made = writeSine(plain, seconds) && make(QStringList{"-i", plain} + codec + QStringList{path});
    QFile::remove(plain);
    return made;
}

bool MediaFixtures::clip(const QString &path, double seconds)
{
    return make({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=96x64:rate=15:duration=%1").arg(seconds), "-f", "lavfi",
                 "-i", QStringLiteral("sine=frequency=300:duration=%1").arg(seconds), "-c:v", "mpeg4", "-c:a", "aac",
                 "-shortest", path});
}

QStringList MediaFixtures::streams(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_streams", path});
    probe.waitForFinished(60000);
    QStringList kinds;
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

QByteArray MediaFixtures::audioPackets(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a:0", "-c", "copy", "-f", "md5", "-"});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput().trimmed();
}
