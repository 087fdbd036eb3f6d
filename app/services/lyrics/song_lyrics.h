#pragma once

#include "services/lyrics/lyrics_sync_service.h"
#include "services/media/local_media_processor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class AppSettings;
class DownloadService;

// Lyrics that travel with a song: found for an audio file by the synced-lyrics service and kept
// with it, as "<song name>.lrc" beside it (timed lyrics only) and in its tags (MP3: the
// unsynchronised-lyrics frame; M4A: the lyrics atom), the audio copied, never encoded again.
class SongLyrics {
public:
    // What a song's lyrics are: LRC text when timed, else the plain words.
    struct Lyrics {
        QString lrc;
        QString plain;
        bool timed() const { return !lrc.isEmpty(); }
    };

    // `service` and `ffmpeg` outlive it.
    SongLyrics(LyricsSyncService &service, FFmpegRunner *ffmpeg) : m_service(service), m_processor(ffmpeg) {}

    // What the service has for the file, by the title, artist and length its tags give (the file's
    // name when it has no title): its exact record first, else the best of a search when the
    // karaoke page would show it at once. None when neither has words; fails as the service does.
    QCoro::Task<std::optional<Lyrics>> find(QString file);
    // Keeps `lyrics` with the song: timed ones as its .lrc and in its tags, plain ones in its tags
    // only (an MP3's or M4A's; other kinds have the .lrc only). Fails when the .lrc, or the tags
    // of plain lyrics, cannot be written (tags that cannot take timed lyrics are recorded in the
    // diagnostics: the .lrc holds them); the song is never left half-written.
    QCoro::Task<> keep(QString file, Lyrics lyrics);
    // The song's .lrc alone, written through a part file (an offset nudged, say). Throws FileError.
    static void keepLrc(const QString &file, const QString &lrc);
    // find, then keep. True when lyrics were kept; a failure of either is recorded in the
    // diagnostics and leaves the song as it was.
    QCoro::Task<bool> lookUp(QString file);
    // The song's own lyrics, with no network: the .lrc beside it, else what its tags hold.
    QCoro::Task<std::optional<Lyrics>> own(QString file);

    // "<folder>/<song name without its extension>.lrc".
    static QString lrcPathOf(const QString &song);
    // The LRC a song keeps: [ti:], [ar:] and [length:] first, then the timed lines of `synced`
    // (its own title, artist and length tags replaced by these).
    static QString lrcText(const QString &title, const QString &artist, std::chrono::milliseconds length, const QString &synced);
    // `lrc` with its [offset:] tag set to `offset` milliseconds (none when 0).
    static QString withOffset(const QString &lrc, qint64 offset);
    // The [offset:] of `lrc` in milliseconds; 0 when none.
    static qint64 offsetOf(const QString &lrc);

private:
    LyricsSyncService &m_service;
    LocalMediaProcessor m_processor;
};

// Every audio file the download manager saves into the Sonivra folder (not a preview) has its
// lyrics looked up once it is in place, unless the setting "Salvează versurile cu melodia" is off:
// the save never waits for the lookup, and a lookup that fails changes nothing.
void keepLyricsWithSongs(DownloadService &downloads, SongLyrics &lyrics, AppSettings *settings);
