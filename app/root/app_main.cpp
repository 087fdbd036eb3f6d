// The application module's entry: the engine calls it once its plugins are registered.

#include "app_entry.h"
#include "core/assets.h"
#include "core/async.h"
#include "core/platform/method_channel.h"
#include "core/app_settings.h"
#include "root/root.h"
#include "root/instances.h"
#include "root/startup.h"
#include "services/ytdlp/yt_dlp_updater.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <map>
#include <string>

namespace {

// The method channels through the engine to the host.
class EngineChannels : public HostChannels {
public:
    explicit EngineChannels(SonivraChannelFunctions functions) : m_functions(functions) {}

    void callHost(const QString &channel, const QByteArray &call, Reply reply) override
    {
        // The reply crosses the C boundary as a raw pointer, which answered takes back and frees.
        // The host must therefore answer each call exactly once: a second answer would use freed
        // memory, and none would leak the reply.
        auto *waiting = new Reply(std::move(reply));
        // The channel name is a temporary that dies with this statement, so the host must copy it
        // if it needs it later.
        m_functions.call_host(m_functions.channels, channel.toUtf8().constData(),
                              reinterpret_cast<const uint8_t *>(call.constData()), size_t(call.size()), answered, waiting);
    }

    void setAppHandler(const QString &channel, Handler handler) override
    {
        const std::string name = channel.toStdString();
        // An empty handler unregisters the channel. The host is told first, because it holds a raw
        // pointer to the Handler that erase destroys.
        if (!handler) {
            m_functions.set_app_handler(m_functions.channels, name.c_str(), nullptr, nullptr);
            m_handlers.erase(name);
            return;
        }
        auto &slot = m_handlers[name];
        slot = std::make_unique<Handler>(std::move(handler));
        m_functions.set_app_handler(m_functions.channels, name.c_str(), called, slot.get());
    }

private:
    static void answered(void *data, const uint8_t *envelope, size_t size, bool handled)
    {
        // An unhandled call replies with nullopt, which keeps it distinct from a handled call with
        // an empty envelope.
        std::unique_ptr<Reply> reply(static_cast<Reply *>(data));
        (*reply)(handled ? std::optional<QByteArray>(QByteArray(reinterpret_cast<const char *>(envelope), qsizetype(size)))
                         : std::nullopt);
    }
    static void called(void *data, const uint8_t *call, size_t size)
    {
        (*static_cast<Handler *>(data))(QByteArray(reinterpret_cast<const char *>(call), qsizetype(size)));
    }

    SonivraChannelFunctions m_functions;
    std::map<std::string, std::unique_ptr<Handler>> m_handlers;
};

QCoro::Task<> start(QPointer<QQmlEngine> engine, QPointer<QQuickWindow> view)
{
    // The pages compile on the engine's loader thread while the services come up.
    QPointer<QQmlComponent> root = Root::preload(*engine);
    co_await Startup::bringUpServices();
    if (engine && view) {
        QQuickItem *content = view->contentItem();
        QQuickItem *made = co_await Root::create(*engine, content, root.data());
        // A window that can never show anything is not shown: the program ends with 1.
        if (!made && view)
            QCoreApplication::exit(1);
        // The network only once the window shows, and a moment after: yt-dlp kept current.
        if (made)
            QTimer::singleShot(std::chrono::seconds(5), [] { Async::spawn(Root::instances().ytDlpUpdater->checkIfDue()); });
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void sonivra_app_main(const SonivraAppContext *context)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Sonivra"));
    QCoreApplication::setApplicationName(QStringLiteral("Sonivra"));
    Startup::installErrorHooks();
    if (context->channels.call_host) {
        static std::unique_ptr<EngineChannels> channels;
        channels = std::make_unique<EngineChannels>(context->channels);
        HostChannels::install(channels.get());
    }

    Assets::setFolder(QString::fromUtf8(context->assetFolder));
    Assets::loadFonts();
    // Also for what opens outside the root, such as the share sheet.
    QGuiApplication::setFont(QFont(QStringLiteral("Space Grotesk")));
    QGuiApplication::setWindowIcon(QIcon(Assets::folder() + QStringLiteral("/icon/icon.png")));

    auto *engine = static_cast<QQmlEngine *>(context->qmlEngine);
    Root::prepareEngine(*engine);
    // The desktop's language from the first frame on; the user's choice once the settings are read.
    Root::followLanguage(AppSettings::I());
    Async::spawn(start(engine, static_cast<QQuickWindow *>(context->view)));
}
