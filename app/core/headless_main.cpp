// Until the window exists, the host starts the application headless: it brings the services up
// exactly as the real start does and reports what it found.

#include "core/app_settings.h"
#include "core/diagnostics.h"
#include "core/network/api_client.h"
#include "core/startup.h"
#include "services/downloads/download_service.h"

#include <QCoreApplication>
#include <QTextStream>

static QCoro::Task<> bringUpAndReport()
{
    co_await Startup::bringUpServices();
    QTextStream out(stdout);
    out << "Sonivra start-up finished.\n"
        << "YouTube defaults: " << AppSettings::I().ytFormat() << ", " << AppSettings::I().ytQuality() << " kbps\n"
        << "Installation id: " << (ApiClient::clientId().isEmpty() ? "none" : "present") << "\n"
        << "Download folder: " << DownloadService::folderPath() << "\n"
        << "Transfers restored: " << DownloadService::I().tasks().size() << "\n"
        << "Diagnostics:\n"
        << Diagnostics::exportJson() << "\n";
    out.flush();
    // Queued: start-up may have finished before the event loop runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

extern "C" __attribute__((visibility("default"))) int sonivra_headless_main(int argc, char **argv)
{
    Startup::chooseEventLoop();
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sonivra"));
    QCoreApplication::setApplicationName(QStringLiteral("Sonivra"));
    Startup::installErrorHooks();

    auto task = bringUpAndReport();
    return QCoreApplication::exec();
}
