#pragma once

#include <QString>
#include <QJsonObject>
#include <QSize>
#include <QStringList>

#include <functional>

namespace MediaFixtures {

// Runs ffmpeg with these arguments (after "-v error -y") and fails the test when it fails.
bool make(const QStringList &arguments);
// Sources written here, not by FFmpeg's generators (lavfi), which not every build of it has:
// a 16-bit mono WAV at 44.1 kHz of a sine whose loudness (0…1) follows `loudness(t)`, and raw
// YUV 4:2:0 frames of a moving bar, read back through `rawVideoInput`.
bool wave(const QString &path, double seconds, const std::function<double(double)> &loudness, double frequency = 440);
bool frames(const QString &path, QSize size, int count);
QStringList rawVideoInput(const QString &path, QSize size, int rate);
// A sine tone of `seconds` in the format the file name's extension asks for.
bool tone(const QString &path, double seconds, const QStringList &codec = {});
// A small test picture with a tone, as MP4 (MPEG-4 video, AAC audio).
bool clip(const QString &path, double seconds);
// One picture in the format the file name's extension asks for.
bool picture(const QString &path, QSize size);
// The streams ffprobe sees in a file: "audio", "video", …
QStringList streams(const QString &path);
// ffprobe's view of a file: "format" (with its "tags") and "streams" (with "disposition").
QJsonObject probe(const QString &path);
// One of the file's tags as ffprobe reads it, by name in any case ("lyrics" also as "lyrics-"
// and the ID3 frame's language); empty when there is none.
QString tag(const QString &path, const QString &name);
// A digest of the first audio stream's packets as stored: equal only when the audio was copied.
QByteArray audioPackets(const QString &path);

} // namespace MediaFixtures
