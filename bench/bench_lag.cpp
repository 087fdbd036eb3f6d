// How long the UI thread's event loop stalls while two transfers download flat out. A 1 ms timer
// ticks throughout; each tick's lateness is one sample. Prints "p50 p99 p99.9 max" in ms, then
// the number of progress notifications.

#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "core/network/http_transport.h"
#include "root/startup.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/test_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>

int main(int argc, char **argv)
{
    Startup::chooseEventLoop(); // as the application does
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: bench_lag URL CA-PATH\n";
        return 2;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit()); // the two files land in a throw-away Downloads
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
    TestStore store;
    DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
    if (!runSync(service.load()).ok()) // read before the clock starts: the transfers' lag is measured
        return 1;
    qint64 notifications = 0;
    QObject::connect(&service, &DownloadService::changed, [&notifications] { ++notifications; });

    std::vector<double> lateness;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max(0.0, (now - last) / 1e6 - 1.0));
        if (qEnvironmentVariableIsSet("LAG_TRACE") && lateness.back() > qEnvironmentVariableIntValue("LAG_TRACE"))
            std::cerr << "stall of " << lateness.back() << " ms at " << now / 1e9 << " s\n";
        last = now;
    });

    int ended = 0;
    int failures = 0;
    const QString url = QString::fromLocal8Bit(argv[1]);
    for (const char *name : {"a.mp3", "b.mp3"}) {
        Async::spawn([](DownloadService *s, QString u, QString n, int *e, int *f) -> QCoro::Task<> {
            try {
                co_await s->save(u, n);
            } catch (const std::exception &error) {
                std::cerr << "failed: " << error.what() << "\n";
                ++*f;
            }
            ++*e;
        }(&service, url, QLatin1String(name), &ended, &failures));
    }
    clock.start();
    tick.start();
    // Until both saves are delivered and both attempts have unwound.
    while (ended < 2 || service.running() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failures)
        return 1;
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return lateness[size_t(q * double(lateness.size() - 1))]; };
    std::cout << at(0.5) << ' ' << at(0.99) << ' ' << at(0.999) << ' ' << lateness.back() << ' ' << notifications << std::endl;
    return 0;
}
