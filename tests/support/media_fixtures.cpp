/*
 * Makes small audio and video files with ffmpeg and reads media back with ffprobe, each call
 * running one child process and waiting for it. Both generators go through make(), which holds the
 * shared error handling. The readers parse ffprobe's JSON or take ffmpeg's digest from standard
 * output, so output that does not parse gives an empty result.
 */
#include "support/media_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

bool MediaFixtures::make(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    // The wait is also false when ffmpeg cannot start, so a missing program takes the same path as
    // a failed run.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg %s: %s", qPrintable(arguments.join(u' ')), ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool MediaFixtures::tone(const QString &path, double seconds, const QStringList &codec)
{
    // ffmpeg applies options to the file named next, so the codec options must stand between input
    // and output path.
    return make(QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)} + codec
                + QStringList{path});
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
    // Copying without decoding hashes the stored packets themselves.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a:0", "-c", "copy", "-f", "md5", "-"});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput().trimmed();
}
