// Transfers through the download service's resumable fetch, one or several at once: prints wall
// seconds until all are done, the growth of peak resident memory in MiB, the bytes fetched, the
// progress steps and the processor seconds (user and system) the transfers took.

#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "core/network/http_transport.h"
#include "resident_memory.h"
#include "root/startup.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/test_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <iostream>
#include <vector>


int main(int argc, char **argv)
{
    Startup::chooseEventLoop(); // as the application does
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: bench_download URL CA-PATH [TRANSFERS-AT-ONCE]\n";
        return 2;
    }
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    TestStore store;
    QTemporaryDir dir;
    DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
    qint64 chunks = 0;
    QList<TransferHandle> transfers;
    for (int i = 0; i < count; ++i) {
        Transfer t;
        t.id = Transfer::newId();
        t.url = QString::fromLocal8Bit(argv[1]);
        t.name = QStringLiteral("big.mp3");
        t.part = dir.filePath(QStringLiteral("big-%1.part").arg(i));
        transfers << TransferHandle(std::move(t));
    }
    QObject::connect(&service, &DownloadService::progressed, [&chunks](const QString &, double) { ++chunks; });

    const qint64 before = statusKiB("VmRSS:");
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // Every fetch starts before the first is awaited, so they run side by side.
    const auto all = [&service, &transfers]() -> QCoro::Task<> {
        std::vector<QCoro::Task<>> running;
        for (const auto &t : transfers)
            running.push_back(TransferAttempt(service, t, nullptr).fetch(t->url));
        for (auto &task : running)
            co_await std::move(task);
    };
    const auto outcome = runSync(all());
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 peak = statusKiB("VmHWM:");
    if (!outcome.ok()) {
        std::cerr << "failed: " << outcome.errorText().toStdString() << "\n";
        return 1;
    }
    qint64 bytes = 0;
    for (const auto &t : transfers)
        bytes += QFileInfo(*t->part).size();
    std::cout << seconds << ' ' << (peak - before) / 1024.0 << ' ' << bytes << ' ' << chunks << ' '
              << cpuSeconds() - cpuBefore << std::endl;
    return 0;
}
