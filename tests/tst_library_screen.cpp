// The library page on a real download folder: what it lists, how it filters, what a tap and each
// menu entry do (with the real player on a fake output, real ffmpeg for MP3), then the page.

#include "core/async.h"
#include "core/platform/ffmpeg_runner.h"
#include "core/platform/share_sheet.h"
#include "core/service_addresses.h"
#include "services/lyrics/song_lyrics.h"
#include "features/library/library_screen_state.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "root/instances.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/player/app_player.h"
#include "services/media/cover_art.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QJsonArray>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A file in the download folder, `age` seconds old.
QString put(const QString &name, const QByteArray &content, int age)
{
    // Returns the path it wrote to, so a test can compare it with what the library, the player or
    // a signal reports for that file.
    const QString path = DownloadFolder::sonivraDir().filePath(name);
    TestFiles::write(path, content);
    QFile file(path);
    // ReadWrite opens the file without truncating it, so the content just written stays; the time
    // can only be set on an open file.
    file.open(QIODevice::ReadWrite);
    // The time is set after the content, because writing moves it to now. The tests rest on the
    // resulting order: a file put with age 10 is listed before one put with age 30, however
    // quickly the two were written.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    return path;
}

// Reads the names through the model, so the result is what the list shows: in display order and
// after the filters, unlike allFiles(), which the filters leave whole.
QStringList names(LibraryModel *model)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->data(model->index(row), LibraryModel::NameRole).toString();
    return list;
}

} // namespace

class TestLibraryScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // The bytes of a one-second AAC file, made once in initTestCase() and written under other
    // names wherever a test needs sound that really plays, which saves an ffmpeg run for each
    // file.
    QByteArray tone;
    // Made before the player and the downloads and dropped after them, so it is there for as long
    // as either of them exists.
    std::unique_ptr<TestStore> store;
    // One output for all tests. Each new player is given its address, so it has to outlive them:
    // it is declared before `player`, and members are destroyed in reverse order.
    FakeAudioOutput output;
    std::unique_ptr<AppPlayer> player;
    std::unique_ptr<DownloadService> downloads;

    std::unique_ptr<LibraryScreenState> loaded()
    {
        auto state = std::make_unique<LibraryScreenState>(*downloads, *player, FFmpegRunner::current(), ShareSheet::current());
        new QAbstractItemModelTester(state->files(), QAbstractItemModelTester::FailureReportingMode::QtTest, state.get());
        [&] { QVERIFY(runSync(state->load()).ok()); }();
        return state;
    }

    // An MP3 at `path` with a picture embedded as its cover; `plain`: the same sound without one.
    bool songWithCover(const QString &path, const QString &plain)
    {
        // Three ffmpeg steps: the sound into `plain`, one 300x200 test frame into a PNG, then both
        // joined in `path`. The last step copies the sound unchanged and marks the picture as
        // attached_pic, which is what makes it a cover and not a video stream. The && chain stops
        // at the first step that fails.
        const QString picture = home.filePath(QStringLiteral("picture.png"));
        return MediaFixtures::tone(plain, 1, {"-c:a", "libmp3lame"})
            && MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=300x200", "-frames:v", "1", picture})
            && MediaFixtures::make({"-i", plain, "-i", picture, "-map", "0:a", "-map", "1:v", "-c:a", "copy", "-c:v", "mjpeg",
                                    "-disposition:v:0", "attached_pic", "-id3v2_version", "3", path});
    }

    // The library page in a stack, as the shell holds it, once its one file is listed.
    QQuickItem *libraryInStack(QmlHarness &harness, int files = 1, bool below = false)
    {
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        given.player = player.get();
        Root::provide(&harness.engine(), given);
        // With `below`, a button under the page stands for the player bar: the next stop after it.
        QQuickItem *root = harness.load(below ? "import QtQuick.Controls.Material\n"
                                                "ColumnLayout {\n"
                                                "  spacing: 0\n"
                                                "  PageStack { Layout.fillWidth: true; Layout.fillHeight: true\n"
                                                "    Material.theme: Material.Dark; initialItem: LibraryScreen {} }\n"
                                                "  Button { objectName: 'below'; text: 'Redă' } }"
                                              : "import QtQuick.Controls.Material\n"
                                                "PageStack { Material.theme: Material.Dark; initialItem: LibraryScreen {} }");
        if (root && !QTest::qWaitFor([root, files] {
                const QQuickItem *list = QmlHarness::findVisible(root, QStringLiteral("fileList"));
                return list && list->property("count").toInt() == files && QmlHarness::findVisible(root, QStringLiteral("fileRow"));
            }))
            return nullptr;
        return root;
    }
    // The first file's menu, and one of its entries.
    static bool chooseFromMenu(QmlHarness &harness, QQuickItem *root, const char *action)
    {
        QQuickItem *window = harness.window().contentItem();
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("menuButton")));
        if (!QTest::qWaitFor([&] { return QmlHarness::findVisible(window, QString::fromLatin1(action)); }))
            return false;
        QmlHarness::click(QmlHarness::findVisible(window, QString::fromLatin1(action)));
        return true;
    }

private slots:
    void initTestCase()
    {
        // HOME has to point into the temporary folder before the first path is asked for: init()
        // removes the download folder with everything in it. XDG_CONFIG_HOME is cleared because it
        // would take precedence over the configuration folder under HOME.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        sonivra_register_ffmpeg_runner(nullptr);
        // The tone is made in the home folder and not among the downloads, so it is never listed
        // as a library file.
        const QString m4a = home.filePath(QStringLiteral("tone.m4a"));
        QVERIFY(MediaFixtures::tone(m4a, 1, {"-c:a", "aac"}));
        tone = TestFiles::readAll(m4a);
    }

    void init()
    {
        QDir(DownloadFolder::folderPath()).removeRecursively();
        DownloadFolder::sonivraDir().mkpath(QStringLiteral("."));
        store = std::make_unique<TestStore>();
        player = std::make_unique<AppPlayer>(&output, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        output.opened.clear();
    }

    void cleanup()
    {
        // Work still running uses the service, so it has to end before the service is destroyed.
        // The rest is then taken down in the reverse order of init().
        QTRY_COMPARE(downloads->running(), 0);
        downloads.reset();
        player.reset();
        store.reset();
    }

    // An audio file's embedded picture shows in its row, read once in the background and kept in
    // the cache folder for the next run; a file without one keeps the kind's icon.
    void embeddedCoversInTheRows()
    {
        const QDir folder = DownloadFolder::sonivraDir();
        const QString plain = home.filePath(QStringLiteral("plain.mp3"));
        const QString withCover = folder.filePath(QStringLiteral("Cu copertă.mp3"));
        QVERIFY(songWithCover(withCover, plain));
        const QString without = folder.filePath(QStringLiteral("Fără copertă.mp3"));
        QVERIFY(QFile::copy(plain, without));

        QTemporaryDir cache;
        CoverArt covers(cache.path(), FFmpegRunner::current());
        QmlHarness harness;
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        given.player = player.get();
        given.covers = &covers;
        Root::provide(&harness.engine(), given);
        QQuickItem *root = harness.load("import QtQuick.Controls.Material\n"
                                        "PageStack { Material.theme: Material.Dark; initialItem: LibraryScreen {} }");
        QVERIFY(root);
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 2);
        const auto coverOf = [root](const QString &name) -> QQuickItem * {
            for (QQuickItem *row : QmlHarness::named(root, QStringLiteral("fileRow")))
                if (row->property("name").toString() == name)
                    return QmlHarness::named(row, QStringLiteral("fileCover")).value(0);
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(coverOf(QStringLiteral("Cu copertă.mp3"))->isVisible(), 15000);
        QTRY_VERIFY(covers.cached(without).has_value());
        QVERIFY(!coverOf(QStringLiteral("Fără copertă.mp3"))->isVisible());
        QCOMPARE(*covers.cached(without), QString());
        harness.shot(QStringLiteral("library-covers"));

        // The next run finds both answers in the cache folder without reading the files again.
        CoverArt again(cache.path(), FFmpegRunner::current());
        QCOMPARE(again.cached(withCover), covers.cached(withCover));
        QCOMPARE(again.cached(without), std::optional<QString>(QString()));
        // A file changed since is read again.
        TestFiles::write(without, TestFiles::readAll(withCover));
        QVERIFY(!again.cached(without));
    }

    // A file asked for again while its picture is being read is read once; a read that failed
    // (FFmpeg could not run) is not taken for "no picture" and is tried again.
    void aCoverIsReadOnceAndFailuresAreNotKept()
    {
        // No page takes part here, so the song lies in the home folder and CoverArt is called
        // directly.
        const QString file = home.filePath(QStringLiteral("cover.mp3"));
        QVERIFY(songWithCover(file, home.filePath(QStringLiteral("plain.mp3"))));
        // A runner that counts the starts and passes them on to the real one, or fails them while
        // `broken` is set.
        struct Counting : FFmpegRunner {
            ProcessFFmpegRunner real;
            int starts = 0;
            bool broken = false;
            int start(const QStringList &arguments, Completion completion, Statistics statistics) override
            {
                // Counted before the branch, so that failed starts count too.
                ++starts;
                if (broken) {
                    // The completion comes through the event loop and not from inside start(), so
                    // the caller has its run id back before the result arrives, as with a real
                    // process.
                    QTimer::singleShot(0, [completion] { completion(Run{}); }); // as when the program is missing
                    return starts;
                }
                return real.start(arguments, std::move(completion), std::move(statistics));
            }
            void cancel(int id) override { real.cancel(id); }
            QCoro::Task<QMap<QString, QString>> probeFormat(QStringList arguments) override { return real.probeFormat(std::move(arguments)); }
        } runner;

        QTemporaryDir cache;
        runner.broken = true;
        CoverArt failing(cache.path(), &runner);
        QSignalSpy failed(&failing, &CoverArt::ready);
        failing.request(file);
        // ready() is emitted after a failed read too. It says that the attempt is over, not that
        // there is a picture; cached() tells the two apart.
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!failing.cached(file)); // not known yet: asked again next time
        // A .none file left here would carry the failure into later runs as the answer "no
        // picture".
        QVERIFY(QDir(cache.path()).entryList({QStringLiteral("*.none")}, QDir::Files).isEmpty());

        runner.broken = false;
        // From here on only the starts made for the second CoverArt count.
        runner.starts = 0;
        CoverArt covers(cache.path(), &runner);
        QSignalSpy ready(&covers, &CoverArt::ready);
        covers.request(file);
        covers.request(file); // the list drawn again while the first read runs
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 15000);
        // The wait above ends at the first signal. These 300 ms give a second read, if one had
        // been started, the time to show itself.
        QTest::qWait(300);
        QCOMPARE(ready.size(), 1);
        // Two requests, one ffmpeg start: the second request joined the read already under way.
        QCOMPARE(runner.starts, 1);
        QVERIFY(covers.cached(file) && covers.cached(file)->endsWith(QStringLiteral(".jpg")));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("mp3") << "song.mp3" << int(MediaKind::audio);
        QTest::newRow("capital FLAC") << "Live.FLAC" << int(MediaKind::audio);
        QTest::newRow("a sound theme's oga") << "bell.oga" << int(MediaKind::audio);
        QTest::newRow("opus") << "voce.opus" << int(MediaKind::audio);
        QTest::newRow("mkv") << "clip.mkv" << int(MediaKind::video);
        QTest::newRow("capital JPG") << "Photo.JPG" << int(MediaKind::image);
        QTest::newRow("text") << "notes.TXT" << int(MediaKind::other);
        QTest::newRow("bin") << "data.bin" << int(MediaKind::other);
        QTest::newRow("only in the middle") << "song.mp3.bak" << int(MediaKind::other);
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(LibraryScreenState::kindOf(name)), kind);
    }

    // Working files, parts and empty files stay out; the rest comes newest first and filters by
    // kind and name together.
    void listingAndFiltering()
    {
        put(QStringLiteral("song.mp3"), "abc", 30);
        put(QStringLiteral(".transfer-x"), "abc", 1);
        put(QStringLiteral("clip.mp4.part"), "abc", 1);
        put(QStringLiteral("a.wav"), "", 1);
        DownloadFolder::sonivraDir().mkpath(QStringLiteral("sub"));
        put(QStringLiteral("Live concert.mp4"), QByteArray(3565158, 'x'), 10);
        put(QStringLiteral("live.txt"), "text", 20);
        auto state = loaded();
        QCOMPARE(names(state->files()), (QStringList{"Live concert.mp4", "live.txt", "song.mp3"}));
        QCOMPARE(state->files()->data(state->files()->index(0), LibraryModel::SizeRole).toString(), QStringLiteral("3.4 MB"));

        state->setQuery(QStringLiteral("LIVE"));
        QCOMPARE(names(state->files()), (QStringList{"Live concert.mp4", "live.txt"}));
        state->setKindFilter(int(MediaKind::video));
        QCOMPARE(names(state->files()), QStringList{"Live concert.mp4"});
        state->setQuery(QString());
        state->setKindFilter(-1);
        QCOMPARE(state->files()->rowCount(), 3);

        // A big folder is filtered off the UI thread: the rows follow, and a keystroke's rows
        // that come after the next keystroke's are dropped.
        state->filterInBackgroundFrom = 0;
        state->setQuery(QStringLiteral("live"));
        state->setQuery(QStringLiteral("live."));
        QTRY_COMPARE(names(state->files()), QStringList{"live.txt"});
        QTest::qWait(50); // "live"'s rows, had they come last, would show two
        QCOMPARE(names(state->files()), QStringList{"live.txt"});
        state->setQuery(QString());
        QTRY_COMPARE(state->files()->rowCount(), 3);
    }

    // A search changes the rows in sight in place: the same rows show the new files, none is
    // made again, and the keyboard stays in the search box.
    void theRowsInSightStayAcrossASearch()
    {
        const QStringList names{"Alfa.mp3", "Beta.mp3", "Gama.mp3", "Delta.mp3", "Epsilon.mp3", "Zeta.mp3"};
        for (int i = 0; i < names.size(); ++i)
            put(names[i], "abc", 10 + i);
        QmlHarness harness;
        QQuickItem *root = libraryInStack(harness, 6);
        QVERIFY(root);
        const auto rowNames = [root] {
            QStringList shown;
            for (QQuickItem *row : QmlHarness::named(root, QStringLiteral("fileRow")))
                if (row->isVisible())
                    shown << row->property("name").toString();
            return shown;
        };
        QList<QQuickItem *> before = QmlHarness::named(root, QStringLiteral("fileRow"));
        QQuickItem *search = QmlHarness::findVisible(root, QStringLiteral("searchField"));
        QVERIFY(search);
        search->forceActiveFocus();
        QTest::keyClick(&harness.window(), 'z');
        QTRY_COMPARE(rowNames(), QStringList{"Zeta.mp3"});
        QVERIFY(before.contains(QmlHarness::named(root, QStringLiteral("fileRow")).first()));
        QTest::keyClick(&harness.window(), Qt::Key_Backspace);
        QTRY_COMPARE(rowNames().size(), 6);
        QCOMPARE(rowNames().first(), QStringLiteral("Alfa.mp3"));
        QVERIFY(search->hasActiveFocus());
    }

    // A folder that cannot be read keeps the list it had and says so; a newer load wins.
    void failedAndOverlappingLoads()
    {
        put(QStringLiteral("song.mp3"), "abc", 5);
        auto state = loaded();
        QCOMPARE(state->files()->rowCount(), 1);
        // A plain file takes the folder's place, so reading it as a folder fails whatever user
        // runs the tests; removed permissions would not stop root.
        const QString folder = DownloadFolder::folderPath();
        QDir(folder).removeRecursively();
        TestFiles::write(folder, "not a folder");
        const auto failed = runSync(state->load());
        // A folder that cannot be read is not an error of the load() call. The call ends well, and
        // the failure shows only in loadError(), beside the old list.
        QVERIFY2(failed.ok(), qPrintable(failed.errorText()));
        QCOMPARE(state->loadError(), QStringLiteral("Nu pot citi biblioteca. Verifică accesul la folder."));
        QCOMPARE(names(state->files()), QStringList{"song.mp3"});
        // The loading mark has to go after a failure too, or the page would seem to load forever.
        QVERIFY(!state->loading());

        // The plain file has to go first: no folder can be made at a path that a file occupies.
        QFile::remove(folder);
        DownloadFolder::sonivraDir().mkpath(QStringLiteral("."));
        put(QStringLiteral("a.mp3"), "abc", 5);
        // spawn() starts the load without waiting for it, so the next one can overtake it. b.mp3
        // is written in between: a list holding only a.mp3 at the end would mean that the older
        // load had the last word.
        Async::spawn(state->load()); // older: whatever it found is not published
        put(QStringLiteral("b.mp3"), "abc", 1);
        QVERIFY(runSync(state->load()).ok());
        QTRY_VERIFY(!state->loading());
        QCOMPARE(names(state->files()), (QStringList{"b.mp3", "a.mp3"}));
        // A load that succeeds also clears the message left by the failed one.
        QCOMPARE(state->loadError(), QString());
    }

    // Audio plays as a queue of every audio file, newest first, from the tapped one; the playing
    // file pauses and resumes; pictures and videos open the preview (a video pauses the music).
    void tapping()
    {
        const QString one = put(QStringLiteral("one.m4a"), tone, 30);
        const QString two = put(QStringLiteral("two.m4a"), tone, 20);
        put(QStringLiteral("pic.png"), "png?", 15);
        put(QStringLiteral("clip.mp4"), "mp4?", 12);
        const QString three = put(QStringLiteral("three.m4a"), tone, 10);
        auto state = loaded();
        state->setKindFilter(int(MediaKind::audio));
        QVERIFY(runSync(state->openFile(state->allFiles().at(3))).ok()); // two.m4a
        QStringList queued;
        for (const PlayerTrack &track : player->tracks())
            queued << track.title;
        QCOMPARE(queued, (QStringList{"three.m4a", "two.m4a", "one.m4a"}));
        QCOMPARE(player->current()->source, two);
        QTRY_VERIFY(player->playing());

        QVERIFY(runSync(state->openFile(state->allFiles().at(3))).ok());
        QVERIFY(!player->playing());
        QVERIFY(runSync(state->openFile(state->allFiles().at(3))).ok());
        QTRY_VERIFY(player->playing());

        QSignalSpy previews(state.get(), &LibraryScreenState::preview);
        QVERIFY(runSync(state->openFile(state->allFiles().at(2))).ok()); // pic.png
        QVERIFY(player->playing());
        QVERIFY(runSync(state->openFile(state->allFiles().at(1))).ok()); // clip.mp4
        QVERIFY(!player->playing());
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previews.at(1).at(0).toString(), QUrl::fromLocalFile(DownloadFolder::sonivraDir().filePath("clip.mp4")).toString());
        QCOMPARE(previews.at(1).at(2).toBool(), true);
        Q_UNUSED(one);
        Q_UNUSED(three);
    }

    void textFiles()
    {
        put(QStringLiteral("notes.TXT"), "Versuri: «ăîșț»", 3);
        put(QStringLiteral("bad.txt"), "\xff\xfe\x00", 2);
        put(QStringLiteral("data.bin"), "x", 1);
        auto state = loaded();
        QSignalSpy texts(state.get(), &LibraryScreenState::showText);
        QVERIFY(runSync(state->openFile(state->allFiles().at(0))).ok()); // data.bin: nothing
        QVERIFY(!runSync(state->openFile(state->allFiles().at(1))).ok()); // not UTF-8: an error, no page
        QVERIFY(runSync(state->openFile(state->allFiles().at(2))).ok());
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().at(0).toString(), QStringLiteral("notes.TXT"));
        QCOMPARE(texts.first().at(1).toString(), QStringLiteral("Versuri: «ăîșț»"));
    }

    // Deleting asks first; a second action meanwhile is ignored; the file the player is on closes
    // the player before it goes.
    void deleting()
    {
        const QString song = put(QStringLiteral("song.m4a"), tone, 5);
        auto state = loaded();
        QVERIFY(runSync(state->openFile(state->allFiles().at(0))).ok());
        QTRY_VERIFY(player->playing());
        QSignalSpy asked(state.get(), &LibraryScreenState::confirmDelete);
        QSignalSpy snacks(state.get(), &LibraryScreenState::snack);

        Async::spawn(state->runAction(QStringLiteral("delete"), state->allFiles().at(0)));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("song.m4a"));
        QVERIFY(state->isBusy(song));
        QVERIFY(state->files()->data(state->files()->index(0), LibraryModel::BusyRole).toBool());
        QVERIFY(runSync(state->runAction(QStringLiteral("mp3"), state->allFiles().at(0))).ok());
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(downloads->tasks().size(), 0);

        state->answerDelete(false);
        QTRY_VERIFY(!state->isBusy(song));
        QVERIFY(QFile::exists(song));

        Async::spawn(state->runAction(QStringLiteral("delete"), state->allFiles().at(0)));
        state->answerDelete(true);
        QTRY_VERIFY(!state->isBusy(song));
        QVERIFY(!QFile::exists(song));
        QVERIFY(!player->hasCurrent());
        QVERIFY(output.releases > 0);
        QCOMPARE(state->files()->rowCount(), 0);
    }

    // MP3 at 320 kbps through the download manager with real ffmpeg, named after the source; the
    // source's tags and embedded cover go with it (a video stream, which cannot be a cover, does not).
    void convertingToMp3_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("streams");
        QTest::addColumn<QString>("title"); // empty: none expected
        QTest::newRow("plain") << "a.b.m4a" << QStringList{"audio"} << "";
        QTest::newRow("tags and a cover") << "Piesă.m4a" << QStringList{"audio", "video"} << "Titlu „ă”";
        QTest::newRow("an MP3 with a cover") << "Veche.mp3" << QStringList{"audio", "video"} << "Titlu „ă”";
        QTest::newRow("a video stream") << "Film.m4a" << QStringList{"audio"} << "Titlu „ă”";
    }
    void convertingToMp3()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, streams);
        QFETCH(QString, title);
        const QString path = DownloadFolder::sonivraDir().filePath(source);
        const QString plain = home.filePath(QStringLiteral("plain.m4a"));
        const QString picture = home.filePath(QStringLiteral("cover.png"));
        const QStringList tags{"-metadata", "title=" + title, "-metadata", "artist=Ana"};
        if (QTest::currentDataTag() == QLatin1String("plain")) {
            put(source, tone, 5);
        } else if (QTest::currentDataTag() == QLatin1String("a video stream")) {
            QVERIFY(MediaFixtures::make(QStringList{"-f", "lavfi", "-i", "testsrc=size=64x64:d=1", "-f", "lavfi", "-i", "sine=d=1",
                                                    "-shortest", "-c:v", "mpeg4", "-c:a", "aac", "-f", "mp4"} + tags + QStringList{path}));
        } else {
            const bool mp3 = source.endsWith(QLatin1String(".mp3"));
            QVERIFY(MediaFixtures::tone(plain, 1, {"-c:a", "aac"}));
            QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=64x64", "-frames:v", "1", picture}));
            QVERIFY(MediaFixtures::make(QStringList{"-i", plain, "-i", picture, "-map", "0:a", "-map", "1:v"}
                                        + (mp3 ? QStringList{"-c:a", "libmp3lame", "-id3v2_version", "3"} : QStringList{"-c:a", "copy"})
                                        + QStringList{"-c:v", "mjpeg", "-disposition:v:0", "attached_pic"} + tags + QStringList{path}));
        }
        auto state = loaded();
        QSignalSpy snacks(state.get(), &LibraryScreenState::snack);
        QVERIFY(runSync(state->runAction(QStringLiteral("mp3"), state->allFiles().at(0))).ok());
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Convertesc în MP3 320 kbps pe dispozitiv…"));
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("MP3 salvat în bibliotecă."));
        const QString base = source.left(source.lastIndexOf(u'.'));
        QCOMPARE(names(state->files()), (QStringList{base + " (320 kbps).mp3", source}));
        const QString made = DownloadFolder::sonivraDir().filePath(base + " (320 kbps).mp3");
        QCOMPARE(MediaFixtures::streams(made), streams);
        const QJsonObject probed = MediaFixtures::probe(made);
        const QJsonObject found = probed.value("format").toObject().value("tags").toObject();
        QCOMPARE(found.value("title").toString(), title);
        QVERIFY(!found.contains("major_brand"));
        if (streams.size() > 1)
            QCOMPARE(probed.value("streams").toArray().at(1).toObject().value("disposition").toObject().value("attached_pic").toInt(), 1);
        QVERIFY(!state->isBusy(state->allFiles().at(1).path));
    }

    // "Inspiră o melodie" uploads the file as it is (MP3) and hands the reference on; "Taie / Pitch"
    // and "Karaoke" pause the music before their page opens.
    void inspireEditKaraoke()
    {
        TestServer server;
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server.url()));
        const QString reference = QStringLiteral("/files/") + QString(48, u'a') + QStringLiteral(".mp3");
        server.json(QStringLiteral("POST"), QStringLiteral("/app/api/upload"), 200, "{\"url\":\"" + reference.toUtf8() + "\"}");
        put(QStringLiteral("mine.mp3"), QByteArray(2048, 'm'), 10);
        const QString song = put(QStringLiteral("song.m4a"), tone, 5);
        auto state = loaded();
        QSignalSpy references(state.get(), &LibraryScreenState::referenceReady);
        QSignalSpy snacks(state.get(), &LibraryScreenState::snack);
        QVERIFY(runSync(state->runAction(QStringLiteral("inspire"), state->allFiles().at(1))).ok());
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Încarc referința audio…"));
        QCOMPARE(references.size(), 1);
        QCOMPARE(references.first().at(0).toString(), server.url(QStringLiteral("/app/api") + reference));
        QCOMPARE(references.first().at(1).toString(), QStringLiteral("mine.mp3"));
        QCOMPARE(snacks.last().first().toString(),
                 QStringLiteral("Referința a fost adăugată la Versuri. Creează versurile, apoi melodia."));
        QCOMPARE(server.received().first().query.value(QStringLiteral("ext")), QStringLiteral("mp3"));
        QCOMPARE(server.received().first().body.size(), 2048);

        // A refused upload: the failure's message, and the file is free again.
        server.json(QStringLiteral("POST"), QStringLiteral("/app/api/upload"), 413, R"({"error":"Prea mare."})");
        QVERIFY(runSync(state->runAction(QStringLiteral("inspire"), state->allFiles().at(1))).ok());
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Operația a eșuat: Prea mare."));
        QVERIFY(!state->isBusy(state->allFiles().at(1).path));

        QVERIFY(runSync(state->openFile(state->allFiles().at(0))).ok());
        QTRY_VERIFY(player->playing());
        QSignalSpy editors(state.get(), &LibraryScreenState::openEditor);
        QSignalSpy karaokes(state.get(), &LibraryScreenState::openKaraoke);
        QVERIFY(runSync(state->runAction(QStringLiteral("edit"), state->allFiles().at(0))).ok());
        QVERIFY(!player->playing());
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors.first().at(0).toString(), song);
        QCOMPARE(editors.first().at(2).toBool(), false);
        QVERIFY(runSync(state->runAction(QStringLiteral("karaoke"), state->allFiles().at(0))).ok());
        QCOMPARE(karaokes.size(), 1);
    }

    // A song's .lrc is part of the song: not a row of its own but a mark on the song's row; it goes
    // with the song's MP3 copy and when the song is deleted; "Caută versuri" finds lyrics for a
    // song saved before.
    void songsKeepTheirLyrics()
    {
        TestServer server;
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server.url());
        addresses.syncedLyricsSearchUrl = server.otherHostUrl(QStringLiteral("/api/search"));
        ServiceAddresses::overrideForTests(addresses);
        LyricsSyncService search(ServiceAddresses::current());
        SongLyrics songs(search, FFmpegRunner::current());
        keepLyricsWithSongs(*downloads, songs, nullptr);
        const QDir folder = DownloadFolder::sonivraDir();
        TestFiles::write(folder.filePath(QStringLiteral("Ton.m4a")), tone);
        const QByteArray lrc = "[ti:Ton]\n[00:00.50]Un vers\n";
        TestFiles::write(folder.filePath(QStringLiteral("Ton.lrc")), lrc);
        TestFiles::write(folder.filePath(QStringLiteral("Altceva.lrc")), lrc); // no song of that name: a file like any
        TestFiles::write(folder.filePath(QStringLiteral("Fără.m4a")), tone);

        auto state = std::make_unique<LibraryScreenState>(*downloads, *player, FFmpegRunner::current(), nullptr, &songs);
        QVERIFY(runSync(state->load()).ok());
        QStringList names;
        QList<bool> marks;
        for (const MediaFile &file : state->allFiles()) {
            names << file.name;
            marks << file.lyrics;
        }
        names.sort();
        QCOMPARE(names, (QStringList{"Altceva.lrc", "Fără.m4a", "Ton.m4a"}));
        const auto indexOf = [&state](const QString &name) {
            const QList<MediaFile> all = state->allFiles();
            return int(std::find_if(all.cbegin(), all.cend(), [&name](const MediaFile &f) { return f.name == name; }) - all.cbegin());
        };
        const int ton = indexOf(QStringLiteral("Ton.m4a"));
        QCOMPARE(state->files()->data(state->files()->index(ton), LibraryModel::LyricsRole).toBool(), true);

        // The MP3 copy: the song's lyrics beside it and in its frame, with no request.
        QVERIFY(runSync(state->runAction(QStringLiteral("mp3"), state->allFiles().at(ton))).ok());
        const QString copy = folder.filePath(QStringLiteral("Ton (320 kbps).mp3"));
        QTRY_COMPARE(TestFiles::readAll(SongLyrics::lrcPathOf(copy)), lrc);
        QTRY_VERIFY(runSync(songs.own(copy)).value.value_or(std::nullopt).has_value());
        QVERIFY(server.received().isEmpty());

        // "Caută versuri" for a song saved before.
        server.json("GET", "/api/search", 200, R"([{"trackName":"Fără","artistName":"x","duration":1,"syncedLyrics":"[00:00.20]Găsit"}])");
        QVERIFY(runSync(state->load()).ok());
        const MediaFile without = state->allFiles().at(indexOf(QStringLiteral("Fără.m4a")));
        QVERIFY(!without.lyrics);
        QSignalSpy snacks(state.get(), &LibraryScreenState::snack);
        QVERIFY(runSync(state->runAction(QStringLiteral("lyrics"), without)).ok());
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Versurile au fost salvate cu melodia."));
        QVERIFY(TestFiles::readAll(folder.filePath(QStringLiteral("Fără.lrc"))).contains("Găsit"));
        QVERIFY(state->allFiles().at(indexOf(QStringLiteral("Fără.m4a"))).lyrics);

        // Deleted, the song takes its .lrc along; the file of no song stays.
        QSignalSpy asked(state.get(), &LibraryScreenState::confirmDelete);
        auto deleting = runAsync(state->runAction(QStringLiteral("delete"), without));
        QTRY_COMPARE(asked.size(), 1);
        state->answerDelete(true);
        QTRY_VERIFY(deleting->done);
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("Fără.lrc"))));
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("Altceva.lrc"))));
    }

    void menus()
    {
        LyricsSyncService search(ServiceAddresses::current());
        SongLyrics songLyrics(search, nullptr);
        const auto actions = [&](const QString &kind) {
            QStringList list;
            const LibraryScreenState page(*downloads, *player, nullptr, nullptr, &songLyrics);
            for (const QVariant &entry : page.menuFor(kind))
                list << entry.toMap().value(QStringLiteral("action")).toString();
            return list;
        };
        QCOMPARE(actions(QStringLiteral("audio")), (QStringList{"mp3", "karaoke", "lyrics", "inspire", "edit", "share", "delete"}));
        QCOMPARE(actions(QStringLiteral("video")), (QStringList{"edit", "share", "delete"}));
        QCOMPARE(actions(QStringLiteral("image")), (QStringList{"share", "delete"}));
    }

    // Real media on the real Qt Multimedia backend: an MP4 becomes ready and plays from its
    // button; a file named .mp4 that is no video, and a damaged picture, say so instead of spinning.
    void previews()
    {
        const QString clip = DownloadFolder::sonivraDir().filePath("clip.mp4");
        QVERIFY(MediaFixtures::clip(clip, 2));
        const QString fake = put(QStringLiteral("fake.mp4"), "this is not a video", 5);
        const QString broken = put(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + "garbage", 5);

        QmlHarness harness(800, 600);
        QQuickItem *page = harness.load("MediaPreview { video: true }",
                                        {{QStringLiteral("source"), QUrl::fromLocalFile(clip).toString()},
                                         {QStringLiteral("title"), QStringLiteral("clip.mp4")}});
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(page, QStringLiteral("playButton")), 15000);
        QVERIFY(!QmlHarness::findVisible(page, QStringLiteral("videoLoading")));
        QObject *player = page->findChild<QObject *>(QStringLiteral("videoPlayer"));
        QCOMPARE(player->property("playbackState").toInt(), 0); // stopped: it waits for the user
        QmlHarness::click(QmlHarness::findVisible(page, QStringLiteral("playButton")));
        QTRY_VERIFY_WITH_TIMEOUT(player->property("position").toLongLong() > 200, 15000);
        QCOMPARE(QmlHarness::findVisible(page, QStringLiteral("playButton"))->property("tip").toString(), QStringLiteral("Pauză"));
        harness.shot(QStringLiteral("library-6-video"));

        // H.264 in AVI shows its picture (GStreamer's parsers from plugins-bad); a picture no
        // decoder knows is said, and its sound still plays.
        const QString avi = DownloadFolder::sonivraDir().filePath("h264.avi");
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=96x64:rate=15:duration=2", "-f", "lavfi", "-i",
                                     "sine=duration=2", "-c:v", "libx264", "-c:a", "mp3", "-shortest", avi}));
        const QString xvid = DownloadFolder::sonivraDir().filePath("xvid.avi");
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=96x64:rate=15:duration=2", "-f", "lavfi", "-i",
                                     "sine=duration=2", "-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "pcm_s16le", "-shortest", xvid}));
        QByteArray unknown = TestFiles::readAll(xvid);
        unknown.replace("XVID", "ZZZZ"); // a codec nothing decodes
        const QString odd = put(QStringLiteral("odd.avi"), unknown, 0);
        for (const QString &file : {avi, odd}) {
            QQuickItem *view = harness.load("MediaPreview { video: true }", {{QStringLiteral("source"), QUrl::fromLocalFile(file).toString()}});
            QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(view, QStringLiteral("playButton")), 15000);
            QmlHarness::click(QmlHarness::findVisible(view, QStringLiteral("playButton")));
            QObject *playing = view->findChild<QObject *>(QStringLiteral("videoPlayer"));
            QTRY_VERIFY_WITH_TIMEOUT(playing->property("position").toLongLong() > 200, 15000);
            const bool pictured = file == avi;
            QCOMPARE(playing->property("hasVideo").toBool(), pictured);
            QCOMPARE(QmlHarness::findVisible(view, QStringLiteral("videoOutput")) != nullptr, pictured);
            QCOMPARE(QmlHarness::findVisible(view, QStringLiteral("noPicture")) != nullptr, !pictured);
        }

        QQuickItem *notVideo = harness.load("MediaPreview { video: true }",
                                            {{QStringLiteral("source"), QUrl::fromLocalFile(fake).toString()}});
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(notVideo, QStringLiteral("previewMessage")), 15000);
        QCOMPARE(QmlHarness::findVisible(notVideo, QStringLiteral("previewMessage"))->property("text").toString(),
                 QStringLiteral("Acest format video nu poate fi redat pe dispozitiv."));
        QVERIFY(!QmlHarness::findVisible(notVideo, QStringLiteral("videoLoading")));

        // TikTok's slideshows and thumbnails are WebP pictures: shown like any other.
        const QString webp = DownloadFolder::sonivraDir().filePath("Imagine 1.webp");
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", "-c:v", "libwebp", webp}));
        QQuickItem *slide = harness.load("MediaPreview { video: false }", {{QStringLiteral("source"), QUrl::fromLocalFile(webp).toString()}});
        QTRY_COMPARE(slide->findChild<QObject *>(QStringLiteral("picture"))->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(slide->findChild<QObject *>(QStringLiteral("picture"))->property("sourceSize").toSize(), QSize(320, 240));
        QVERIFY(!QmlHarness::findVisible(slide, QStringLiteral("previewMessage")));

        // A photo taken with the camera on its side says so in its EXIF orientation (6: turned a
        // quarter clockwise): it shows upright, taller than wide.
        QImage stored(320, 240, QImage::Format_RGB32);
        stored.fill(Qt::darkCyan);
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QVERIFY(stored.save(&jpeg, "JPEG"));
        const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("\0\x01", 2) // one entry
                                + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + QByteArray(4, '\0');
        const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray photo = jpeg.data();
        photo.insert(2, QByteArray("\xff\xe1", 2) + char((exif.size() + 2) >> 8) + char((exif.size() + 2) & 0xff) + exif);
        const QString sideways = put(QStringLiteral("Portret.jpg"), photo, 0);
        QQuickItem *portrait = harness.load("MediaPreview { video: false }", {{QStringLiteral("source"), QUrl::fromLocalFile(sideways).toString()}});
        QObject *shown = portrait->findChild<QObject *>(QStringLiteral("picture"));
        QTRY_COMPARE(shown->property("status").toInt(), 1);
        QCOMPARE(QSizeF(shown->property("implicitWidth").toReal(), shown->property("implicitHeight").toReal()), QSizeF(240, 320));

        QQuickItem *picture = harness.load("MediaPreview { video: false }",
                                           {{QStringLiteral("source"), QUrl::fromLocalFile(broken).toString()}});
        QTRY_VERIFY(QmlHarness::findVisible(picture, QStringLiteral("previewMessage")));
        QCOMPARE(QmlHarness::findVisible(picture, QStringLiteral("previewMessage"))->property("text").toString(),
                 QStringLiteral("Imagine indisponibilă."));
        // Only the sound system's complaint (no sound server here), the damaged picture's and the
        // unknown codec's own.
        for (const QString &warning : QmlHarness::takeWarnings())
            QVERIFY2(warning.contains(QLatin1String("PulseAudio")) || warning.contains(QLatin1String("Failed to connect"))
                         || warning.contains(QLatin1String("broken.png")) || warning.contains(QLatin1String("No decoder available for type")),
                     qPrintable(warning));
    }

    // "Taie / Pitch" opens the editor on the file; saving there adds the edit to the library.
    void theEditorFromTheLibrary()
    {
        put(QStringLiteral("Melodie.m4a"), tone, 10);
        QmlHarness harness(900, 1300); // the whole editor in view
        QQuickItem *root = libraryInStack(harness);
        QVERIFY(root);
        QVERIFY(chooseFromMenu(harness, root, "action_edit"));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("saveButton")));
        QTRY_VERIFY(!root->property("busy").toBool()); // a page sliding in takes no clicks
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("fileName"))->property("text").toString(), QStringLiteral("Melodie.m4a"));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("rangeSlider"))->isEnabled()); // the duration is read
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("pitchTitle"))->property("text").toString(),
                 QStringLiteral("Pitch (ton): +0 semitonuri"));
        harness.shot(QStringLiteral("editor-1-audio"));
        // Nothing was changed in the editor: saving as it stands still makes a new file, with
        // "(edit)" added to the name and MP3 as the format.
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("messageBanner")), 20000);
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("messageBanner"))->property("message").toString(),
                 QStringLiteral("Salvat: Melodie (edit).mp3"));
        harness.shot(QStringLiteral("editor-2-saved"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("backButton")));
        // Two rows: the source, left in place, and the saved edit, which the library picked up by
        // itself.
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 2);
        // The editor's preview folders lie in the system's temporary folder and have to be gone
        // once its page is closed; the removal may finish a little later, hence the wait.
        QTRY_VERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("sonivra-preview-*")}, QDir::Dirs).isEmpty());
        for (const QString &warning : QmlHarness::takeWarnings())
            QVERIFY2(warning.contains(QLatin1String("PulseAudio")) || warning.contains(QLatin1String("Failed to connect")),
                     qPrintable(warning));
    }

    // "Karaoke" opens the karaoke view on the file, its lyrics found by the file's name; going back
    // lets go of it.
    void theKaraokeFromTheLibrary()
    {
        put(QStringLiteral("Ana - Mere (Official Video).m4a"), tone, 10);
        TestServer server;
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server.url());
        // The lyrics search has an address of its own beside the backend's, so it is pointed at
        // the test server separately; otherwise the search would not reach the answer prepared
        // below.
        addresses.syncedLyricsSearchUrl = server.otherHostUrl(QStringLiteral("/api/search"));
        ServiceAddresses::overrideForTests(addresses);
        server.json(QStringLiteral("GET"), QStringLiteral("/api/search"), 200,
                    R"([{"trackName":"Mere","artistName":"Ana","duration":10,"syncedLyrics":"[00:00.00]Unu\n[00:04.00]Doi"}])");
        QmlHarness harness(900, 900);
        QQuickItem *root = libraryInStack(harness);
        QVERIFY(root);
        QVERIFY(chooseFromMenu(harness, root, "action_karaoke"));
        // Lines are counted from 0, so line_1 is "Doi", the second one: both timed lines were read
        // from the answer.
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("line_1")), 20000);
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("fileName"))->property("text").toString(),
                 QStringLiteral("Ana - Mere (Official Video).m4a"));
        // The search drops the suffix and the "(Official Video)" remark and keeps the artist and
        // the title.
        QCOMPARE(server.receivedAt(QStringLiteral("/api/search")).first().query.value(QStringLiteral("q")), QStringLiteral("Ana - Mere"));
        // Taken while the karaoke page is on top of the stack. A QPointer turns null when its
        // object is destroyed, which is how the test sees, after going back, that the page's state
        // is really gone.
        QPointer<QObject> karaoke = root->property("currentItem").value<QObject *>()->property("screenState").value<QObject *>();
        QVERIFY(karaoke);
        QTRY_VERIFY(!root->property("busy").toBool());
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("closeButton")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("fileRow")));
        QTRY_VERIFY(!karaoke);
        SONIVRA_NO_QML_WARNINGS();
    }

    // From the keyboard alone in a short window: Tab enters the list on its current row, the
    // arrows walk the rows (each in sight and ringed), Enter plays, the menu key and Shift+F10 open
    // the row's menu, Tab reaches the row's menu button and then leaves the list; a menu or the
    // delete question closed with Esc gives the focus back where it was.
    void theKeyboard()
    {
        for (int n = 0; n < 12; ++n)
            put(QStringLiteral("piesa %1.m4a").arg(n, 2, 10, QLatin1Char('0')), tone, 100 - n); // newest last
        QmlHarness harness(700, 560);
        QQuickItem *root = libraryInStack(harness, 12, true);
        QVERIFY(root);
        QQuickItem *window = harness.window().contentItem();
        const auto isRow = [](QQuickItem *item) { return item->objectName() == QLatin1String("fileRow"); };
        const auto focused = [&] { return harness.window().activeFocusItem(); };
        const auto ringed = [](QQuickItem *item) {
            for (QQuickItem *ring : QmlHarness::named(item, QStringLiteral("focusRing")))
                if (ring->parentItem() == item)
                    return ring->isVisible();
            return false;
        };

        QQuickItem *row = harness.tabUntil(isRow, 20);
        QVERIFY(row);
        QCOMPARE(row->property("name").toString(), QStringLiteral("piesa 11.m4a"));
        QVERIFY(ringed(row));
        for (int n = 10; n >= 0; --n) {
            QTest::keyClick(&harness.window(), Qt::Key_Down);
            QTRY_VERIFY(isRow(focused()) && focused() != row);
            row = focused();
            QCOMPARE(row->property("name").toString(), QStringLiteral("piesa %1.m4a").arg(n, 2, 10, QLatin1Char('0')));
            QTRY_VERIFY2(QmlHarness::inSight(row), qPrintable(row->property("name").toString()));
            QVERIFY(ringed(row));
        }
        QTest::keyClick(&harness.window(), Qt::Key_Up);
        QTRY_COMPARE(focused()->property("name").toString(), QStringLiteral("piesa 01.m4a"));
        row = focused();

        // Enter plays the row's song, as a tap does.
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(player->current());
        QCOMPARE(player->current()->title, QStringLiteral("piesa 01.m4a"));
        QCOMPARE(focused(), row);

        // The menu from the row, two ways; Esc gives the focus back to the row.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(&harness.window(), key, modifiers);
            QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("action_delete")));
            QTest::keyClick(&harness.window(), Qt::Key_Escape);
            QTRY_VERIFY(!QmlHarness::findVisible(window, QStringLiteral("action_delete")));
            QTRY_COMPARE(focused(), row);
            QVERIFY(ringed(row));
        }

        // The delete question from the menu's last entry, answered "no" with Esc: the row keeps
        // the focus and its file.
        QTest::keyClick(&harness.window(), Qt::Key_Menu);
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("action_delete")));
        while (!focused() || focused()->objectName() != QLatin1String("action_delete"))
            QTest::keyClick(&harness.window(), Qt::Key_Down);
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("confirmDelete")));
        QTest::keyClick(&harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(!root->findChild<QObject *>(QStringLiteral("deleteDialog"))->property("visible").toBool());
        QTRY_COMPARE(focused(), row);
        QVERIFY(QFile::exists(DownloadFolder::sonivraDir().filePath("piesa 01.m4a")));

        // Tab: the row's menu button, in sight; Space opens its menu, Esc comes back to it.
        QTest::keyClick(&harness.window(), Qt::Key_Tab);
        QQuickItem *button = focused();
        QCOMPARE(button->objectName(), QStringLiteral("menuButton"));
        QVERIFY(QmlHarness::inSight(button));
        QTest::keyClick(&harness.window(), Qt::Key_Space);
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("action_delete")));
        QTest::keyClick(&harness.window(), Qt::Key_Escape);
        QTRY_COMPARE(focused(), button);
        // Shift+Tab goes back to the row; Tab, Tab leaves the list; Shift+Tab comes back the same way.
        QTest::keyClick(&harness.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), row);
        QTest::keyClick(&harness.window(), Qt::Key_Tab);
        QCOMPARE(focused(), button);
        QTest::keyClick(&harness.window(), Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("below"));
        QTest::keyClick(&harness.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), button);
        QTest::keyClick(&harness.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), row);
        // Down from there walks on, the list's place in sight.
        QTest::keyClick(&harness.window(), Qt::Key_Down);
        QTRY_VERIFY(isRow(focused()) && focused() != row);
        QVERIFY(QmlHarness::inSight(focused()));
        harness.shot(QStringLiteral("library-6-keyboard"));

        // A reload that brings a new file keeps the focus on the same file; deleting it from the
        // keyboard puts the focus on the row that took its place.
        QCOMPARE(focused()->property("name").toString(), QStringLiteral("piesa 00.m4a"));
        put(QStringLiteral("nouă.m4a"), tone, 1);
        QQuickItem *page = QmlHarness::findVisible(root, QStringLiteral("fileList"));
        while (page && !page->property("screenState").isValid())
            page = page->parentItem();
        QVERIFY(page);
        QMetaObject::invokeMethod(page->property("screenState").value<QObject *>(), "reload");
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("fileList"))->property("count").toInt(), 13);
        QTRY_VERIFY(isRow(focused()) && focused()->property("name").toString() == QLatin1String("piesa 00.m4a"));
        QTest::keyClick(&harness.window(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("action_delete")));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("action_mp3")); // the first entry, highlighted
        while (focused()->objectName() != QLatin1String("action_delete"))
            QTest::keyClick(&harness.window(), Qt::Key_Down);
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("confirmDelete")));
        while (focused()->objectName() != QLatin1String("confirmDelete"))
            QTest::keyClick(&harness.window(), Qt::Key_Tab);
        QTest::keyClick(&harness.window(), Qt::Key_Space);
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("fileList"))->property("count").toInt(), 12);
        QVERIFY(!QFile::exists(DownloadFolder::sonivraDir().filePath("piesa 00.m4a")));
        QTRY_VERIFY(isRow(focused()) && focused()->property("name").toString() == QLatin1String("piesa 01.m4a"));
        QVERIFY(ringed(focused()));
        SONIVRA_NO_QML_WARNINGS();
    }

    // The page as the application builds it: rows, a chip, the menu, the delete question, a picture.
    void thePage()
    {
        put(QStringLiteral("Piesa de vară.m4a"), tone, 40);
        put(QStringLiteral("Concert.mp4"), QByteArray(2 * 1048576, 'v'), 30);
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(0x3355cc));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        put(QStringLiteral("Copertă.png"), png, 20);
        put(QStringLiteral("versuri.txt"), "La la la", 10);
        put(QStringLiteral("date.bin"), "x", 5);

        QmlHarness harness(900, 800);
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        given.player = player.get();
        Root::provide(&harness.engine(), given);
        // The application's dark theme, which menus and dialogs take from their page.
        QQuickItem *root = harness.load("import QtQuick.Controls.Material\n"
                                        "PageStack {\n"
                                        "  Material.theme: Material.Dark\n"
                                        "  initialItem: LibraryScreen {}\n"
                                        "  SnackBar { id: bar; objectName: 'snackBar' }\n"
                                        "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }");
        QVERIFY(root);
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 5);
        harness.shot(QStringLiteral("library-1-wide"));
        harness.resize(420, 800);
        harness.shot(QStringLiteral("library-2-narrow"));
        harness.resize(900, 800);

        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("chipImagini")));
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 1);
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("chipToate")));
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 5);

        // The menu of the newest file (date.bin): share and delete; delete asks first. Menus and
        // dialogs open above the page, in the window's overlay.
        QQuickItem *window = harness.window().contentItem();
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("menuButton")));
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("action_delete")));
        QVERIFY(QmlHarness::findVisible(window, QStringLiteral("action_share")));
        QVERIFY(!QmlHarness::findVisible(window, QStringLiteral("action_mp3")));
        harness.shot(QStringLiteral("library-3-menu"));
        QmlHarness::click(QmlHarness::findVisible(window, QStringLiteral("action_delete")));
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("confirmDelete")));
        harness.shot(QStringLiteral("library-4-delete"));
        QmlHarness::click(QmlHarness::findVisible(window, QStringLiteral("confirmDelete")));
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 4);
        QVERIFY(!QFile::exists(DownloadFolder::sonivraDir().filePath("date.bin")));
        QTRY_VERIFY(!root->findChild<QObject *>(QStringLiteral("deleteDialog"))->property("visible").toBool());

        // The picture opens in the preview.
        QQuickItem *picture = nullptr;
        for (QQuickItem *row : QmlHarness::named(root, QStringLiteral("fileRow")))
            if (row->property("name").toString() == QStringLiteral("Copertă.png"))
                picture = row;
        QVERIFY(picture);
        QmlHarness::click(picture);
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("imageViewport")));
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("picture"))->property("status").toInt(), 1); // Ready
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("pageTitle"))->property("text").toString(), QStringLiteral("Copertă.png"));
        harness.shot(QStringLiteral("library-5-image"));
        QTRY_VERIFY(!root->property("busy").toBool()); // a page sliding in takes no clicks
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("backButton")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("fileList")));
        SONIVRA_NO_QML_WARNINGS();
    }
};

// The test class is declared in this source file and not in a header, so the code moc generates
// for it has to be included here, after the class.
SONIVRA_QML_TEST_MAIN(TestLibraryScreen)
#include "tst_library_screen.moc"
