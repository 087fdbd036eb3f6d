#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The ID3v2 unsynchronised-lyrics frame (USLT) of an MP3, where LRC-aware players look for a song's
// lyrics (FFmpeg writes a "lyrics" tag as a user text frame, which they do not read).
namespace Id3Lyrics {

// The MP3's bytes with `lyrics` as its tag's one lyrics frame: earlier USLT frames and a user text
// frame holding lyrics go, every other frame stays byte for byte, and a file without a tag gets
// one (ID3v2.3). Nothing when the tag is of a kind not rewritten here (ID3v2.2, unsynchronised,
// with an extended header, or damaged): the file is then left as it is.
std::optional<QByteArray> withLyrics(const QByteArray &file, const QString &lyrics);

} // namespace Id3Lyrics
