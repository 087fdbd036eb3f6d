// Writes "counter" = 1, 2, 3, … into a store until killed, printing each value once its write
// has committed. With "lyrics": saves lyric projects 1, 2, 3, … through the lyrics library.

#include "core/async.h"
#include "core/preferences.h"
#include "services/lyrics/lyrics_library.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto store = SqlitePreferences::open(QString::fromLocal8Bit(argv[1]));
    if (argc > 2 && qstrcmp(argv[2], "lyrics") == 0) {
        Preferences::setForTests(store.get());
        Async::spawn([]() -> QCoro::Task<> {
            co_await LyricsLibrary::I().load();
            for (long i = 1;; ++i) {
                SavedLyric lyric;
                lyric.id = QString::number(i);
                lyric.title = QStringLiteral("Proiect ") + lyric.id;
                lyric.text = QString(4000, QLatin1Char('v')); // several pages per write
                co_await LyricsLibrary::I().upsert(lyric);
                std::printf("%ld\n", i);
                std::fflush(stdout);
            }
        }());
        return app.exec();
    }
    // A long value makes each write span several pages, so a kill can land mid-write.
    const QString padding(20000, QLatin1Char('x'));
    for (long i = 1;; ++i) {
        if (!store->write(QStringLiteral("counter"), QString::number(i) + u' ' + padding))
            return 3;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}
