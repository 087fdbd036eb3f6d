// Lists a download folder of FILES files (mixed kinds, made here) through the library page's
// load, three times: prints the best wall seconds, the UI thread's longest stall in ms while
// loading, and the number of files listed; then types a search into the page, a key at a time,
// and prints the UI thread's longest stall from a keystroke until its rows are shown. The folder
// is given, so `find` can list the same one.

#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "features/library/library_screen_state.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "root/instances.h"
#include "services/media/cover_art.h"
#include "services/player/app_player.h"
#include "support/qml_harness.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>

namespace {
// The UI thread's longest stall while it lives: how late a 1 ms timer comes at worst.
struct StallWatch {
    QElapsedTimer clock;
    QTimer tick;
    qint64 last = 0;
    double longest = 0;
    StallWatch()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            const double late = (now - last) / 1e6 - 1.0;
            longest = std::max(longest, late);
            if (qEnvironmentVariableIsSet("LAG_TRACE") && late > qEnvironmentVariableIntValue("LAG_TRACE"))
                std::cerr << "a stall of " << late << " ms at " << now / 1e9 << " s\n";
            last = now;
        });
        clock.start();
        tick.start();
    }
};

// Covers read by the installed FFmpeg into a folder of their own.
struct TemporaryCovers {
    QTemporaryDir folder;
    CoverArt art{folder.path(), FFmpegRunner::current()};
};
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: bench_library HOME FILES\n";
        return 2;
    }
    qputenv("HOME", argv[1]);
    const int count = std::atoi(argv[2]);
    sonivra_register_ffmpeg_runner(nullptr); // the installed FFmpeg reads the covers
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
        const StallWatch watch;
        const auto outcome = runSync(state.load());
        best = std::min(best, watch.clock.nsecsElapsed() / 1e9);
        worst = std::max(worst, watch.longest);
        if (!outcome.ok()) {
            std::cerr << "failed: " << outcome.errorText().toStdString() << "\n";
            return 1;
        }
    }
    const int listed = state.files()->rowCount();

    // A key every 120 ms (a quick typist), until its rows are there; the longest stall meanwhile.
    const QString word = QStringLiteral("fișier 77");
    const auto typeAndTakeBack = [&word](const std::function<void(QChar)> &key, const std::function<void()> &back) {
        const StallWatch watch;
        const auto settle = [] {
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 120)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        };
        for (const QChar c : word) {
            QTimer::singleShot(0, [&key, c] { key(c); });
            settle();
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            QTimer::singleShot(0, back);
            settle();
        }
        return watch.longest;
    };
    QString typed;
    const double typing = typeAndTakeBack([&](QChar c) { state.setQuery(typed += c); },
                                          [&] {
                                              typed.chop(1);
                                              state.setQuery(typed);
                                          });
    if (state.files()->rowCount() != listed) {
        std::cerr << "the search taken back shows " << state.files()->rowCount() << " of " << listed << " rows\n";
        return 1;
    }

    // The page: rows drawn, covers asked for as they come in sight, keys pressed in its search box.
    double frame = 0;
    {
        TemporaryCovers covers;
        QmlHarness harness;
        Root::Instances given = Root::instances();
        given.downloads = &downloads;
        given.player = &player;
        given.covers = &covers.art;
        Root::provide(&harness.engine(), given);
        QQuickItem *root = harness.load("import QtQuick.Controls.Material\n"
                                        "PageStack { Material.theme: Material.Dark; initialItem: LibraryScreen {} }");
        const auto shown = [root] {
            const QQuickItem *list = root ? QmlHarness::findVisible(root, QStringLiteral("fileList")) : nullptr;
            return list ? list->property("count").toInt() : -1;
        };
        if (!QTest::qWaitFor([&] { return shown() == listed; }, 60000)) {
            std::cerr << "the page shows " << shown() << " of " << listed << " rows\n";
            return 1;
        }
        // The tests' model checks, which the program does not run, are not measured.
        QObject::disconnect(&harness.window(), &QQuickWindow::afterAnimating, nullptr, nullptr);
        for (QObject *tester : state.files()->findChildren<QAbstractItemModelTester *>())
            delete tester;
        for (QQuickItem *item : QmlHarness::items(root))
            if (auto *model = qobject_cast<QAbstractItemModel *>(item->property("model").value<QObject *>()))
                qDeleteAll(model->findChildren<QAbstractItemModelTester *>(QString(), Qt::FindDirectChildrenOnly));
        QQuickItem *search = QmlHarness::findVisible(root, QStringLiteral("searchField"));
        if (!search)
            return 1;
        search->forceActiveFocus();
        const auto press = [&harness](Qt::Key key, const QString &text) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&harness.window(), &down);
            QCoreApplication::sendEvent(&harness.window(), &up);
        };
        int found = -1;
        frame = typeAndTakeBack([&](QChar c) { press(Qt::Key(c.toUpper().unicode()), QString(c)); },
                                [&] {
                                    if (found < 0)
                                        found = shown();
                                    press(Qt::Key_Backspace, QString());
                                });
        if (found >= listed || found <= 0 || shown() != listed) {
            std::cerr << "the page's search found " << found << ", then " << shown() << " of " << listed << " rows\n";
            return 1;
        }
    }
    std::cout << best << ' ' << worst << ' ' << listed << ' ' << typing << ' ' << frame << std::endl;
    return 0;
}
