#include "root/startup.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/diagnostics.h"
#include "core/network/api_client.h"
#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "root/desktop.h"
#include "services/downloads/download_service.h"
#include "services/incoming/incoming_share.h"
#include "services/lyrics/lyrics_library.h"
#include "services/media/cover_art.h"
#include "services/media/local_media_processor.h"
#include "services/player/app_player.h"
#include "services/ytdlp/yt_dlp_installer.h"
#include "services/ytdlp/yt_dlp_program.h"

#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

// What the log is for: the interface failing to build, lay out or paint. A picture that cannot
// be loaded (an offline search shows 25) or a word from the window system is not that, and would
// push real errors out of the 100 kept.
bool isInterfaceError(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    const QByteArray category(context.category ? context.category : "default");
    if (category.startsWith("sonivra.")) // our own diagnostics, not the toolkit's
        return false;
    if (type == QtWarningMsg && (category.startsWith("qt.qpa") || category.startsWith("qt.multimedia")))
        return false;
    static const QRegularExpression imageLoad(QStringLiteral("QML (Image|IconImage|AnimatedImage|BorderImage): "));
    return !message.contains(imageLoad);
}

void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isInterfaceError(type, context, message)) {
        // One entry per distinct error: a binding that fails on every frame is one fault.
        static QSet<QString> seen;
        if (seen.size() > 1000)
            seen.clear();
        if (!seen.contains(message)) {
            seen.insert(message);
            Diagnostics::record(QStringLiteral("qt"), message);
        }
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void Startup::chooseEventLoop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void Startup::installErrorHooks()
{
    // A second engine in the same process must not chain the hook to itself.
    const QtMessageHandler before = qInstallMessageHandler(toolkitMessage);
    if (before != toolkitMessage)
        previousHandler = before;
    Async::setErrorHook([](std::exception_ptr error) { Diagnostics::record(QStringLiteral("async"), error); });
}

QCoro::Task<> Startup::runGuarded(std::vector<Operation> operations)
{
    for (auto &operation : operations) {
        try {
            co_await operation.run();
        } catch (...) {
            Diagnostics::record(QStringLiteral("startup"), std::current_exception());
        }
    }
}

QCoro::Task<> Startup::bringUpServices()
{
    // Each list is built only when its phase starts, so the single instances come to life in order.
    // (g++ 12 cannot take a braced list inside co_await, hence the named lists.)
    std::vector<Operation> phaseOne{
        {QStringLiteral("settings"), [] { return AppSettings::I().load(); }},
        {QStringLiteral("lyrics library"), [] { return LyricsLibrary::I().load(); }},
        {QStringLiteral("client id"), [] { return ApiClient::initialize(Preferences::process(), ServiceAddresses::current()); }},
    };
    co_await runGuarded(std::move(phaseOne));
    // yt-dlp reads sites signed in as the user is in the browser he chose, as soon as he chooses.
    const auto cookies = [] { YtDlpProgram::useCookiesFrom(AppSettings::I().ytDlpCookies()); };
    cookies();
    QObject::connect(&AppSettings::I(), &AppSettings::changed, &AppSettings::I(), cookies);
    std::vector<Operation> phaseTwo{
        {QStringLiteral("transfers"), [] { return DownloadService::I().load(); }},
        {QStringLiteral("player"), [] { return AppPlayer::I().initialize(); }},
        {QStringLiteral("incoming share"), [] { return IncomingShare::I().initialize(); }},
        {QStringLiteral("yt-dlp install leftovers"), [] { return YtDlpInstaller::removeLeftovers(); }},
    };
    co_await runGuarded(std::move(phaseTwo));
    static LocalMediaProcessor tagReader(FFmpegRunner::current()); // the player's tags for the desktop, read on demand
    Desktop::start(AppPlayer::I(), DownloadService::I(), AppSettings::I(), &tagReader, &CoverArt::I());
}
