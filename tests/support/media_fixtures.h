#pragma once

#include <QString>
#include <QJsonObject>
#include <QStringList>

namespace MediaFixtures {

// Runs ffmpeg with these arguments (after "-v error -y") and fails the test when it fails.
bool make(const QStringList &arguments);
// A sine tone of `seconds` in the format the file name's extension asks for.
bool tone(const QString &path, double seconds, const QStringList &codec = {});
// A small test picture with a tone, as MP4 (MPEG-4 video, AAC audio).
bool clip(const QString &path, double seconds);
// The streams ffprobe sees in a file: "audio", "video", …
QStringList streams(const QString &path);
// ffprobe's view of a file: "format" (with its "tags") and "streams" (with "disposition").
QJsonObject probe(const QString &path);
// A digest of the first audio stream's packets as stored: equal only when the audio was copied.
QByteArray audioPackets(const QString &path);

} // namespace MediaFixtures
