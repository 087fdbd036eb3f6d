// A song reference uploaded through the Universal service to the benchmark server: prints wall
// seconds, the growth of peak resident memory in MiB (the body must stream from the file) and the
// processor seconds (user and system) the upload took.

#include "core/platform/ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "core/network/http_transport.h"
#include "core/service_addresses.h"
#include "resident_memory.h"
#include "root/startup.h"
#include "services/universal/universal_service.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <iostream>


int main(int argc, char **argv)
{
    Startup::chooseEventLoop(); // as the application does
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::cerr << "usage: bench_upload BACKEND-HOST CA-PATH FILE\n";
        return 2;
    }
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
    ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(QString::fromLocal8Bit(argv[1])));
    UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
    const qint64 before = statusKiB("VmRSS:");
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const auto outcome = runSync(service.uploadReferenceFile(QString::fromLocal8Bit(argv[3])));
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 peak = statusKiB("VmHWM:");
    if (!outcome.ok()) {
        std::cerr << "failed: " << outcome.errorText().toStdString() << "\n";
        return 1;
    }
    std::cout << seconds << ' ' << (peak - before) / 1024.0 << ' ' << cpuSeconds() - cpuBefore << std::endl;
    return 0;
}
