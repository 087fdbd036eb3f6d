// The Universal page on the local HTTPS server, which plays the backend (analysis, conversion
// jobs and their files), the TikTok resolver and the media host: its state, then the page.

#include "core/app_settings.h"
#include "core/language.h"
#include "core/network/api_client.h"
#include "core/platform/ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "features/universal/universal_screen_state.h"
#include "root/instances.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/incoming/incoming_share.h"
#include "services/ytdlp/yt_dlp_pipeline.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_host.h"
#include "support/test_server.h"
#include "support/test_store.h"
#include "support/transfer_arranging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <httplib.h>

using namespace std::chrono_literals;

namespace {

// Lets the answers below be written with single quotes. Each apostrophe becomes a double quote, so
// a text that contains one would break the JSON.
QByteArray json(const QString &text) { return text.toUtf8().replace('\'', '"'); }

// Hidden entries are left out because QDir::Hidden is not asked for, and a file still at zero
// bytes does not count as saved. Sorting makes the result independent of the directory order:
// "Concert (yt-dlp).mp4" comes before "Concert live.mp3" because "(" sorts before "l".
QStringList savedFiles()
{
    QStringList names;
    for (const QFileInfo &file : DownloadFolder::sonivraDir().entryInfoList(QDir::Files))
        if (file.size() > 0)
            names << file.fileName();
    names.sort();
    return names;
}

// Every entry of the Sonivra folder, hidden ones too: what a save leaves behind.
QStringList everythingInFolder()
{
    // Folders are listed too, so a staging folder left behind by yt-dlp shows up here although
    // savedFiles() would miss it.
    QStringList names = DownloadFolder::sonivraDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The "+" in the query is deliberate: form decoding would turn it into a space, so a request that
// fails to escape it arrives with a different link.
const QString concert = QStringLiteral("https://www.instagram.com/reel/C0ncert/?igsh=a+b");
const QString post = QStringLiteral("https://vm.tiktok.com/ZM123/");

} // namespace

class TestUniversalScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // A real MP4 and MP3, kept in memory both to be served as downloads and to be compared with
    // what was saved.
    QByteArray clip, song;
    QString ytDlpArgs; // what the yt-dlp stand-in was last given; ".out": the file it finished
    AppSettings settings; // the second road on, tags off: saved bytes are the stand-in's own
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<DownloadService> downloads;

    // The backend converts a job in two polls, then serves `bytes` as the job's file.
    void backendConverts(const QByteArray &bytes)
    {
        // Start names the job, status reports on it and file delivers it. The three routes have to
        // be registered before a save begins.
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"j1"})");
        // The handler outlives this function and runs on the server's threads, so the counter is
        // shared by pointer and atomic. A new call starts from zero: the first poll answers 50
        // percent, the second says done.
        auto polls = std::make_shared<std::atomic<int>>(0);
        server->route(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"),
                      [polls](const httplib::Request &, httplib::Response &res) {
                          const bool done = ++*polls >= 2;
                          res.set_content(done ? R"({"state":"done"})" : R"({"state":"running","percent":50})",
                                          "application/json");
                      });
        server->bytes(QStringLiteral("/app/api/grab/file"), bytes, {.contentType = "video/mp4", .etag = "\"j1\""});
    }

    // Paths in the order the server received them, with repeats kept, so that tests can count
    // polls as well as look for a path that should be absent.
    QStringList paths() const
    {
        QStringList seen;
        for (const auto &request : server->received())
            seen << request.path;
        return seen;
    }

    // Leaves out the settings argument that secondRoadState() passes; tests that depend on the
    // fallback switch need that other helper.
    std::unique_ptr<UniversalScreenState> makeState(const QString &link)
    {
        auto state = std::make_unique<UniversalScreenState>(*downloads, IncomingShare::I(), ApiClient::instance(), FFmpegRunner::current());
        state->setLinkText(link);
        return state;
    }

    // Runs a save the way the page does and waits for its end. downloading() has to be true as
    // soon as the call returns, because otherwise the wait below would be satisfied before the
    // save had even started.
    static void download(UniversalScreenState &state, const QString &type)
    {
        state.download(type);
        QVERIFY(state.downloading());
        QTRY_VERIFY_WITH_TIMEOUT(!state.downloading(), 20000);
    }

private slots:
    void initTestCase()
    {
        // User folders are derived from HOME, and with XDG_CONFIG_HOME unset the configuration
        // falls back to a folder beneath it. The test files therefore stay inside the temporary
        // directory.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        const QString mp4 = home.filePath(QStringLiteral("clip.mp4"));
        const QString mp3 = home.filePath(QStringLiteral("song.mp3"));
        QVERIFY(MediaFixtures::clip(mp4, 1));
        QVERIFY(MediaFixtures::tone(mp3, 1));
        clip = TestFiles::readAll(mp4);
        song = TestFiles::readAll(mp3);

        // What the yt-dlp stand-in "downloads": a picture without sound and a sound, merged by
        // ffmpeg into the MP4, and the MP3 it "extracts".
        const QString media = home.filePath(QStringLiteral("ytmedia"));
        QVERIFY(QDir().mkpath(media));
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "2", "-c:v", "mpeg4",
                                     media + QStringLiteral("/video.mp4")}));
        QVERIFY(MediaFixtures::tone(media + QStringLiteral("/audio.m4a"), 2));
        QVERIFY(QFile::copy(mp3, media + QStringLiteral("/song.mp3")));
        ytDlpArgs = home.filePath(QStringLiteral("yt-dlp-args"));
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toUtf8());
        qputenv("FAKE_YTDLP_ARGS", ytDlpArgs.toLocal8Bit());
        qputenv("FAKE_YTDLP_MEDIA", media.toLocal8Bit());
        qputenv("FAKE_YTDLP_SITE_JSON", home.filePath(QStringLiteral("site.json")).toLocal8Bit());
        QVERIFY(runSync(settings.setAudioTags(false)).ok());
    }

    QStringList ytDlpArguments() const
    {
        return QString::fromUtf8(TestFiles::readAll(ytDlpArgs)).split(u'\n', Qt::SkipEmptyParts);
    }

    // A save through the stand-in, slowed down, once yt-dlp's part file `part` (in the transfer's
    // staging folder) has bytes in it; none when it never got there.
    FollowedTransfer slowSaveUnderWay(UniversalScreenState &state, const QString &type, const QString &part)
    {
        // Small pieces with a delay between them keep the save running long enough to be
        // interrupted. Both values stay set afterwards, so a test that wants the rest to go fast
        // has to put the delay back to 0 itself.
        qputenv("FAKE_YTDLP_CHUNK", "2048");
        qputenv("FAKE_YTDLP_DELAY", "0.03");
        // The new transfer is recognised by the list growing, so transfers from earlier saves in
        // the same test do not get in the way.
        const qsizetype before = downloads->tasks().size();
        state.download(type);
        if (!QTest::qWaitFor([&] { return downloads->tasks().size() > before; }, 5000))
            return FollowedTransfer(*downloads, nullptr);
        // The newest transfer stands first in the list.
        const FollowedTransfer t(*downloads, downloads->tasks().first());
        // Its staging folder is known once its run has begun: read from the latest snapshot.
        const bool underWay = QTest::qWaitFor(
            [&] { return QFileInfo(YtDlpPipeline::stagingOf(*t.now()) + u'/' + part).size() >= 4096; }, 20000);
        // The wait ends at 4096 bytes, two pieces of 2048, so an interruption lands with data on
        // disk. A part file that does not exist yet counts as size 0 and just keeps the wait
        // going. After a timeout the null transfer makes the caller's QVERIFY fail.
        return FollowedTransfer(*downloads, underWay ? t.now() : nullptr);
    }

    // A page the backend refuses and the stand-in knows.
    std::unique_ptr<UniversalScreenState> secondRoadState()
    {
        qputenv("FAKE_YTDLP_SITE", concert.toUtf8());
        // The refusal comes as HTTP 200 with an "error" field, so it has to be recognised from the
        // body and not from the status.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'error': 'Site nesuportat.'}"));
        auto state = std::make_unique<UniversalScreenState>(*downloads, IncomingShare::I(), ApiClient::instance(), FFmpegRunner::current(), &settings);
        state->setLinkText(concert);
        return state;
    }

    // The order counts: the store comes first because the manager is built on the process
    // preferences, and the server comes before the addresses, which are made from its URL. The
    // override has to be in force before the manager reads ServiceAddresses::current().
    void init()
    {
        // Files saved by an earlier test would otherwise turn up in savedFiles() and in
        // everythingInFolder().
        QDir(DownloadFolder::folderPath()).removeRecursively();
        store = std::make_unique<TestStore>();
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        // The same server under its other host name, so the resolver and the backend are different
        // hosts to the client although one object records both.
        addresses.tiktokResolverBase = server->otherHostUrl();
        ServiceAddresses::overrideForTests(addresses);
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current(), &settings);
        // Shortens the wait between two status polls, since each conversion here needs at least
        // two of them.
        downloads->limits.pollInterval = 30ms;
        useYtDlp(*downloads);
        qputenv("FAKE_YTDLP_SITE", "");
        qputenv("FAKE_YTDLP_MODE", "");
        qputenv("FAKE_YTDLP_DELAY", "0");
        qputenv("FAKE_YTDLP_CHUNK", "65536");
        // Removed so that the mere existence of the file tells whether yt-dlp was run during this
        // test.
        QFile::remove(ytDlpArgs);
        QFile::remove(ytDlpArgs + QStringLiteral(".resumed"));
        // Three pictures to choose from: a wide one over plain HTTP, a small one and a wide one
        // over HTTPS. Only a choice that looks at both the scheme and the width ends on big.jpg.
        TestFiles::write(home.filePath(QStringLiteral("site.json")),
                         json("{'_type': 'video', 'id': 'C0ncert', 'title': 'Concert (yt-dlp)', 'uploader': 'Sala Mare', "
                              "'thumbnails': [{'url': 'http://cdn/plain.jpg', 'width': 640}, "
                              "{'url': 'https://cdn/small.jpg', 'width': 120}, {'url': 'https://cdn/big.jpg', 'width': 640}]}"));
        // The settings object is shared by the whole class and one test switches the fallback off,
        // so it is switched on again here.
        QVERIFY(runSync(settings.setYtDlpFallback(true)).ok());
    }

    void cleanup()
    {
        // A paused attempt unwinds after its save has answered: the manager outlives it.
        QTRY_COMPARE(downloads->running(), 0);
        // The manager goes first because it still uses the store and talks to the server.
        downloads.reset();
        server.reset();
        store.reset();
    }

    // Another site: the backend's analysis, then MP4 and MP3 through its conversion jobs.
    void aLinkFromAnotherSite()
    {
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200,
                     json("{'title': 'Concert live', 'uploader': 'Sala Palatului', 'thumbnail': 'https://cdn/t.jpg'}"));
        auto state = makeState(concert);
        QSignalSpy snacks(state.get(), &UniversalScreenState::snack);
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->title(), QStringLiteral("Concert live"));
        QCOMPARE(state->uploader(), QStringLiteral("Sala Palatului"));
        QCOMPARE(state->thumbnail(), QStringLiteral("https://cdn/t.jpg"));
        // The server sees the link after decoding, so equality with the constant shows that "?",
        // "=" and "+" all survived being put inside another query.
        QCOMPARE(server->received().first().query.value(QStringLiteral("url")), concert);

        backendConverts(clip);
        download(*state, QStringLiteral("video"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(savedFiles(), QStringList{"Concert live.mp4"});
        QCOMPARE(MediaFixtures::streams(DownloadFolder::sonivraDir().filePath("Concert live.mp4")), (QStringList{"video", "audio"}));
        // Request 0 was the analysis; the start of the job has to be the very next one.
        const auto start = server->received().at(1);
        QCOMPARE(start.path, QStringLiteral("/app/api/grab/start"));
        QCOMPARE(start.query.value(QStringLiteral("url")), concert); // "+" kept as itself
        QCOMPARE(start.query.value(QStringLiteral("type")), QStringLiteral("video"));
        // backendConverts() says done on the second poll, so a single poll would mean the state
        // had not waited for the job.
        QVERIFY(paths().count(QStringLiteral("/app/api/grab/status")) >= 2);
        QCOMPARE(snacks.size(), 1);

        // Without this, first() below would still be the analysis request and not the start of the
        // audio job.
        server->clearReceived();
        backendConverts(song);
        download(*state, QStringLiteral("audio"));
        QCOMPARE(savedFiles(), (QStringList{"Concert live.mp3", "Concert live.mp4"}));
        QCOMPARE(server->received().first().query.value(QStringLiteral("type")), QStringLiteral("audio"));
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Salvat în folderul Sonivra ✓"));
    }

    // A TikTok link goes the TikTok way: MP3 straight from the post's audio, no backend job; a
    // post without audio says so.
    void aTiktokLink()
    {
        server->bytes(QStringLiteral("/m/song.mp3"), song, {.contentType = "audio/mpeg"});
        // The audio and the video have separate addresses in the answer. Nothing is served under
        // none.mp4, so the MP3 can only come from music_info.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200,
                     json("{'code': 0, 'data': {'title': 'Dans', 'author': {'unique_id': 'ana_b'}, 'play': '"
                          + server->url(QStringLiteral("/m/none.mp4")) + "', 'music_info': {'play': '"
                          + server->url(QStringLiteral("/m/song.mp3")) + "'}}}"));
        auto state = makeState(post);
        QVERIFY(runSync(state->analyzeLink()).ok());
        QVERIFY(state->hasTiktokResult());
        QCOMPARE(state->title(), QStringLiteral("Dans"));
        QCOMPARE(state->uploader(), QStringLiteral("ana_b"));
        download(*state, QStringLiteral("audio"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(savedFiles(), QStringList{"Dans.mp3"});
        // Neither the backend's analysis nor its conversion may be used for a TikTok link,
        // although the same server would have recorded both.
        QVERIFY(!paths().contains(QStringLiteral("/app/api/grab/start")));
        QVERIFY(!paths().contains(QStringLiteral("/app/api/info")));

        // The second answer has no music_info, so there is no audio address. The save has to end
        // with a message and leave the earlier Dans.mp3 as the only file.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200,
                     json("{'code': 0, 'data': {'title': 'Mut', 'play': '" + server->url(QStringLiteral("/m/none.mp4")) + "'}}"));
        QVERIFY(runSync(state->analyzeLink()).ok());
        QVERIFY(runSync(state->saveAs(QStringLiteral("audio"))).ok());
        QCOMPARE(state->error(), QStringLiteral("Descărcarea a eșuat: Acest tip nu e disponibil pentru clipul ăsta."));
        QCOMPARE(savedFiles(), QStringList{"Dans.mp3"});
    }

    void analysisFailures_data()
    {
        // The four texts in "said" are used by position in analysisFailures(), in the order the
        // comment on the column gives.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("said"); // no link, an unusable answer, a refusal, a server gone
        QTest::newRow("Romanian") << "ro"
                                  << QStringList{"Lipește un link.", "Nu am putut analiza linkul.", "Serverul a respins cererea (HTTP 502).",
                                                 "Conexiunea a eșuat sau serverul nu a răspuns la timp."};
        QTest::newRow("English") << "en"
                                 << QStringList{"Paste a link.", "Could not read the link.", "The server refused the request (HTTP 502).",
                                                "The connection failed or the server did not answer in time."};
    }

    // The page's own words, and those the network and the server's client make far from it, are
    // said in the interface's language, not in Qt's; the server's own words stay its own.
    void analysisFailures()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, said);
        Language::use(language);
        // The language is global to the process. The guard restores Romanian even when a failed
        // QCOMPARE returns early, which keeps the other tests' texts valid.
        const auto back = qScopeGuard([] { Language::use(QStringLiteral("ro")); });
        // Blanks alone count as no link, so this fails before any request is made.
        auto state = makeState(QStringLiteral("  "));
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), said[0]);

        // The backend's own reason is expected unchanged in both languages, which is why it is
        // compared with a literal and not with an entry of "said".
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'error': 'Site nesuportat.'}"));
        state->setLinkText(concert);
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), QStringLiteral("Site nesuportat."));
        // A well-formed answer without a title is not enough to make a card, even though it names
        // an uploader.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'uploader': 'x'}"));
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), said[1]);
        // The body is HTML and not JSON, so the message has to be built from the status code and
        // not from a parsing error.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 502, "<html>Bad gateway</html>");
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), said[2]);
        // Nothing is expected to listen on port 1 of the local machine, so the connection fails
        // quickly. init() puts working addresses back for the next test.
        ServiceAddresses gone = ServiceAddresses::forBackendHost(QStringLiteral("https://127.0.0.1:1"));
        ServiceAddresses::overrideForTests(gone);
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), said[3]);
    }

    void analysisEdits()
    {
        auto state = makeState(concert);
        // Edited while the analysis runs: its result is dropped, the busy state still ends.
        server->route(QStringLiteral("GET"), QStringLiteral("/app/api/info"), [](const httplib::Request &, httplib::Response &res) {
            // Holds the answer back long enough for the edit below to happen while the request is
            // still open.
            std::this_thread::sleep_for(300ms);
            res.set_content(R"({"title":"Vechi"})", "application/json");
        });
        // analyze() returns at once, unlike the awaited analyzeLink(), and that leaves room to
        // change the link in between.
        state->analyze();
        QVERIFY(state->busy() && state->error().isEmpty());
        state->setLinkText(concert + QStringLiteral("&x=1"));
        // Busy has to end although the result is thrown away; otherwise the page would stay
        // blocked after an edit. The late title "Vechi" must not fill a card for a link it was not
        // asked for.
        QTRY_VERIFY(!state->busy());
        QVERIFY(!state->hasInfo());
        QCOMPARE(state->error(), QString());

        // An edit clears the card; downloading without one does nothing.
        QVERIFY(runSync(state->analyzeLink()).ok());
        QVERIFY(state->hasInfo());
        // The field still holds the link with "&x=1", so this really changes the text, and the
        // card belongs to the old link.
        state->setLinkText(concert);
        QVERIFY(!state->hasInfo());
        // Without a card the call still finishes without an error, but no transfer may be created.
        QVERIFY(runSync(state->saveAs(QStringLiteral("video"))).ok());
        QCOMPARE(downloads->tasks().size(), 0);
    }

    // A link shared from outside fills the field and clears the card, without an analysis.
    void aSharedLink()
    {
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'title': 'Concert live'}"));
        TestHost host;
        QVERIFY(runSync(IncomingShare::I().initialize()).ok());
        // The link arrives inside a sentence, so it has to be picked out of the shared text.
        host.send(QStringLiteral("sonivra/incoming"), QStringLiteral("sharedText"), QStringLiteral("Uite: ") + concert);
        auto state = std::make_unique<UniversalScreenState>(*downloads, IncomingShare::I(), ApiClient::instance(), FFmpegRunner::current());
        QCOMPARE(state->linkText(), concert); // shared before the page was made
        QVERIFY(runSync(state->analyzeLink()).ok());
        QVERIFY(state->hasInfo());
        server->clearReceived();
        // This share arrives while the state exists, so it takes the live path, unlike the first
        // one, which was waiting when the state was made.
        host.send(QStringLiteral("sonivra/incoming"), QStringLiteral("sharedText"), QStringLiteral("https://x.com/a/status/1"));
        QCOMPARE(state->linkText(), QStringLiteral("https://x.com/a/status/1"));
        QVERIFY(!state->hasInfo() && !state->busy());
        // Gives an unwanted analysis time to reach the server before the list of requests is
        // checked for being empty.
        QTest::qWait(50);
        QVERIFY(server->received().isEmpty());
        // The share service is process-wide and outlives this test, so the last thing sent to it
        // is an empty text and not the link above.
        host.send(QStringLiteral("sonivra/incoming"), QStringLiteral("sharedText"), QString());
    }

    // The backend refuses the page, or cannot be reached: yt-dlp describes it and saves it, MP4
    // and MP3, byte for byte as it finished them, and nothing of its work stays in the folder.
    void theSecondRoad_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("typed"); // the link as pasted
        // The third row pastes the http form of the link; the state is expected to ask for the
        // https form and to show it in the field.
        QTest::newRow("the backend refuses") << false << concert;
        QTest::newRow("no connection to the backend") << true << concert;
        QTest::newRow("a plain-http link, asked for over HTTPS") << false << QString(concert).replace(QStringLiteral("https://"), QStringLiteral("http://"));
    }
    void theSecondRoad()
    {
        QFETCH(bool, unreachable);
        QFETCH(QString, typed);
        auto state = secondRoadState();
        // Replaces the link that secondRoadState() has already set with the one of this row.
        state->setLinkText(typed);
        if (unreachable)
            ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(QStringLiteral("https://127.0.0.1:1")));
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->linkText(), concert);
        // When the backend is out of reach the server has received nothing, and first() on an
        // empty list would be invalid.
        if (!unreachable)
            QCOMPARE(server->received().first().query.value(QStringLiteral("url")), concert);
        QCOMPARE(state->title(), QStringLiteral("Concert (yt-dlp)"));
        QCOMPARE(state->uploader(), QStringLiteral("Sala Mare"));
        QCOMPARE(state->thumbnail(), QStringLiteral("https://cdn/big.jpg")); // never a plain-HTTP picture
        QCOMPARE(state->road(), QStringLiteral("Prin yt-dlp local: serverul nu a putut"));
        QCOMPARE(state->formatNote(), QString()); // yt-dlp named no codec it would take
        QStringList args = ytDlpArguments();
        QVERIFY(args.contains(QStringLiteral("--dump-single-json")) && args.contains(QStringLiteral("--no-playlist")));
        // "--" ends the options, so whatever follows is taken as a link even if it starts with a
        // dash. It has to stay directly before the link, at the very end.
        QCOMPARE(args.mid(args.size() - 2), (QStringList{"--", concert}));

        download(*state, QStringLiteral("video"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(savedFiles(), QStringList{"Concert (yt-dlp).mp4"});
        const QString mp4 = DownloadFolder::sonivraDir().filePath(QStringLiteral("Concert (yt-dlp).mp4"));
        QCOMPARE(TestFiles::readAll(mp4), TestFiles::readAll(ytDlpArgs + QStringLiteral(".out")));
        QCOMPARE(MediaFixtures::streams(mp4), (QStringList{"video", "audio"}));
        QCOMPARE(downloads->tasks().first()->kind, TransferKind::ytDlp);
        // Read again because the save was a second run, whose arguments replaced those of the
        // analysis.
        args = ytDlpArguments();
        QCOMPARE(args.mid(args.size() - 2), (QStringList{"--", concert}));
        QVERIFY(args.contains(QStringLiteral("--merge-output-format")));
        // The argument after -P is the folder yt-dlp works in. If -P were absent, indexOf would
        // give -1 and this would pick argument 0, which the next check would then have to reject.
        const QString staging = args.at(args.indexOf(QStringLiteral("-P")) + 1);
        QCOMPARE(QFileInfo(staging).dir(), DownloadFolder::sonivraDir());
        QVERIFY(QFileInfo(staging).fileName().startsWith(u'.')); // hidden from the library

        download(*state, QStringLiteral("audio"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(savedFiles(), (QStringList{"Concert (yt-dlp).mp3", "Concert (yt-dlp).mp4"}));
        QCOMPARE(TestFiles::readAll(DownloadFolder::sonivraDir().filePath(QStringLiteral("Concert (yt-dlp).mp3"))), song);
        QVERIFY(ytDlpArguments().join(u' ').contains(QStringLiteral("-x --audio-format mp3 --audio-quality 320K")));
        // Equality with the visible files means that no staging folder, hidden file or empty file
        // is left after the two saves.
        QCOMPARE(everythingInFolder(), savedFiles());
        // The analysis went to the backend, but the save must not start a job there once yt-dlp
        // has described the page.
        QVERIFY(!paths().contains(QStringLiteral("/app/api/grab/start")));
    }

    // A site that has the video only in codecs some players do not play: the card says so.
    void aVideoInAnotherCodec()
    {
        // The description names a video and an audio codec, which the default one from init() does
        // not; that is what makes the note appear.
        TestFiles::write(home.filePath(QStringLiteral("site.json")),
                         json("{'_type': 'video', 'id': 'C0ncert', 'title': 'Concert AV1', 'vcodec': 'av01.0.08M.08', 'acodec': 'opus'}"));
        auto state = secondRoadState();
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->title(), QStringLiteral("Concert AV1"));
        QCOMPARE(state->formatNote(),
                 QStringLiteral("Site-ul are acest video doar în alt format decât H.264 cu AAC: unele playere nu îl vor reda."));
        // The note belongs to the analysed link, so changing the link has to clear it together
        // with the card.
        state->setLinkText(QStringLiteral("https://vimeo.com/1"));
        QCOMPARE(state->formatNote(), QString());
    }

    // yt-dlp does not know the page either, or the user turned the second road off: the
    // backend's answer stands.
    void theBackendsAnswerStands()
    {
        auto state = secondRoadState();
        qputenv("FAKE_YTDLP_SITE", "https://elsewhere.example/");
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), QStringLiteral("Site nesuportat."));
        QVERIFY(!state->hasInfo());
        // Without this check the test would also pass if the fallback had not been tried at all.
        QCOMPARE(ytDlpArguments().last(), concert); // it was asked

        qputenv("FAKE_YTDLP_SITE", concert.toUtf8());
        // The file from the first half has to go, because its absence at the end is the proof that
        // yt-dlp was not run again.
        QFile::remove(ytDlpArgs);
        QVERIFY(runSync(settings.setYtDlpFallback(false)).ok());
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->error(), QStringLiteral("Site nesuportat."));
        QVERIFY(!QFile::exists(ytDlpArgs)); // never asked
    }

    // The backend analyses the page but its conversion fails: the card turns to yt-dlp's road.
    void aFailedGrabOffersTheSecondRoad()
    {
        auto state = secondRoadState();
        // Replaces the refusal registered by the helper, so that the analysis succeeds and only
        // the conversion fails.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'title': 'Concert live'}"));
        QVERIFY(runSync(state->analyzeLink()).ok());
        QCOMPARE(state->road(), QStringLiteral("Prin serverul Sonivra"));
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"j1"})");
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, json("{'state': 'error', 'error': 'Jobul a eșuat.'}"));
        // The card is read straight after this without polling, so the new description by yt-dlp
        // has to be in place before saveAs() finishes.
        QVERIFY(runSync(state->saveAs(QStringLiteral("video"))).ok());
        QCOMPARE(state->error(), QStringLiteral("Descărcarea a eșuat: Jobul a eșuat."));
        QCOMPARE(state->road(), QStringLiteral("Prin yt-dlp local: serverul nu a putut"));
        // The title changes from "Concert live" to the one yt-dlp gives, so the next file is saved
        // under the new name.
        QCOMPARE(state->title(), QStringLiteral("Concert (yt-dlp)"));
        QCOMPARE(savedFiles(), QStringList());

        // The same card and the same button now lead through yt-dlp; no new analysis is needed.
        download(*state, QStringLiteral("video"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(savedFiles(), QStringList{"Concert (yt-dlp).mp4"});
    }

    // Paused mid-way, the save goes on from yt-dlp's part file; cancelled, nothing stays.
    void pausedThenResumedAndCancelled()
    {
        auto state = secondRoadState();
        QVERIFY(runSync(state->analyzeLink()).ok());
        const FollowedTransfer t = slowSaveUnderWay(*state, QStringLiteral("video"), QStringLiteral("media.f137.mp4.part"));
        QVERIFY(t);
        const QString part = YtDlpPipeline::stagingOf(*t.now()) + QStringLiteral("/media.f137.mp4.part");
        QTRY_VERIFY(!state->progressText().isEmpty() && state->progressText().contains(QStringLiteral("1.0 MB/s")));
        downloads->pause(t.id);
        QTRY_VERIFY(!state->downloading());
        // downloading() can turn false while the attempt is still unwinding. The part file may be
        // measured only once nothing is running, or its size could still grow.
        QTRY_COMPARE(downloads->running(), 0);
        QCOMPARE(t->state, TransferState::paused);
        const qint64 kept = QFileInfo(part).size();
        QVERIFY(kept > 0);
        QTest::qWait(200);
        QCOMPARE(QFileInfo(part).size(), kept); // the stand-in is gone, not still writing

        // The resumed run is a new process and picks up this value, so the rest comes without
        // delay.
        qputenv("FAKE_YTDLP_DELAY", "0");
        QVERIFY(runSync(downloads->resume(t.id)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(t->state, TransferState::done, 20000);
        QVERIFY(TestFiles::readAll(ytDlpArgs + QStringLiteral(".resumed")).trimmed().toLongLong() >= kept);
        const QString mp4 = DownloadFolder::sonivraDir().filePath(QStringLiteral("Concert (yt-dlp).mp4"));
        // Comparing the whole file catches a seam where the resumed bytes would overlap the kept
        // ones or leave a gap.
        QCOMPARE(TestFiles::readAll(mp4), TestFiles::readAll(ytDlpArgs + QStringLiteral(".out")));
        QCOMPARE(everythingInFolder(), QStringList{"Concert (yt-dlp).mp4"});

        const FollowedTransfer song = slowSaveUnderWay(*state, QStringLiteral("audio"), QStringLiteral("media.m4a.part"));
        QVERIFY(song);
        QVERIFY(runSync(downloads->cancel(song.id)).ok());
        QTRY_VERIFY(!state->downloading());
        QCOMPARE(song->state, TransferState::cancelled);
        // The cancelled audio must take its staging folder with it, while the MP4 saved earlier
        // stays.
        QCOMPARE(everythingInFolder(), QStringList{"Concert (yt-dlp).mp4"});
    }

    // yt-dlp fails mid-way: its reason on the page, and nothing of its work in the folder.
    void aFailureLeavesNothing()
    {
        auto state = secondRoadState();
        QVERIFY(runSync(state->analyzeLink()).ok());
        // Set only after the analysis, so the description still works and the failure falls into
        // the save.
        qputenv("FAKE_YTDLP_MODE", "breaks");
        QVERIFY(runSync(state->saveAs(QStringLiteral("video"))).ok());
        QCOMPARE(state->error(), QStringLiteral("Descărcarea a eșuat: Site-ul a refuzat descărcarea (HTTP 403). Actualizează yt-dlp din Setări "
                                                "și reîncearcă."));
        QCOMPARE(downloads->tasks().first()->state, TransferState::failed);
        QVERIFY(ytDlpArguments().contains(QStringLiteral("-P"))); // it did start saving
        // Unlike a pause, a failure here keeps no part file, so even the hidden entries have to be
        // gone.
        QCOMPARE(everythingInFolder(), QStringList());
    }

    // Stopped while yt-dlp made the MP3: the half-made MP3 is not taken for the song on "Reia".
    void anExtractionCutShortIsMadeAgain()
    {
        auto state = secondRoadState();
        QVERIFY(runSync(state->analyzeLink()).ok());
        const FollowedTransfer t = slowSaveUnderWay(*state, QStringLiteral("audio"), QStringLiteral("media.m4a.part"));
        QVERIFY(t);
        const QDir staging(YtDlpPipeline::stagingOf(*t.now()));
        downloads->pause(t.id);
        QTRY_COMPARE(downloads->running(), 0);
        // As a pause during the extraction leaves it: the source whole, the MP3 cut.
        QFile::remove(staging.filePath(QStringLiteral("media.m4a.part")));
        // QFile::copy refuses to overwrite, so this also confirms that the paused run had not yet
        // finished the source itself.
        QVERIFY(QFile::copy(qEnvironmentVariable("FAKE_YTDLP_MEDIA") + QStringLiteral("/audio.m4a"), staging.filePath(QStringLiteral("media.m4a"))));
        // Half of the real MP3 is a plausible leftover: it has the right name and a valid
        // beginning, so its existence alone must not be taken for a finished extraction.
        TestFiles::write(staging.filePath(QStringLiteral("media.mp3")), song.left(song.size() / 2));

        qputenv("FAKE_YTDLP_DELAY", "0");
        QVERIFY(runSync(downloads->resume(t.id)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(t->state, TransferState::done, 20000);
        // The comparison covers the full length, so the half-size file put there above could not
        // pass.
        QCOMPARE(TestFiles::readAll(DownloadFolder::sonivraDir().filePath(QStringLiteral("Concert (yt-dlp).mp3"))), song);
        QCOMPARE(everythingInFolder(), QStringList{"Concert (yt-dlp).mp3"});
    }

    // A title that climbs out of the folder, or turns its extension around, saves inside it.
    void aTitleStaysInsideTheFolder()
    {
        auto state = secondRoadState();
        // U+202E reverses the direction of the text after it, so "gpj" would be displayed as
        // "jpg". The "../../" part would lead two folders up if it were used as a path.
        const QString title = QStringLiteral("../../evil\u202Egpj");
        TestFiles::write(home.filePath(QStringLiteral("site.json")),
                         QJsonDocument(QJsonObject{{"_type", "video"}, {"title", title}}).toJson());
        QVERIFY(runSync(state->analyzeLink()).ok());
        // The title on the card stays exactly as the site gave it; only the file name is cleaned,
        // down to "evilgpj".
        QCOMPARE(state->title(), title);
        download(*state, QStringLiteral("audio"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(everythingInFolder(), QStringList{"evilgpj.mp3"});
        QVERIFY(!QFileInfo::exists(DownloadFolder::sonivraDir().filePath(QStringLiteral("../../evil"))));
    }

    // The page as the application builds it: pasted link, "Analizează", "MP3", the snack.
    void thePage()
    {
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'title': 'Concert live', 'uploader': 'Sala'}"));
        backendConverts(song);
        // Slow enough to be seen while it comes.
        server->bytes(QStringLiteral("/app/api/grab/file"), song, {.contentType = "audio/mpeg", .chunkSize = 2048, .pause = 30ms});
        QmlHarness harness(900, 800);
        // Only the download manager is exchanged and the other instances stay as they are. It has
        // to be provided before the QML is loaded, or the page would be built on the application's
        // own manager.
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        Root::provide(&harness.engine(), given);
        // The snack bar lives outside the page, so the wrapper adds one and forwards the requests
        // of Snack to it.
        QQuickItem *root = harness.load("Item {\n"
                                        "  UniversalScreen { anchors.fill: parent }\n"
                                        "  SnackBar { id: bar; objectName: 'snackBar' }\n"
                                        "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }");
        QVERIFY(root);
        QVERIFY(QmlHarness::findVisible(root, QStringLiteral("emptyState")));
        harness.shot(QStringLiteral("universal-1-empty"));
        // The blanks around the link have to be gone once it is pasted.
        QGuiApplication::clipboard()->setText(QStringLiteral(" ") + concert + QStringLiteral(" "));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("pasteButton")));
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("linkField"))->property("text").toString(), concert);
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        // The longer limit covers a real request to the local server; the page only shows the card
        // after the answer.
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("infoCard")), 20000);
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("infoTitle"))->property("text").toString(), QStringLiteral("Concert live"));
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("infoUploader"))->property("text").toString(), QStringLiteral("Sala"));
        harness.shot(QStringLiteral("universal-2-analysed"));
        harness.resize(420, 800);
        harness.shot(QStringLiteral("universal-3-analysed-narrow"));
        harness.resize(900, 800);
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("mp3Button")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("saveProgress")));
        // The format buttons give way to the progress while a save runs and come back afterwards,
        // which is also how the end of the save is recognised further down.
        QVERIFY(!QmlHarness::findVisible(root, QStringLiteral("mp3Button")));
        harness.shot(QStringLiteral("universal-4-downloading"));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("snackBar")), 20000);
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("mp3Button")));
        QCOMPARE(savedFiles(), QStringList{"Concert live.mp3"});

        // A failed analysis: the banner, no card.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, json("{'error': 'Site nesuportat.'}"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("errorBanner")), 20000);
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("errorBanner"))->property("message").toString(),
                 QStringLiteral("Site nesuportat."));
        QVERIFY(!QmlHarness::findVisible(root, QStringLiteral("infoCard")));
        harness.shot(QStringLiteral("universal-5-error"));

        // The same refusal with yt-dlp knowing the page: its card, which says so, and its save.
        const QString picture = home.filePath(QStringLiteral("thumb.jpg"));
        // A real JPEG, because the card loads its thumbnail through the QML engine and a broken
        // image would raise a warning that the last check could catch.
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc2=size=320x180", "-frames:v", "1", picture}));
        server->bytes(QStringLiteral("/t.jpg"), TestFiles::readAll(picture), {.contentType = "image/jpeg"});
        TestFiles::write(home.filePath(QStringLiteral("site.json")),
                         QJsonDocument(QJsonObject{{"_type", "video"}, {"title", "Concert (yt-dlp)"}, {"uploader", "Sala Mare"},
                                                   {"thumbnail", server->url(QStringLiteral("/t.jpg"))}})
                             .toJson());
        qputenv("FAKE_YTDLP_SITE", concert.toUtf8());
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("infoCard")), 20000);
        QVERIFY(!QmlHarness::findVisible(root, QStringLiteral("errorBanner")));
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("infoRoad"))->property("text").toString(),
                 QStringLiteral("Prin yt-dlp local: serverul nu a putut"));
        harness.shot(QStringLiteral("universal-6-second-road"));
        // Set after the analysis and before the click, so the slowed run is the save, and its
        // speed text can be seen.
        qputenv("FAKE_YTDLP_CHUNK", "4096");
        qputenv("FAKE_YTDLP_DELAY", "0.03");
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("videoButton")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("saveProgress")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("progressText"))->property("text").toString().contains(QStringLiteral(" MB/s")));
        harness.shot(QStringLiteral("universal-7-second-road-saving"));
        // The button returns only when the save has ended, so the list of files can be read right
        // after it.
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("videoButton")), 20000);
        QCOMPARE(savedFiles(), (QStringList{"Concert (yt-dlp).mp4", "Concert live.mp3"}));
        // Checked here, at the end of the one test that loads QML, and not in cleanup() as the
        // transfers test does.
        SONIVRA_NO_QML_WARNINGS();
    }
};

SONIVRA_QML_TEST_MAIN(TestUniversalScreen)
#include "tst_universal_screen.moc"
