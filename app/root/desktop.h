#pragma once

class AppPlayer;
class AppSettings;
class CoverArt;
class DownloadService;
class LocalMediaProcessor;

// The desktop's side of the application, the platform's own: what plays, for its media keys and
// widgets, and the notifications of transfers that end while the window is in the background.
namespace Desktop {

// Once the services are up; `media` and `covers` tell a local file's tags and picture.
void start(AppPlayer &player, DownloadService &downloads, AppSettings &settings, LocalMediaProcessor *media, CoverArt *covers);

} // namespace Desktop
