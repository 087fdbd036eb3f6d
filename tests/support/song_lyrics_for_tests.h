#pragma once

#include "core/platform/ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "services/lyrics/song_lyrics.h"

// The lyrics kept with the songs, as the application has them: one for the whole test run, on
// the process's addresses (which each test points at its server) and FFmpeg.
inline SongLyrics &songLyrics()
{
    static LyricsSyncService search(ServiceAddresses::current());
    static SongLyrics songs(search, FFmpegRunner::current());
    return songs;
}
