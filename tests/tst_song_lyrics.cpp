// Lyrics that travel with a song, against a local HTTPS server playing the synced-lyrics service:
// what a save finds is written beside the song and into its tags (read back with ffprobe), and a
// lookup that finds nothing, fails or hangs changes nothing and never holds the save up.

#include "core/app_settings.h"
#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/song_lyrics.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <httplib.h>

#include <QTest>
#include <atomic>

using namespace std::chrono_literals;

namespace {

const QByteArray synced = "[00:01.00]Prima linie\n[00:02.50]A doua, cu ă și ț\n";

QByteArray record(const QByteArray &syncedLyrics, const QByteArray &plain)
{
    QJsonObject o{{"trackName", "Cântec"}, {"artistName", "Artist"}, {"duration", 3.0}};
    o.insert("syncedLyrics", syncedLyrics.isNull() ? QJsonValue() : QJsonValue(QString::fromUtf8(syncedLyrics)));
    o.insert("plainLyrics", plain.isNull() ? QJsonValue() : QJsonValue(QString::fromUtf8(plain)));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSongLyrics : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString mp3, m4a;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<LyricsSyncService> search;
    std::unique_ptr<SongLyrics> songs;

    // A save as the pages make it: the song's bytes from the server, its title and artist as tags.
    Outcome<SaveResult> saveSong(DownloadService &downloads, const QString &source, const QString &name)
    {
        server->bytes(QStringLiteral("/song"), TestFiles::readAll(source), {.contentType = "audio/mpeg"});
        DownloadService::SaveOptions options;
        options.tags = AudioTags{QStringLiteral("Cântec"), QStringLiteral("Artist")};
        return runSync(downloads.save(server->otherHostUrl(QStringLiteral("/song")), name, options));
    }

    std::unique_ptr<DownloadService> manager(AppSettings *settings = nullptr)
    {
        auto downloads = std::make_unique<DownloadService>(*store, ServiceAddresses::current(), FFmpegRunner::current());
        keepLyricsWithSongs(*downloads, *songs, settings);
        return downloads;
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        sonivra_register_ffmpeg_runner(nullptr);
        mp3 = home.filePath(QStringLiteral("tone.mp3"));
        m4a = home.filePath(QStringLiteral("tone.m4a"));
        QVERIFY(MediaFixtures::tone(mp3, 3, {"-c:a", "libmp3lame"}));
        QVERIFY(MediaFixtures::tone(m4a, 3, {"-c:a", "aac"}));
    }

    void init()
    {
        QDir(DownloadFolder::folderPath()).removeRecursively();
        store = std::make_unique<TestStore>();
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        addresses.syncedLyricsSearchUrl = server->otherHostUrl(QStringLiteral("/api/search"));
        ServiceAddresses::overrideForTests(addresses);
        search = std::make_unique<LyricsSyncService>(ServiceAddresses::current());
        songs = std::make_unique<SongLyrics>(*search, FFmpegRunner::current());
    }
    void cleanup()
    {
        songs.reset();
        search.reset();
        server.reset();
        store.reset();
    }

    // What the service's record holds decides what the song keeps: timed lyrics as its .lrc and in
    // its tags, plain words in its tags only, nothing at all when it has none.
    void aSaveKeepsWhatTheServiceHas_data()
    {
        QTest::addColumn<bool>("mp3Song");
        QTest::addColumn<QByteArray>("get"); // the exact record; null: 404
        QTest::addColumn<QByteArray>("found"); // the search's reply
        QTest::addColumn<bool>("lrc");
        QTest::addColumn<QString>("tag");
        const QString lrc = QStringLiteral("[ti:Cântec]\n[ar:Artist]\n[length:00:03]\n[00:01.00]Prima linie\n[00:02.50]A doua, cu ă și ț\n");
        QTest::newRow("mp3, timed") << true << record(synced, "Prima linie") << QByteArray("[]") << true << lrc;
        QTest::newRow("m4a, timed") << false << record(synced, "Prima linie") << QByteArray("[]") << true << lrc;
        QTest::newRow("plain only") << true << record(QByteArray(), "Doar\ncuvinte") << QByteArray("[]") << false << "Doar\ncuvinte";
        QTest::newRow("the search when there is no record") << true << QByteArray()
                                                             << "[" + record("[00:01.00]Prima linie\n[00:02.50]A doua, cu ă și ț", {}) + "]"
                                                             << true << lrc;
        QTest::newRow("nothing anywhere") << true << QByteArray() << QByteArray("[]") << false << QString();
        QTest::newRow("an unrelated song only") << false << QByteArray()
                                                << QByteArray(R"([{"trackName":"Altceva","artistName":"Nimeni","duration":300,"syncedLyrics":"[00:01.00]x"}])")
                                                << false << QString();
    }
    void aSaveKeepsWhatTheServiceHas()
    {
        QFETCH(bool, mp3Song);
        QFETCH(QByteArray, get);
        QFETCH(QByteArray, found);
        QFETCH(bool, lrc);
        QFETCH(QString, tag);
        if (get.isNull())
            server->json("GET", "/api/get", 404, R"({"code":404,"name":"TrackNotFound"})");
        else
            server->json("GET", "/api/get", 200, get);
        server->json("GET", "/api/search", 200, found);
        auto downloads = manager();
        const QString name = mp3Song ? QStringLiteral("Artist - Cântec.mp3") : QStringLiteral("Artist - Cântec.m4a");
        const auto saved = saveSong(*downloads, mp3Song ? mp3 : m4a, name);
        QVERIFY2(saved.ok(), qPrintable(saved.errorText()));
        const QString song = *saved.value->path;
        // The lookup runs once the song is in place; it is done when its requests are.
        QTRY_VERIFY(!server->receivedAt(QStringLiteral("/api/get")).isEmpty());
        if (get.isNull())
            QTRY_VERIFY(!server->receivedAt(QStringLiteral("/api/search")).isEmpty());
        const QString lrcFile = SongLyrics::lrcPathOf(song);
        if (lrc)
            QTRY_COMPARE(QString::fromUtf8(TestFiles::readAll(lrcFile)), tag);
        if (!tag.isEmpty())
            QTRY_COMPARE(MediaFixtures::tag(song, QStringLiteral("lyrics")), tag.trimmed());
        QTest::qWait(300);
        QCOMPARE(QFileInfo::exists(lrcFile), lrc);
        if (tag.isEmpty())
            QVERIFY(MediaFixtures::tag(song, QStringLiteral("lyrics")).isEmpty());
        QCOMPARE(MediaFixtures::tag(song, QStringLiteral("title")), QStringLiteral("Cântec")); // the save's own tags stay
        const auto asked = server->receivedAt(QStringLiteral("/api/get")).first().query;
        QCOMPARE(asked.value(QStringLiteral("track_name")), QStringLiteral("Cântec"));
        QCOMPARE(asked.value(QStringLiteral("artist_name")), QStringLiteral("Artist"));
        QCOMPARE(asked.value(QStringLiteral("duration")), QStringLiteral("3"));
        QCOMPARE(DownloadFolder::sonivraDir().entryList(QDir::Files | QDir::Hidden).size(), lrc ? 2 : 1); // no part left behind
    }

    // A lookup that fails or hangs: the save ends first, and the song stays as it was saved.
    void aLookupThatFailsOrHangsChangesNothing()
    {
        std::atomic<bool> release = false;
        server->route("GET", "/api/get", [&release](const httplib::Request &, httplib::Response &response) {
            while (!release)
                std::this_thread::sleep_for(10ms);
            response.status = 500;
        });
        server->json("GET", "/api/search", 503, "{}");
        auto downloads = manager();
        const auto saved = saveSong(*downloads, mp3, QStringLiteral("Artist - Cântec.mp3"));
        QVERIFY(saved.ok());
        const QString song = *saved.value->path;
        const QByteArray asSaved = TestFiles::readAll(song);
        QVERIFY(server->receivedAt(QStringLiteral("/api/get")).isEmpty()); // still waiting for its answer
        release = true;
        QTRY_VERIFY(!server->receivedAt(QStringLiteral("/api/get")).isEmpty());
        QTest::qWait(500);
        QCOMPARE(TestFiles::readAll(song), asSaved);
        QVERIFY(!QFileInfo::exists(SongLyrics::lrcPathOf(song)));
    }

    // Turned off in the settings: no request at all.
    void theSettingTurnsItOff()
    {
        server->json("GET", "/api/get", 200, record(synced, {}));
        AppSettings settings(store.get());
        QVERIFY(runSync(settings.load()).ok());
        QVERIFY(settings.lyricsWithSongs());
        QVERIFY(runSync(settings.setLyricsWithSongs(false)).ok());
        auto downloads = manager(&settings);
        const auto saved = saveSong(*downloads, mp3, QStringLiteral("a.mp3"));
        QVERIFY(saved.ok());
        QTest::qWait(500);
        QVERIFY(server->receivedAt(QStringLiteral("/api/get")).isEmpty() && server->receivedAt(QStringLiteral("/api/search")).isEmpty());
        AppSettings again(store.get());
        QVERIFY(runSync(again.load()).ok());
        QVERIFY(!again.lyricsWithSongs());
    }

    // The song's own lyrics, without the network: its .lrc first, else its tag.
    void ownLyricsFirst()
    {
        const QString song = home.filePath(QStringLiteral("Propria.mp3"));
        QFile::remove(song);
        QVERIFY(QFile::copy(mp3, song));
        QVERIFY(!runSync(songs->own(song)).value.value());
        QVERIFY(runSync(songs->keep(song, SongLyrics::Lyrics{{}, QStringLiteral("doar cuvinte")})).ok());
        auto own = runSync(songs->own(song));
        QVERIFY(own.ok() && *own.value && !(*own.value)->timed());
        QCOMPARE((*own.value)->plain, QStringLiteral("doar cuvinte"));
        const QString lrc = QStringLiteral("[ti:P]\n[00:00.50]Din fișier\n");
        TestFiles::write(SongLyrics::lrcPathOf(song), lrc.toUtf8());
        own = runSync(songs->own(song));
        QCOMPARE((*own.value)->lrc, lrc);
        QVERIFY(server->received().isEmpty());
    }

    // The offset a user nudged is kept as the LRC's own tag, after its header, and read back.
    void offsets()
    {
        const QString lrc = QStringLiteral("[ti:T]\n[ar:A]\n[00:01.00]x\n");
        const QString shifted = SongLyrics::withOffset(lrc, 300);
        QCOMPARE(shifted, QStringLiteral("[ti:T]\n[ar:A]\n[offset:+300]\n[00:01.00]x\n"));
        QCOMPARE(SongLyrics::offsetOf(shifted), 300);
        QCOMPARE(SongLyrics::offsetOf(SongLyrics::withOffset(shifted, -200)), -200);
        QCOMPARE(SongLyrics::withOffset(shifted, 0), lrc);
        QCOMPARE(LyricsSyncService::parseLrc(shifted).first().time, 700);
    }
};

QTEST_GUILESS_MAIN(TestSongLyrics)
#include "tst_song_lyrics.moc"
