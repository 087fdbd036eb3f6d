// Text from servers, files and links stays text, and pictures and songs come over HTTPS or not
// at all: the pages that show outside text, given markup that would fetch a picture over plain
// HTTP, a bold tag and a right-to-left override, draw them literally and nothing reaches a local
// plain-HTTP listener.

#include "core/platform/ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "features/library/library_screen_state.h"
#include "features/lyrics/karaoke_screen_state.h"
#include "features/lyrics/lyrics_screen_state.h"
#include "root/instances.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/qml_harness.h"
#include "support/song_lyrics_for_tests.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTcpServer>
#include <QTest>

namespace {

QByteArray jsonOf(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

// Every test gets its own store, server and services from init() and loses them in cleanup(). The
// claim that nothing goes out over plain HTTP is not checked in the tests themselves: cleanup()
// compares `contacts` with 0 after each of them.
class TestOutsideText : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTcpServer plain; // a plain-HTTP address nothing may reach
    // Raised by the listener's handler for each connection, before any request is read, so even a
    // connection that asks for nothing counts.
    int contacts = 0;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<DownloadService> downloads;
    // The player keeps a pointer to this, so it is declared before the player and outlives it. It
    // also records what was opened, which aPlainHttpSong() reads.
    FakeAudioOutput output;
    std::unique_ptr<AppPlayer> player;
    std::unique_ptr<LyricsLibrary> library;

    QString plainUrl(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(plain.serverPort()).arg(path); }
    // Markup that fetches a picture in the clear, a bold tag, a right-to-left override.
    QString hostile() const
    {
        // The port stays the same for the whole run, so each call gives the same text and a test
        // can compare what a page holds with a fresh hostile(). The part "<b>gros" is the marker
        // shownLiterally() is asked for.
        return QStringLiteral("<img src=\"%1\"><b>gros</b> \u202Etxt.exe").arg(plainUrl(QStringLiteral("/x.png")));
    }

    // Loads a page over this test's services. They are provided to the engine before load(),
    // because the page is created there and would otherwise start with the instances it finds. The
    // snack bar beside the page puts requested messages into the window as well, where
    // shownLiterally() sees them like any other text.
    QQuickItem *page(QmlHarness &harness, const char *source)
    {
        Root::Instances given = Root::instances();
        given.downloads = downloads.get();
        given.player = player.get();
        given.lyrics = library.get();
        Root::provide(&harness.engine(), given);
        return harness.load(QByteArray("import QtQuick.Controls.Material\nItem {\n  ") + source
                            + "\n  SnackBar { id: bar; objectName: 'snackBar' }\n"
                              "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }");
    }

    // `page` is the objectName given in the source passed to page(), and the item must be visible
    // already.
    static QObject *stateOf(QQuickItem *root, const char *page)
    {
        return QmlHarness::findVisible(root, QString::fromLatin1(page))->property("screenState").value<QObject *>();
    }

    // How many text items of the window show `marker`; -1 when one of them draws it as markup.
    static int shownLiterally(QmlHarness &harness, const QString &marker)
    {
        // Walks the whole window, not just the page, so popups under the content item are counted
        // too. Labels inherit QQuickText and are included; a TextEdit does not and needs a check
        // of its own.
        int found = 0;
        for (QQuickItem *item : QmlHarness::items(harness.window().contentItem())) {
            if (!item->inherits("QQuickText") || !item->isVisible() || !item->property("text").toString().contains(marker))
                continue;
            // Anything but plain is refused, automatic detection included: Text's default format
            // would take "<b>gros" for markup and draw it bold.
            if (item->property("textFormat").toInt() != 0) { // Text.PlainText
                qWarning() << "drawn as markup:" << item->parentItem() << item->property("text").toString();
                // A negative count fails both kinds of check the tests make, an exact number and a
                // minimum.
                return -1;
            }
            ++found;
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        // Set before init() first runs, because init() deletes the download folder with all its
        // contents and must find it under the temporary home. A leftover XDG_CONFIG_HOME would
        // take precedence over the configuration folder under HOME.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        // No port is given, so the system picks a free one, which plainUrl() then reads.
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        connect(&plain, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket *socket = plain.nextPendingConnection()) {
                ++contacts;
                socket->close();
            }
        });
    }

    // The order matters: the addresses are overridden before the download service takes the
    // current ones, and the server must exist before its URLs can be asked for.
    void init()
    {
        QDir(DownloadFolder::folderPath()).removeRecursively();
        store = std::make_unique<TestStore>();
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        addresses.tiktokResolverBase = server->otherHostUrl();
        addresses.lyricsWorkerBase = server->otherHostUrl(QStringLiteral("/worker"));
        addresses.syncedLyricsSearchUrl = server->otherHostUrl(QStringLiteral("/api/search"));
        ServiceAddresses::overrideForTests(addresses);
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        player = std::make_unique<AppPlayer>(&output, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        library = std::make_unique<LyricsLibrary>(Preferences::process());
        QVERIFY(runSync(library->load()).ok());
        // Zeroed last, so that cleanup() judges only what happens from here on.
        contacts = 0;
    }

    // Waits for running downloads, then takes everything down in the reverse order of init(), so
    // the server and the store outlast the services using them. The contacts are compared at the
    // very end, which covers the teardown as well.
    void cleanup()
    {
        QTRY_COMPARE(downloads->running(), 0);
        library.reset();
        player.reset();
        downloads.reset();
        server.reset();
        store.reset();
        QCOMPARE(contacts, 0);
    }

    // Another site's title and uploader, its plain-HTTP thumbnail, then the backend's error.
    void theUniversalPage()
    {
        server->json("GET", "/app/api/info", 200,
                     jsonOf({{"title", hostile()}, {"uploader", hostile()}, {"thumbnail", plainUrl(QStringLiteral("/t.jpg"))}}));
        QmlHarness harness(900, 900);
        QQuickItem *root = page(harness, "UniversalScreen { objectName: 'universalPage'; anchors.fill: parent }");
        QVERIFY(root);
        stateOf(root, "universalPage")->setProperty("linkText", QStringLiteral("https://video.example/clip/1"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("infoCard")), 20000);
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("infoTitle"))->property("text").toString(), hostile());
        // A picture is fetched in the background and the listener counts only while events are
        // processed. Without this wait the test could end before a wrong request showed up.
        QTest::qWait(300); // the thumbnail's turn
        // The title and the uploader, each in a text item of its own.
        QCOMPARE(shownLiterally(harness, QStringLiteral("<b>gros")), 2);
        harness.shot(QStringLiteral("outside-universal"));

        // Replaces the first answer for the same path, so the second click on the button meets an
        // error.
        server->json("GET", "/app/api/info", 200, jsonOf({{"error", hostile()}}));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("errorBanner")), 20000);
        // Exactly one: the banner shows the error, and the two texts of the earlier card are no
        // longer visible.
        QCOMPARE(shownLiterally(harness, QStringLiteral("<b>gros")), 1);
    }

    // A post's title and author, and a cover offered over plain HTTP.
    void theTiktokPage()
    {
        // Only the cover and the picture inside the markup point at the plain listener; the video
        // address is the test server's.
        const QJsonObject data{{"title", hostile()},
                               {"author", QJsonObject{{"unique_id", hostile()}}},
                               {"cover", plainUrl(QStringLiteral("/c.jpg"))},
                               {"play", server->url(QStringLiteral("/m/clean.mp4"))}};
        server->json("GET", "/api/", 200, jsonOf({{"code", 0}, {"data", data}}));
        QmlHarness harness(900, 900);
        QQuickItem *root = page(harness, "TiktokScreen { objectName: 'tiktokPage'; anchors.fill: parent }");
        QVERIFY(root);
        stateOf(root, "tiktokPage")->setProperty("linkText", QStringLiteral("https://www.tiktok.com/@ana/video/7300000000000000001"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("analyzeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, QStringLiteral("resultCard")), 20000);
        QTest::qWait(300); // the cover's turn
        // At least the title and the author. A text drawn as markup gives -1 and fails here too.
        QVERIFY(shownLiterally(harness, QStringLiteral("<b>gros")) >= 2);
        harness.shot(QStringLiteral("outside-tiktok"));
    }

    // A lyric whose title and text are markup.
    void theLyricsPage()
    {
        server->json("POST", "/worker", 200, jsonOf({{"title", hostile()}, {"text", hostile() + QStringLiteral("\nA doua linie")}}));
        QmlHarness harness(900, 1600);
        QQuickItem *root = page(harness, "LyricsScreen { objectName: 'lyricsPage'; anchors.fill: parent }");
        QVERIFY(root);
        auto *state = qobject_cast<LyricsScreenState *>(stateOf(root, "lyricsPage"));
        QVERIFY(state);
        state->setTheme(QStringLiteral("marea"));
        // Called directly and awaited, so the answer is in the state before the card is looked
        // for.
        QVERIFY(runSync(state->generateLyrics()).ok());
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("resultCard")));
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("resultTitle"))->property("text").toString(), hostile());
        // Counts the title. The lyric itself is invisible to shownLiterally(), being no
        // QQuickText, so its format is read separately below.
        QVERIFY(shownLiterally(harness, QStringLiteral("<b>gros")) >= 1);
        // The lyric is a TextEdit, plain by default.
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("resultLyrics"))->property("textFormat").toInt(), 0);
        harness.shot(QStringLiteral("outside-lyrics"));
    }

    // A file's name and lines of lyrics that are markup.
    void theKaraokePage()
    {
        // The hostile line starts at 0 and the next only at 20 seconds, so the hostile one is the
        // current line while the page is checked.
        const QString lrc = QStringLiteral("[00:00.00]") + hostile() + QStringLiteral("\n[00:20.00]Al doilea vers\n");
        server->json("GET", "/api/search", 200,
                     // A word of the file's name, so the lyrics are shown at once.
                     QJsonDocument(QJsonArray{QJsonObject{{"trackName", "Gros"}, {"artistName", "x"}, {"duration", 30}, {"syncedLyrics", lrc}}})
                         .toJson());
        // No parent and no smart pointer holds this state; closeAndDelete() at the end of the test
        // releases it. The markup goes in as the song's title.
        auto *state = new KaraokeScreenState(home.filePath(QStringLiteral("Ton.mp3")), hostile(), *player, std::make_unique<LyricsSyncService>(ServiceAddresses::current()),
                                              songLyrics(), FFmpegRunner::current(), std::make_unique<FakeAudioOutput>());
        // Not awaited: the page is loaded while the lyrics are still being looked up, and the wait
        // on loading() below joins the two.
        Async::spawn(state->start());
        QmlHarness harness(700, 600);
        QQuickItem *root = harness.load("import Sonivra.Lyrics\nKaraokeScreen {}", {{QStringLiteral("screenState"), QVariant::fromValue(state)}});
        QVERIFY(root);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 20000);
        QTRY_VERIFY(shownLiterally(harness, QStringLiteral("<b>gros")) >= 2); // the title and the line
        harness.shot(QStringLiteral("outside-karaoke"));
        state->closeAndDelete();
    }

    // A file whose name is markup.
    void theLibraryPage()
    {
        // init() removed the download folder, so it has to be made again before a file can be put
        // in it.
        QVERIFY(QDir().mkpath(DownloadFolder::sonivraDir().path()));
        // The second tag is an opening one for that reason; the marker "<b>gros" is still
        // contained.
        const QString name = QStringLiteral("<b>gros<b> \u202Etxt.m4a"); // no slash in a file name
        QFile file(DownloadFolder::sonivraDir().filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'a'));
        file.close();
        QmlHarness harness(900, 800);
        QQuickItem *root = page(harness, "PageStack { anchors.fill: parent; initialItem: LibraryScreen {} }");
        QVERIFY(root);
        // The folder was emptied in init(), so the one file written here is the only row.
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("fileRow")).size(), 1);
        QCOMPARE(shownLiterally(harness, QStringLiteral("<b>gros")), 1);
        harness.shot(QStringLiteral("outside-library"));
    }

    // A song that would come over plain HTTP is refused by the player without a request.
    void aPlainHttpSong()
    {
        QList<PlayerTrack> queue{PlayerTrack{plainUrl(QStringLiteral("/song.mp3")), QStringLiteral("Melodie"), false}};
        // Starting the queue succeeds even though its song is refused. The refusal arrives later
        // in error(), hence the waiting comparison that follows.
        QVERIFY(runSync(player->playTracks(queue)).ok());
        QTRY_COMPARE(player->error(), QStringLiteral("Conexiunea necesită HTTPS."));
        // The address never got as far as the audio output, and cleanup() confirms that the
        // listener was not contacted either.
        QVERIFY(output.opened.isEmpty());
    }
};

SONIVRA_QML_TEST_MAIN(TestOutsideText)
#include "tst_outside_text.moc"
