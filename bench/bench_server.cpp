// Serves "/big" (1 GiB, or the size given as the first argument) over HTTPS on 127.0.0.1 for the
// benchmarks, and takes uploads at "/app/api/upload" as the backend does. Prints "PORT CA-PATH"
// and serves until its standard input closes.

#include "support/test_server.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : qint64(1) << 30;
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; i += 4096)
        std::memset(body.data() + i, int((i / 4096) & 0xff), size_t(std::min<qint64>(4096, size - i)));
    body.replace(0, 3, "ID3"); // sniffs as MP3, so a transfer of it completes
    TestServer server;
    server.bytes(QStringLiteral("/big"), body, {.contentType = "audio/mpeg", .etag = "\"bench\"", .chunkSize = 256 * 1024});
    server.json(QStringLiteral("POST"), QStringLiteral("/app/api/upload"), 200,
                "{\"url\":\"/files/" + QByteArray(48, 'a') + ".mp3\"}");
    std::cout << server.port() << ' ' << TestServer::authorityPath().toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
