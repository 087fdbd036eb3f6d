// The lyrics page against a local HTTPS server playing the lyrics worker and the backend, with a
// real lyrics library in a real store and a speech engine that records what it is asked.

#include "core/network/api_client.h"
#include "core/platform/text_to_speech.h"
#include "core/service_addresses.h"
#include "features/lyrics/lyrics_screen_state.h"
#include "root/instances.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <csignal>
#include <httplib.h>
#include <thread>

namespace {

// Lets replies be written without escaped quotes: {'a':1} becomes {"a":1}. The swap touches every
// apostrophe, so a reply text cannot contain one. A line break is written \\n in the C++ literal,
// so that JSON receives the escape \n.
QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

// Keeps the locale of a request and drops the text and the two numbers. speak() does not emit
// finished(), so a reading lasts until stop() is called, which lets a test look at the page in the
// middle of one.
class RecordingSpeech : public TextToSpeech {
public:
    QStringList locales;
    // Makes speak() throw before it records anything, so a failed request leaves no locale behind.
    // init() turns it off again, because the engine is shared by the tests.
    bool broken = false;
    void speak(const QString &, const QString &localeTag, double, double) override
    {
        if (broken)
            throw ApiException(QStringLiteral("no voice"));
        locales << localeTag;
    }
    // The signal goes out inside the call, so a test can check speaking() straight after the
    // second toggleSpeak() without running the event loop.
    void stop() override { emit finished(); }
};

// 68 bytes: four at the head and 64 times 'j'. That is enough where the saved file is compared
// byte for byte, but it holds no picture. thePage() shows its cover on screen and therefore
// encodes a real image.
const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'j');

} // namespace

class TestLyricsScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // The objects below are rebuilt for each test and lean on one another: the client takes its
    // addresses from the server, and pages borrow the library, the player and the client. A page
    // must therefore be gone before cleanup() runs. Tests keep theirs in local variables, which
    // also covers an early return from a failed check.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<TestStore> store;
    FakeAudioOutput output;
    std::unique_ptr<AppPlayer> player;
    std::unique_ptr<LyricsLibrary> library;
    RecordingSpeech speech;

    // Its songs' list runs under the model tester for as long as the page lives.
    static std::unique_ptr<LyricsScreenState> checked(std::unique_ptr<LyricsScreenState> page)
    {
        // The page is the tester's parent and deletes it, so the bare new does not leak. In QtTest
        // mode a broken model signal or index fails the running test instead of just being logged.
        new QAbstractItemModelTester(page->song()->variants(), QAbstractItemModelTester::FailureReportingMode::QtTest, page.get());
        return page;
    }
    std::unique_ptr<LyricsScreenState> page()
    {
        // The null stands where songs() passes its DownloadService, so pages made here serve tests
        // that save no song. Tests that do save one build the page themselves.
        return checked(std::make_unique<LyricsScreenState>(*library, *player, nullptr, std::make_unique<LyricsService>(*client),
                                                           std::make_unique<MusicService>(*client, Preferences::process()), &speech));
    }
    QList<TestServer::Received> requestsTo(const QString &path) const { return server->receivedAt(path); }
    // Sets the lyrics worker's answer for the tests that follow the plain path. thePage() and
    // resumedAfterRestart() register a slower handler on the same route when timing matters.
    void worker(const QByteArray &reply) { server->json("POST", "/worker", 200, reply); }

private slots:
    void initTestCase()
    {
        // Set before any test asks for a folder, so that settings and downloads land in the
        // temporary directory. XDG_CONFIG_HOME has to go as well, since it takes precedence over
        // HOME when the configuration folder is looked up.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Qt Test runs this before each test function and also before each data row, so the rows of
    // coverPrompts() get a fresh server and store too.
    void init()
    {
        // Leftover files would change the names a test expects: theResultsActions() needs Dor.txt
        // to be free for its first export and gets "Dor (2).txt" for the second.
        QDir(DownloadFolder::folderPath()).removeRecursively();
        server = std::make_unique<TestServer>();
        // The order matters: the server must be up before its address is known, and the override
        // must be in place before the client is built from ServiceAddresses::current(). The worker
        // gets the server's other host name, so it does not share a host with the backend.
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        addresses.lyricsWorkerBase = server->otherHostUrl(QStringLiteral("/worker"));
        ServiceAddresses::overrideForTests(addresses);
        client = std::make_unique<ApiClient>(ServiceAddresses::current());
        // The store comes before the player and the library because it is what
        // Preferences::process() reads and writes here: tests find the library's savedLyrics and
        // the pendingSongV1 job in it.
        store = std::make_unique<TestStore>();
        player = std::make_unique<AppPlayer>(&output, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        library = std::make_unique<LyricsLibrary>(Preferences::process());
        QVERIFY(runSync(library->load()).ok());
        // The speech engine is a plain member that lives through the whole run, so its records and
        // its failure switch are put back by hand.
        speech.locales.clear();
        speech.broken = false;
    }

    // Tears down in the reverse order of use: first what works on the preferences, then the store
    // under them, then the client, and last the server it talks to.
    void cleanup()
    {
        library.reset();
        player.reset();
        store.reset();
        client.reset();
        server.reset();
    }

    // Blank: the message and no request. A lyric: shown and saved as a new project at once;
    // another source clears it; the next lyric is another project.
    void generating()
    {
        auto state = page();
        state->setTheme(QStringLiteral("   "));
        // ok() says just that the task ended without an exception reaching the caller. A refusal
        // is reported through error(), so both are checked, here and in the song tests.
        QVERIFY(runSync(state->generateLyrics()).ok());
        QCOMPARE(state->error(), QStringLiteral("Scrie o temă sau un prompt pentru versuri."));
        // Three spaces count as an empty theme, and the refusal comes before anything is sent.
        QVERIFY(server->received().isEmpty());

        worker(json("{'title':'Marea','text':'[Verse 1]\\nValuri'}"));
        // The spaces around the theme are deliberate: the request compared further down carries
        // "marea" without them.
        state->setTheme(QStringLiteral(" marea "));
        QVERIFY(runSync(state->generateLyrics()).ok());
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->resultTitle(), QStringLiteral("Marea"));
        QCOMPARE(library->items().size(), 1);
        const QString first = *state->projectId();
        QCOMPARE(library->items().first().id, first);
        // The escape in the reply has become a real line break in the stored text, and the section
        // tag is kept as it came.
        QCOMPARE(library->items().first().text, QStringLiteral("[Verse 1]\nValuri"));
        QVERIFY(!state->generating());

        // Changing the source empties the page but not the library: the project saved a moment ago
        // is still there, and the count stays at 1.
        state->chooseSource(1);
        QVERIFY(!state->hasResult());
        QCOMPARE(library->items().size(), 1);
        // This source has its own address and names the text 'lyrics', where the worker says
        // 'text'. Both have to end up in resultLyrics().
        server->json("POST", "/app/legacy/api/ai/lyrics/v1", 200, json("{'title':'RO','lyrics':'Vers românesc'}"));
        QVERIFY(runSync(state->generateLyrics()).ok());
        QCOMPARE(state->resultLyrics(), QStringLiteral("Vers românesc"));
        QCOMPARE(library->items().size(), 2);
        QVERIFY(*state->projectId() != first);
        // "Versuri RO" hears only the theme and the language.
        const QJsonObject sent = QJsonDocument::fromJson(requestsTo("/app/legacy/api/ai/lyrics/v1").first().body).object();
        // The whole object is compared, so an extra field such as genre or mood would fail the
        // test. No language was chosen, which shows that Română is the default.
        QCOMPARE(sent, (QJsonObject{{"prompt", "versuri în limba Română despre: marea"}}));

        // A failure that is no ApiException says so.
        server->json("POST", "/app/legacy/api/ai/lyrics/v1", 200, json("{'nothing':1}"));
        state->chooseSource(1);
        QVERIFY(runSync(state->generateLyrics()).ok());
        // The reply is a valid 200 with no lyrics in it, so the failure arises while reading it
        // and not in the network. Just the start of the message is compared.
        QVERIFY(state->error().startsWith(QStringLiteral("Sursa nu a răspuns")));
    }

    // The opening lines pick their mode; a chosen mode stays while typing; stanzas stay whole 1–8.
    void theForm()
    {
        auto state = page();
        QCOMPARE(state->seedMode(), int(SeedMode::none));
        // The first text moves the mode from none to keep by itself. After an explicit choice of
        // inspire, more typing leaves the mode alone, but a text of spaces alone takes it back to
        // none.
        state->setSeedText(QStringLiteral("Mă uit pe geam"));
        QCOMPARE(state->seedMode(), int(SeedMode::keep));
        state->setSeedMode(int(SeedMode::inspire));
        state->setSeedText(QStringLiteral("Mă uit pe geam și plouă"));
        QCOMPARE(state->seedMode(), int(SeedMode::inspire));
        state->setSeedText(QStringLiteral("  "));
        QCOMPARE(state->seedMode(), int(SeedMode::none));
        // Values out of range are pulled to the nearest end and not refused: 0 becomes 1 and 12
        // becomes 8.
        state->setStanzas(0);
        QCOMPARE(state->stanzas(), 1);
        state->setStanzas(12);
        QCOMPARE(state->stanzas(), 8);
        // A language the page does not know is not taken over. Română is also the default, so this
        // check cannot tell whether the old choice was kept or the default was put back.
        state->setLanguage(QStringLiteral("Klingon"));
        QCOMPARE(state->language(), QStringLiteral("Română"));
    }

    void coverPrompts_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("mood");
        QTest::addColumn<QString>("prompt");
        // What is left of the lyric in coverPrompts(): the tags in brackets and the empty lines
        // go, " Unu " is trimmed, and the first four lines are joined with spaces. "Cinci" is the
        // fifth and drops out.
        const char *excerpt = "inspired by the lyrics: Unu Doi Trei Patru";
        QTest::newRow("all") << " marea " << "Pop" << "Trist"
                             << QStringLiteral("Cover artwork for the song titled \"Valuri\", about marea, genre Pop, mood Trist, ") + excerpt;
        // A theme of spaces and the choice "Auto" add nothing: the "about", "genre" and "mood"
        // parts vanish together with their commas, and the title is followed directly by the
        // excerpt.
        QTest::newRow("no theme, no choices") << "  " << "Auto" << "Auto"
                                              << QStringLiteral("Cover artwork for the song titled \"Valuri\", ") + excerpt;
    }
    void coverPrompts()
    {
        QFETCH(QString, theme);
        QFETCH(QString, genre);
        QFETCH(QString, mood);
        // Has an indented line, an empty line, two section tags and one line more than the excerpt
        // takes, so each rule of the shortening is exercised by one text.
        const QString lyrics = QStringLiteral("[Verse 1]\n\n Unu \nDoi\n[Refren]\nTrei\nPatru\nCinci");
        QTEST(LyricsScreenState::coverPrompt(QStringLiteral("Valuri"), theme, genre, mood, lyrics), "prompt");
    }

    // Export, read-aloud in the page's language, an edit in place, a cover and a translation
    // saved with the project.
    void theResultsActions()
    {
        worker(json("{'title':'Dor','text':'Linia unu\\nLinia doi'}"));
        auto state = page();
        // The spy stores one argument list per signal, so last().first() is the text of the newest
        // message. It is attached before any action so that none is missed.
        QSignalSpy snacks(state.get(), &LyricsScreenState::snack);
        state->setTheme(QStringLiteral("dor"));
        QVERIFY(runSync(state->generateLyrics()).ok());
        const QString id = *state->projectId();

        state->exportTxt();
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Exportat: Dor.txt"));
        QCOMPARE(TestFiles::readAll(DownloadFolder::sonivraDir().filePath("Dor.txt")), QByteArray("Dor\n\nLinia unu\nLinia doi"));

        // The language is changed after the lyric was made, which shows that reading aloud follows
        // the form's present choice: Deutsch gives de-DE.
        state->setLanguage(QStringLiteral("Deutsch"));
        state->toggleSpeak();
        QCOMPARE(speech.locales, QStringList{"de-DE"});
        QVERIFY(state->speaking());
        state->toggleSpeak();
        QVERIFY(!state->speaking());
        // The engine now throws. The page has to catch that, stay out of the speaking state and
        // tell the user with a message.
        speech.broken = true;
        state->toggleSpeak();
        QVERIFY(!state->speaking());
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Vocea nu e disponibilă pe acest dispozitiv."));

        // An edit updates the project in place: the count stays at 1, the id is unchanged and the
        // title loses its outer spaces. The cover below is then named after the new title, "Dor
        // nou".
        QVERIFY(runSync(state->saveEdit(QStringLiteral(" Dor nou "), QStringLiteral("Alt vers"))).ok());
        QCOMPARE(library->items().size(), 1);
        QCOMPARE(library->items().first().id, id);
        QCOMPARE(library->items().first().title, QStringLiteral("Dor nou"));

        server->route("POST", "/worker/cover", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(jpeg.toStdString(), "image/jpeg");
        });
        QVERIFY(runSync(state->drawCover()).ok());
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Copertă generată și salvată în Sonivra ✓"));
        const QString cover = DownloadFolder::sonivraDir().filePath("Dor nou - cover.jpg");
        QCOMPARE(TestFiles::readAll(cover), jpeg);
        // The file alone is not enough: the project has to remember its path, as the cover belongs
        // to the project and not to the open page.
        QCOMPARE(library->items().first().coverPath, std::optional<QString>(cover));

        server->json("POST", "/worker/translate", 200, json("{'text':'Another line'}"));
        // The counter says which lyric the translation was asked for. Passing the present value
        // means that nothing has changed since the question was put.
        QVERIFY(runSync(state->translate(QStringLiteral("English"), state->requestCounter())).ok());
        QCOMPARE(state->translation(), QStringLiteral("Another line"));
        QCOMPARE(library->items().first().translation, std::optional<QString>(QStringLiteral("Another line")));
        // A language asked for before the lyric changed is not used.
        const int before = state->requestCounter();
        // The edit moves the counter on, so the value kept in before is out of date. translate()
        // then ends without an error and without a request, and the worker still has just the one
        // from before.
        QVERIFY(runSync(state->saveEdit(QStringLiteral("Dor"), QStringLiteral("Încă un vers"))).ok());
        QVERIFY(runSync(state->translate(QStringLiteral("English"), before)).ok());
        QCOMPARE(requestsTo("/worker/translate").size(), 1);

        // The title is "Dor" again and Dor.txt exists, so the export goes to "Dor (2).txt" and the
        // first file is not overwritten. The translation made before the edit is still attached
        // and follows the lyric under its own heading.
        state->exportTxt();
        QCOMPARE(TestFiles::readAll(DownloadFolder::sonivraDir().filePath("Dor (2).txt")),
                 QByteArray("Dor\n\nÎncă un vers\n\n--- Traducere ---\nAnother line"));
    }

    // The page: the principal form, the other sources' short form, a lyric made with a click,
    // translated from the dialog, and the busy button.
    void thePage()
    {
        worker(json("{'title':'Nopți de vară','text':'[Verse 1]\\nStele peste sat\\nși liniștea din noi\\n\\n[Refren]\\nNopți de vară, nopți de dor'}"));
        server->json("POST", "/worker/translate", 200, json("{'text':'[Verse 1]\\nStars above the village\\nand the quiet in us'}"));
        // Far taller than the 560 pixels of whatAPressProducesComesIntoView(), so the form and the
        // result have room together and the clicks need no scrolling first.
        QmlHarness harness(900, 1800);
        // Starts from a copy of the current instances and swaps in the test's own objects. It must
        // be handed to the engine before load(), because the QML page creates its state itself;
        // the test then reads that state from the screenState property.
        Root::Instances given = Root::instances();
        given.player = player.get();
        given.lyrics = library.get();
        given.api = client.get();
        Root::provide(&harness.engine(), given);
        QQuickItem *root = harness.load("import QtQuick.Controls.Material\nLyricsScreen { Material.theme: Material.Dark }");
        QVERIFY(root);
        auto *state = qobject_cast<LyricsScreenState *>(root->property("screenState").value<QObject *>());
        QVERIFY(state);
        // Looks the item up anew on each call and gives null when it is not visible. Cards come
        // and go here, so a pointer kept from an earlier step could be stale.
        const auto find = [root](const char *name) { return QmlHarness::findVisible(root, QString::fromLatin1(name)); };
        QVERIFY(find("seedCard") && find("moodBox") && find("stanzasSlider"));
        QVERIFY(!find("resultCard"));
        harness.shot(QStringLiteral("lyrics-1-empty"));

        QmlHarness::click(find("source_1"));
        QTRY_VERIFY(!find("seedCard"));
        QVERIFY(!find("moodBox") && !find("stanzasSlider"));
        harness.shot(QStringLiteral("lyrics-2-other-source"));
        QmlHarness::click(find("source_0"));
        QTRY_VERIFY(find("seedCard"));

        find("themeField")->forceActiveFocus();
        // keyClick() takes single Latin characters, so the typed theme has no diacritics. Tests
        // that want them set the theme on the state.
        for (const char c : QByteArray("o seara de vara"))
            QTest::keyClick(&harness.window(), c);
        QCOMPARE(state->theme(), QStringLiteral("o seara de vara"));
        QmlHarness::click(find("generateButton"));
        QTRY_VERIFY_WITH_TIMEOUT(find("resultCard"), 20000);
        QCOMPARE(find("resultTitle")->property("text").toString(), QStringLiteral("Nopți de vară"));
        QVERIFY(find("createSong") && find("referenceField")); // the song section, no songs yet
        QCOMPARE(library->items().size(), 1);
        QTRY_VERIFY(!state->generating()); // the project is stored: the result's actions take clicks

        QmlHarness::click(find("translateChip"));
        // Dialogs open in the window's overlay and not under the page item, so they are searched
        // for from the window's content item.
        QQuickItem *window = harness.window().contentItem();
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("translate_English")));
        QmlHarness::click(QmlHarness::findVisible(window, QStringLiteral("translate_English")));
        QTRY_VERIFY_WITH_TIMEOUT(find("translationText"), 20000);
        QTRY_VERIFY(!QmlHarness::findVisible(window, QStringLiteral("translateDialog")));

        // A cover, drawn by the worker: a real picture, shown in the card.
        QImage picture(512, 512, QImage::Format_RGB32);
        // A gradient whose colours stay in the range 0 to 255 up to the last pixel: at x = 511, y
        // = 511 red is 30 + 170 = 200, green 20 + 63 = 83 and blue 120 + 102 = 222.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                picture.setPixel(x, y, qRgb(30 + x / 3, 20 + y / 8, 120 + y / 5));
        QByteArray drawn;
        QBuffer buffer(&drawn);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG"));
        // The bytes are captured by value: the handler runs on a server thread and stays
        // registered after this function has returned, until cleanup() removes the server.
        server->route("POST", "/worker/cover", [drawn](const httplib::Request &, httplib::Response &res) {
            res.set_content(drawn.toStdString(), "image/jpeg");
        });
        QTest::qWait(300); // the translation dialog's fade
        QmlHarness::click(find("coverChip"));
        QTRY_VERIFY_WITH_TIMEOUT(find("cover"), 20000);
        QVERIFY(find("cover")->property("ready").toBool());
        // The path below is compared once, without retrying, so the project must have it by the
        // time coverBusy() turns false.
        QTRY_VERIFY(!state->coverBusy());
        QCOMPARE(library->items().first().coverPath, std::optional<QString>(DownloadFolder::sonivraDir().filePath("Nopți de vară - cover.jpg")));
        harness.shot(QStringLiteral("lyrics-3-result"));

        QmlHarness::click(find("editChip"));
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("editTitle")));
        QTRY_VERIFY(QmlHarness::findVisible(window, QStringLiteral("editSave")));
        harness.shot(QStringLiteral("lyrics-4-edit"));
        // Saving the dialog with nothing changed still goes to the same project, so the library
        // does not grow.
        QmlHarness::click(QmlHarness::findVisible(window, QStringLiteral("editSave")));
        QTRY_VERIFY(!QmlHarness::findVisible(window, QStringLiteral("editDialog")));
        QCOMPARE(library->items().size(), 1);

        // Busy: a slow worker keeps the button spinning and the chips still.
        server->route("POST", "/worker", [](const httplib::Request &, httplib::Response &res) {
            // Sleeps on the server's side, so the interface keeps running. One and a half seconds
            // leave time to see the busy button and the disabled source and to take the picture.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("{\"title\":\"T\",\"text\":\"Vers\"}", "application/json");
        });
        QTest::qWait(300); // the edit dialog's fade
        QmlHarness::click(find("regenerateChip"));
        QTRY_VERIFY(state->generating());
        QVERIFY(find("generateButton")->property("busy").toBool());
        QVERIFY(!find("source_1")->isEnabled());
        harness.shot(QStringLiteral("lyrics-5-busy"));
        QTRY_VERIFY_WITH_TIMEOUT(!state->generating(), 20000);
        // Generating again makes a second project and leaves the first lyric in the library,
        // unlike an edit.
        QCOMPARE(library->items().size(), 2);
        SONIVRA_NO_QML_WARNINGS();
    }

    // In a short window scrolled away from them, what a press produced comes into view: the
    // empty theme's message, the generated lyric, a reference chosen in the library.
    void whatAPressProducesComesIntoView()
    {
        worker(json("{'title':'Nopți de vară','text':'[Verse 1]\\nStele peste sat'}"));
        QmlHarness harness(900, 560);
        Root::Instances given = Root::instances();
        given.player = player.get();
        given.lyrics = library.get();
        given.api = client.get();
        Root::provide(&harness.engine(), given);
        QQuickItem *root = harness.load("import QtQuick.Controls.Material\nLyricsScreen { Material.theme: Material.Dark }");
        QVERIFY(root);
        auto *state = qobject_cast<LyricsScreenState *>(root->property("screenState").value<QObject *>());
        const auto find = [root](const char *name) { return QmlHarness::findVisible(root, QString::fromLatin1(name)); };

        // The button is reached with the Tab key and pressed with Return, as a keyboard user would
        // do it. The theme is still empty, so this press brings up the error message.
        QQuickItem *generate = harness.tabUntil([](QQuickItem *item) { return item->objectName() == QLatin1String("generateButton"); });
        QVERIFY(generate);
        QTRY_VERIFY(QmlHarness::inSight(generate));
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(find("errorBanner"));
        QTRY_VERIFY(QmlHarness::inSight(find("errorBanner")));

        state->setTheme(QStringLiteral("o seară de vară"));
        // Puts the focus back in the form before tabbing again, since the first press left it
        // further along the page. The button is then looked up afresh.
        QmlHarness::findVisible(root, QStringLiteral("themeField"))->forceActiveFocus(Qt::TabFocusReason);
        generate = harness.tabUntil([](QQuickItem *item) { return item->objectName() == QLatin1String("generateButton"); });
        QVERIFY(generate);
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(find("resultTitle"), 20000);
        QTRY_VERIFY(QmlHarness::inSight(find("resultTitle")));
        harness.shot(QStringLiteral("lyrics-6-result-in-view"));

        // Scrolled to the end, as the page is left; the library hands a reference over.
        QQuickItem *flick = find("resultTitle")->parentItem();
        // QQuickFlickable is a private class of Qt, so it is recognised by its name and not by a
        // cast. The climb ends with null at the top of the tree, which the next check reports.
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        // The largest scroll offset is the content height minus the visible height: 2000 pixels of
        // content in a 560 pixel view give 1440.
        flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
        // Waits until the view has really left the top. Otherwise the reference card could count
        // as in sight without the page having scrolled to it.
        QTRY_VERIFY(!QmlHarness::inSight(find("myLyricsButton")));
        state->useReference(server->url(QStringLiteral("/files/") + QString(48, u'a') + QStringLiteral(".mp3")), QStringLiteral("Piesa mea.mp3"));
        QTRY_VERIFY(find("referenceCard"));
        QTRY_VERIFY(QmlHarness::inSight(find("referenceCard")));
        harness.shot(QStringLiteral("lyrics-7-reference-in-view"));
        SONIVRA_NO_QML_WARNINGS();
    }

    // The song section: the style from the genre, references refused before any request, songs
    // made and kept in the project, a variant saved once however often it is pressed, and a
    // pending cover resumed with no project of its own.
    // The song section on the page: a job followed (the lyric's other actions held or not as they
    // should), stopped, resumed from the pending buttons, its variants played and saved.
    void theSongSection()
    {
        worker(json("{'title':'Nopți de vară','text':'Stele peste sat'}"));
        const QByteArray mp3 = QByteArray("ID3") + QByteArray(20000, 'm');
        server->bytes(QStringLiteral("/songs/1.mp3"), mp3, {.contentType = "audio/mpeg"});
        const QString songUrl = server->otherHostUrl(QStringLiteral("/songs/1.mp3"));
        // Set by the test thread and read by the server's, hence atomic. It is shared because the
        // handler holding it stays registered after this function ends.
        auto ready = std::make_shared<std::atomic<bool>>(false);
        // Two variants of one sound file. The ?v=2 gives the second its own address, which matters
        // because saved songs are looked up by address.
        const std::string done = QStringLiteral(R"({"data":{"response":{"sunoData":[{"title":"V1","audioUrl":"%1"},{"title":"V2","audioUrl":"%1?v=2"}]}}})")
                                     .arg(songUrl).toStdString();
        // One address serves the whole job and the action field tells the steps apart: register
        // gives a key, generate a task id, and anything else is taken as a question about
        // progress. An empty object means not finished yet.
        server->route("POST", "/app/legacy/api/ai/music/v29", [ready, done](const httplib::Request &req, httplib::Response &res) {
            const QString action = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value("action").toString();
            res.set_content(action == "register"   ? std::string(R"({"key":"k"})")
                            : action == "generate" ? std::string(R"({"success":true,"data":{"taskId":"t3"}})")
                            : ready->load()        ? done
                                                   : std::string("{}"),
                            "application/json");
        });
        // Declared before the harness so that it is destroyed after it: the page inside the
        // harness uses this service until it is closed.
        DownloadService downloads(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        QmlHarness harness(900, 1800);
        Root::Instances given = Root::instances();
        given.player = player.get();
        given.lyrics = library.get();
        given.api = client.get();
        given.downloads = &downloads;
        Root::provide(&harness.engine(), given);
        QQuickItem *root = harness.load("import QtQuick.Controls.Material\nLyricsScreen { Material.theme: Material.Dark }");
        QVERIFY(root);
        auto *state = qobject_cast<LyricsScreenState *>(root->property("screenState").value<QObject *>());
        QVERIFY(state);
        // Shortened before a job starts, so the test does not sit through the service's normal
        // wait between two questions.
        state->song()->music().pollInterval = std::chrono::milliseconds(50);
        QSignalSpy snacks(state, &LyricsScreenState::snack);
        const auto find = [root](const char *name) { return QmlHarness::findVisible(root, QString::fromLatin1(name)); };
        state->setTheme(QStringLiteral("vara"));
        QVERIFY(runSync(state->generateLyrics()).ok());
        QTRY_VERIFY(find("createSong"));

        QmlHarness::click(find("createSong"));
        QTRY_COMPARE(state->song()->status(), QStringLiteral("Se compune melodia… Poți opri urmărirea și reveni mai târziu."));
        QVERIFY2(find("songStatus"), qPrintable(state->error()));
        QCOMPARE(find("songStatus")->property("text").toString(), state->song()->status());
        QVERIFY(!find("createSong") && !find("referenceField"));
        // While a song is being made, the actions that would replace or change its lyric are held.
        // Those in the next loop read the lyric or add to it, and stay available.
        for (const char *held : {"regenerateChip", "editChip", "source_1", "generateButton"})
            QVERIFY2(!find(held)->isEnabled(), held);
        for (const char *free : {"coverChip", "translateChip", "speakChip"})
            QVERIFY2(find(free)->isEnabled(), free);
        harness.shot(QStringLiteral("lyrics-6-song-job"));

        QmlHarness::click(find("stopSong"));
        QTRY_VERIFY(find("resumeSong"));
        QTRY_VERIFY(!state->song()->busy());
        // Stopping ends the watching and not the job: its record stays in the store, and that is
        // what makes the resume button possible.
        QVERIFY(store->value("pendingSongV1"));
        QCOMPARE(state->error(), QStringLiteral("Urmărire oprită. Poți reveni mai târziu."));
        QVERIFY(find("createSong")); // a new one is refused by the service while this one is pending

        // Resumed from the top: the focus follows the job to the card's end, then to the first variant.
        QmlHarness::click(find("resumeSong"));
        QTRY_VERIFY(find("stopSong") && find("stopSong")->hasActiveFocus());
        // The songs are released just now, so that the job was surely still running when the focus
        // on the stop button was checked.
        ready->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(find("songRow"), 20000);
        QTRY_VERIFY(find("playSong")->hasActiveFocus());
        QVERIFY(!find("pendingSong") && !find("songProgress"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->song()->songList().size(), 2);
        // The variants join the project of the lyric they were made from; the job does not create
        // a second one.
        QCOMPARE(library->items().size(), 1);
        QCOMPARE(library->items().first().songs.size(), 2);
        harness.shot(QStringLiteral("lyrics-7-variants"));

        QmlHarness::click(find("saveSong"));
        // A recorded signal is a list of arguments, so the wanted message is wrapped in a list.
        // The whole record is searched, because the message need not be the latest one.
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QVariantList{QStringLiteral("Salvat în folderul Sonivra ✓")}), 20000);
        // The first message of this page is the start of the download: making, stopping and
        // resuming the song reported through status() and error().
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Descarc melodia…"));
        // The file is named after the lyric and not after the variant, whose own title is V1.
        QVERIFY(QFile::exists(DownloadFolder::sonivraDir().filePath(QStringLiteral("Nopți de vară.mp3"))));
        QTRY_COMPARE(library->items().first().songs.first().value(QStringLiteral("path")),
                     std::optional<QString>(DownloadFolder::sonivraDir().filePath(QStringLiteral("Nopți de vară.mp3"))));
        // The service is a local variable, so it should have nothing running when the function
        // ends.
        QTRY_COMPARE(downloads.running(), 0);
        QTRY_VERIFY(find("songSaved"));
        harness.shot(QStringLiteral("lyrics-8-saved"));
        SONIVRA_NO_QML_WARNINGS();
    }

    void songs()
    {
        // "Auto" is no style the music service could use, so it becomes "pop". Another genre is
        // passed on as it is.
        QCOMPARE(SongSectionState::styleFor(QStringLiteral("Auto")), QStringLiteral("pop"));
        QCOMPARE(SongSectionState::styleFor(QStringLiteral("Manele de pahar")), QStringLiteral("Manele de pahar"));

        const QByteArray mp3 = QByteArray("ID3") + QByteArray(20000, 'm');
        // 20003 bytes in pieces of 2048 make 10 pieces, with 20 ms between them: about 200 ms in
        // which the second press of save() meets a download that is still running.
        server->bytes(QStringLiteral("/songs/1.mp3"), mp3, {.contentType = "audio/mpeg", .chunkSize = 2048, .pause = std::chrono::milliseconds(20)});
        const QString songUrl = server->otherHostUrl(QStringLiteral("/songs/1.mp3"));
        worker(json("{'title':'Vara','text':'Vers de vară'}"));
        // The second variant gives its address as sourceAudioUrl and has no audioUrl. Both must be
        // accepted, or the list below would have one song.
        const QByteArray statusReply = QStringLiteral(
            R"({"data":{"response":{"sunoData":[{"title":"V1","audioUrl":"%1"},{"title":"V2","sourceAudioUrl":"%1?v=2"}]}}})")
                                           .arg(songUrl).toUtf8();
        server->route("POST", "/app/legacy/api/ai/music/v29", [statusReply](const httplib::Request &req, httplib::Response &res) {
            const QString action = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value("action").toString();
            res.set_content(action == "register" ? std::string("{\"key\":\"k\"}")
                            : action == "generate" ? std::string("{\"success\":true,\"data\":{\"taskId\":\"t1\"}}")
                                                   : statusReply.toStdString(),
                            "application/json");
        });
        DownloadService downloads(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        auto state = checked(std::make_unique<LyricsScreenState>(*library, *player, &downloads, std::make_unique<LyricsService>(*client),
                                                                 std::make_unique<MusicService>(*client, Preferences::process()), &speech));
        state->song()->music().pollInterval = std::chrono::milliseconds(20);
        state->setTheme(QStringLiteral("vara"));
        QVERIFY(runSync(state->generateLyrics()).ok());

        // The expiry is one second in the past, so the link is refused by its own expires value.
        // The next one is refused for being http.
        state->song()->setReferenceUrl(QStringLiteral("https://r.example/files/a.mp3?expires=%1").arg(QDateTime::currentSecsSinceEpoch() - 1));
        QVERIFY(runSync(state->song()->createSong()).ok());
        QCOMPARE(state->error(), QStringLiteral("Referința a expirat. Alege din nou „Inspiră” din Bibliotecă."));
        state->song()->setReferenceUrl(QStringLiteral("http://r.example/a.mp3"));
        QVERIFY(runSync(state->song()->createSong()).ok());
        QCOMPARE(state->error(), QStringLiteral("Alege un fișier din Bibliotecă sau un link audio HTTPS."));
        // Songs with a reference go to v37. No request there shows that both links were turned
        // down on this side.
        QVERIFY(server->receivedAt("/app/legacy/api/ai/music/v37").isEmpty());

        // Without a reference the same call goes to v29 and, as the server answers the first
        // progress question with the finished songs, completes at once.
        state->song()->setReferenceUrl(QString());
        QVERIFY(runSync(state->song()->createSong()).ok());
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->song()->songList().size(), 2);
        QVERIFY(!state->song()->busy() && !state->song()->pending());
        QCOMPARE(library->items().first().songs.size(), 2);
        // Request 0 is the registration and request 1 the generation, which carries the style. No
        // genre was chosen, so this is the "pop" that styleFor() gives for "Auto".
        QCOMPARE(QJsonDocument::fromJson(server->receivedAt("/app/legacy/api/ai/music/v29").at(1).body).object().value("style").toString(),
                 QStringLiteral("pop"));

        // Two quick presses: one download, one path in the project.
        state->song()->save(0);
        state->song()->save(0);
        QTRY_VERIFY_WITH_TIMEOUT(state->song()->savedPaths().contains(songUrl), 20000);
        QTRY_COMPARE(library->items().first().songs.first().value(QStringLiteral("path")).has_value(), true);
        QCOMPARE(server->receivedAt(QStringLiteral("/songs/1.mp3")).size(), 1);
        QTRY_COMPARE(downloads.running(), 0);

        // A pending cover whose lyric no project has.
        store->put("pendingSongV1", QStringLiteral(R"({"provider":"v37","taskId":"c7","token":"tk","sessionId":"s","title":"Melodie inspirată","lyrics":"Alt vers","createdAt":1})"));
        server->json("POST", "/app/legacy/api/ai/music/v37", 200, json("{'result':{'audio_url':'https://c.example/7.mp3'}}"));
        QVERIFY(runSync(state->song()->resumeSong()).ok());
        // The new project's id comes from the task: c7 gives song-c7. It is placed first in the
        // library, ahead of "Vara".
        QCOMPARE(*state->projectId(), QStringLiteral("song-c7"));
        QCOMPARE(state->resultTitle(), QStringLiteral("Melodie inspirată"));
        QCOMPARE(state->song()->songList(), (QList<GeneratedSong>{{"Melodie inspirată", "https://c.example/7.mp3"}}));
        QCOMPARE(library->items().first().id, QStringLiteral("song-c7"));
        // The job is forgotten once its songs are in a project; before that, the record is the one
        // way back to them.
        QVERIFY(!store->value("pendingSongV1"));
    }

    // What the page does not outlive is not lost with it: songs the project could not take stay a
    // pending job that the next page resumes into the project; a song saved while its page
    // closes has its path recorded in the project, so it is never offered for saving again.
    void songsOutliveTheirPage()
    {
        const QByteArray mp3 = QByteArray("ID3") + QByteArray(60000, 'm');
        // 60003 bytes in pieces of 4096 make 15 pieces, about 300 ms with the pauses. That is long
        // enough to close the page in the middle of the download.
        server->bytes(QStringLiteral("/songs/1.mp3"), mp3, {.contentType = "audio/mpeg", .chunkSize = 4096, .pause = std::chrono::milliseconds(20)});
        const QString songUrl = server->otherHostUrl(QStringLiteral("/songs/1.mp3"));
        worker(json("{'title':'Iarna','text':'Vers de iarnă'}"));
        const std::string done = QStringLiteral(R"({"data":{"response":{"sunoData":[{"title":"I1","audioUrl":"%1"}]}}})").arg(songUrl).toStdString();
        server->route("POST", "/app/legacy/api/ai/music/v29", [done](const httplib::Request &req, httplib::Response &res) {
            const QString action = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value("action").toString();
            res.set_content(action == "register"   ? std::string(R"({"key":"k"})")
                            : action == "generate" ? std::string(R"({"success":true,"data":{"taskId":"t5"}})")
                                                   : done,
                            "application/json");
        });
        DownloadService downloads(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        const auto open = [&] {
            auto made = checked(std::make_unique<LyricsScreenState>(*library, *player, &downloads, std::make_unique<LyricsService>(*client),
                                                                    std::make_unique<MusicService>(*client, Preferences::process()), &speech));
            made->song()->music().pollInterval = std::chrono::milliseconds(20);
            return made;
        };
        auto state = open();
        state->setTheme(QStringLiteral("iarna"));
        QVERIFY(runSync(state->generateLyrics()).ok());
        const QString id = *state->projectId();

        // The store now refuses the key under which the library saves its projects, while the
        // pending job can still be written. The songs are ready but have nowhere to go.
        store->refusedKeys = {QStringLiteral("savedLyrics")};
        QVERIFY(runSync(state->song()->createSong()).ok());
        QCOMPARE(state->error(), QStringLiteral("Melodiile sunt gata, dar nu le-am putut păstra în proiect. "
                                                "Apasă „Reia melodia în curs” ca să le aduci din nou."));
        QVERIFY(library->find(id)->songs.isEmpty());
        // The record has to survive the failed save, since the message tells the user to resume
        // from it.
        QVERIFY(store->value("pendingSongV1"));
        QVERIFY(state->song()->pending());

        // The first page is closed while the store still refuses, so it cannot put the songs away
        // late. What the second page finds comes from the pending job.
        state.reset();
        store->refusedKeys.clear();
        state = open();
        QVERIFY(runSync(state->song()->resumeSong()).ok());
        QCOMPARE(library->find(id)->songs.size(), 1);
        QVERIFY(!store->value("pendingSongV1"));

        state->song()->save(0);
        // Closes the page only after the server has received the request, so the download is
        // certainly under way and has to finish without the page.
        QTRY_VERIFY(!server->receivedAt(QStringLiteral("/songs/1.mp3")).isEmpty());
        state.reset();
        const QString path = DownloadFolder::sonivraDir().filePath(QStringLiteral("Iarna.mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(library->find(id)->songs.first().value(QStringLiteral("path")), std::optional<QString>(path), 20000);
        // The check above looks at the project in memory; this one makes sure that the path has
        // reached the store too, where the next run would read it.
        QTRY_VERIFY(store->value(QStringLiteral("savedLyrics"))->contains(QStringLiteral("Iarna.mp3")));
        QTRY_COMPARE(downloads.running(), 0);
    }

    // A run killed while it follows a song; the next run resumes the job, and the project the
    // lyric belongs to gains the songs. A lyric still being generated when resuming starts is
    // dropped: not shown, not saved.
    void resumedAfterRestart()
    {
        auto ready = std::make_shared<std::atomic<bool>>(false);
        server->route("POST", "/app/legacy/api/ai/music/v29", [ready](const httplib::Request &req, httplib::Response &res) {
            const QString action = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value("action").toString();
            res.set_content(action == "register"   ? R"({"key":"k"})"
                            : action == "generate" ? R"({"success":true,"data":{"taskId":"t9"}})"
                            : ready->load() ? R"({"data":{"response":{"sunoData":[{"title":"I1","audioUrl":"https://s.example/9.mp3"}]}}})"
                                            : "{}",
                            "application/json");
        });
        QProcess first;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        first.setProcessEnvironment(environment);
        // The child process works on the same store file and is given the test server's address
        // and certificate authority, so its job and its lyric are there for this process to pick
        // up.
        first.start(TestFiles::fromBuild(QStringLiteral(APP_PROCESS)), {store->path(), TestServer::authorityPath(), "song", server->url()});
        QVERIFY(first.waitForStarted());
        QByteArray out;
        // Output can arrive in pieces, so it is collected until the status text is complete. If
        // nothing comes for 30 seconds, the check fails and prints what the child wrote so far.
        while (!out.contains("Se compune melodia")) {
            QVERIFY2(first.waitForReadyRead(30000), (out + first.readAllStandardError()).constData());
            out += first.readAllStandardOutput();
        }
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(30000));
        // SIGKILL gives the child no chance to save on its way out, so the record must have been
        // written while the job was being followed.
        QVERIFY(store->value("pendingSongV1"));

        library = std::make_unique<LyricsLibrary>(Preferences::process()); // the next run reads what the first one saved
        QVERIFY(runSync(library->load()).ok());
        QCOMPARE(library->items().size(), 1);
        ready->store(true);
        // The answer takes 400 ms, so the lyric asked for below is still on its way when
        // resumeSong() begins.
        server->route("POST", "/worker", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            res.set_content(R"({"title":"Vechi","text":"Vers vechi"})", "application/json");
        });
        auto state = page();
        state->song()->music().pollInterval = std::chrono::milliseconds(20);
        state->setTheme(QStringLiteral("ceva"));
        // Starts the work and returns, where the other tests run generateLyrics() to its end. The
        // two tasks have to overlap here.
        state->generate();
        QVERIFY(state->generating());
        QVERIFY(runSync(state->song()->resumeSong()).ok());
        // The project the child saved, found again through the job. Its title replaces the "Vechi"
        // that was being generated.
        QCOMPARE(*state->projectId(), QStringLiteral("p9"));
        QCOMPARE(state->resultTitle(), QStringLiteral("Iarna"));
        QCOMPARE(state->song()->songList(), (QList<GeneratedSong>{{"I1", "https://s.example/9.mp3"}}));
        QVERIFY(!state->song()->pending() && !store->value("pendingSongV1"));
        // Waits for the late generation to end before looking again. Checked earlier, the lyric
        // and the count would be right simply because the answer had not arrived yet.
        QTRY_VERIFY(!state->generating());
        QCOMPARE(state->resultLyrics(), QStringLiteral("Vers de iarnă"));
        QCOMPARE(library->items().size(), 1);
        QCOMPARE(library->items().first().songs.size(), 1);
        QCOMPARE(library->items().first().songs.first().value(QStringLiteral("url")), std::optional<QString>(QStringLiteral("https://s.example/9.mp3")));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it.
SONIVRA_QML_TEST_MAIN(TestLyricsScreen)
#include "tst_lyrics_screen.moc"
