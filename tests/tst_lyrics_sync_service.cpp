// The synced-lyrics search against a local HTTPS server playing the public service, the ranking of
// its candidates, and the LRC reader.

#include "core/network/http_transport.h"
#include "core/service_addresses.h"
#include "services/lyrics/lyrics_sync_service.h"
#include "support/async_test.h"
#include "support/test_server.h"

#include <QTest>

using namespace std::chrono_literals;

// The lrc table has a column of this list type, and QTest carries table values in QVariant, so the
// type has to be known to the meta-type system before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(QList<SyncedLine>)

namespace {

// Lets replies be written without escaping double quotes. Each apostrophe is turned into a quote,
// so the text itself cannot contain one.
QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

} // namespace

// Two kinds of test share this class. Scoring, LRC reading and file-name cleaning are called as
// static functions on table rows, while searching, plausibleOnly and failures register a reply on
// the server first, then build a service from ServiceAddresses::current() and wait for its search
// with runSync. The reply must be registered before the search starts, and the addresses are those
// that init has put in place.
class TestLyricsSyncService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;

private slots:
    // QTest runs this before each test function and again before each row of its table, so no
    // reply or recorded request carries over from one row to the next.
    void init()
    {
        // The server comes first because the addresses below are built from its URLs.
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        // The path has to match the one the tests register their replies under, "/api/search".
        addresses.syncedLyricsSearchUrl = server->otherHostUrl(QStringLiteral("/api/search"));
        // This address returns in the User-Agent that searching() expects, so the two must change
        // together.
        addresses.productSiteUrl = QStringLiteral("https://sonivra.example");
        ServiceAddresses::overrideForTests(addresses);
    }
    void cleanup() { server.reset(); }

    // The expected value is the share of distinct query words found in the track or artist, in
    // percent, minus one point per second between the two lengths, with at most 100 points taken
    // off.
    void scores_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("songMs");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("expected");
        QTest::newRow("every word, same length") << "Ana are mere" << qint64(180000) << "Ana are mere" << "X" << 180.0 << 100.0;
        // "ana" and "mere" are found and "are" is not, which gives 66.67; 210 s against 180 s
        // takes off 30, leaving about 36.67.
        QTest::newRow("two words of three, 30 s apart") << "Ana are mere" << qint64(180000) << "Mere" << "Ana" << 210.0 << 200.0 / 3 - 30;
        // Only "Ana" counts. If "a" and "b" were counted as words too, a full match would no
        // longer give 100.
        QTest::newRow("one-letter words left out") << "a b Ana" << qint64(180000) << "Ana" << "" << 180.0 << 100.0;
        // The distinct words are "dor" and "vara", and one of the two is found: 50. Counting the
        // repeat would give 66.67.
        QTest::newRow("a word twice counts once") << "dor dor vara" << qint64(180000) << "Dor" << "" << 180.0 << 50.0;
        // 180999 ms is 180.999 s, so 0.999 points go. Cutting the length to whole seconds would
        // give 100.
        QTest::newRow("the song's length divided exactly") << "x1" << qint64(180999) << "X1" << "" << 180.0 << 100.0 - 0.999;
        QTest::newRow("unknown song length costs the candidate's") << "Ana" << qint64(0) << "Ana" << "" << 42.0 << 58.0;
        // The lengths are 400 s apart; without the limit the result would be -300.
        QTest::newRow("at most 100 points off") << "Ana" << qint64(0) << "Ana" << "" << 400.0 << 0.0;
        // With no words there is nothing to divide by, and the share is taken as 0. The lengths
        // are equal, so they take nothing off.
        QTest::newRow("no words") << "!!" << qint64(10000) << "Ana" << "" << 10.0 << 0.0;
        // If "Ș" ended a word, the query would leave "tiu", match the track and score 100. Kept
        // whole, "știu" matches nothing.
        QTest::newRow("Romanian letters stay inside words") << "Știu" << qint64(60000) << "Tiu" << "" << 60.0 << 0.0;
    }
    void scores()
    {
        QFETCH(QString, query);
        QFETCH(qint64, songMs);
        QFETCH(QString, track);
        QFETCH(QString, artist);
        QFETCH(double, duration);
        QFETCH(double, expected);
        const double got = LyricsSyncService::score(LyricsSyncService::queryWords(query), {track, artist, duration, "[00:01]x"},
                                                    std::chrono::milliseconds(songMs));
        // The two-thirds row has no exact binary value, so the comparison allows a tiny
        // difference.
        QVERIFY2(qAbs(got - expected) < 1e-9, qPrintable(QString::number(got)));
    }

    // The request as the service expects it; candidates without synced lyrics dropped, the rest
    // ranked, equal scores in the service's order; the fields read as the service gives them.
    void searching()
    {
        // Four of the seven entries remain: the blank lyrics, the bare string and the entry with
        // only plain lyrics are dropped. For a song of 180 s the two "Ana are mere" entries score
        // 100, "Mere" about 36.67, and the entry titled 7 comes last, with one word of three and
        // no duration, hence the full 100 points off.
        server->json("GET", "/api/search", 200, json(R"([
            {'trackName':'Mere','artistName':'Ana','duration':210,'syncedLyrics':'[00:01.00]b'},
            {'trackName':'Fără','artistName':'Ana','duration':180,'syncedLyrics':'   '},
            {'trackName':'Ana are mere','artistName':'X','duration':180,'syncedLyrics':'[00:01.00]a'},
            'not an object',
            {'name':'Ana are mere','duration':180,'syncedLyrics':'[00:02.00]c'},
            {'trackName':7,'artistName':'Ana','syncedLyrics':'[00:03.00]d'},
            {'trackName':'Ana','plainLyrics':'fără timp'}
        ])"));
        LyricsSyncService service(ServiceAddresses::current());
        const auto found = runSync(service.search(QStringLiteral("Ana are mere"), 180s));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        // Checked before the at() calls below: QCOMPARE leaves the function on failure, so they
        // never index past the end.
        QCOMPARE(found.value->size(), 4);
        QCOMPARE(found.value->at(0).syncedLyrics, QStringLiteral("[00:01.00]a"));
        QCOMPARE(found.value->at(1).syncedLyrics, QStringLiteral("[00:02.00]c")); // equal score, later in the reply
        // This entry has no "trackName", so the title comes from "name"; a missing artist becomes
        // an empty string.
        QCOMPARE(found.value->at(1).trackName, QStringLiteral("Ana are mere"));
        QCOMPARE(found.value->at(1).artistName, QString());
        QCOMPARE(found.value->at(2).trackName, QStringLiteral("Mere"));
        // A number given as the title is read as its text, and a missing duration as 0, instead of
        // the entry being dropped.
        QCOMPARE(found.value->at(3).trackName, QStringLiteral("7"));
        QCOMPARE(found.value->at(3).duration, 0.0);

        const auto request = server->receivedAt(QStringLiteral("/api/search")).first();
        QCOMPARE(request.query.value("q"), QStringLiteral("Ana are mere"));
        QCOMPARE(request.headers.value("user-agent"), QStringLiteral("Sonivra/1.1 (https://sonivra.example)"));

        // The pointer leads into the list in found, which has to outlive it.
        const LyricsMatch *best = LyricsSyncService::shownAtOnce(QStringLiteral("Ana are mere"), *found.value, 180s);
        QVERIFY(best);
        QCOMPARE(LyricsSyncService::parseLrc(best->syncedLyrics), (QList<SyncedLine>{{1000, "a"}}));
    }

    // Shown without asking only when the best candidate could be the song: a shared word, or a
    // length within 3 s; the list stays for choosing either way.
    void plausibleOnly_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("songSeconds");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("shown");
        const QByteArray unrelated = json("[{'trackName':'Vara nu dorm','artistName':'Artist','duration':60,'syncedLyrics':'[00:01.00]a'}]");
        QTest::newRow("no shared word, 52 s apart") << "Reel de test la mare" << 8 << unrelated << false;
        QTest::newRow("a shared word") << "Vara la mare" << 8 << unrelated << true;
        QTest::newRow("no word, 3 s apart") << "Reel de test" << 57 << unrelated << true;
        QTest::newRow("no word, 4 s apart") << "Reel de test" << 64 << unrelated << false;
        // Both lengths are 0, which looks like a perfect match. An unknown length must not count
        // as being within 3 s.
        QTest::newRow("no word, no length known") << "Reel" << 0
            << json("[{'trackName':'Altceva','duration':0,'syncedLyrics':'[00:01.00]a'}]") << false;
        // One shared word is enough even at 140 s apart, and the artist's name counts as well as
        // the title.
        QTest::newRow("a word in the artist") << "artist live" << 200 << unrelated << true;
    }
    void plausibleOnly()
    {
        QFETCH(QString, query);
        QFETCH(int, songSeconds);
        QFETCH(QByteArray, reply);
        QFETCH(bool, shown);
        server->json("GET", "/api/search", 200, reply);
        LyricsSyncService service(ServiceAddresses::current());
        const auto candidates = runSync(service.search(query, std::chrono::seconds(songSeconds)));
        QCOMPARE(candidates.value->size(), 1);
        // The result is a null pointer when nothing fits, otherwise the address of the first entry
        // in the list passed in, not of a copy.
        const LyricsMatch *best = LyricsSyncService::shownAtOnce(query, *candidates.value, std::chrono::seconds(songSeconds));
        QCOMPARE(best != nullptr, shown);
        if (best)
            QCOMPARE(best, &candidates.value->first());
    }

    // A 200 reply of the wrong shape, or one carrying "error", must end as an ApiException whose
    // text can be shown. A bad status must end as an HttpError, even though the body "[]" would be
    // a valid empty list; the message column is not read for that row.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fromApi");
        QTest::newRow("an object, not a list") << 200 << json("{'tracks':[]}") << "Răspuns invalid de la serviciul de versuri." << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "Răspuns invalid de la serviciul de versuri." << true;
        QTest::newRow("the service's error") << 200 << json("{'error':'Prea des.'}") << "Prea des." << true;
        QTest::newRow("a bad status") << 503 << json("[]") << QString() << false;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, fromApi);
        server->json("GET", "/api/search", status, reply);
        LyricsSyncService service(ServiceAddresses::current());
        const auto outcome = runSync(service.search(QStringLiteral("Ana"), 10s));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.threw<ApiException>(), fromApi);
        if (fromApi)
            QCOMPARE(outcome.errorText(), message);
        else
            QVERIFY(outcome.threw<HttpError>());
    }

    void lrc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SyncedLine>>("lines");
        // The digits after the second separator are a decimal fraction, and that separator may be
        // a colon or a dot: "5" is 500 ms, "05" is 50 ms and "123" is 123 ms. That is why c, at
        // 5050, comes before b, at 5500.
        QTest::newRow("minutes, seconds, fractions") << "[00:05]a\n[00:05:5]b\n[00:05.05]c\n[01:02.123]d"
                                                      << QList<SyncedLine>{{5000, "a"}, {5050, "c"}, {5500, "b"}, {62123, "d"}};
        // 200 - 500 would be -300 and is held at 0; 2000 - 500 gives 1500.
        QTest::newRow("an offset moves lines earlier, never before 0")
            << "[offset:+500]\n[00:00.20]first\n[00:02.00]second" << QList<SyncedLine>{{0, "first"}, {1500, "second"}};
        QTest::newRow("a negative offset, any case") << "[OFFSET:-250]\n[00:01]x" << QList<SyncedLine>{{1250, "x"}};
        QTest::newRow("75 seconds is no time") << "[00:75.00]no\n[00:59.99]yes" << QList<SyncedLine>{{59990, "yes"}};
        // "[length:03:00]" contains something like a time, but its name makes it metadata, so it
        // must not become a line at 3 minutes.
        QTest::newRow("metadata and plain lines give nothing")
            << "[ar:Ana]\n[ti:Mere]\n[length:03:00]\nfără timp\n[00:01]da" << QList<SyncedLine>{{1000, "da"}};
        // Tags count on either side of the text, which is repeated for each of them with the
        // spaces and the carriage return removed. A tag without text still gives an empty line at
        // 6000.
        QTest::newRow("several tags, one text; a tag alone") << "[00:09]refren [00:03]\r\n[00:06]"
                                                             << QList<SyncedLine>{{3000, "refren"}, {6000, ""}, {9000, "refren"}};
        QTest::newRow("sorted, equal times in their order") << "[00:02]b\n[00:01]a\n[00:02]c"
                                                            << QList<SyncedLine>{{1000, "a"}, {2000, "b"}, {2000, "c"}};
        // 40000 minutes are 2,400,000,000 ms, above the signed 32-bit limit of 2,147,483,647.
        QTest::newRow("minutes past 32 bits") << "[40000:00]late\n[00:01]early"
                                              << QList<SyncedLine>{{1000, "early"}, {2400000000LL, "late"}};
        QTest::newRow("nothing") << "" << QList<SyncedLine>{};
    }
    void lrc()
    {
        QFETCH(QString, text);
        QFETCH(QList<SyncedLine>, lines);
        QCOMPARE(LyricsSyncService::parseLrc(text), lines);
    }

    // Minutes or an offset beyond any range still give a time after every sensible one, not a
    // wrapped-round early one.
    void hugeNumbers()
    {
        // 153722867280912 minutes are 9,223,372,036,854,720,000 ms, only 55,807 below the largest
        // signed 64-bit value, and the second number fits no 64-bit integer at all. Both lines
        // must be kept and sorted after the one at 1000.
        const QList<SyncedLine> lines = LyricsSyncService::parseLrc(
            QStringLiteral("[153722867280912:00]wraps at 64 bits\n[99999999999999999999999:00]beyond\n[00:01]first"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first().text, QStringLiteral("first"));
        QVERIFY(lines.at(1).time > 1000 && lines.at(2).time > 1000);
        // A negative offset is added to the time, and 1000 plus this one exceeds 64 bits; the sum
        // must not turn negative.
        const QList<SyncedLine> shifted = LyricsSyncService::parseLrc(QStringLiteral("[offset:-9223372036854775807]\n[00:01]x"));
        QVERIFY(shifted.first().time > 1000);
        // This offset is too long for 64 bits and is left out, so the line stays at 1000 instead
        // of being pulled down to 0.
        QCOMPARE(LyricsSyncService::parseLrc(QStringLiteral("[offset:99999999999999999999]\n[00:01]x")).first().time, 1000);
    }

    // The extension goes along with bracketed tags, copy numbers and a closing "- Cover".
    // Parentheses are removed only for certain contents: "(audio 2020)" goes although it holds
    // more than the tag word, while "(live)" stays because it tells one recording from another.
    void queries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::newRow("tags, brackets, copy number") << "Artist - Song (Official Video) [HD] (2).mp3" << "Artist - Song";
        QTest::newRow("a cover") << "Ana - Mere - Cover.m4a" << "Ana - Mere";
        QTest::newRow("lyrics and audio tags") << "Ana - Mere (Lyrics) (audio 2020).mp3" << "Ana - Mere";
        QTest::newRow("other parentheses stay") << "Ana - Mere (live).mp3" << "Ana - Mere (live)";
        QTest::newRow("only the last extension") << "Ana.Mere.mp3" << "Ana.Mere";
        QTest::newRow("no extension") << "Ana - Mere" << "Ana - Mere";
    }
    void queries()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QCOMPARE(LyricsSyncService::queryFromFileName(name), query);
    }
};

QTEST_GUILESS_MAIN(TestLyricsSyncService)
#include "tst_lyrics_sync_service.moc"
