// A separate application process, for tests that kill one and start another.
//   app_process PREFS CA start URL      saves URL as "big.mp3", printing each progress value, until killed
//   app_process PREFS CA ytdlp URL      saves the page URL through yt-dlp as "Concert.mp4", the same way
//   app_process PREFS CA resume         loads the list, reports the transfer, resumes it to the end
//   app_process PREFS CA song BACKEND   saves the project "Iarna" and asks BACKEND for its song,
//                                       printing each status, until killed
// The download folder follows $HOME, as in the application.

#include "core/network/api_client.h"
#include "core/network/http_transport.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "root/startup.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/lyrics_library.h"
#include "services/lyrics/music_service.h"
#include "services/ytdlp/yt_dlp_pipeline.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <cstdio>

int main(int argc, char **argv)
{
    Startup::chooseEventLoop();
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    auto store = SqlitePreferences::open(QString::fromLocal8Bit(argv[1]));
    Preferences::setForTests(store.get());
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
    const QByteArray mode = argv[3];
    DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
    useYtDlp(service);

    if ((mode == "start" || mode == "ytdlp") && argc > 4) {
        DownloadService::SaveOptions options;
        options.id = Transfer::newId();
        const TransferWatch watch(service, *options.id, &service, [](double v) {
            std::printf("%f\n", v);
            std::fflush(stdout);
        });
        if (mode == "ytdlp")
            options.kind = TransferKind::ytDlp;
        const QString name = mode == "ytdlp" ? QStringLiteral("Concert.mp4") : QStringLiteral("big.mp3");
        const auto outcome = runSync(service.save(QString::fromLocal8Bit(argv[4]), name, options));
        std::printf("ended: %s\n", qPrintable(outcome.errorText()));
        return 0;
    }
    if (mode == "song" && argc > 4) {
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(QString::fromLocal8Bit(argv[4])));
        if (!runSync(LyricsLibrary::I().load()).ok())
            return 3;
        SavedLyric project;
        project.id = QStringLiteral("p9");
        project.title = QStringLiteral("Iarna");
        project.text = QStringLiteral("Vers de iarnă");
        if (!runSync(LyricsLibrary::I().upsert(project)).ok())
            return 4;
        MusicService music(ApiClient::instance(), Preferences::process());
        music.pollInterval = std::chrono::milliseconds(50);
        const auto print = [](const QString &status) {
            std::printf("%s\n", qPrintable(status));
            std::fflush(stdout);
        };
        const auto outcome = runSync(music.createSong(project.text, print, QStringLiteral("pop"), project.title));
        std::printf("ended: %s\n", qPrintable(outcome.errorText()));
        return 0;
    }
    if (mode == "resume") {
        if (!runSync(service.load()).ok() || service.tasks().size() != 1)
            return 3;
        Transfer::Ptr t = service.tasks().first();
        std::printf("state %s\npart %s\n", qPrintable(transferStateName(t->state)),
                    t->part && QFile::exists(*t->part) ? "present" : "missing");
        if (!runSync(service.resume(t->id)).ok())
            return 4;
        while (t->state != TransferState::done && t->state != TransferState::failed) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            t = service.tasks().first();
        }
        std::printf("final %s %s\n", qPrintable(transferStateName(t->state)), qPrintable(t->path.value_or(QString())));
        return t->state == TransferState::done ? 0 : 5;
    }
    return 2;
}
