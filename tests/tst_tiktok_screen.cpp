// The TikTok page on the local HTTPS server, which plays the public resolver, the backend and
// the media host (real media made by ffmpeg): its state first, then the page itself.

#include "core/network/api_client.h"
#include "core/service_addresses.h"
#include "features/tiktok/tiktok_screen_state.h"
#include "root/instances.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Lets the replies below be written with single quotes: {'code': 0} becomes {"code": 0}. Every
// single quote is swapped, so a title or address passed through here must hold neither an
// apostrophe nor a bare double quote, or the reply stops being valid JSON.
QByteArray json(const QString &text) { return text.toUtf8().replace('\'', '"'); }

// Must stay plain ASCII: theKeyboard() types it one key at a time through toLatin1().
const QString postLink = QStringLiteral("https://www.tiktok.com/@ana/video/7300000000000000001");

// Names of the non-empty files in the download folder. They are sorted so that a comparison does
// not depend on the order in which the directory lists them; expected lists must be sorted too,
// e.g. ".mp3" before ".mp4".
QStringList savedFiles()
{
    QStringList names;
    for (const QFileInfo &file : DownloadFolder::sonivraDir().entryInfoList(QDir::Files))
        if (file.size() > 0)
            names << file.fileName();
    names.sort();
    return names;
}

// The labels in model order, so a label's place in this list is the index that runRow() takes.
QStringList labels(const TiktokScreenState &state)
{
    QStringList list;
    for (const QVariantMap &row : state.rows().rows())
        list << row.value(QStringLiteral("label")).toString();
    return list;
}

} // namespace

// Each test gets its own store, server and download manager from init(), while the media bytes are
// made once in initTestCase() and served again each time. A test first calls post() to set the
// resolver's reply, then resolves the link, then runs rows by index and looks at the state, the
// saved files and the server's request log.
class TestTiktokScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QByteArray clip, song, picture;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<DownloadService> downloads;

    // The resolver describes a post whose media the same server holds.
    void post(const QString &extra)
    {
        // The extra text is spliced into 'data' right after 'music_info', so it has to start with
        // a comma. A test may call post() again to give the same route a new reply, as failures()
        // does.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200,
                     json("{'code': 0, 'data': {'title': 'Dans / pe plajă', 'author': {'unique_id': 'ana_b'}, "
                          "'music_info': {'play': '" + server->url(QStringLiteral("/m/song.mp3")) + "'}" + extra + "}}"));
    }

    // A state on the test's own download manager with a valid link already entered, so a test can
    // go straight to resolving.
    std::unique_ptr<TiktokScreenState> makeState()
    {
        auto state = std::make_unique<TiktokScreenState>(*downloads, ApiClient::instance());
        // Checks the row model's signals and indexes on every change and reports a breach as a
        // test failure. It is a child of the state, so it is deleted along with it.
        new QAbstractItemModelTester(state->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest, state.get());
        state->setLinkText(postLink);
        return state;
    }

    // Runs a row and waits until its download has ended.
    static void runRow(TiktokScreenState &state, int index)
    {
        // The flag has to be up as soon as runRow() returns. Without that check, the wait after it
        // could pass before the download had begun. The wait ends on success and on failure alike,
        // so the caller must look at error() itself. Rows that start no download cannot go through
        // this helper.
        state.runRow(index);
        QVERIFY(state.downloading());
        QTRY_VERIFY_WITH_TIMEOUT(!state.downloading(), 20000);
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        // Qt on Linux prefers this variable to the .config folder under HOME when it looks up the
        // user's folders. Left set, it could lead the lookups out of the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
        const QString mp4 = home.filePath(QStringLiteral("clip.mp4"));
        const QString mp3 = home.filePath(QStringLiteral("song.mp3"));
        QVERIFY(MediaFixtures::clip(mp4, 1));
        QVERIFY(MediaFixtures::tone(mp3, 1));
        clip = TestFiles::readAll(mp4);
        song = TestFiles::readAll(mp3);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x22aa66));
        const QString jpg = home.filePath(QStringLiteral("p.jpg"));
        QVERIFY(image.save(jpg));
        picture = TestFiles::readAll(jpg);
    }

    void init()
    {
        // Files saved by the test before would otherwise show up in savedFiles().
        QDir(DownloadFolder::folderPath()).removeRecursively();
        store = std::make_unique<TestStore>(); // an empty transfer list
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        addresses.tiktokResolverBase = server->otherHostUrl();
        // Has to come before the manager is built below, which is handed
        // ServiceAddresses::current().
        ServiceAddresses::overrideForTests(addresses);
        server->bytes(QStringLiteral("/m/clean.mp4"), clip, {.contentType = "video/mp4"});
        // The marked video is served too, with the same bytes as the clean one. Picking it would
        // therefore succeed, and only the request log can show which of the two was fetched.
        server->bytes(QStringLiteral("/m/marked.mp4"), clip, {.contentType = "video/mp4"});
        server->bytes(QStringLiteral("/m/song.mp3"), song, {.contentType = "audio/mpeg"});
        for (const char *n : {"1", "2", "3"})
            server->bytes(QStringLiteral("/m/%1.jpg").arg(QLatin1String(n)), picture, {.contentType = "image/jpeg"});
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
    }

    void cleanup()
    {
        // A paused attempt unwinds after its save has answered: the manager outlives it.
        QTRY_COMPARE(downloads->running(), 0);
        // Taken down in the reverse order of init(): the manager goes before the server and the
        // store.
        downloads.reset();
        server.reset();
        store.reset();
    }

    // The clean video wins over the marked one; the audio saves as MP3; the inspiration row
    // copies the audio's address.
    void aVideoPost()
    {
        post(", 'play': '" + server->url(QStringLiteral("/m/clean.mp4")) + "', 'wmplay': '"
             + server->url(QStringLiteral("/m/marked.mp4")) + "', 'cover': ''");
        auto state = makeState();
        QSignalSpy snacks(state.get(), &TiktokScreenState::snack);
        QVERIFY(runSync(state->resolveLink()).ok());
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->title(), QStringLiteral("Dans / pe plajă"));
        QCOMPARE(state->author(), QStringLiteral("ana_b"));
        QCOMPARE(state->cover(), QString());
        // This order fixes the indexes used below: 0 saves the video, 1 the audio, 2 copies the
        // link.
        QCOMPARE(labels(*state), (QStringList{"Video (fără watermark)", "Audio (MP3)", "Inspiră o melodie (copiază link)"}));

        runRow(*state, 0);
        runRow(*state, 1);
        QCOMPARE(state->error(), QString());
        // The title holds a slash, which cannot stand in a file name. The expected base comes from
        // the same sanitize(), so this test does not pin down what the slash turns into.
        const QString base = DownloadFolder::sanitize(QStringLiteral("Dans / pe plajă"));
        QCOMPARE(savedFiles(), (QStringList{base + ".mp3", base + ".mp4"}));
        QCOMPARE(MediaFixtures::streams(DownloadFolder::sonivraDir().filePath(base + ".mp4")),
                 (QStringList{"video", "audio"}));
        // The audio must arrive byte for byte, whereas the video above is only checked for its two
        // streams.
        QVERIFY(TestFiles::readAll(DownloadFolder::sonivraDir().filePath(base + ".mp3")) == song);
        // One for each save; resolving the link shows none.
        QCOMPARE(snacks.size(), 2);
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Salvat în folderul Sonivra ✓"));
        // The two videos are identical, so the saved file cannot prove the choice; the list of
        // requested paths can.
        QStringList fetched;
        for (const auto &request : server->received())
            fetched << request.path;
        QVERIFY(!fetched.contains(QStringLiteral("/m/marked.mp4")));

        // Called directly, not through the helper, because copying starts no download and the
        // helper insists on one.
        state->runRow(2);
        QCOMPARE(QGuiApplication::clipboard()->text(), server->url(QStringLiteral("/m/song.mp3")));
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Link copiat — lipește-l la Versuri → câmpul „Inspirație\"."));
        QVERIFY(!state->downloading());
    }

    // Three images and the audio: five rows; the second image is saved as <base>_2.jpg. While one
    // saves, a second press does nothing.
    void aSlideshow()
    {
        // No 'play' address here, so there is no video row. The audio and inspiration rows come
        // first, which puts "Imagine n" at index n + 1: index 3 is the second image.
        post(", 'images': ['" + server->url(QStringLiteral("/m/1.jpg")) + "', '" + server->url(QStringLiteral("/m/2.jpg"))
             + "', '" + server->url(QStringLiteral("/m/3.jpg")) + "']");
        auto state = makeState();
        QVERIFY(runSync(state->resolveLink()).ok());
        QCOMPARE(labels(*state), (QStringList{"Audio (MP3)", "Inspiră o melodie (copiază link)", "Imagine 1", "Imagine 2",
                                              "Imagine 3"}));
        // Replaces the quick route from init() with one that sends 512 bytes at a time with a
        // pause between, so that the save is still running when the second press comes.
        server->bytes(QStringLiteral("/m/2.jpg"), picture, {.contentType = "image/jpeg", .chunkSize = 512, .pause = 30ms});
        state->runRow(3);
        QVERIFY(state->downloading());
        QVERIFY(state->progressText().startsWith(QStringLiteral("Descarc: imagine 2  ")));
        // "Imagine 3", pressed while "Imagine 2" is still saving. The press is dropped, not
        // queued: afterwards there is one file and one task.
        state->runRow(4);
        QTRY_VERIFY_WITH_TIMEOUT(!state->downloading(), 20000);
        const QString base = DownloadFolder::sanitize(QStringLiteral("Dans / pe plajă"));
        QCOMPARE(savedFiles(), QStringList{base + "_2.jpg"});
        QCOMPARE(downloads->tasks().size(), 1);
        // The text is built as "Descarc: ", the label, two spaces and the percentage. Once the
        // save has ended the label is empty while the percentage stays, which leaves three spaces
        // before 100%.
        QCOMPARE(state->progressText(), QStringLiteral("Descarc:   100%"));
    }

    void failures()
    {
        auto state = makeState();
        state->setLinkText(QStringLiteral("   "));
        // A refused link still gives an ok outcome. The refusal reaches the page through error()
        // alone, so both have to be checked.
        QVERIFY(runSync(state->resolveLink()).ok());
        QCOMPARE(state->error(), QStringLiteral("Lipește un link TikTok."));
        state->setLinkText(QStringLiteral("http://www.tiktok.com/@a/video/1"));
        QVERIFY(runSync(state->resolveLink()).ok());
        QCOMPARE(state->error(), QStringLiteral("Introdu un link TikTok HTTPS valid."));

        // A result, then an analysis that fails: the card goes at once, the error stays.
        post(", 'play': '" + server->url(QStringLiteral("/m/clean.mp4")) + "'");
        state->setLinkText(postLink);
        QVERIFY(runSync(state->resolveLink()).ok());
        QVERIFY(state->hasResult());
        // From here the resolver, the backend's own route and the legacy routes all answer with a
        // server error, so no fallback can supply a result.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 503, "busy");
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/tiktok"), 500, json("{'error': 'x'}"));
        for (const char *version : {"v1", "v2", "v3", "v4", "v7"})
            server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/download/tiktok/") + QLatin1String(version), 500,
                         "{}");
        // Started without waiting, unlike the runSync() calls, so the next line can see the moment
        // in between: the old result is gone and the state is busy.
        state->resolve();
        QVERIFY(!state->hasResult() && state->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!state->busy(), 20000);
        QVERIFY(state->error().startsWith(QStringLiteral("Nu am putut analiza linkul TikTok acum. Mai încearcă.")));

        // A download that fails, and one paused from the transfers page (no snack, no error).
        post(", 'play': '" + server->url(QStringLiteral("/m/missing.mp4")) + "'");
        // post() has put a working reply back on the resolver's route, so the analysis succeeds
        // and only the media request, for a path this test never sets up, can fail.
        QVERIFY(runSync(state->resolveLink()).ok());
        // Made before both downloads below, so the final count of 0 covers the failed one as well
        // as the paused one.
        QSignalSpy snacks(state.get(), &TiktokScreenState::snack);
        runRow(*state, 0);
        QVERIFY2(state->error().startsWith(QStringLiteral("Descărcarea a eșuat: ")), qPrintable(state->error()));
        // Sent in small pieces with pauses, so that the pause lands in the middle of the transfer.
        server->bytes(QStringLiteral("/m/slow.mp4"), clip, {.contentType = "video/mp4", .chunkSize = 1024, .pause = 50ms});
        post(", 'play': '" + server->url(QStringLiteral("/m/slow.mp4")) + "'");
        QVERIFY(runSync(state->resolveLink()).ok());
        state->runRow(0);
        QVERIFY(state->error().isEmpty());
        // The failed download stays in the list, hence two tasks, and the newest comes first.
        // Waiting for the downloading state makes sure that there is a running transfer to pause.
        QTRY_VERIFY(downloads->tasks().size() == 2 && downloads->tasks().first()->state == TransferState::downloading);
        downloads->pause(downloads->tasks().first()->id);
        QTRY_VERIFY(!state->downloading());
        QCOMPARE(state->error(), QString());
        QCOMPARE(snacks.size(), 0);
    }

    // The page as the application builds it: typed link, "Analizează", a row clicked, the snack.
    void thePage()
    {
        post(", 'play': '" + server->url(QStringLiteral("/m/clean.mp4")) + "', 'cover': '"
             + server->url(QStringLiteral("/m/1.jpg")) + "'");
        // The page's images load through Qt Quick's own network access: it trusts the server too.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(TestServer::authorityPath());
        // The default holds for the whole process and is not put back. It is set before the page
        // is loaded, so the connections made for its images pick it up.
        QSslConfiguration::setDefaultConfiguration(tls);
        QmlHarness harness(900, 900);
        // A copy of the current instances with only the manager exchanged. It has to be provided
        // before load(), so that the page saves through the manager this test owns.
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        Root::provide(&harness.engine(), given);
        // The page asks for its messages through Snack and does not draw them. The bar and the
        // connection stand in for the application's own, so that the message can be found on
        // screen.
        QQuickItem *root = harness.load("Item {\n"
                                        "  TiktokScreen { anchors.fill: parent }\n"
                                        "  SnackBar { id: bar; objectName: 'snackBar' }\n"
                                        "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }");
        QVERIFY(root);
        QVERIFY(QmlHarness::findVisible(root, QStringLiteral("emptyState")));
        harness.shot(QStringLiteral("tiktok-1-empty"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("errorBanner"))->property("message").toString(),
                     QStringLiteral("Lipește un link TikTok."));
        harness.shot(QStringLiteral("tiktok-2-error"));

        auto *field = QmlHarness::findVisible(root, QStringLiteral("linkField"));
        // The spaces and the line break around the link must be gone once it is pasted: the field
        // is compared with the bare link.
        QGuiApplication::clipboard()->setText(QStringLiteral("  ") + postLink + QStringLiteral("\n"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("pasteButton")));
        QCOMPARE(field->property("text").toString(), postLink);
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("resultCard")), 20000);
        QVERIFY(!QmlHarness::findVisible(root, QStringLiteral("errorBanner")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("cover")));
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("cover"))->height(), 170.0);
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("resultTitle"))->property("text").toString(),
                 QStringLiteral("Dans / pe plajă"));
        harness.shot(QStringLiteral("tiktok-3-analysed"));
        harness.resize(420, 900);
        harness.shot(QStringLiteral("tiktok-4-analysed-narrow"));
        harness.resize(900, 900);

        // Slowed down only now, after the analysis, so that the progress row stays up long enough
        // to be found and pictured.
        server->bytes(QStringLiteral("/m/clean.mp4"), clip, {.contentType = "video/mp4", .chunkSize = 2048, .pause = 100ms});
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("row0")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("saveProgress")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("progressText"))->property("text").toString().endsWith(u'%'));
        harness.shot(QStringLiteral("tiktok-5-downloading"));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("snackBar")), 20000);
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("row0")));
        QCOMPARE(savedFiles().size(), 1);
        SONIVRA_NO_QML_WARNINGS();
    }

    // From the keyboard alone in a short window: Tab reaches every row, each in sight when it has
    // the focus; Enter and Space save. A save keeps the rows, the page's place and the focus, so
    // the next image is one Tab away.
    void theKeyboard()
    {
        post(", 'images': ['" + server->url(QStringLiteral("/m/1.jpg")) + "', '" + server->url(QStringLiteral("/m/2.jpg"))
             + "', '" + server->url(QStringLiteral("/m/3.jpg")) + "']");
        // Slow images keep each save on screen long enough to check the focus and the page's place
        // while it runs.
        for (const char *n : {"1", "2", "3"})
            server->bytes(QStringLiteral("/m/%1.jpg").arg(QLatin1String(n)), picture,
                          {.contentType = "image/jpeg", .chunkSize = 1024, .pause = 40ms});
        QmlHarness harness(700, 520);
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        Root::provide(&harness.engine(), given);
        QQuickItem *root = harness.load("TiktokScreen {}");
        QVERIFY(root);
        auto *field = QmlHarness::findVisible(root, QStringLiteral("linkField"));
        field->forceActiveFocus(Qt::TabFocusReason);
        for (const QChar c : postLink)
            QTest::keyClick(&harness.window(), c.toLatin1());
        QVERIFY(harness.tabUntil([](QQuickItem *item) { return item->objectName() == QLatin1String("analyzeButton"); }));
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("row4")), 20000);

        for (int row = 0; row < 5; ++row) {
            const QString name = QStringLiteral("row%1").arg(row);
            // The search goes on from the row that has the focus, so the loop relies on each save
            // leaving the focus where it was.
            QQuickItem *focused = harness.tabUntil([&](QQuickItem *item) { return item->objectName() == name; }, 6);
            QVERIFY2(focused, qPrintable(name));
            // Waits, because the page may still be scrolling the row into view.
            QTRY_VERIFY2(QmlHarness::inSight(focused), qPrintable(name));
            // Qt Quick Controls sets this only when the focus came from the keyboard, so it also
            // shows that the focus mark is visible.
            QVERIFY(focused->property("visualFocus").toBool());
            // Rows 0 and 1 are the audio and the copied link; they only have to be reachable.
            // Saving starts with the first image at row 2.
            if (row < 2)
                continue;
            // "Imagine n": Enter on the first, Space on the others.
            const qreal place = QmlHarness::findVisible(root, QStringLiteral("row0"))->mapToScene({0, 0}).y();
            QTest::keyClick(&harness.window(), row == 2 ? Qt::Key_Enter : Qt::Key_Space);
            QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("saveProgress")));
            QCOMPARE(harness.window().activeFocusItem(), focused);
            QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("row0"))->mapToScene({0, 0}).y(), place);
            // The next save must wait for this one to end, since a press during a save is ignored.
            QTRY_VERIFY_WITH_TIMEOUT(!QmlHarness::findVisible(root, QStringLiteral("saveProgress")), 20000);
            QCOMPARE(harness.window().activeFocusItem(), focused);
            QVERIFY(QmlHarness::inSight(focused));
        }
        const QString base = DownloadFolder::sanitize(QStringLiteral("Dans / pe plajă"));
        // One file for each image and no audio, so both keys worked and passing over the first two
        // rows saved nothing.
        QCOMPARE(savedFiles(), (QStringList{base + "_1.jpg", base + "_2.jpg", base + "_3.jpg"}));
        harness.shot(QStringLiteral("tiktok-6-keyboard"));
        SONIVRA_NO_QML_WARNINGS();
    }
};

SONIVRA_QML_TEST_MAIN(TestTiktokScreen)
#include "tst_tiktok_screen.moc"
