#include "core/startup.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/diagnostics.h"
#include "core/network/api_client.h"
#include "services/downloads/download_service.h"
#include "services/player/app_player.h"

#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Our own categories ("sonivra.*") are diagnostics of their own, not toolkit errors.
    const bool ours = context.category && qstrncmp(context.category, "sonivra.", 8) == 0;
    if (!ours && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        Diagnostics::record(QStringLiteral("qt"), message);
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
    previousHandler = qInstallMessageHandler(toolkitMessage);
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
        {QStringLiteral("client id"), [] { return ApiClient::initialize(); }},
    };
    co_await runGuarded(std::move(phaseOne));
    std::vector<Operation> phaseTwo{
        {QStringLiteral("transfers"), [] { return DownloadService::I().load(); }},
        {QStringLiteral("player"), [] { return AppPlayer::I().initialize(); }},
    };
    co_await runGuarded(std::move(phaseTwo));
}
