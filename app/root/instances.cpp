/*
 * Makes the process's long-lived services, each on first use, and builds the QML page states from
 * them. A page's create() looks up its engine's set through instancesFor(), which falls back to
 * the process's own set. The services are function-local statics that ask for each other, so a
 * dependency is finished before the service that needs it, whichever is requested first. A set
 * given to an engine must arrive before its page states are made.
 */
#include "root/instances.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "core/network/api_client.h"
#include "core/platform/audio_output.h"
#include "core/platform/ffmpeg_runner.h"
#include "core/platform/share_sheet.h"
#include "core/platform/text_to_speech.h"
#include "features/editor/editor_screen_state.h"
#include "features/home/home_shell_state.h"
#include "features/library/library_screen_state.h"
#include "features/library/transfers_screen_state.h"
#include "features/settings/settings_screen_state.h"
#include "features/lyrics/karaoke_screen_state.h"
#include "features/lyrics/lyrics_screen_state.h"
#include "features/lyrics/saved_lyrics_screen_state.h"
#include "features/tiktok/tiktok_screen_state.h"
#include "features/universal/universal_screen_state.h"
#include "features/youtube/youtube_screen_state.h"
#include "services/downloads/download_service.h"
#include "services/incoming/incoming_share.h"
#include "services/lyrics/lyrics_library.h"
#include "services/lyrics/song_lyrics.h"
#include "services/media/cover_art.h"
#include "services/player/app_player.h"
#include "services/youtube/youtube_pipeline.h"
#include "services/ytdlp/yt_dlp_pipeline.h"
#include "services/ytdlp/yt_dlp_updater.h"

#include <QHash>
#include <QJSEngine>
#include <QQmlEngine>

namespace {

// Keyed by the engine's address; an entry leaves with its engine, so a later engine at the same
// address does not inherit it.
QHash<const QQmlEngine *, Root::Instances> &provided()
{
    static QHash<const QQmlEngine *, Root::Instances> sets;
    return sets;
}

FFmpegRunner *ffmpegOf(const Root::Instances &with)
{
    return with.ffmpeg ? with.ffmpeg : FFmpegRunner::current();
}

// The lyrics kept with the songs the process saves, and looked up again on request.
SongLyrics &processSongLyrics()
{
    static LyricsSyncService *search = new LyricsSyncService(ServiceAddresses::current()); // as long as the process
    static SongLyrics *songs = new SongLyrics(*search, FFmpegRunner::current());
    return *songs;
}

SongLyrics &songLyricsOf(const Root::Instances &with)
{
    return with.songLyrics ? *with.songLyrics : processSongLyrics();
}

} // namespace

const Root::Instances &Root::instances()
{
    // clients, api, ffmpeg and songLyrics stay empty, and the users of the set choose defaults for
    // them. Nothing reached from here may call instances() again: re-entering a static's
    // initialisation is undefined.
    static const Instances process = [] {
        Instances made;
        made.settings = &AppSettings::I();
        made.downloads = &DownloadService::I();
        made.player = &AppPlayer::I();
        made.lyrics = &LyricsLibrary::I();
        made.covers = &CoverArt::I();
        made.share = &IncomingShare::I();
        static YtDlpUpdater updater(AppSettings::I(), DownloadService::I(), Preferences::process(), YtDlpInstaller::standard(ServiceAddresses::current()));
        made.ytDlpUpdater = &updater;
        return made;
    }();
    return process;
}

const Root::Instances &Root::instancesFor(const QQmlEngine *engine)
{
    // The result refers into the table or to the process's set, without a copy. A later provide()
    // may move the table's entries, so callers take the pointers they need and do not keep the
    // reference.
    const auto found = provided().constFind(engine);
    return found != provided().constEnd() ? *found : instances();
}

void Root::provide(const QQmlEngine *engine, Instances given)
{
    // A second call for the same engine replaces its set. The set owns none of the services it
    // points to: they must outlive the page states that use them.
    provided().insert(engine, std::move(given));
    QObject::connect(engine, &QObject::destroyed, [engine] { provided().remove(engine); });
}

// The process-wide instances, each made once, here only.
namespace {

ServiceAddresses &processAddresses()
{
    static ServiceAddresses addresses = ServiceAddresses::built();
    return addresses;
}

} // namespace

const ServiceAddresses &ServiceAddresses::current()
{
    return processAddresses();
}

void ServiceAddresses::overrideForTests(const ServiceAddresses &addresses)
{
    // Assigned in place: references handed out by current() stay valid and read the new addresses.
    processAddresses() = addresses;
}

PreferencesStore &Preferences::process()
{
    // The post routine runs as the application object is destroyed, when this static is already
    // set, so its call to process() returns the finished store. Its lambda captures nothing
    // because qAddPostRoutine takes a plain function.
    static UserPreferences *store = [] {
        auto *made = new UserPreferences; // lives as long as the process
        // Writes run on the store's own thread: the process ends only once they have landed.
        qAddPostRoutine([] { static_cast<UserPreferences &>(Preferences::process()).drain(); });
        return made;
    }();
    return *store;
}

ApiClient &ApiClient::instance()
{
    static ApiClient *client = new ApiClient(ServiceAddresses::current()); // lives as long as the process
    return *client;
}

LyricsLibrary &LyricsLibrary::I()
{
    // The application object must exist by the first call, since the connection is made on qApp.
    // aboutToQuit comes before the post routines, so what closing() may still write to the
    // preferences is in time for the drain.
    static LyricsLibrary *instance = [] {
        auto *made = new LyricsLibrary(Preferences::process()); // lives as long as the process
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, &LyricsLibrary::closing);
        return made;
    }();
    return *instance;
}

IncomingShare &IncomingShare::I()
{
    static IncomingShare *share = new IncomingShare; // lives as long as the process
    return *share;
}

CoverArt &CoverArt::I()
{
    static CoverArt *instance = new CoverArt({}, FFmpegRunner::current()); // lives as long as the process
    return *instance;
}

AppPlayer &AppPlayer::I()
{
    static AppPlayer *instance = new AppPlayer(AudioOutput::current(), Preferences::process()); // lives as long as the process
    return *instance;
}

AppSettings &AppSettings::I()
{
    static AppSettings *instance = new AppSettings(&Preferences::process()); // lives as long as the process
    return *instance;
}

// The process's download manager: tagging by the process's settings, YouTube's transfers through
// the video platform, the second road of any other site through the local yt-dlp.
DownloadService &DownloadService::I()
{
    // The hooks are attached before the pointer is returned, so no caller gets the manager without
    // them. Neither they nor the constructor may call DownloadService::I() in turn, which would
    // re-enter this initialisation.
    static DownloadService *instance = [] {
        auto *made = new DownloadService(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current(), &AppSettings::I()); // lives as long as the process
        useYoutube(*made);
        useYtDlp(*made);
        keepLyricsWithSongs(*made, processSongLyrics(), &AppSettings::I());
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, &DownloadService::closing);
        return made;
    }();
    return *instance;
}

// The page states' QML singletons are made here, with the instances of their engine.

YoutubeScreenState *YoutubeScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    // downloads, player and settings are dereferenced with no fallback, so a provided set must
    // fill them. The page has no parent: the engine owns what a singleton's create() returns.
    const Root::Instances &with = Root::instancesFor(engine);
    return new YoutubeScreenState(*with.downloads, with.clients, *with.player, *with.settings, with.ytDlpUpdater);
}

// The engine's player: the bar and every page play through the one their engine was given.
AppPlayer *AppPlayer::create(QQmlEngine *engine, QJSEngine *)
{
    AppPlayer *player = Root::instancesFor(engine).player;
    // Otherwise the engine would own the player as its singleton and delete it on teardown, while
    // the rest of the process may still use it.
    QJSEngine::setObjectOwnership(player, QJSEngine::CppOwnership);
    return player;
}

Navigator *Navigator::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &with = Root::instancesFor(engine);
    AppPlayer *player = with.player;
    FFmpegRunner *ffmpeg = ffmpegOf(with);
    // Both factories capture plain pointers by value, because they run after create() has
    // returned, when a reference to the set may no longer hold. The editor is returned without
    // awaiting open().
    const auto editor = [player, ffmpeg](const QString &path, const QString &name, bool video) -> QObject * {
        auto *editor = new EditorScreenState(path, name, video, *player, ffmpeg);
        QQmlEngine::setObjectOwnership(editor, QQmlEngine::CppOwnership); // it deletes itself once closed
        Async::spawn(editor->open());
        return editor;
    };
    SongLyrics *songs = &songLyricsOf(with);
    // Each karaoke page owns a sync service of its own, while the song lyrics are shared.
    const auto karaoke = [player, songs, ffmpeg](const QString &path, const QString &name) -> QObject * {
        auto *karaoke = new KaraokeScreenState(path, name, *player, std::make_unique<LyricsSyncService>(ServiceAddresses::current()),
                                               *songs, ffmpeg);
        QQmlEngine::setObjectOwnership(karaoke, QQmlEngine::CppOwnership); // it deletes itself once closed
        Async::spawn(karaoke->start());
        return karaoke;
    };
    return new Navigator(editor, karaoke);
}

HomeShellState *HomeShellState::create(QQmlEngine *engine, QJSEngine *)
{
    return new HomeShellState(*Root::instancesFor(engine).share);
}

SettingsScreenState *SettingsScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &given = Root::instancesFor(engine);
    return new SettingsScreenState(*given.settings, YtDlpInstaller::standard(ServiceAddresses::current()), given.ytDlpUpdater);
}

TransfersScreenState *TransfersScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    return new TransfersScreenState(*Root::instancesFor(engine).downloads);
}

TiktokScreenState *TiktokScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &with = Root::instancesFor(engine);
    // The process's client is made only when the set has none, so a provided one keeps this page
    // from creating it.
    return new TiktokScreenState(*with.downloads, with.api ? *with.api : ApiClient::instance());
}

UniversalScreenState *UniversalScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &with = Root::instancesFor(engine);
    return new UniversalScreenState(*with.downloads, *with.share, with.api ? *with.api : ApiClient::instance(), ffmpegOf(with),
                                    with.settings);
}

LibraryScreenState *LibraryScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &with = Root::instancesFor(engine);
    auto *page = new LibraryScreenState(*with.downloads, *with.player, ffmpegOf(with), ShareSheet::current(), &songLyricsOf(with));
    // Covers are handed over as they are, null included; the lyrics and the runner above have
    // already been replaced by defaults where the set lacks them.
    page->files()->setCovers(with.covers);
    return page;
}

SavedLyricsScreenState *SavedLyricsScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &with = Root::instancesFor(engine);
    return new SavedLyricsScreenState(with.lyrics ? *with.lyrics : LyricsLibrary::I(), *with.player, ShareSheet::current());
}

LyricsScreenState *LyricsScreenState::create(QQmlEngine *engine, QJSEngine *)
{
    const Root::Instances &with = Root::instancesFor(engine);
    // Both services below share this one client; the page takes over the services, but not the
    // client.
    ApiClient &api = with.api ? *with.api : ApiClient::instance();
    auto *page = new LyricsScreenState(with.lyrics ? *with.lyrics : LyricsLibrary::I(), *with.player, with.downloads,
                                       std::make_unique<LyricsService>(api), std::make_unique<MusicService>(api, Preferences::process()),
                                       TextToSpeech::current());
    // Started once the page is complete, and not awaited, because the engine needs the page back
    // from this call.
    Async::spawn(page->song()->openPending());
    return page;
}
