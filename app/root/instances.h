#pragma once

#include "services/youtube/video_platform_client.h"

class ApiClient;
class AppPlayer;
class AppSettings;
class CoverArt;
class DownloadService;
class FFmpegRunner;
class IncomingShare;
class LyricsLibrary;
class QQmlEngine;
class SongLyrics;
class YtDlpUpdater;

namespace Root {

// What the pages work with. The process has one set, built in order the first time it is asked
// for: the settings, the download manager, the player, the lyrics library.
struct Instances {
    AppSettings *settings = nullptr;
    DownloadService *downloads = nullptr;
    AppPlayer *player = nullptr;
    VideoPlatformClientFactory clients; // empty: the installed platform client
    LyricsLibrary *lyrics = nullptr;
    ApiClient *api = nullptr; // none: the application's backend client
    CoverArt *covers = nullptr; // none: the library shows no embedded covers
    IncomingShare *share = nullptr; // where links shared from other programs arrive
    YtDlpUpdater *ytDlpUpdater = nullptr; // none: yt-dlp is kept current by hand only
    FFmpegRunner *ffmpeg = nullptr; // none: the runner the host's plugin installed
    SongLyrics *songLyrics = nullptr; // none: the process's (lyrics kept with the songs)
};

const Instances &instances();

// The set the page states of `engine` are made with: the process's, unless `provide` gave that
// engine its own (tests do, with their own download manager, platform and player).
const Instances &instancesFor(const QQmlEngine *engine);
void provide(const QQmlEngine *engine, Instances given);

} // namespace Root
