// The saved lyric projects with a real SQLite store: what loads from which stored texts, what is
// written where, and where changes land in the list.

#include "services/lyrics/lyrics_library.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stored texts are written with ' for " so they read in a table.
QString json(const char *text) { return QString::fromUtf8(text).replace(u'\'', u'"'); }

// The id goes into the text and ts is fixed, so two records made for different ids never compare
// equal while two made for the same id and title do. Tests that compare whole lists rely on that.
SavedLyric project(const QString &id, const QString &title = QStringLiteral("T"))
{
    SavedLyric lyric;
    lyric.id = id;
    lyric.title = title;
    lyric.text = QStringLiteral("Versul lui ") + id;
    lyric.ts = 1734400000123;
    return lyric;
}

// Keeps the list order and drops nothing, so one comparison checks which projects are there, how
// often and in what order.
QStringList ids(const QList<SavedLyric> &items)
{
    QStringList out;
    for (const SavedLyric &l : items)
        out << l.id;
    return out;
}

} // namespace

class TestLyricsLibrary : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> store;

private slots:
    // Qt Test calls this before each data row too, so the rows of loading() never see each other's
    // keys.
    void init() { store = std::make_unique<TestStore>(); }
    void cleanup() { store.reset(); }

    void loading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("damaged");
        const QString two = json("{'id':'a','title':'A','text':'x','ts':1},{'id':'b','text':'y','ts':2}");
        QTest::newRow("versioned object") << json("{'version':2,'items':[") + two + QStringLiteral("]}") << QString() << QStringList{"a", "b"} << false;
        QTest::newRow("bare list") << QStringLiteral("[") + two + QStringLiteral("]") << QString() << QStringList{"a", "b"} << false;
        QTest::newRow("nothing stored") << QString() << QString() << QStringList{} << false;
        QTest::newRow("ts as text") << json("[{'text':'x','ts':'17'}]") << QString() << QStringList{"17-0"} << false;
        QTest::newRow("ts with a fraction") << json("[{'text':'x','ts':1.5}]") << QString() << QStringList{"0-0"} << false;
        QTest::newRow("same ts, no id") << json("[{'text':'x','ts':5},{'text':'y','ts':5}]") << QString() << QStringList{"5-0", "5-1"} << false;
        QTest::newRow("null translation and cover") << json("[{'id':'a','text':'x','translation':null,'coverPath':null}]")
                                                    << QString() << QStringList{"a"} << false;
        QTest::newRow("numeric id") << json("[{'id':7,'text':'x'},{'id':'b','text':'y'}]") << QString() << QStringList{"b"} << true;
        QTest::newRow("blank text") << json("[{'id':'a','text':'  \\n'},{'id':'b','text':'y'}]") << QString() << QStringList{"b"} << true;
        QTest::newRow("songs not a list") << json("[{'id':'a','text':'x','songs':{}}]") << QString() << QStringList{} << true;
        QTest::newRow("not a record") << json("[3,{'id':'b','text':'y'}]") << QString() << QStringList{"b"} << true;
        QTest::newRow("not JSON: the backup") << QStringLiteral("{oops") << json("[{'text':'x','ts':5},{'text':'y','ts':5},7]")
                                              << QStringList{"5-0", "5-1"} << true;
        QTest::newRow("not JSON, no backup") << QStringLiteral("{oops") << QString() << QStringList{} << true;
        QTest::newRow("an object without items") << json("{'version':2}") << json("{'items':[{'id':'z','text':'q'}]}")
                                                 << QStringList{"z"} << true;
    }
    void loading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, backup);
        QFETCH(bool, damaged);
        if (!stored.isNull())
            store->put(QStringLiteral("savedLyrics"), stored);
        if (!backup.isNull())
            store->put(QStringLiteral("savedLyricsBackup"), backup);
        LyricsLibrary library(*store);
        QSignalSpy changed(&library, &LyricsLibrary::changed);
        QVERIFY(runSync(library.load()).ok());
        QTEST(ids(library.items()), "ids");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(library.loadWarning().has_value(), damaged);
        const QStringList recovery = store->keys(QStringLiteral("savedLyricsRecovery-"));
        QCOMPARE(recovery.size(), damaged ? 1 : 0);
        if (damaged) {
            QCOMPARE(*library.loadWarning(), QStringLiteral("Unele înregistrări sunt deteriorate. Originalul a fost păstrat pentru recuperare."));
            QCOMPARE(store->value(recovery.first()), std::optional<QString>(stored));
        }
    }

    // Every field read back, and written in the stored order with null for what is absent.
    void aRecordsFields()
    {
        store->put(QStringLiteral("savedLyrics"),
                   json("[{'songs':[{'url':'https://s/1.mp3','title':'Unu','n':null,'k':3},5],'title':12,'text':' Vers\\n','ts':'42'}]"));
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        const SavedLyric lyric = library.items().first();
        QCOMPARE(lyric.title, QStringLiteral("12"));
        QCOMPARE(lyric.text, QStringLiteral(" Vers\n"));
        QCOMPARE(lyric.ts, 42);
        QVERIFY(!lyric.translation && !lyric.coverPath);
        QCOMPARE(lyric.songs.size(), 1);
        QCOMPARE(lyric.songs.first().fields,
                 (QList<QPair<QString, QString>>{{"url", "https://s/1.mp3"}, {"title", "Unu"}, {"n", "null"}, {"k", "3"}}));
        QCOMPARE(lyric.toJson(), json("{'id':'42-0','title':'12','text':' Vers\\n','ts':42,'translation':null,'coverPath':null,"
                                      "'songs':[{'url':'https://s/1.mp3','title':'Unu','n':'null','k':'3'}]}"));
        SavedLyric edited = lyric.copyWith(QStringLiteral("Nou"), QStringLiteral("Titlu"), QString());
        QCOMPARE(edited.id, lyric.id);
        QCOMPARE(edited.songs, lyric.songs);
        QVERIFY(edited.toJson().contains(QStringLiteral("\"translation\":\"\"")));
    }

    // A new project goes first, a known one stays in its place; remove takes every copy; each
    // change is stored at once, and the old text becomes the backup.
    void changes()
    {
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        QSignalSpy changed(&library, &LyricsLibrary::changed);
        QVERIFY(runSync(library.upsert(project("a"))).ok());
        QVERIFY(runSync(library.upsert(project("b"))).ok());
        QVERIFY(runSync(library.upsert(project("c"))).ok());
        QCOMPARE(ids(library.items()), (QStringList{"c", "b", "a"}));
        const QString beforeLast = *store->value(QStringLiteral("savedLyrics"));
        QVERIFY(runSync(library.upsert(project("b", QStringLiteral("Nou")))).ok());
        QCOMPARE(ids(library.items()), (QStringList{"c", "b", "a"}));
        QCOMPARE(library.items()[1].title, QStringLiteral("Nou"));
        QCOMPARE(store->value(QStringLiteral("savedLyricsBackup")), std::optional<QString>(beforeLast));
        QCOMPARE(changed.size(), 4);

        const QJsonObject stored = QJsonDocument::fromJson(store->value(QStringLiteral("savedLyrics"))->toUtf8()).object();
        QCOMPARE(stored.value(QStringLiteral("version")).toInt(), 2);
        QCOMPARE(stored.value(QStringLiteral("items")).toArray().size(), 3);

        // A snapshot does not follow later changes.
        const QList<SavedLyric> snapshot = library.items();
        QVERIFY(runSync(library.upsert(project("a2"))).ok());
        QCOMPARE(snapshot.size(), 3);

        store->put(QStringLiteral("savedLyrics"),
                   json("[{'id':'x','text':'1'},{'id':'y','text':'2'},{'id':'x','text':'3'}]"));
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(runSync(library.remove(QStringLiteral("x"))).ok());
        QCOMPARE(ids(library.items()), QStringList{"y"});
    }

    // Changes that pile up behind a slow write go in the next one together: every caller hears
    // of the write that holds its change, and the backup is the text that write replaced.
    void changesThatPileUpGoTogether()
    {
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(runSync(library.upsert(project("a"))).ok());
        store->delay = std::chrono::milliseconds(30);
        const int before = store->writes;
        std::vector<std::shared_ptr<Running>> calls;
        for (const char *id : {"b", "c", "d", "e", "f"})
            calls.push_back(runAsync(library.upsert(project(QLatin1String(id)))));
        for (const auto &call : calls)
            QTRY_VERIFY(call->done);
        for (const auto &call : calls)
            QVERIFY(!call->error);
        QCOMPARE(store->writes - before, 2); // "b" at once, then the four that waited
        QCOMPARE(ids(library.items()), (QStringList{"f", "e", "d", "c", "b", "a"}));
        LyricsLibrary again(*store);
        QVERIFY(runSync(again.load()).ok());
        QCOMPARE(again.items(), library.items());
        const QJsonObject backup = QJsonDocument::fromJson(store->value(QStringLiteral("savedLyricsBackup"))->toUtf8()).object();
        QCOMPARE(backup.value(QStringLiteral("items")).toArray().size(), 2); // "b" and "a"
    }

    // A refused write: the message, the list as before, no notification.
    void aRefusedWrite()
    {
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(runSync(library.upsert(project("a"))).ok());
        QSignalSpy changed(&library, &LyricsLibrary::changed);
        store->refuseWrites = true;
        QCOMPARE(runSync(library.upsert(project("b"))).errorText(), QStringLiteral("Salvarea proiectului a eșuat."));
        QCOMPARE(runSync(library.remove(QStringLiteral("a"))).errorText(), QStringLiteral("Salvarea proiectului a eșuat."));
        QCOMPARE(ids(library.items()), QStringList{"a"});
        QCOMPARE(changed.size(), 0);
    }

    // After a damaged load the backup (the last good copy) is never replaced; the list is.
    void damageKeepsTheBackup()
    {
        store->put(QStringLiteral("savedLyrics"), json("[{'id':'a','text':'x'},{'id':1,'text':'y'}]"));
        store->put(QStringLiteral("savedLyricsBackup"), QStringLiteral("the last good copy"));
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(runSync(library.upsert(project("b"))).ok());
        QVERIFY(runSync(library.upsert(project("c"))).ok());
        QCOMPARE(store->value(QStringLiteral("savedLyricsBackup")), std::optional<QString>(QStringLiteral("the last good copy")));
        QCOMPARE(store->keys(QStringLiteral("savedLyricsRecovery-")).size(), 1);
        QVERIFY(store->value(QStringLiteral("savedLyrics"))->contains(QStringLiteral("\"c\"")));
        QVERIFY(library.loadWarning());
    }

    // Two changes of one project in flight, the first one's write refused: only it is taken back,
    // in memory and in the store, and listeners hear the list as it stands.
    void aFailedWriteTakesBackOnlyItsOwnChange()
    {
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(runSync(library.upsert(project("a"))).ok());
        QList<QList<SavedLyric>> told;
        connect(&library, &LyricsLibrary::changed, &library, [&] { told.append(library.items()); });
        store->delay = std::chrono::milliseconds(10); // both changes in flight at once
        store->refuseNext = 1; // the first change's backup copy
        auto retitled = library.change(QStringLiteral("a"), [](SavedLyric &l) { l.title = QStringLiteral("Titlu nou"); }, project("a"));
        auto translated = library.change(QStringLiteral("a"), [](SavedLyric &l) { l.translation = QStringLiteral("Traducere"); }, project("a"));
        QCOMPARE(library.items().first().title, QStringLiteral("Titlu nou")); // shown at once
        QCOMPARE(runSync(std::move(retitled)).errorText(), QStringLiteral("Salvarea proiectului a eșuat."));
        QVERIFY(runSync(std::move(translated)).ok());
        const SavedLyric shown = library.items().first();
        QCOMPARE(shown.title, QStringLiteral("T"));
        QCOMPARE(shown.translation, std::optional<QString>(QStringLiteral("Traducere")));
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), library.items());

        LyricsLibrary again(*store);
        QVERIFY(runSync(again.load()).ok());
        QCOMPARE(again.items(), library.items());

        // A change of a project deleted meanwhile puts it back as the page had it.
        QVERIFY(runSync(library.remove(QStringLiteral("a"))).ok());
        SavedLyric kept = project("a");
        kept.title = QStringLiteral("Cum l-a avut pagina");
        QVERIFY(runSync(library.change(QStringLiteral("a"), [](SavedLyric &l) { l.translation = QStringLiteral("X"); }, kept)).ok());
        QCOMPARE(library.items().first().title, QStringLiteral("Cum l-a avut pagina"));
        QCOMPARE(library.items().first().translation, std::optional<QString>(QStringLiteral("X")));
    }

    // A damaged list whose backup cannot be read this time (a busy store): the damaged text is
    // kept aside, and nothing is written over the list the good backup would restore, so the
    // next start reads the backup's projects.
    void aBackupThatCannotBeRead()
    {
        const QString backup = json("[{'id':'a','text':'x'},{'id':'b','text':'y'}]");
        store->put(QStringLiteral("savedLyrics"), QStringLiteral("{oops"));
        store->put(QStringLiteral("savedLyricsBackup"), backup);
        store->failingReads[QStringLiteral("savedLyricsBackup")] = 1;
        LyricsLibrary library(*store);
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(library.loadWarning());
        QCOMPARE(runSync(library.upsert(project("c"))).errorText(), QStringLiteral("Salvarea proiectului a eșuat."));
        QCOMPARE(runSync(library.upsert(project("d"))).errorText(), QStringLiteral("Salvarea proiectului a eșuat."));
        QCOMPARE(store->value(QStringLiteral("savedLyricsBackup")), std::optional<QString>(backup));
        const QStringList recovery = store->keys(QStringLiteral("savedLyricsRecovery-"));
        QCOMPARE(recovery.size(), 1);
        QCOMPARE(store->value(recovery.first()), std::optional<QString>(QStringLiteral("{oops")));

        LyricsLibrary again(*store);
        QVERIFY(runSync(again.load()).ok());
        QCOMPARE(ids(again.items()), (QStringList{"a", "b"}));
    }

    // What could not be read at all is not overwritten by what little the process knows.
    void anUnreadableStore()
    {
        store->put(QStringLiteral("savedLyrics"), json("[{'id':'a','text':'x'}]"));
        store->failReads = true;
        LyricsLibrary library(*store);
        QVERIFY(!runSync(library.load()).ok());
        store->failReads = false;
        QCOMPARE(runSync(library.upsert(project("b"))).errorText(), QStringLiteral("Salvarea proiectului a eșuat."));
        QCOMPARE(store->value(QStringLiteral("savedLyrics")), std::optional<QString>(json("[{'id':'a','text':'x'}]")));
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(runSync(library.upsert(project("b"))).ok());
        QCOMPARE(ids(library.items()), (QStringList{"b", "a"}));
    }

    // A process killed while it writes leaves the list before or after that write.
    void killedMidWrite()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.sqlite"));
        QProcess writer;
        writer.start(TestFiles::fromBuild(QStringLiteral(PREFS_WRITER)), {file, QStringLiteral("lyrics")});
        QVERIFY(writer.waitForStarted());
        long written = 0;
        while (written < 25) {
            QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
            while (writer.canReadLine())
                written = qMax(written, writer.readLine().trimmed().toLong());
        }
        writer.kill(); // at once, wherever it is: SIGKILL, or TerminateProcess on Windows
        QVERIFY(writer.waitForFinished(30000));
        while (writer.canReadLine())
            written = qMax(written, writer.readLine().trimmed().toLong());

        auto prefs = SqlitePreferences::open(file);
        LyricsLibrary library(*prefs);
        QVERIFY(runSync(library.load()).ok());
        QVERIFY(!library.loadWarning());
        const qsizetype count = library.items().size();
        QVERIFY2(count == written || count == written + 1, qPrintable(QStringLiteral("%1 of %2").arg(count).arg(written)));
    }
};

QTEST_GUILESS_MAIN(TestLyricsLibrary)
#include "tst_lyrics_library.moc"
