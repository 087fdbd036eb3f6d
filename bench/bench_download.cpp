// One transfer through the download service's resumable fetch: prints wall seconds and the growth
// of peak resident memory in MiB.

#include "core/network/http_transport.h"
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

namespace {
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    Startup::chooseEventLoop(); // as the application does
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: bench_download URL CA-PATH\n";
        return 2;
    }
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
    TestStore store;
    QTemporaryDir dir;
    DownloadService service;
    auto t = std::make_shared<Transfer>();
    t->id = Transfer::newId();
    t->url = QString::fromLocal8Bit(argv[1]);
    t->name = QStringLiteral("big.mp3");
    t->part = dir.filePath(QStringLiteral("big.part"));

    qint64 chunks = 0;
    t->onProgress = [&chunks](double) { ++chunks; };
    const qint64 before = statusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const auto outcome = runSync(service._downloadHttp(t, t->url, nullptr));
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 peak = statusKiB("VmHWM:");
    if (!outcome.ok()) {
        std::cerr << "failed: " << outcome.errorText().toStdString() << "\n";
        return 1;
    }
    std::cout << seconds << ' ' << (peak - before) / 1024.0 << ' ' << QFileInfo(*t->part).size() << ' ' << chunks << std::endl;
    return 0;
}
