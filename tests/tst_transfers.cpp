/*
 * Checks how transfers become JSON text, are read back and are kept in a key-value store, from the
 * single Transfer through TransferList, which reads and writes the stored text, up to
 * DownloadService. Store tests set up a TestStore first, build a list or service over it, load,
 * change items, persist, and then look at the raw text. The store's delay and refusal switches
 * imitate slow and failing storage; runSync waits a call out, while runAsync leaves it pending so
 * that calls overlap. The whole list sits under transfersV2, and numbered transfersV2Changes-
 * entries hold later changes to a long one.
 */
#include "core/api_exception.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "core/ordered_json.h"
#include "support/test_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

// The members stand in the order toJson writes them and without spaces, because
// toJsonKeepsKeyOrderAndRoundTrips compares this text character for character.
const QString validElement = QStringLiteral(
    R"({"id":"1","url":"https://x.test/a.mp3","name":"a.mp3","state":"downloading","path":"/d/a.mp3",)"
    R"("part":"/d/.transfer-1.part","remoteId":"r1","etag":"W/v1","kind":"youtube","format":"mp3",)"
    R"("bitrate":128,"inputReady":true})");

// Text that is not a JSON object becomes an empty object here, which lacks the required members
// and so gives no transfer.
std::optional<Transfer> parse(const QString &json)
{
    return Transfer::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
}

// A kind this build does not know is kept as text beside the enum, so the text goes first:
// "tiktokSlides" is reported as such and not as the plain download it runs as.
QString kindText(const Transfer &t)
{
    return t.foreignKind.value_or(transferKindName(t.kind));
}

// The same for the format: "MP3" in capitals is reported as "MP3", not as the format the enum fell
// back to.
QString formatText(const Transfer &t)
{
    return t.foreignFormat.value_or(audioFormatName(t.format));
}

} // namespace

class TransfersTest : public QObject {
    Q_OBJECT

private slots:
    // Rows that are not readable fill the other columns with empty values; fromJson returns before
    // it would compare them.
    void fromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("inputReady");
        QTest::addColumn<QString>("state");

        // The three members a record cannot do without. Whatever a row adds starts with its own
        // comma.
        const QString base = QStringLiteral(R"("id":"1","url":"u","name":"n")");
        // With the rest given as ,"bitrate":192.5 the row's text is
        // {"id":"1","url":"u","name":"n","bitrate":192.5}.
        auto row = [&](const char *name, const QString &rest, bool readable, const char *kind, const char *format,
                       int bitrate, bool inputReady, const char *state) {
            QTest::newRow(name) << u'{' + base + rest + u'}' << readable << kind << format << bitrate << inputReady << state;
        };
        // Shows what absent members turn into: http, m4a, 320, input not ready, paused. The rows
        // below differ from this only in what they set.
        row("written before kind, format, bitrate", "", true, "http", "m4a", 320, false, "paused");
        // Nothing is running after a restart, so a record stored in mid-download has to wait for a
        // resume. In these rows only "done" survives a reading; other states, unknown or absent
        // ones included, become paused.
        row("running transfer comes back paused", R"(,"state":"downloading","part":"/d/.p")", true, "http", "m4a", 320, false, "paused");
        row("done stays done", R"(,"state":"done")", true, "http", "m4a", 320, false, "done");
        row("failed comes back paused", R"(,"state":"failed")", true, "http", "m4a", 320, false, "paused");
        row("unknown state", R"(,"state":42)", true, "http", "m4a", 320, false, "paused");
        // Only a JSON true counts. Another type here costs the flag and not the record, unlike a
        // wrong type in path, etag, kind or bitrate further down.
        row("inputReady as text is false", R"(,"inputReady":"true")", true, "http", "m4a", 320, false, "paused");
        row("inputReady as 1 is false", R"(,"inputReady":1)", true, "http", "m4a", 320, false, "paused");
        row("inputReady true", R"(,"inputReady":true,"kind":"youtube","format":"mp3","bitrate":192)", true, "youtube", "mp3", 192, true, "paused");
        // A null counts as absent, so what toJson writes for an empty member can be read again; a
        // number in path or kind, by contrast, loses the record.
        row("nulls as written by toJson", R"(,"path":null,"part":null,"remoteId":null,"etag":null,"kind":null)", true, "http", "m4a", 320, false, "paused");
        // A newer build's kind or format runs as a plain download and is written back as it was.
        row("kind and format this build does not know", R"(,"kind":"tiktokSlides","format":"webm")", true, "tiktokSlides", "webm", 320, false, "paused");
        // Names are matched with their case. The text is still kept, so writing the record back
        // does not turn "MP3" into something else.
        row("format in capitals is not mp3", R"(,"kind":"youtube","format":"MP3")", true, "youtube", "MP3", 320, false, "paused");
        row("bitrate with a fraction", R"(,"bitrate":192.5)", false, "", "", 0, false, "");
        // The reader does not tell 320.0 from 320; a whole number is taken rather than a resumable
        // transfer dropped.
        row("bitrate written as 320.0", R"(,"bitrate":320.0)", true, "http", "m4a", 320, false, "paused");
        row("bitrate as text", R"(,"bitrate":"320")", false, "", "", 0, false, "");
        row("path of another type", R"(,"path":5)", false, "", "", 0, false, "");
        row("etag of another type", R"(,"etag":{})", false, "", "", 0, false, "");
        row("kind of another type", R"(,"kind":1)", false, "", "", 0, false, "");
        // Written out in full, because the shared start of the other rows already holds a valid
        // id.
        QTest::newRow("id not a text") << R"({"id":1,"url":"u","name":"n"})" << false << "" << "" << 0 << false << "";
        QTest::newRow("name missing") << R"({"id":"1","url":"u"})" << false << "" << "" << 0 << false << "";
    }

    void fromJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        const auto t = parse(json);
        QCOMPARE(bool(t), readable);
        // For a row that must not be readable the test is complete here; below, the transfer is
        // dereferenced.
        if (!t)
            return;
        QTEST(kindText(*t), "kind");
        QTEST(formatText(*t), "format");
        // A second trip through text: a foreign kind or format must come out of toJson as it went
        // in, not as the fallback.
        const auto again = parse(t->toJson());
        QCOMPARE(kindText(*again), kindText(*t));
        QCOMPARE(formatText(*again), formatText(*t));
        QTEST(t->bitrate, "bitrate");
        QTEST(t->inputReady, "inputReady");
        QTEST(transferStateName(t->state), "state");
        // Progress and error start afresh on reading, even for a transfer that was done.
        QCOMPARE(t->progress, 0.0);
        QVERIFY(!t->error);
    }

    void toJsonKeepsKeyOrderAndRoundTrips()
    {
        auto t = parse(validElement);
        QVERIFY(t);
        QCOMPARE(t->part, std::optional<QString>(QStringLiteral("/d/.transfer-1.part")));
        // Reading made it paused, so the stored state is put back before the texts can be equal.
        t->state = TransferState::downloading;
        QCOMPARE(t->toJson(), validElement);

        // Left at its defaults otherwise: absent values are written as null instead of being
        // omitted, and there is no tags member.
        Transfer fresh;
        fresh.id = QStringLiteral("7");
        // The url holds a letter outside ASCII, one backslash and a newline. The expected text
        // keeps the letter, doubles the backslash and writes the newline as a backslash and n.
        fresh.url = QStringLiteral("https://x.test/ă\\b\n");
        fresh.name = QStringLiteral("b.m4a");
        QCOMPARE(fresh.toJson(),
                 QStringLiteral(R"({"id":"7","url":"https://x.test/ă\\b\n","name":"b.m4a","state":"queued","path":null,)"
                                R"("part":null,"remoteId":null,"etag":null,"kind":"http","format":"m4a","bitrate":320,"inputReady":false})"));
    }

    // Tags ride along as one optional member at the end: a record without them is written as
    // before, and tags that cannot be read cost only the tags.
    void tagsAreAnOptionalMember()
    {
        Transfer t;
        t.id = QStringLiteral("7");
        t.url = QStringLiteral("https://x.test/a");
        t.name = QStringLiteral("a.mp3");
        // Given in the order title, artist, album, track, cover, but written by key in
        // alphabetical order: album, artist, cover, title, track.
        t.tags = AudioTags{QStringLiteral("Ro \"ă\"\n😀"), QStringLiteral("Canal"), QStringLiteral("Lista"), 3,
                           QStringLiteral("https://i.test/c.jpg")};
        const QString json = t.toJson();
        QVERIFY2(json.endsWith(QStringLiteral("\"inputReady\":false,\"tags\":{\"album\":\"Lista\",\"artist\":\"Canal\","
                                              "\"cover\":\"https://i.test/c.jpg\",\"title\":\"Ro \\\"ă\\\"\\n😀\",\"track\":3}}")),
                 qPrintable(json));
        auto back = parse(json);
        QVERIFY(back);
        QCOMPARE(back->tags, t.tags);
        back->state = TransferState::queued; // a record read back is paused
        QCOMPARE(back->toJson(), json);

        QString damaged = json;
        // A track that is not a number costs only itself: it reads as 0 and the tags are still
        // there.
        damaged.replace(QStringLiteral("\"track\":3"), QStringLiteral("\"track\":\"drei\""));
        QCOMPARE(parse(damaged)->tags->track, 0);
        // Cuts the text just before the tags member and closes it with an array in its place. The
        // record must still be readable, only without tags.
        damaged = json.left(json.indexOf(QStringLiteral(",\"tags\""))) + QStringLiteral(",\"tags\":[1,2]}");
        const auto withoutTags = parse(damaged);
        QVERIFY(withoutTags && !withoutTags->tags);
    }

    // JSON may hold a lone surrogate ("\\ud800"); written back, it must read as the same text, not
    // as a replacement character that changes the record on every write.
    void aLoneSurrogateSurvivesAWrite()
    {
        // The doubled backslashes hand the JSON escapes to the parser as they are. The name gets a
        // high surrogate followed by y and a low one with nothing before it, so neither forms a
        // pair; the format holds a third.
        const auto t = parse(QStringLiteral("{\"id\":\"1\",\"url\":\"https://a.test/x\",\"name\":\"x\\ud800y\\udc00.mp3\",\"format\":\"\\udfffmp3\"}"));
        QVERIFY(t);
        QCOMPARE(t->name, QStringLiteral("x") + QChar(0xD800) + u'y' + QChar(0xDC00) + QStringLiteral(".mp3"));
        const auto again = parse(t->toJson());
        QVERIFY(again);
        QCOMPARE(again->name, t->name);
        QCOMPARE(again->toJson(), t->toJson());
        // A lone surrogate has no UTF-8 form, so it must leave as an escape; converted directly,
        // it would become a replacement character.
        QVERIFY(t->toJson().contains(QStringLiteral("x\\ud800y\\udc00.mp3")));
    }

    void newIdsAreMicrosThenRandom()
    {
        const QString a = Transfer::newId();
        const QString b = Transfer::newId();
        QVERIFY(a != b);
        // 16 digits of time and up to 10 more digits give a length between 16 and 26.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{16,26}$")).match(a).hasMatch());
        const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
        // The first 16 digits are the time in microseconds (good until the year 2286).
        QVERIFY(qAbs(a.left(16).toLongLong() - micros) < 60'000'000);
    }

    // The last column says whether the stored text is copied to the recovery entry. That happens
    // when the text as a whole is not an array; a bad element inside a good array is dropped
    // without a copy.
    void load_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("recovered");

        // A null QString, not an empty one: load tells the two apart and then stores nothing at
        // all.
        QTest::newRow("nothing stored") << QString() << QStringList() << false;
        QTest::newRow("not JSON") << "[{\"id\":" << QStringList() << true;
        QTest::newRow("an object, not an array") << R"({"id":"1","url":"u","name":"n"})" << QStringList() << true;
        QTest::newRow("a number, then a valid transfer")
            << R"([5,{"id":"2","url":"u","name":"n"}])" << QStringList{"2"} << false;
        QTest::newRow("order kept, damaged element dropped")
            << R"([{"id":"3","url":"u","name":"n","state":"done"},{"id":"x","bitrate":1.5},{"id":"1","url":"u","name":"n"}])"
            << QStringList{"3", "1"} << false;
    }

    void load()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        QFETCH(bool, recovered);
        TestStore store;
        // Put there first to show that a load which finds nothing to recover leaves an earlier
        // copy alone.
        store.put(QStringLiteral("transfersRecovery"), QStringLiteral("older recovery"));
        if (!stored.isNull())
            store.put(QStringLiteral("transfersV2"), stored);

        // The service reads through Preferences::process() and finds what was put in the store
        // above, so the TestStore has to be in place before the load.
        DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        QSignalSpy changed(&service, &DownloadService::changed);
        // Damaged text does not make the load fail: the list comes up empty and the text is kept
        // in the recovery entry.
        QVERIFY(runSync(service.load()).ok());
        QStringList loaded;
        for (const auto &t : service.tasks())
            loaded << t->id;
        QCOMPARE(loaded, ids);
        // One signal for the whole load, also when nothing was stored.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store.value(QStringLiteral("transfersRecovery")).value(), recovered ? stored : QStringLiteral("older recovery"));
        // The damaged text is not touched until the next write replaces it.
        QCOMPARE(store.value(QStringLiteral("transfersV2")).value_or(QString()), stored);

        // Only once per process.
        QVERIFY(runSync(service.load()).ok());
        // A second load neither appends the records again nor announces a change.
        QCOMPARE(service.tasks().size(), ids.size());
        QCOMPARE(changed.size(), 1);
    }

    void restartKeepsWhatAResumeNeeds()
    {
        TestStore store;
        store.put(QStringLiteral("transfersV2"), u'[' + validElement + u']');
        // Plays the process before the restart: it reads the record and writes it back, so the
        // service below starts from text this build wrote.
        TransferList before(store);
        QVERIFY(runSync(before.load()).ok());
        QVERIFY(runSync(before.persist()).ok());

        DownloadService after(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        QVERIFY(runSync(after.load()).ok());
        const auto t = after.tasks().value(0);
        QVERIFY(t);
        // The record was stored as downloading. Everything a resume relies on must come through
        // besides: the paths, the remote id, the etag and the ready flag.
        QCOMPARE(t->state, TransferState::paused);
        QCOMPARE(t->path, std::optional<QString>(QStringLiteral("/d/a.mp3")));
        QCOMPARE(t->part, std::optional<QString>(QStringLiteral("/d/.transfer-1.part")));
        QCOMPARE(t->remoteId, std::optional<QString>(QStringLiteral("r1")));
        QCOMPARE(t->etag, std::optional<QString>(QStringLiteral("W/v1")));
        QVERIFY(t->inputReady);
    }

    // A record's stored text is made again after each change to it, and only then.
    void theStoredTextFollowsEveryChange()
    {
        TestStore store;
        TransferList list(store);
        for (const char *id : {"1", "2", "3"}) {
            Transfer t;
            t.id = QString::fromLatin1(id);
            t.url = QStringLiteral("https://x.test/") + t.id;
            list.items().append(TransferHandle(std::move(t)));
        }
        QVERIFY(runSync(list.persist()).ok());
        const QString first = *store.value(QStringLiteral("transfersV2"));
        // Two records change and the first does not, so the next text must mix remade records with
        // an untouched one.
        list.items()[1].write().name = QStringLiteral("nou \"ă\"");
        list.items()[2].write().state = TransferState::done;
        QVERIFY(runSync(list.persist()).ok());
        QStringList expected;
        for (const TransferHandle &t : list.items())
            expected << t->toJson();
        const QString stored = *store.value(QStringLiteral("transfersV2"));
        QCOMPARE(stored, QLatin1Char('[') + expected.join(QLatin1Char(',')) + QLatin1Char(']'));
        // Without this, the comparison above could not tell an update from a list whose records
        // kept handing out their first text.
        QVERIFY(stored != first);
        QVERIFY(stored.contains(QStringLiteral("nou \\\"ă\\\"")));
    }

    // A long list is written as its changes. Whatever the changes (a record changed, new ones on
    // top, some taken off, a refused write among them), a fresh read of the store gives the list
    // as it is; and once the changes add up, the whole list is written again and they go.
    void aLongListIsWrittenAsItsChanges()
    {
        TestStore store;
        // Lists are compared as record texts, so a difference in order, number or any stored
        // member shows.
        const auto encoded = [](const QList<TransferHandle> &items) {
            QStringList texts;
            for (const TransferHandle &t : items)
                texts << t->toJson();
            return texts;
        };
        // Reads the store as a new process would, with a list that knows nothing of the one under
        // test. A failed read gives a marker text, which cannot pass for an empty list.
        const auto reread = [&store, &encoded] {
            TransferList again(store);
            again.wholeUpTo = 0;
            const bool read = runSync(again.load()).ok();
            return read ? encoded(again.items()) : QStringList{QStringLiteral("unreadable")};
        };
        const auto record = [](int i) {
            Transfer t;
            t.id = QStringLiteral("t") + QString::number(i);
            t.url = QStringLiteral("https://x.test/") + t.id;
            t.name = QStringLiteral("Cântec %1.mp3").arg(i);
            t.state = TransferState::done;
            return t;
        };
        {
            // Writes the starting list whole, with the default limits, before the list under test
            // begins to add changes to it.
            TransferList seed(store);
            for (int i = 0; i < 40; ++i)
                seed.items().append(TransferHandle(record(i)));
            QVERIFY(runSync(seed.persist()).ok());
        }
        TransferList list(store);
        // Zero makes even this list count as a long one, and six is low enough for the limit to be
        // reached within the test.
        list.wholeUpTo = 0;
        list.maxChanges = 6;
        QVERIFY(runSync(list.load()).ok());
        const qsizetype wholeBefore = store.value(QStringLiteral("transfersV2"))->size();
        // Seeding used t0 to t39, so new records start at t40 and no id comes twice.
        int next = 40;
        using Step = std::function<void()>;
        // Each step works on what the earlier ones left, so their order matters. The length goes
        // from 40 to 42, back to 40, and then stays there.
        const QList<std::pair<const char *, Step>> steps = {
            {"one changed", [&] { list.items()[3].write().name = QStringLiteral("Altul.mp3"); }},
            {"two new on top", [&] {
                 list.items().prepend(TransferHandle(record(next++)));
                 list.items().prepend(TransferHandle(record(next++)));
             }},
            {"a new one changed at once", [&] { list.items().first().write().bitrate = 128; }},
            {"two taken off", [&] {
                 list.items().removeAt(5);
                 // The index counts after the first removal: position 9 now is what was position
                 // 10 before it.
                 list.items().removeAt(9);
             }},
            {"one off, one on", [&] {
                 list.items().removeLast();
                 list.items().prepend(TransferHandle(record(next++)));
             }},
            {"a refused write", [&] {
                 // Refuses one write only. The changed name must not be forgotten with it.
                 store.refuseNext = 1;
                 list.items()[7].write().name = QStringLiteral("refuzat \"ă\"");
             }},
            {"nothing", [] {}},
            {"many changed", [&] {
                 // More records than the limit of changes, all handed over in a single persist.
                 for (int i = 0; i < 12; ++i)
                     list.items()[i].write().name = QStringLiteral("e%1.mp3").arg(i);
             }},
        };
        for (const auto &[name, step] : steps) {
            const int writesBefore = store.writes;
            step();
            const auto outcome = runSync(list.persist());
            // The counter is back at zero once the refusal has been used up. The second persist
            // comes without a new change, so it succeeds only in full if the list still remembers
            // the refused one.
            if (store.refuseNext == 0 && !outcome.ok()) // refused: the next write carries it
                QVERIFY(runSync(list.persist()).ok());
            // Asking to persist with nothing changed still has to reach the store; only the
            // refused step is exempt.
            QVERIFY2(store.writes > writesBefore || QByteArray(name) == "a refused write", name);
            QCOMPARE(reread(), encoded(list.items()));
        }
        // Either a change entry stands, or the whole text has been written again and its length
        // differs from the start.
        QVERIFY(store.value(QStringLiteral("transfersV2Changes-1")) || store.value(QStringLiteral("transfersV2"))->size() != wholeBefore);
        // Changes past the limit: the whole list again, no changes left standing.
        for (int i = 0; i < 8; ++i) {
            // Eight separate writes against a limit of six, so the list must be written whole at
            // least once on the way.
            list.items()[i].write().bitrate = 100 + i;
            QVERIFY(runSync(list.persist()).ok());
        }
        QCOMPARE(reread(), encoded(list.items()));
        QVERIFY(!store.value(QStringLiteral("transfersV2Changes-%1").arg(list.maxChanges)));
        int standing = 0;
        // Entries are numbered from 1 without gaps, so counting until one is absent gives the
        // number still standing.
        while (store.value(QStringLiteral("transfersV2Changes-%1").arg(standing + 1)))
            ++standing;
        QVERIFY(standing < list.maxChanges);
        // What an earlier version reads, the whole list, holds every record once compacted.
        QVERIFY(runSync([](TransferList *l) -> QCoro::Task<> {
                    // With no changes allowed, the next persist has to write the whole list and
                    // remove the entries beside it.
                    l->maxChanges = 0;
                    l->items().first().write().name = QStringLiteral("ultimul.mp3");
                    co_await l->persist();
                }(&list)).ok());
        QCOMPARE(*store.value(QStringLiteral("transfersV2")), OrderedJson::array(encoded(list.items())));
        QCOMPARE(store.keys(QStringLiteral("transfersV2Changes-")), QStringList());
    }

    // As the process ends, the list goes whole to the store, with what waits behind a write in
    // flight, and no change is left standing.
    void theEndWritesTheWholeList()
    {
        TestStore store;
        {
            TransferList seed(store);
            for (int i = 0; i < 30; ++i) {
                Transfer t;
                t.id = QString::number(i);
                t.url = QStringLiteral("https://x.test/") + t.id;
                seed.items().append(TransferHandle(std::move(t)));
            }
            QVERIFY(runSync(seed.persist()).ok());
        }
        TransferList list(store);
        list.wholeUpTo = 0;
        QVERIFY(runSync(list.load()).ok());
        list.items()[2].write().name = QStringLiteral("schimbat.mp3");
        QVERIFY(runSync(list.persist()).ok());
        // Makes sure a change really stands, so that its removal at the end means something.
        QVERIFY(store.value(QStringLiteral("transfersV2Changes-1")));
        // The delay keeps the first of the next two writes busy while the second queues behind it;
        // writeWholeNow then meets both.
        store.delay = std::chrono::milliseconds(30);
        list.items()[4].write().name = QStringLiteral("în zbor.mp3");
        auto inFlight = runAsync(list.persist());
        list.items()[6].write().name = QStringLiteral("așteaptă.mp3");
        auto waiting = runAsync(list.persist());
        list.writeWholeNow();
        QTRY_VERIFY(inFlight->done && waiting->done);
        QVERIFY(!inFlight->error);
        QVERIFY(waiting->error); // not written on its own: the whole list holds it
        // Longer than the store's 30 ms, so a write arriving late would have landed and would show
        // up in the comparisons below.
        QTest::qWait(100);
        QStringList expected;
        for (const TransferHandle &t : list.items())
            expected << t->toJson();
        QCOMPARE(*store.value(QStringLiteral("transfersV2")), OrderedJson::array(expected));
        QCOMPARE(store.keys(QStringLiteral("transfersV2Changes-")), QStringList());
    }

    // Writes asked for while one is in flight become one, of the newest list: every caller learns
    // the outcome of a write that holds its change, and the store ends with the whole list.
    void writesThatPileUpBecomeOne()
    {
        TestStore store;
        store.delay = std::chrono::milliseconds(40); // a busy disk: the calls overlap
        TransferList list(store);
        std::vector<std::shared_ptr<Running>> calls;
        // No event loop runs between the rounds, so the last five calls find the first write still
        // in flight. The first write holds one record and the second all six.
        for (int i = 0; i < 6; ++i) {
            Transfer t;
            t.id = QString::number(i);
            list.items().prepend(TransferHandle(std::move(t)));
            calls.push_back(runAsync(list.persist()));
        }
        for (const auto &call : calls)
            QTRY_VERIFY(call->done);
        for (const auto &call : calls)
            QVERIFY(!call->error);
        QCOMPARE(store.writes, 2); // the first, then one for the five that waited
        const auto stored = QJsonDocument::fromJson(store.value(QStringLiteral("transfersV2"))->toUtf8()).array();
        QCOMPARE(stored.size(), 6);
        // Records are put on top, so the last one added, with id 5, comes first.
        QCOMPARE(stored.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("5"));

        // A write the store refuses fails its callers only; those of the next one learn that one.
        store.refuseNext = 1;
        auto refused = runAsync(list.persist());
        // Changed after the refused call and before the next one, so the text found at the end can
        // only come from the second write.
        list.items().first().write().name = QStringLiteral("după");
        auto after = runAsync(list.persist());
        QTRY_VERIFY(refused->done && after->done);
        QVERIFY(refused->error);
        QVERIFY(!after->error);
        QVERIFY(store.value(QStringLiteral("transfersV2"))->contains(QStringLiteral("după")));
    }

    // A save that comes while the stored list is still being read waits for it: written before,
    // its list would have replaced the history with the new transfer alone.
    void aSaveDuringTheReadKeepsTheHistory()
    {
        TestStore store;
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[{\"id\":\"old\",\"url\":\"https:\\/\\/x.example\\/a\",\"name\":\"a.mp3\",\"state\":\"done\"}]"));
        // Slows the read as well, so the second load below arrives while the first is still under
        // way.
        store.delay = std::chrono::milliseconds(40);
        TransferList list(store);
        auto reading = runAsync(list.load());
        // Does what a save does: wait for the list, add on top, write. Its load has to join the
        // running one; going on at once, it would prepend to an empty list.
        auto joining = [](TransferList *l) -> QCoro::Task<> {
            co_await l->load();
            Transfer t;
            t.id = QStringLiteral("new");
            l->items().prepend(TransferHandle(std::move(t)));
            co_await l->persist();
        };
        auto saving = runAsync(joining(&list));
        QTRY_VERIFY(reading->done && saving->done);
        QVERIFY(!reading->error && !saving->error);
        const auto stored = QJsonDocument::fromJson(store.value(QStringLiteral("transfersV2"))->toUtf8()).array();
        QCOMPARE(stored.size(), 2);
        // The new record is on top and the history follows it.
        QCOMPARE(stored[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("old"));
    }

    void persistWritesInCallOrder()
    {
        TestStore store;
        TransferList list(store);
        const auto add = [&list](const QString &id) {
            Transfer t;
            t.id = id;
            list.items().prepend(TransferHandle(std::move(t)));
        };
        QStringList order;
        // Notes when a task has ended. The named lambda and the captured list both outlive the
        // coroutines, which still use the capture after they resume.
        auto watch = [&order](QCoro::Task<> task, QString name) -> QCoro::Task<> {
            co_await std::move(task);
            order << name;
        };
        add(QStringLiteral("1"));
        auto first = watch(list.persist(), QStringLiteral("first"));
        add(QStringLiteral("2")); // the first snapshot was taken at its call
        auto second = watch(list.persist(), QStringLiteral("second"));
        // Waited for in reverse on purpose: the recorded order must come from the writes, not from
        // who is awaited first.
        QVERIFY(runSync(std::move(second)).ok());
        QVERIFY(runSync(std::move(first)).ok());
        QCOMPARE(order, (QStringList{"first", "second"}));
        QCOMPARE(store.writes, 2);
        const auto stored = QJsonDocument::fromJson(store.value(QStringLiteral("transfersV2"))->toUtf8()).array();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("2"));
    }

    // A list as this build stores it (captured to a file) loads, and is written back byte for
    // byte: every kind, both formats, done and paused, absent values, quotes and non-Latin names.
    void aStoredListLoadsAndIsWrittenBackUnchanged()
    {
        // Only paused and done records can come back unchanged, since reading turns other states
        // into paused.
        QFile fixture(TestFiles::fromBuild(QStringLiteral(FIXTURES "/transfers/stored-v2.json")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString stored = QString::fromUtf8(fixture.readAll());
        TestStore store;
        store.put(QStringLiteral("transfersV2"), stored);
        TransferList list(store);
        QVERIFY(runSync(list.load()).ok());
        const auto tasks = list.items();
        QCOMPARE(tasks.size(), 5);
        QStringList kinds, formats, states;
        for (const auto &t : tasks) {
            kinds << kindText(*t);
            formats << formatText(*t);
            states << transferStateName(t->state);
        }
        QCOMPARE(kinds, (QStringList{"youtube", "youtubePreview", "localAudio", "http", "ytDlp"}));
        QCOMPARE(formats, (QStringList{"mp3", "m4a", "mp3", "m4a", "m4a"}));
        QCOMPARE(states, (QStringList{"paused", "done", "done", "paused", "paused"}));
        QCOMPARE(tasks[4]->kind, TransferKind::ytDlp); // a kind of this build, not a foreign one
        QVERIFY(!tasks[4]->foreignKind);
        QCOMPARE(tasks[0]->bitrate, 192);
        QVERIFY(tasks[0]->inputReady);
        QCOMPARE(tasks[0]->remoteId, std::optional<QString>(QStringLiteral("g-77")));
        QCOMPARE(tasks[3]->etag, std::optional<QString>(QStringLiteral("W/\"e-1\"")));
        QVERIFY(!tasks[3]->path);

        // Written without any change, so the final comparison covers every escape, null and member
        // order in the stored text.
        QVERIFY(runSync(list.persist()).ok());
        QCOMPARE(*store.value(QStringLiteral("transfersV2")), stored);
    }

    void aListThatCannotBeReadIsNeverOverwritten()
    {
        TestStore store;
        store.put(QStringLiteral("transfersV2"), QLatin1Char('[') + validElement + QLatin1Char(']'));
        DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        // Over the same store as the service, but with a load of its own: persist has to refuse by
        // itself, not only behind the service.
        TransferList list(store); // the manager's list alone, for its writes
        // A failed read is not the same as nothing stored. Taken for an empty list, the next write
        // would wipe the history.
        store.failReads = true;
        const QString unreadable =
            QStringLiteral("Lista descărcărilor nu a putut fi citită, așa că nu o modific. Repornește aplicația.");
        QCOMPARE(runSync(service.load()).errorText(), unreadable); // for start-up's guard to record
        QCOMPARE(runSync(list.load()).errorText(), unreadable);
        QVERIFY(service.tasks().isEmpty());
        // Counted here so that the check below catches any attempt to write, whatever its text.
        const int writes = store.writes;
        // The save is refused with the same message as the load, and the new transfer does not
        // stay in the list either.
        QCOMPARE(runSync(service.save(QStringLiteral("https://x.test/b.mp3"), QStringLiteral("b.mp3"))).errorText(),
                 unreadable);
        QVERIFY(service.tasks().isEmpty());
        QVERIFY(!runSync(list.persist()).ok());
        QCOMPARE(store.writes, writes);
        QVERIFY(store.value(QStringLiteral("transfersV2"))->contains(QStringLiteral("\"id\":\"1\"")));

        // Once the store reads again, the next load has the list.
        store.failReads = false;
        // A load that failed does not count as the one load per process, so this one really reads.
        QVERIFY(runSync(service.load()).ok());
        QCOMPARE(service.tasks().size(), 1);
        QVERIFY(runSync(list.load()).ok());
        QVERIFY(runSync(list.persist()).ok());
    }

    void damagedTextIsReplacedOnlyOnceItIsSafe()
    {
        TestStore store;
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[{\"id\":"));
        TransferList list(store);
        store.refuseWrites = true; // the recovery copy cannot be written
        // The load fails here although the text could be read: without its recovery copy, going on
        // would leave the damaged text open to being replaced.
        QVERIFY(!runSync(list.load()).ok());
        store.refuseWrites = false;
        // The store takes writes again, but the list was never loaded, so persist still has to
        // refuse.
        QVERIFY(!runSync(list.persist()).ok());
        QCOMPARE(store.value(QStringLiteral("transfersV2")), std::optional<QString>(QStringLiteral("[{\"id\":")));
    }

    void refusedWriteFailsAndTheChainGoesOn()
    {
        TestStore store;
        TransferList list(store);
        store.refuseWrites = true;
        auto refused = list.persist(); // the first write runs at once and is refused
        // Comes after the first call on purpose: that write has already met the refusal, which
        // only surfaces when the task is awaited.
        store.refuseWrites = false;
        auto next = list.persist();
        QCOMPARE(runSync(std::move(refused)).errorText(), QStringLiteral("Nu pot salva lista descărcărilor."));
        QVERIFY(runSync(std::move(next)).ok());
        // The list is empty, so its whole text is a pair of brackets; finding it shows that the
        // second write got through after the failed one.
        QCOMPARE(store.value(QStringLiteral("transfersV2")), std::optional<QString>(QStringLiteral("[]")));
    }
};

QTEST_GUILESS_MAIN(TransfersTest)
#include "tst_transfers.moc"
