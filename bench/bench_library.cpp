// Lists a download folder of FILES files (mixed kinds, made here) through the library page's
// load, three times: prints the best wall seconds, the UI thread's longest stall in ms while
// loading, and the number of files listed; then types a search into the page, a key at a time,
// and prints the UI thread's longest stall from a keystroke until its rows are shown. The folder
// is given, so `find` can list the same one.

#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "features/library/library_screen_state.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <iostream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: bench_library HOME FILES\n";
        return 2;
    }
    qputenv("HOME", argv[1]);
    const int count = std::atoi(argv[2]);
    TestStore store;
    const char *extensions[] = {".mp3", ".m4a", ".mp4", ".jpg", ".png", ".txt", ".bin", ".webm"};
    QDir folder = DownloadFolder::sonivraDir();
    if (folder.entryList(QDir::Files).size() < count)
        for (int i = 0; i < count; ++i)
            TestFiles::write(folder.filePath(QStringLiteral("fișier %1%2").arg(i).arg(QLatin1String(extensions[i % 8]))),
                             QByteArray(1 + i % 64, 'x'));

    FakeAudioOutput output;
    AppPlayer player(&output, Preferences::process());
    DownloadService downloads(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
    LibraryScreenState state(downloads, player, FFmpegRunner::current(), nullptr);
    double best = 1e9, worst = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, (now - last) / 1e6 - 1.0);
            last = now;
        });
        clock.start();
        tick.start();
        const auto outcome = runSync(state.load());
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        if (!outcome.ok()) {
            std::cerr << "failed: " << outcome.errorText().toStdString() << "\n";
            return 1;
        }
    }
    const int listed = state.files()->rowCount();

    // Typing "fișier 77", then taking it back, a key every 120 ms (a quick typist).
    double typing = 0;
    {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            typing = std::max(typing, (now - last) / 1e6 - 1.0);
            last = now;
        });
        const QString word = QStringLiteral("fișier 77");
        QStringList keys;
        for (int i = 1; i <= word.size(); ++i)
            keys << word.left(i);
        for (int i = word.size() - 1; i >= 0; --i)
            keys << word.left(i);
        clock.start();
        tick.start();
        for (const QString &query : keys) {
            QTimer::singleShot(0, &state, [&state, query] { state.setQuery(query); });
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 120)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    if (state.files()->rowCount() != listed) {
        std::cerr << "the search taken back shows " << state.files()->rowCount() << " of " << listed << " rows\n";
        return 1;
    }
    std::cout << best << ' ' << worst << ' ' << listed << ' ' << typing << std::endl;
    return 0;
}
