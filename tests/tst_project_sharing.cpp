// One saved project changed from two pages at once: the lyrics page and the project page (or two
// project pages) over one lyrics library in a real store, the services on a local HTTPS server.
// Whatever the order, every change of both pages is in the store when it is read again.

#include "core/network/api_client.h"
#include "core/platform/share_sheet.h"
#include "core/service_addresses.h"
#include "features/lyrics/lyrics_screen_state.h"
#include "features/lyrics/project_screen_state.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <httplib.h>

namespace {

// Lets the JSON below be written without escaped quotes: {'text':'Waves'} becomes
// {"text":"Waves"}. Every apostrophe is replaced, so the texts themselves cannot contain one.
QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

// Used for the audio the server hands out, for the addresses songEndpoint() puts in its answers
// and for songUrl(), which must all agree.
const QString songUrlPath = QStringLiteral("/songs/1.mp3");

} // namespace

// init() builds a new server, store and set of services for every test and every data row. The
// pages belong to the test functions and refer to the library and the player, so they are gone
// before cleanup() releases those.
class TestProjectSharing : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<TestStore> store;
    FakeAudioOutput output;
    std::unique_ptr<AppPlayer> player;
    std::unique_ptr<LyricsLibrary> library;
    std::unique_ptr<DownloadService> downloads;
    // While false, a poll is answered without songs and the job stays under way, which lets a test
    // act in the middle of it. It is atomic and shared because the server's handler reads it
    // outside the test's own flow and keeps its own reference.
    std::shared_ptr<std::atomic<bool>> songsReady = std::make_shared<std::atomic<bool>>(true);
    // The number of the latest job. A poll answers with this number whatever task it asks about,
    // so a test that resumes a job without starting one has to set it.
    std::shared_ptr<std::atomic<int>> jobs = std::make_shared<std::atomic<int>>(0);

    std::unique_ptr<LyricsScreenState> lyricsPage()
    {
        auto page = std::make_unique<LyricsScreenState>(*library, *player, downloads.get(), std::make_unique<LyricsService>(*client),
                                                        std::make_unique<MusicService>(*client, Preferences::process()));
        // Polls every 20 ms, so a job that is ready ends quickly; set here, before any job can
        // start.
        page->song()->music().pollInterval = std::chrono::milliseconds(20);
        return page;
    }
    // `id` must be in the library already, as the result of find() is used directly. The page
    // starts from the project as stored at this moment, which is what makes its copy go stale when
    // another page changes the project.
    std::unique_ptr<ProjectScreenState> projectPage(const QString &id)
    {
        auto page = std::make_unique<ProjectScreenState>(*library->find(id), *library, *player, ShareSheet::current());
        page->editOrSave(); // open for editing: its fields are filled now
        return page;
    }
    // The query alone tells the songs apart; the audio behind them is the same. songUrl(2) has to
    // equal the address songEndpoint() builds for job 2.
    QString songUrl(int n) const { return server->otherHostUrl(songUrlPath) + QStringLiteral("?v=%1").arg(n); }

    // Every job makes one song, numbered after the job.
    void songEndpoint()
    {
        // Worked out beforehand and captured by value, like the two shared pointers, so the
        // handler does not reach back into the test object.
        const QString base = server->otherHostUrl(songUrlPath);
        server->route("POST", "/app/legacy/api/ai/music/v29", [ready = songsReady, jobs = jobs, base](const httplib::Request &req, httplib::Response &res) {
            const QString action = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value("action").toString();
            // One address serves the whole exchange, told apart by "action": registering gives a
            // key, generating starts a job, and anything else is taken as a poll.
            if (action == "register") {
                res.set_content(R"({"key":"k"})", "application/json");
            } else if (action == "generate") {
                // Counts up first, so the first job after init() is 1 and its task "t1".
                const int job = ++*jobs;
                res.set_content(QStringLiteral(R"({"success":true,"data":{"taskId":"t%1"}})").arg(job).toStdString(), "application/json");
            } else {
                // Both places marked %1 take the job's number: job 2 gives the title "Varianta 2"
                // and an address ending in "?v=2".
                const QString body = QStringLiteral(R"({"data":{"response":{"sunoData":[{"title":"Varianta %1","audioUrl":"%2?v=%1"}]}}})")
                                         .arg(jobs->load()).arg(base);
                // An empty object names no songs, so the page goes on polling.
                res.set_content(ready->load() ? body.toStdString() : std::string("{}"), "application/json");
            }
        });
    }

private slots:
    void initTestCase()
    {
        // Done before init() empties the download folder, which has to be found under the
        // temporary home and not under the user's.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }

    void init()
    {
        // Every row generates the same title, "Marea", so files saved by one row must not be there
        // to meet those of the next.
        QDir(DownloadFolder::folderPath()).removeRecursively();
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        addresses.lyricsWorkerBase = server->otherHostUrl(QStringLiteral("/worker"));
        // The client and the download service below are built from the current addresses, so the
        // override has to come first.
        ServiceAddresses::overrideForTests(addresses);
        client = std::make_unique<ApiClient>(ServiceAddresses::current());
        store = std::make_unique<TestStore>();
        store->delay = std::chrono::milliseconds(2); // pages and writes overlap as on a real disk
        player = std::make_unique<AppPlayer>(&output, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        library = std::make_unique<LyricsLibrary>(Preferences::process());
        QVERIFY(runSync(library->load()).ok());
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        // Both outlive a single test and are put back here. The expected songUrl(1) relies on each
        // test's first job being number 1.
        songsReady->store(true);
        jobs->store(0);
        server->json("POST", "/worker", 200, json("{'title':'Marea','text':'Valuri'}"));
        server->json("POST", "/worker/translate", 200, json("{'text':'Waves'}"));
        // Only the beginning looks like a picture; the rest is filler.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'j');
        server->route("POST", "/worker/cover", [jpeg](const httplib::Request &, httplib::Response &res) {
            res.set_content(jpeg.toStdString(), "image/jpeg");
        });
        // Registered without a query, so the one file stands behind songUrl(1), songUrl(2) and so
        // on.
        server->bytes(songUrlPath, QByteArray("ID3") + QByteArray(4000, 'm'), {.contentType = "audio/mpeg"});
        songEndpoint();
    }

    // Downloads still running are waited for first. The server goes last, since the client and the
    // services are the ones that talk to it.
    void cleanup()
    {
        QTRY_COMPARE(downloads->running(), 0);
        downloads.reset();
        library.reset();
        player.reset();
        store.reset();
        client.reset();
        server.reset();
    }

    // Each row: the pages' actions in order ("open …" opens a project page for editing, its
    // fields filled from the project at that moment). Then the store is read again.
    void twoPagesOneProject_data()
    {
        // The steps are plain strings matched against the branches in twoPagesOneProject(), where
        // an unknown one fails the test. Each is checked against the final project, so a row
        // cannot combine two that write the same field differently, such as "lyrics: edit" and
        // "project: text".
        QTest::addColumn<QStringList>("steps");
        // The open project page knows no translation when it saves its text; its save must not
        // write that absence back.
        QTest::newRow("the lyrics page translates under an open project page")
            << QStringList{"open project", "lyrics: translate", "project: text"};
        // The other way round: the lyrics page generated the old text, and adding a translation
        // must not bring it back.
        QTest::newRow("a lyric edited on the project page, then translated on the lyrics page")
            << QStringList{"open project", "project: text", "lyrics: translate"};
        QTest::newRow("saved on the lyrics page after an edit on the project page")
            << QStringList{"open project", "project: text", "lyrics: save"};
        // The cover arrives after the title field was filled, so saving the title must leave the
        // cover path alone.
        QTest::newRow("a cover made while the project page edits the title")
            << QStringList{"open project", "lyrics: cover", "project: title"};
        QTest::newRow("songs that arrive while the project page edits")
            << QStringList{"open project", "lyrics: song", "project: text"};
        // Here the project page opens with the song already there but without a file. The path is
        // added behind its back and must survive its save.
        QTest::newRow("a song saved while the project page edits the translation")
            << QStringList{"lyrics: song", "open project", "lyrics: save song", "project: translation"};
        // The project page's title and text fields still hold the old words when it saves. Only
        // the translation was changed there, so only that may be written.
        QTest::newRow("the lyrics page edits, the project page adds a translation")
            << QStringList{"open project", "lyrics: edit", "project: translation"};
        // Both pages are opened before either saves, so each holds a copy without the other's
        // change.
        QTest::newRow("two project pages, a field each")
            << QStringList{"open project", "open project 2", "project 2: translation", "project: title"};
    }
    // The lyrics page makes the project, then the row's steps run one after another, each finished
    // before the next begins. The result is read through a second library, step by step compared
    // with `seen`, and finally against what each open page shows.
    void twoPagesOneProject()
    {
        QFETCH(QStringList, steps);
        auto lyrics = lyricsPage();
        lyrics->setTheme(QStringLiteral("marea"));
        QVERIFY(runSync(lyrics->generateLyrics()).ok());
        // Generating the lyrics already puts the project in the library, which is why
        // projectPage() can find it by this id.
        const QString id = *lyrics->projectId();
        std::unique_ptr<ProjectScreenState> project, project2;
        // Watches the list of songs for the rest of the test and fails it if the model's signals
        // and its rows disagree.
        QAbstractItemModelTester variants(lyrics->song()->variants(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // What each action leaves in the project.
        const QHash<QString, std::function<bool(const SavedLyric &)>> seen{
            {"lyrics: translate", [](const SavedLyric &p) { return p.translation == QStringLiteral("Waves"); }},
            {"lyrics: edit", [](const SavedLyric &p) { return p.title == QStringLiteral("Marea nouă") && p.text == QStringLiteral("Valuri noi"); }},
            {"lyrics: cover", [](const SavedLyric &p) { return p.coverPath && p.coverPath->endsWith(QStringLiteral("Marea - cover.jpg")); }},
            {"lyrics: song", [this](const SavedLyric &p) { return p.songs.size() == 1 && p.songs[0].value("url") == songUrl(1); }},
            {"lyrics: save song", [](const SavedLyric &p) { return p.songs.size() == 1 && p.songs[0].value("path").has_value(); }},
            {"lyrics: save", [](const SavedLyric &) { return true; }},
            {"project: title", [](const SavedLyric &p) { return p.title == QStringLiteral("Titlu din proiect"); }},
            {"project: text", [](const SavedLyric &p) { return p.text == QStringLiteral("Vers din proiect"); }},
            {"project: translation", [](const SavedLyric &p) { return p.translation == QStringLiteral("Traducere din proiect"); }},
            {"project 2: translation", [](const SavedLyric &p) { return p.translation == QStringLiteral("Traducere din proiect"); }},
        };
        // Changes one field and saves, true only if the save succeeded and the page left editing.
        // A page from projectPage() is already being edited, and calling editOrSave() on it would
        // save instead, so it is called only when the page is not in editing.
        const auto edit = [](ProjectScreenState &page, void (ProjectScreenState::*set)(const QString &), const QString &value) {
            if (!page.editing())
                page.editOrSave();
            (page.*set)(value);
            return runSync(page.save()).ok() && !page.editing();
        };
        for (const QString &step : steps) {
            if (step == "open project") {
                project = projectPage(id);
            } else if (step == "open project 2") {
                project2 = projectPage(id);
            } else if (step == "lyrics: translate") {
                QVERIFY(runSync(lyrics->translate(QStringLiteral("English"), lyrics->requestCounter())).ok());
            } else if (step == "lyrics: edit") {
                QVERIFY(runSync(lyrics->saveEdit(QStringLiteral("Marea nouă"), QStringLiteral("Valuri noi"))).ok());
            } else if (step == "lyrics: cover") {
                QVERIFY(runSync(lyrics->drawCover()).ok());
            } else if (step == "lyrics: song") {
                QVERIFY(runSync(lyrics->song()->createSong()).ok());
                // createSong() can end with an ok outcome and still have failed, as
                // theSectionIsNeverLeftBusy() shows, so the error text is looked at too.
                QCOMPARE(lyrics->error(), QString());
            } else if (step == "lyrics: save song") {
                // Gives nothing to wait on; the save is over when the song's address turns up
                // among the saved paths.
                lyrics->song()->save(0);
                QTRY_VERIFY_WITH_TIMEOUT(lyrics->song()->savedPaths().contains(songUrl(1)), 20000);
            } else if (step == "lyrics: save") {
                QVERIFY(runSync(lyrics->keepInLibrary()).ok());
            } else if (step == "project: title") {
                QVERIFY(edit(*project, &ProjectScreenState::setTitleField, QStringLiteral("Titlu din proiect")));
            } else if (step == "project: text") {
                QVERIFY(edit(*project, &ProjectScreenState::setTextField, QStringLiteral("Vers din proiect")));
            } else if (step == "project: translation") {
                QVERIFY(edit(*project, &ProjectScreenState::setTranslationField, QStringLiteral("Traducere din proiect")));
            } else if (step == "project 2: translation") {
                QVERIFY(edit(*project2, &ProjectScreenState::setTranslationField, QStringLiteral("Traducere din proiect")));
            } else {
                // Catches a misspelt step, which would otherwise pass without doing anything.
                QFAIL(qPrintable(step));
            }
        }
        QTRY_COMPARE(downloads->running(), 0);

        // Loaded from the store by itself, so the checks see what was written and not what
        // `library` holds in memory.
        LyricsLibrary again(Preferences::process()); // the next run
        QVERIFY(runSync(again.load()).ok());
        const std::optional<SavedLyric> stored = again.find(id);
        QVERIFY(stored);
        // Still one project: no page may have saved its version as a second one.
        QCOMPARE(again.items().size(), 1);
        for (const QString &step : steps) {
            // Opening a page changes nothing and has no entry in `seen`. For "open project",
            // "lyrics: cover", "project: title", both the cover and the title must be in the one
            // stored project.
            if (seen.contains(step))
                QVERIFY2(seen[step](*stored), qPrintable(step + QStringLiteral(" is lost: ") + stored->toJson()));
        }
        // Every page open shows the project as it is stored.
        QCOMPARE(lyrics->resultTitle(), stored->title);
        QCOMPARE(lyrics->resultLyrics(), stored->text);
        // A project without a translation is shown as an empty text.
        QCOMPARE(lyrics->translation(), stored->translation.value_or(QString()));
        QCOMPARE(lyrics->song()->songList().size(), stored->songs.size());
        // Rows without a project page, or with only one, leave these pointers null. A page that is
        // open must have followed the other page's changes, not just kept its own.
        for (ProjectScreenState *page : {project.get(), project2.get()}) {
            if (page)
                QCOMPARE(page->project(), *stored);
        }
    }

    // A song job resumed from its record adds its songs to the project the record names: the
    // earlier songs and their files stay, and the title the user gave since is kept. Songs made
    // again ("Regenerează melodia") come after them, and a save while that job runs keeps them.
    void resumedAndRegeneratedSongsAddUp()
    {
        SavedLyric project;
        project.id = QStringLiteral("p1");
        project.title = QStringLiteral("Titlul meu");
        project.text = QStringLiteral("Vers schimbat de mine");
        project.ts = 1;
        // Gives the project its earlier song, with an address and a file; it is expected to stay
        // first in the list throughout.
        project.setSongPath(QStringLiteral("https://s.example/old.mp3"), QStringLiteral("/muzica/veche.mp3"), QStringLiteral("Veche"));
        QVERIFY(runSync(library->upsert(project)).ok());
        store->put("deepsongKey", "k");
        // The job is resumed, not started, so nothing has counted it. With 1 here the poll answers
        // songUrl(1), and the regenerated job becomes 2.
        jobs->store(1);
        // The record's title and words differ on purpose from the project's, so the checks show
        // whose are kept. Only "projectId" ties the two together.
        store->put("pendingSongV1", QStringLiteral(R"({"provider":"v29","taskId":"t1","title":"Titlul de atunci",)"
                                                  R"("lyrics":"Versul de atunci","createdAt":1,"projectId":"p1"})"));
        auto lyrics = lyricsPage();
        QAbstractItemModelTester variants(lyrics->song()->variants(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(runSync(lyrics->song()->resumeSong()).ok());
        // The new page had no project of its own; it takes the one the record names.
        QCOMPARE(*lyrics->projectId(), QStringLiteral("p1"));
        QCOMPARE(lyrics->resultTitle(), QStringLiteral("Titlul meu"));
        // Looks the project up anew on each call, so every check sees its present state.
        const auto stored = [this] { return *library->find(QStringLiteral("p1")); };
        QCOMPARE(stored().title, QStringLiteral("Titlul meu"));
        QCOMPARE(stored().songs.size(), 2);
        QCOMPARE(stored().songs[0].value("path"), std::optional<QString>(QStringLiteral("/muzica/veche.mp3")));
        QCOMPARE(stored().songs[1].value("url"), std::optional<QString>(songUrl(1)));
        // The page lists the project's earlier song beside the one that has just arrived.
        QCOMPARE(lyrics->song()->variants()->rowCount(), 2);

        // Made again: the page saves while the job runs; nothing made before is dropped.
        songsReady->store(false);
        // Started without being awaited, because the save below has to fall while the job is
        // running.
        auto regenerated = runAsync(lyrics->song()->createSong());
        // Once this status shows, the job is being polled, and with songsReady false it cannot
        // finish yet.
        QTRY_VERIFY_WITH_TIMEOUT(lyrics->song()->status().startsWith(QStringLiteral("Se compune")), 20000);
        QVERIFY(runSync(lyrics->keepInLibrary()).ok());
        // The save wrote the two songs known so far; the regenerated one is not there yet.
        QCOMPARE(stored().songs.size(), 2);
        // The new record names the project too.
        QCOMPARE(QJsonDocument::fromJson(store->value("pendingSongV1")->toUtf8()).object().value("projectId").toString(), QStringLiteral("p1"));
        // The next poll now finds the songs and the job can end.
        songsReady->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(regenerated->done, 20000);
        // `done` only says that the call has ended; an empty error says it ended well.
        QCOMPARE(lyrics->error(), QString());
        // The earlier song, the resumed one and the regenerated one, in that order.
        QCOMPARE(stored().songs.size(), 3);
        QCOMPARE(stored().songs[0].value("path"), std::optional<QString>(QStringLiteral("/muzica/veche.mp3")));
        QCOMPARE(stored().songs[2].value("url"), std::optional<QString>(songUrl(2)));
        QCOMPARE(stored().title, QStringLiteral("Titlul meu"));
    }

    // A store that cannot be read when the job has ended does not leave the section busy for good.
    void theSectionIsNeverLeftBusy()
    {
        // The lyrics are generated while the store can still be read; reads start failing only
        // once there is a project to make a song for.
        auto lyrics = lyricsPage();
        lyrics->setTheme(QStringLiteral("marea"));
        QVERIFY(runSync(lyrics->generateLyrics()).ok());
        lyrics->song()->setReferenceUrl(QStringLiteral("https://r.example/files/a.mp3?expires=1"));
        store->failReads = true;
        // The outcome is ok although no song is made: the page reports the trouble through
        // error(), and busy() has to be false again by then.
        QVERIFY(runSync(lyrics->song()->createSong()).ok());
        QVERIFY(!lyrics->song()->busy());
        QCOMPARE(lyrics->error(), QStringLiteral("Referința a expirat. Alege din nou „Inspiră” din Bibliotecă."));
        // Set up after createSong(), so that it counts only what resumeSong() announces.
        QSignalSpy snacks(lyrics.get(), &LyricsScreenState::snack);
        QVERIFY(runSync(lyrics->song()->resumeSong()).ok());
        QVERIFY(!lyrics->song()->busy());
        QCOMPARE(snacks.size(), 1); // the read's own message
        store->failReads = false;
    }
};

QTEST_MAIN(TestProjectSharing)
#include "tst_project_sharing.moc"
