// The saved projects page and the page of one project, over a real lyrics library in a real
// store, with a player that records what it is asked to play.

#include "features/lyrics/project_screen_state.h"
#include "features/lyrics/saved_lyrics_screen_state.h"
#include "root/instances.h"
#include "services/downloads/download_folder.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QAccessible>
#include <QTest>

namespace {

// The fixed ts and the untouched remaining fields make results repeatable: two calls with the same
// arguments give equal projects, so a whole-value comparison works, and the exported JSON can be
// compared to a literal. Translation, cover and songs stay at their defaults, which the export
// shows as null, null and an empty list.
SavedLyric project(const QString &id, const QString &title, const QString &text)
{
    SavedLyric lyric;
    lyric.id = id;
    lyric.title = title;
    lyric.text = text;
    lyric.ts = 1734400000000;
    return lyric;
}

// Keeps the order of the model's rows, so comparing the result checks the sorting as well as the
// selection.
QStringList titles(SavedLyricsModel *model)
{
    QStringList out;
    for (const SavedLyric &row : model->rows())
        out << row.title;
    return out;
}

// Typing, key by key, into whatever has the focus.
void type(QWindow *window, const char *text)
{
    // Goes byte by byte, so the text must be plain ASCII: a letter such as "ă" takes two bytes in
    // UTF-8 and would arrive as two wrong keys.
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// The page inside a stack, with the snack bar the root would show.
const QByteArray pageQml = "import QtQuick.Controls.Material\n"
                           "Item {\n"
                           "  Material.theme: Material.Dark\n"
                           "  PageStack { objectName: 'stack'; anchors.fill: parent; initialItem: SavedLyricsScreen {} }\n"
                           "  SnackBar { id: bar }\n"
                           "  Connections { target: Snack\n"
                           "    function onRequested(text) { bar.show(text) }\n"
                           "    function onOffered(text, action, handler) { bar.offer(text, action, handler) } }\n"
                           "}\n";

} // namespace

// Fixture whose store, player and library are rebuilt for each test function and data row, while
// the temporary home and the fake output last for the whole run. Some tests drive the screen
// states directly; the others load the page through QmlHarness and click or type in it. Either way
// the results are read back from the library, the player or the store.
class TestSavedLyricsScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Held by pointer so that init() and cleanup() decide the order of creation and destruction;
    // the player and the library are used only while this exists.
    std::unique_ptr<TestStore> store;
    FakeAudioOutput output;
    std::unique_ptr<AppPlayer> player;
    std::unique_ptr<LyricsLibrary> library;

    // Starts from the process-wide instances and replaces just the player and the lyrics library,
    // so the page acts on the same objects the test inspects. Only raw pointers are handed over:
    // the fixture keeps ownership, and a harness must be gone before cleanup() runs, as it is when
    // it is a local of the test. The tests call this before loading the QML.
    void provide(QmlHarness &harness)
    {
        Root::Instances given = Root::instances();
        given.player = player.get();
        given.lyrics = library.get();
        Root::provide(&harness.engine(), given);
    }

private slots:
    // Runs once, before any path is looked up. HOME moves into the temporary folder, and
    // XDG_CONFIG_HOME is removed because it would take precedence over the .config folder under
    // HOME and could lead back to the real user's settings.
    void initTestCase()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The store comes first, because the player and the library are then built on
    // Preferences::process() and loaded through it. Both must finish loading before a test body
    // starts.
    void init()
    {
        // The home folder is shared by all the tests, so exports and covers left by an earlier one
        // are removed here.
        QDir(DownloadFolder::folderPath()).removeRecursively();
        store = std::make_unique<TestStore>();
        player = std::make_unique<AppPlayer>(&output, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        library = std::make_unique<LyricsLibrary>(Preferences::process());
        QVERIFY(runSync(library->load()).ok());
        // The output outlives the player, so what it has recorded up to now is dropped.
        output.opened.clear();
    }

    // Reverse of the order in init(): the users of the store go before the store itself.
    void cleanup()
    {
        library.reset();
        player.reset();
        store.reset();
    }

    // The expected lists are in library order, newest first: search() inserts Iarna, Marea neagră
    // and then Vara, and each new project goes to the front.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("nothing: all") << "" << QStringList{"Vara", "Marea neagră", "Iarna"};
        // "MARE" is lowered to "mare", which is found in the title "Marea neagră" and in the lyric
        // of Vara ("marea albastră").
        QTest::newRow("capitals find small letters") << "MARE" << QStringList{"Vara", "Marea neagră"};
        // The blank counts as part of the search. "mare " occurs in Vara's "mare soare", but in
        // "Marea neagră" the letter after "mare" is an "a", so that project drops out.
        QTest::newRow("a trailing blank") << "mare " << QStringList{"Vara"};
        // The match runs across the border between the two fields: title "Iarna", a blank, then
        // lyric "Zăpadă", all in small letters.
        QTest::newRow("title and lyric joined by a blank") << "iarna zăpadă" << QStringList{"Iarna"};
        QTest::newRow("nothing matches") << "xyz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QVERIFY(runSync(library->upsert(project("3", "Iarna", "Zăpadă"))).ok());
        QVERIFY(runSync(library->upsert(project("2", "Marea neagră", "Valuri"))).ok());
        QVERIFY(runSync(library->upsert(project("1", "Vara", "Plaja și marea albastră\nmare soare"))).ok());
        SavedLyricsScreenState state(*library, *player, nullptr);
        // Watches the model while the search changes its rows and turns any inconsistent row
        // signal into a test failure.
        QAbstractItemModelTester tester(state.projects(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.setSearch(typed);
        // The state keeps the lowered text but does not trim it, which the row with the trailing
        // blank depends on.
        QCOMPARE(state.search(), typed.toLower());
        QTEST(titles(state.projects()), "found");
    }

    // The list, a delete and its undo (back first), opening a project; the warning above all.
    void thePage()
    {
        // Four entries, of which the third is damaged: its id is a number and it has no title. It
        // must cost only itself, leaving three rows and a warning.
        store->put(QStringLiteral("savedLyrics"),
                   QStringLiteral(R"([{"id":"c","title":"Ultimul","text":"Trei"},{"id":"b","title":"Al doilea","text":"Doi"},)"
                                  R"({"id":7,"text":"deteriorat"},{"id":"a","title":"Primul","text":"Unu\nși mai mult\nși încă\nși încă un rând"}])"));
        // init() has already loaded the library from a store without these entries, so it has to
        // be loaded again to see them.
        QVERIFY(runSync(library->load()).ok());
        QmlHarness harness(900, 800);
        provide(harness);
        QQuickItem *root = harness.load(pageQml);
        QVERIFY(root);
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("projectRow")).size(), 3);
        QVERIFY(QmlHarness::findVisible(root, QStringLiteral("loadWarning")));
        QVERIFY(!QmlHarness::findVisible(root, QStringLiteral("emptyText")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("searchField"))->hasActiveFocus());
        harness.shot(QStringLiteral("projects-1-list"));

        // The last row goes, then comes back first.
        QQuickItem *lastDelete = QmlHarness::named(root, QStringLiteral("deleteButton")).last();
        // The last row is "a" (Primul), as the list follows the stored order c, b, a.
        QmlHarness::click(lastDelete);
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("projectRow")).size(), 2);
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("snackAction")));
        harness.shot(QStringLiteral("projects-2-deleted"));
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("snackAction")));
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("projectRow")).size(), 3);
        // The undo does not return the project to its old place at the end, but puts it first.
        QCOMPARE(library->items().first().id, QStringLiteral("a"));
        QCOMPARE(library->items().first().text, QStringLiteral("Unu\nși mai mult\nși încă\nși încă un rând"));

        QQuickItem *search = QmlHarness::findVisible(root, QStringLiteral("searchField"));
        // The clicks above may have taken the focus away, and the keys go to whatever holds it.
        search->forceActiveFocus();
        type(&harness.window(), "NIMIC");
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("emptyText")));
        harness.shot(QStringLiteral("projects-3-none"));
        // Select all and delete empty the field, which must bring back all three rows.
        QTest::keyClick(&harness.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&harness.window(), Qt::Key_Backspace);
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("projectRow")).size(), 3);

        // Opened with the keyboard: the first row, Enter.
        QmlHarness::named(root, QStringLiteral("projectRow")).first()->forceActiveFocus();
        // The first row is now "Primul", moved there by the undo, so that is the title expected on
        // the opened page.
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("editButton")));
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("projectTitle"))->property("text").toString(), QStringLiteral("Primul"));
        // Comes last so that it covers every step of the visit.
        SONIVRA_NO_QML_WARNINGS();
    }

    // An undo puts back only what is still gone: a project made anew meanwhile (a song that
    // finished after the delete) keeps what it has now.
    void anUndoNeverOverwritesWhatCameSince()
    {
        QVERIFY(runSync(library->upsert(project("a", "Unu", "Vers unu"))).ok());
        QVERIFY(runSync(library->upsert(project("b", "Doi", "Vers doi"))).ok());
        SavedLyricsScreenState state(*library, *player, nullptr);
        QAbstractItemModelTester tester(state.projects(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(runSync(state.removeProject(QStringLiteral("a"))).ok());
        QVERIFY(!library->find("a"));
        LyricsLibrary::Edit addSong = [](SavedLyric &p) { p.addSong(QStringLiteral("Târziu"), QStringLiteral("https://s.example/1.mp3")); };
        // "a" is no longer in the library, so the edit is applied to the project given as the last
        // argument and the result is stored as a new "a" with one song.
        QVERIFY(runSync(library->change(QStringLiteral("a"), addSong, project("a", "Unu", "Vers unu"))).ok());
        // Succeeds although there is nothing to put back; the checks below show that the song
        // survived and that no second "a" appeared.
        QVERIFY(runSync(state.restoreProject(QStringLiteral("a"))).ok());
        QCOMPARE(library->items().size(), 2);
        QCOMPARE(library->find("a")->songs.size(), 1);
        QCOMPARE(store->value(QStringLiteral("savedLyrics"))->count(QStringLiteral("Târziu")), 1);

        // Still gone: back at the front, as it was.
        QVERIFY(runSync(state.removeProject(QStringLiteral("b"))).ok());
        QVERIFY(runSync(state.restoreProject(QStringLiteral("b"))).ok());
        QCOMPARE(library->items().first(), project("b", "Doi", "Vers doi"));
    }

    // Saving: an empty title keeps editing and changes nothing; a good edit is stored in place.
    void editing()
    {
        // "b" is added later and so stands before "a"; the check that the edit stays in place
        // relies on "a" being last.
        QVERIFY(runSync(library->upsert(project("a", "Unu", "Vers unu"))).ok());
        QVERIFY(runSync(library->upsert(project("b", "Doi", "Vers doi"))).ok());
        ProjectScreenState state(*library->find("a"), *library, *player, nullptr);
        QAbstractItemModelTester tester(state.songs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy snacks(&state, &ProjectScreenState::snack);
        state.editOrSave();
        QVERIFY(state.editing());
        state.setTitleField(QStringLiteral("   "));
        // A title of blanks counts as empty. The save still reports success, so the refusal can be
        // seen only in the state, which stays in editing, and in the unchanged library.
        QVERIFY(runSync(state.save()).ok());
        QVERIFY(state.editing());
        QCOMPARE(library->find("a")->title, QStringLiteral("Unu"));

        // The title is trimmed on saving, while the lyric keeps its final line break.
        state.setTitleField(QStringLiteral("  Unu nou "));
        state.setTextField(QStringLiteral("Vers nou\n"));
        QVERIFY(runSync(state.save()).ok());
        QVERIFY(!state.editing());
        QCOMPARE(state.title(), QStringLiteral("Unu nou"));
        const SavedLyric saved = *library->find("a");
        QCOMPARE(saved.text, QStringLiteral("Vers nou\n"));
        // Before the save the project had no translation; saving the fields turns that into an
        // empty string, a different value from none.
        QCOMPARE(saved.translation, std::optional<QString>(QString()));
        QCOMPARE(library->items().last().id, QStringLiteral("a")); // in its place

        state.editOrSave();
        store->refuseWrites = true;
        state.setTitleField(QStringLiteral("Altul"));
        // A refused write is not returned as an error either: it shows as a snack message, editing
        // stays open so the typed title is not lost, and the library keeps the old title. The
        // single message also proves that the two earlier saves raised none.
        QVERIFY(runSync(state.save()).ok());
        QVERIFY(state.editing());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Salvarea proiectului a eșuat."));
        QCOMPARE(library->find("a")->title, QStringLiteral("Unu nou"));

        state.copyLyric();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Vers nou\n"));
    }

    // A song with a file plays the file, one without plays its address; the title falls back
    // to the project's.
    void songs()
    {
        SavedLyric lyric = project("a", "Proiect", "Vers");
        SongEntry local;
        local.set("title", "Salvată");
        local.set("url", "https://songs.example/1.mp3");
        local.set("path", "/home/u/Downloads/Sonivra/Salvată.mp3");
        SongEntry remote;
        remote.set("url", "https://songs.example/2.mp3");
        // The first song has both a path and an address, so it shows that the path wins; the
        // second has neither a path nor a title.
        lyric.songs = {local, remote};
        ProjectScreenState state(lyric, *library, *player, nullptr);
        QAbstractItemModelTester tester(state.songs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // In the list a song without a title is called "Melodie", but the player is given the
        // project's title for it, as checked below. The last field of PlayerTrack is true for a
        // file and false for an address.
        QCOMPARE(state.songs()->rows(), (QList<QVariantMap>{{{"title", "Salvată"}}, {{"title", "Melodie"}}}));
        runSync(state.playSong(0));
        QCOMPARE(player->tracks().value(0), (PlayerTrack{"/home/u/Downloads/Sonivra/Salvată.mp3", "Salvată", true}));
        runSync(state.playSong(1));
        QCOMPARE(player->tracks().value(0), (PlayerTrack{"https://songs.example/2.mp3", "Proiect", false}));
    }

    // The export: indented, keys in order, null or "" for the translation; the file stays even
    // when there is nothing to share it with.
    void exporting()
    {
        // The title contains ":" and "/", and a slash would split a file name into folders, so
        // exportName() cannot use the title unchanged.
        SavedLyric lyric = project("a", "Dor: de/casă", "Vers");
        ProjectScreenState state(lyric, *library, *player, nullptr);
        QAbstractItemModelTester tester(state.songs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The order of the keys is part of the format. A plain QJsonObject sorts its keys and
        // would put coverPath first.
        QCOMPARE(state.projectJson(), QStringLiteral("{\n  \"id\": \"a\",\n  \"title\": \"Dor: de/casă\",\n  \"text\": \"Vers\",\n"
                                                      "  \"ts\": 1734400000000,\n  \"translation\": null,\n  \"coverPath\": null,\n"
                                                      "  \"songs\": []\n}"));
        runSync(state.exportToFile());
        const QString file = DownloadFolder::sonivraDir().filePath(state.exportName());
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(file)), state.projectJson());

        // Until here the project was only in the state, not in the library. Saving without typing
        // anything is enough to turn the translation from null into "".
        QVERIFY(runSync(library->upsert(lyric)).ok());
        state.editOrSave();
        QVERIFY(runSync(state.save()).ok());
        QVERIFY(state.projectJson().contains(QStringLiteral("\"translation\": \"\",")));
    }

    // The project page itself: cover, lyric, translation, songs, editing; then a moved cover.
    void theProjectPage()
    {
        const QString cover = DownloadFolder::sonivraDir().filePath(QStringLiteral("Coperta.jpg"));
        QImage picture(600, 600, QImage::Format_RGB32);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 600; ++x)
                picture.setPixel(x, y, qRgb(40 + x / 4, 20, 80 + y / 4));
        QVERIFY(picture.save(cover, "JPG"));
        SavedLyric lyric = project("a", "Nopți de vară", "[Verse 1]\nStele peste sat\nși liniștea din noi\n\n[Refren]\nNopți de vară, nopți de dor");
        lyric.translation = QStringLiteral("[Verse 1]\nStars above the village\nand the quiet in us");
        lyric.coverPath = cover;
        SongEntry song;
        song.set("title", "Nopți de vară %2 (v1)"); // "%2": a title is not a text to fill in
        song.set("url", "https://songs.example/1.mp3");
        SongEntry variant = song; // the backend names both variants of one song alike
        // Only the address differs, so the rows can be told apart only by the variant number in
        // their accessible names.
        variant.set("url", "https://songs.example/2.mp3");
        lyric.songs = {song, variant};
        QVERIFY(runSync(library->upsert(lyric)).ok());

        QmlHarness harness(900, 1100);
        provide(harness);
        QQuickItem *root = harness.load(pageQml);
        QVERIFY(root);
        QTRY_COMPARE(QmlHarness::named(root, QStringLiteral("projectRow")).size(), 1);
        QmlHarness::click(QmlHarness::named(root, QStringLiteral("projectRow")).first());
        QQuickItem *stack = QmlHarness::named(root, QStringLiteral("stack")).first();
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("editButton")));
        // The stack is busy while it slides between pages; the clicks that follow wait until it
        // has settled.
        QTRY_VERIFY(!stack->property("busy").toBool());
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("cover"))->property("status").toInt(), 1); // Image.Ready
        QVERIFY(QmlHarness::findVisible(root, QStringLiteral("translationText")));
        const QList<QQuickItem *> songRows = QmlHarness::named(root, QStringLiteral("songRow"));
        QCOMPARE(songRows.size(), 2);
        // No assistive technology is connected during a test, so accessibility is switched on by
        // hand before the interfaces are queried.
        QAccessible::setActive(true);
        // Rows 0 and 1 must be announced as variants 1 and 2. The number is appended with +
        // because arg() would replace the "%2" inside the title.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(QAccessible::queryAccessibleInterface(songRows[i])->text(QAccessible::Name),
                     QStringLiteral("Ascultă Nopți de vară %2 (v1), varianta ") + QString::number(i + 1));
        harness.shot(QStringLiteral("project-1-view"));

        // findVisible() gives one row, and the address expected next shows it is the first
        // variant.
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("songRow")));
        QTRY_COMPARE(player->tracks().value(0).source, QStringLiteral("https://songs.example/1.mp3"));

        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("editButton")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("titleField")));
        // The same button both starts editing and saves, so its tip has to change with the mode.
        QCOMPARE(QmlHarness::findVisible(root, QStringLiteral("editButton"))->property("tip").toString(), QStringLiteral("Salvează modificările"));
        harness.shot(QStringLiteral("project-2-editing"));
        QQuickItem *title = QmlHarness::findVisible(root, QStringLiteral("titleField"));
        title->forceActiveFocus();
        // The typed text lands after the existing title, and its leading blank ends up inside the
        // title, where trimming does not reach it.
        type(&harness.window(), " II");
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("editButton")));
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("lyricText")));
        QCOMPARE(library->find("a")->title, QStringLiteral("Nopți de vară II"));

        // Back in the list, the edit shows; the cover moved away shows its note.
        QmlHarness::click(QmlHarness::findVisible(root, QStringLiteral("backButton")));
        // The list row uses the same object name as the title on the project page, so the wait
        // also covers the change of page.
        QTRY_COMPARE(QmlHarness::findVisible(root, QStringLiteral("projectTitle"))->property("text").toString(), QStringLiteral("Nopți de vară II"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        // Moved while the project page is closed, so reopening the project has to notice that the
        // stored path no longer leads to a file.
        QVERIFY(QFile::rename(cover, cover + QStringLiteral(".moved")));
        QmlHarness::click(QmlHarness::named(root, QStringLiteral("projectRow")).first());
        QTRY_VERIFY(QmlHarness::findVisible(root, QStringLiteral("coverMissing")));
        QVERIFY(!QmlHarness::findVisible(root, QStringLiteral("cover")));
        harness.shot(QStringLiteral("project-3-cover-moved"));
        SONIVRA_NO_QML_WARNINGS();
    }
};

// The .moc include has to follow the class: a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled where the definition is visible.
SONIVRA_QML_TEST_MAIN(TestSavedLyricsScreen)
#include "tst_saved_lyrics_screen.moc"
