// The tests' HTTPS server as a program of its own, for a client that cannot hold it in-process
// (the Windows build under Wine): it says "port N" and "authority PATH" and serves until its
// standard input closes. /ping answers JSON; /pattern.bin is 3 MiB of a known pattern, in pieces;
// /song.mp3 a 2 s MP3 at 320 kb/s.
#include "support/media_fixtures.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    TestServer server;
    server.json(QStringLiteral("GET"), QStringLiteral("/ping"), 200, R"({"answer":"pong"})");
    server.bytes(QStringLiteral("/pattern.bin"), TestFiles::pattern(3 * 1024 * 1024), {.chunkSize = 64 * 1024});
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    if (!MediaFixtures::tone(song, 2, {"-c:a", "libmp3lame", "-b:a", "320k"}))
        return 1;
    server.bytes(QStringLiteral("/song.mp3"), TestFiles::readAll(song), {.contentType = "audio/mpeg"});
    std::printf("port %d\nauthority %s\n", server.port(), qPrintable(TestServer::authorityPath()));
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
