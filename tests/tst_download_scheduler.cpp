/*
 * Runs whole transfers through DownloadService against a local test server, with real ffmpeg
 * conversions and real files, and checks their states, messages, stored records and leftovers.
 * start launches a save in the background and records its end in a Pending, so a test can pause,
 * cancel or resume meanwhile; runSync is used where only the result matters. init builds a new
 * server, store and service for each row, in that order, and cleanup waits for running attempts
 * before taking them down. YouTube tests replace the fetch step with a function of their own or
 * with a fake platform served by the same server.
 */
#include "core/api_exception.h"
#include "core/app_settings.h"
#include "core/diagnostics.h"
#include "core/service_addresses.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/downloads/download_service.h"
#include "services/youtube/youtube_pipeline.h"
#include "services/youtube/youtube_audio_fetcher.h"
#include "support/async_test.h"
#include "support/fake_video_platform.h"
#include "support/media_fixtures.h"
#include "support/transfer_arranging.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"
#include "support/transfer_arranging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <httplib.h>

using namespace std::chrono_literals;

namespace {

// Only used as text: tests that save it put their own fetch in place first, so the tests do not
// depend on this address being reachable.
const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");


// Bytes that sniff as MP3 (an ID3 tag first), then a pattern.
QByteArray pattern(qint64 size)
{
    // The buffer starts uninitialised because the loop fills every byte. The size should be at
    // least 3, since "ID3" replaces the first three bytes and would lengthen anything shorter.
    QByteArray data(size, Qt::Uninitialized);
    // i * 5 alone repeats every 256 bytes, which would hide a block written at the wrong offset.
    // Adding i / 77 shifts the pattern: byte 256 is (1280 + 3) & 0xff = 3, where the plain formula
    // gives 0 again.
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 5 + i / 77) & 0xff);
    data.replace(0, 3, "ID3");
    return data;
}

// A save running in the background, and how it ended.
struct Pending {
    // Set after the outcome is stored, so a test that sees true may read the outcome.
    bool ended = false;
    Outcome<SaveResult> outcome;
};

} // namespace

// The home directory and the AAC sample are made once for the whole run, while server, store and
// service belong to a single data row.
class DownloadSchedulerTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString m4a; // a real AAC file
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<DownloadService> service;
    QDir folder;

    // The Pending is shared between the test and the coroutine, so it stays valid even if a failed
    // check makes the test return while the save is still running.
    std::shared_ptr<Pending> start(QString link, QString name, DownloadService::SaveOptions options = {})
    {
        auto pending = std::make_shared<Pending>();
        // Everything is passed as a parameter and nothing is captured: the lambda object is gone
        // at the end of this statement, while the coroutine's frame keeps its own copies of the
        // parameters. The service is a bare pointer and must outlive the attempt, which cleanup
        // sees to by waiting.
        Async::spawn([](DownloadService *s, QString l, QString n, DownloadService::SaveOptions o,
                        std::shared_ptr<Pending> p) -> QCoro::Task<> {
            try {
                p->outcome.value = co_await s->save(l, n, o);
            } catch (...) {
                // The exception is kept instead of escaping, because nobody awaits a spawned
                // coroutine; errorText later reads the message from it.
                p->outcome.error = std::current_exception();
            }
            p->ended = true;
        }(service.get(), link, name, options, pending));
        return pending;
    }

    // Gives an empty FollowedTransfer when no task has the name, for instance just after start. A
    // caller that may be that early has to test the result before using it.
    FollowedTransfer transferNamed(const QString &name) const
    {
        for (const auto &t : service->tasks())
            if (t->name == name)
                return FollowedTransfer(*service, t);
        return FollowedTransfer(*service, nullptr);
    }

    // The transfers' working files begin with a dot, so they are listed only with QDir::Hidden.
    QStringList leftovers() const
    {
        return folder.entryList({QStringLiteral(".transfer-*")}, QDir::Files | QDir::Hidden);
    }

    // The paths are compared without their query, so all status polls count together whatever job
    // they ask about.
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const auto &r : server->received())
            n += r.path == path;
        return n;
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        // Has to come before init, which hands FFmpegRunner::current() to the service.
        sonivra_register_ffmpeg_runner(nullptr);
        m4a = home.filePath(QStringLiteral("source.m4a"));
        QVERIFY(MediaFixtures::tone(m4a, 2, {"-c:a", "aac"}));
    }

    void init()
    {
        server = std::make_unique<TestServer>();
        store = std::make_unique<TestStore>();
        // The addresses are pointed at the test server before the service is built, because its
        // constructor is given ServiceAddresses::current().
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
        service = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current(), &AppSettings::I()); // the tag step asks the settings
        // Short polling keeps the tests that wait for a backend job quick.
        service->limits.pollInterval = 20ms;
        folder = DownloadFolder::sonivraDir();
        folder.removeRecursively();
        folder = DownloadFolder::sonivraDir();
    }

    void cleanup()
    {
        // Let every attempt unwind before its server and store go away.
        QTRY_COMPARE_WITH_TIMEOUT(service->running(), 0, 20000);
        // The reverse of the order in init: the service goes first, while the server and store it
        // works with still exist.
        service.reset();
        server.reset();
        store.reset();
    }

    // Each file is sent as 16 chunks of 16 KiB with 15 ms between them, about a quarter of a
    // second. That leaves time to see two transfers running and two still waiting.
    void twoRunAtOnceOldestQueuedFirst()
    {
        for (const char *path : {"/a", "/b", "/c", "/d"})
            server->bytes(QLatin1String(path), pattern(256 * 1024), {.contentType = "audio/mpeg", .chunkSize = 16 * 1024, .pause = 15ms});
        QStringList started;
        // Notes each name the first time its task is seen out of the queue, which gives the order
        // of starting and not of finishing.
        connect(service.get(), &DownloadService::changed, this, [&] {
            for (const auto &t : service->tasks())
                if (t->state != TransferState::queued && !started.contains(t->name))
                    started << t->name;
        });
        QList<std::shared_ptr<Pending>> saves;
        for (const char *name : {"a", "b", "c", "d"})
            saves << start(server->otherHostUrl(QLatin1Char('/') + QLatin1String(name)), QLatin1String(name) + QStringLiteral(".mp3"));
        QTRY_COMPARE(service->tasks().size(), 4);
        QTRY_COMPARE(started.size(), 2);
        QCOMPARE(service->running(), 2);
        started.sort(); // both may start in one step
        QCOMPARE(started, (QStringList{"a.mp3", "b.mp3"}));
        QCOMPARE(transferNamed(QStringLiteral("c.mp3"))->state, TransferState::queued);
        // The list shows the newest first; the older queued one still goes first.
        QCOMPARE(service->tasks().first()->name, QStringLiteral("d.mp3"));
        // The last one queued may end before the one started just ahead of it.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(saves.begin(), saves.end(), [](const auto &s) { return s->ended; }), 20000);
        // The list was sorted while it held only a and b. The names c and d were appended
        // afterwards, so their order here is the real order of starting.
        QCOMPARE(started, (QStringList{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
        for (const auto &s : saves) {
            QVERIFY2(s->outcome.ok(), qPrintable(s->outcome.errorText()));
            QCOMPARE(s->outcome.value->status, SaveStatus::saved);
        }
        QVERIFY(TestFiles::readAll(folder.filePath(QStringLiteral("c.mp3"))) == pattern(256 * 1024));
        QVERIFY(leftovers().isEmpty());
    }

    void savedAudioCarriesItsTags_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("cover"); // what the cover's address serves: "jpeg", "none", "html"
        QTest::addColumn<bool>("setting");
        QTest::newRow("MP3 with a cover") << "mp3" << "jpeg" << true;
        QTest::newRow("M4A with a cover") << "m4a" << "jpeg" << true;
        QTest::newRow("M4A without a thumbnail: text only") << "m4a" << "none" << true;
        // A picture that cannot be used does not fail the download. The tagging is given up as a
        // whole, the text tags included, and the file is kept as it came.
        QTest::newRow("MP3, a broken picture: kept untagged") << "mp3" << "html" << true;
        QTest::newRow("MP3, the setting off: untouched") << "mp3" << "jpeg" << false;
    }

    // What any music player reads from a saved file: title, artist, album, track and a square
    // cover, the audio itself copied unchanged.
    void savedAudioCarriesItsTags()
    {
        QFETCH(QString, format);
        QFETCH(QString, cover);
        QFETCH(bool, setting);
        QVERIFY(runSync(AppSettings::I().setAudioTags(setting)).ok());
        // The settings object is shared by the whole process, so the guard turns tagging on again
        // for later tests even when a check returns early.
        const auto restore = qScopeGuard([] { runSync(AppSettings::I().setAudioTags(true)); });
        const QString source = home.filePath(QStringLiteral("tagged-source.") + format);
        QVERIFY(MediaFixtures::tone(source, 2, format == QStringLiteral("mp3") ? QStringList{"-c:a", "libmp3lame"} : QStringList{"-c:a", "aac"}));
        // The picture is wider than it is high on purpose: from 320x180 the saved cover must come
        // out as 180x180, so a cover passed on unchanged would be noticed.
        const QString picture = home.filePath(QStringLiteral("cover.jpg"));
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=320x180", "-frames:v", "1", picture}));
        server->bytes(QStringLiteral("/audio"), TestFiles::readAll(source), {.contentType = "audio/mpeg"});
        server->bytes(QStringLiteral("/cover.jpg"), cover == QStringLiteral("html") ? QByteArray("<html>no</html>") : TestFiles::readAll(picture),
                      {.contentType = cover == QStringLiteral("html") ? "text/html" : "image/jpeg"});
        // Events from earlier rows would otherwise be counted in the checks on " tags " below.
        Diagnostics::clearForTests();

        // Quotes, a line break, an emoji outside the basic plane and a direction control have to
        // survive the way into the file unchanged. A file name would be cleaned of some of these,
        // but a tag keeps the title as given.
        const QString title = QStringLiteral("Ro \"ă\"\nlinia 2 😀 \u202Eabc");
        AudioTags tags{title, QStringLiteral("Canalul Meu"), QStringLiteral("Vara 2026"), 7,
                       cover == QStringLiteral("none") ? QString() : server->otherHostUrl(QStringLiteral("/cover.jpg"))};
        const auto outcome = runSync(service->save(server->otherHostUrl(QStringLiteral("/audio")), QStringLiteral("Piesa.") + format,
                                                   {.tags = tags}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const QString path = *outcome.value->path;
        QVERIFY(leftovers().isEmpty());
        // Tagging rewrites the container, so whole files cannot be compared. Equal audio packets
        // show that the sound was copied and not encoded again.
        QCOMPARE(MediaFixtures::audioPackets(path), MediaFixtures::audioPackets(source));

        // Kept for looking at with ffprobe, as the page tests keep their pictures.
        if (const QString shots = qEnvironmentVariable("SONIVRA_SHOTS"); !shots.isEmpty())
            QFile::copy(path, shots + QStringLiteral("/tagged-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u'.' + format);
        const bool tagged = setting && cover != QStringLiteral("html");
        if (!tagged) {
            QCOMPARE(TestFiles::readAll(path), TestFiles::readAll(source));
            // The broken cover leaves exactly one diagnostic event, while the disabled setting
            // leaves none, because then nothing went wrong.
            QCOMPARE(Diagnostics::events().filter(QStringLiteral(" tags ")).size(), cover == QStringLiteral("html") ? 1 : 0);
            return;
        }
        const QJsonObject probe = MediaFixtures::probe(path);
        const QJsonObject written = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
        QCOMPARE(written.value(QStringLiteral("title")).toString(), title);
        QCOMPARE(written.value(QStringLiteral("artist")).toString(), QStringLiteral("Canalul Meu"));
        QCOMPARE(written.value(QStringLiteral("album")).toString(), QStringLiteral("Vara 2026"));
        // Only the start is compared, so a track number written with a total, such as "7/12",
        // passes as well.
        QVERIFY(written.value(QStringLiteral("track")).toString().startsWith(u'7'));
        const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
        // ffprobe reports an embedded cover as a stream of its own, so a file with a cover has two
        // streams and the picture is the second.
        QCOMPARE(streams.size(), cover == QStringLiteral("none") ? 1 : 2);
        if (cover == QStringLiteral("jpeg")) {
            const QJsonObject pic = streams.at(1).toObject();
            QCOMPARE(pic.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mjpeg"));
            QCOMPARE(pic.value(QStringLiteral("width")).toInt(), 180);
            QCOMPARE(pic.value(QStringLiteral("height")).toInt(), 180);
            QCOMPARE(pic.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt(), 1);
        }
        // The byte after "ID3" is the major version of the tag, so 3 stands for ID3v2.3.
        if (format == QStringLiteral("mp3"))
            QCOMPARE(TestFiles::readAll(path).left(4), QByteArray("ID3\x03", 4)); // the version most players read
        else
            QCOMPARE(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString(),
                     QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
        QVERIFY(Diagnostics::events().filter(QStringLiteral(" tags ")).isEmpty());
        // The stored record keeps what the tags need, so a resumed transfer still tags its file.
        QVERIFY(store->value(QStringLiteral("transfersV2"))->contains(QStringLiteral("\"tags\":{")));
    }

    // A pause or a cancel while the finished file is being tagged (its cover still coming) ends
    // the tagging at once: the file lands whole and untagged, and the transfer is done.
    void stoppedWhileTagging_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("pause") << false;
        QTest::newRow("cancel") << true;
    }
    void stoppedWhileTagging()
    {
        QFETCH(bool, cancel);
        const QString source = home.filePath(QStringLiteral("untagged.mp3"));
        QVERIFY(MediaFixtures::tone(source, 1, {"-c:a", "libmp3lame"}));
        server->bytes(QStringLiteral("/audio"), TestFiles::readAll(source), {.contentType = "audio/mpeg"});
        // A cover that takes half a minute to come.
        server->bytes(QStringLiteral("/slow-cover.jpg"), QByteArray(4096, 'j'), {.contentType = "image/jpeg", .chunkSize = 128, .pause = 1000ms});
        AudioTags tags{QStringLiteral("Titlu"), QStringLiteral("Artist"), {}, 0, server->otherHostUrl(QStringLiteral("/slow-cover.jpg"))};
        const auto pending = start(server->otherHostUrl(QStringLiteral("/audio")), QStringLiteral("Oprită.mp3"), {.tags = tags});
        // The transfer may not be listed yet on the first tries, so the result is tested before
        // tagging() is asked.
        QTRY_VERIFY_WITH_TIMEOUT(transferNamed(QStringLiteral("Oprită.mp3")) && transferNamed(QStringLiteral("Oprită.mp3")).tagging(), 20000);
        const FollowedTransfer t = transferNamed(QStringLiteral("Oprită.mp3"));
        QVERIFY(t.finishing());
        QTest::qWait(300); // the cover is on its way
        QElapsedTimer clock;
        clock.start();
        // cancel is a coroutine and is only launched here; the wait below then measures how soon
        // the save itself ends, in the same way for both rows.
        if (cancel)
            Async::spawn(service->cancel(t.id));
        else
            service->pause(t.id);
        QTRY_VERIFY_WITH_TIMEOUT(pending->ended, 5000);
        // The cover comes as 4096 / 128 = 32 chunks with a second between them. Ending within 1.5
        // seconds is possible only if the stop interrupts that request instead of waiting for it.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(pending->outcome.ok(), qPrintable(pending->outcome.errorText()));
        // The download was complete before the stop, so even a cancel reports the file as saved
        // and leaves the task done.
        QCOMPARE(pending->outcome.value->status, SaveStatus::saved);
        QCOMPARE(t->state, TransferState::done);
        QCOMPARE(TestFiles::readAll(*pending->outcome.value->path), TestFiles::readAll(source));
        QTRY_VERIFY(leftovers().isEmpty());
    }

    void serverFaultsEndWithTheirMessageAndReiaCompletes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("drops the connection mid-body, every time") << "drop" << "Descărcarea a eșuat. Poți reîncerca.";
        // The first version differs from the healthy one only in eight bytes at offset 100, within
        // the 40 KiB sent before the break. Its length is the same, so only the comparison of the
        // content at the end can show that the two were mixed.
        QTest::newRow("the entity changes between attempts") << "etag" << "Descărcarea a eșuat. Poți reîncerca.";
        QTest::newRow("a partial reply nobody asked for") << "range" << "Sursa s-a schimbat. Anulează și descarcă din nou.";
        QTest::newRow("an error page instead of media") << "html" << "Sursa a returnat o eroare în locul fișierului media.";
        QTest::newRow("drips slower than the receive limit") << "drip" << "Descărcarea a eșuat. Poți reîncerca.";
        QTest::newRow("5xx on the conversion job's status") << "status" << "Descărcarea a eșuat. Poți reîncerca.";
    }

    // Each fault ends the transfer with the engine's own message, keeps what a resume needs, and
    // "Reia" completes it with the source's exact bytes once the server is healthy again.
    void serverFaultsEndWithTheirMessageAndReiaCompletes()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QByteArray body = pattern(300 * 1024);
        const bool job = fault == QStringLiteral("status");
        const QString path = job ? QStringLiteral("/app/api/grab/file") : QStringLiteral("/media");
        // Registers the same paths again with good replies, so that resuming meets a repaired
        // server. The faults that send real bytes break off or stall before the end.
        const auto healthy = [&] {
            server->bytes(path, body, {.contentType = "audio/mpeg", .etag = "\"v1\"", .chunkSize = 16 * 1024});
            server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"done"})");
        };
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"j1"})");
        if (fault == QStringLiteral("drop")) {
            // The connection breaks after 40 of 300 KiB on each try, so repeating the request
            // within one attempt does not help.
            server->bytes(path, body, {.contentType = "audio/mpeg", .etag = "\"v1\"", .chunkSize = 16 * 1024, .breakAfter = 40 * 1024});
        } else if (fault == QStringLiteral("etag")) {
            // Another version of the file breaks off; the healthy server's bytes must not be
            // appended to its beginning.
            server->bytes(path, pattern(300 * 1024).replace(100, 8, "OLDBYTES"),
                          {.contentType = "audio/mpeg", .etag = "\"v0\"", .chunkSize = 16 * 1024, .breakAfter = 40 * 1024});
        } else if (fault == QStringLiteral("range")) {
            server->route(QStringLiteral("GET"), path, [](const httplib::Request &, httplib::Response &res) {
                // Status 206 with a range from byte 5000 answers a request for the whole file.
                // Taking these 5000 bytes as the beginning would produce a damaged file.
                res.status = 206;
                res.set_header("Content-Range", "bytes 5000-9999/307200");
                res.set_content(std::string(5000, 'z'), "audio/mpeg");
            });
        } else if (fault == QStringLiteral("html")) {
            server->bytes(path, "<html><body>Limită depășită</body></html>", {.contentType = "text/html"});
        } else if (fault == QStringLiteral("drip")) {
            // One byte a second against a limit of 400 ms makes each wait too long. The limit
            // stays this low for the resumed transfer too, which passes because the healthy server
            // sends its chunks without a pause.
            service->limits.downloadReceiveTimeout = 400ms;
            server->bytes(path, body, {.contentType = "audio/mpeg", .etag = "\"v1\"", .chunkSize = 1, .pause = 1000ms});
        } else {
            // The file itself is ready, so only the status request can make this row fail.
            server->bytes(path, body, {.contentType = "audio/mpeg", .etag = "\"v1\""});
            server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 503, R"({"error":"busy"})");
        }
        // A link to the backend's own grab address is treated as a conversion job, with start,
        // status and file requests. The other rows use the server under its other host and fetch
        // the file directly.
        const QString link = job ? server->url(QStringLiteral("/app/api/grab?url=https%3A%2F%2Fa.test%2Fv&type=audio")) : server->otherHostUrl(path);
        const auto outcome = runSync(service->save(link, QStringLiteral("Piesa.mp3")));
        QCOMPARE(outcome.errorText(), message);
        const FollowedTransfer t = transferNamed(QStringLiteral("Piesa.mp3"));
        QCOMPARE(t->state, TransferState::failed);
        QCOMPARE(t->error, std::optional<QString>(message));

        healthy();
        // resume returns once the transfer has been taken up again and not when it is done, so the
        // state is waited for in the next step.
        QVERIFY(runSync(service->resume(t.id)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(t->state, TransferState::done, 20000);
        QVERIFY(TestFiles::readAll(*t->path) == body);
        QVERIFY(leftovers().isEmpty());
    }

    void plainHttpIsRefusedAtOnce_data()
    {
        QTest::addColumn<TransferKind>("kind");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("error");
        QTest::newRow("a file") << TransferKind::http << "http://example.com/a.mp3" << "Linkul de descărcare trebuie să folosească HTTPS.";
        QTest::newRow("a page for yt-dlp") << TransferKind::ytDlp << "http://example.com/watch/1" << "Conexiunea necesită HTTPS.";
        // A scheme that is not for the web gets a message of its own, different from the one for a
        // web address without encryption.
        QTest::newRow("a local file for yt-dlp") << TransferKind::ytDlp << "file:///etc/hosts"
                                                 << "Linkul trebuie să fie o adresă web (https).";
    }

    void plainHttpIsRefusedAtOnce()
    {
        QFETCH(TransferKind, kind);
        QFETCH(QString, link);
        QFETCH(QString, error);
        const auto outcome = runSync(service->save(link, QStringLiteral("a.mp3"), DownloadService::SaveOptions{.kind = kind}));
        QCOMPARE(outcome.errorText(), error);
        // A refused link must not leave a failed entry in the list: the check comes before a task
        // is added.
        QVERIFY(service->tasks().isEmpty());
    }

    void theRealTypeDecidesTheExtension()
    {
        // The name asks for .jpg, but the bytes begin with the PNG signature, and the content
        // wins.
        server->bytes(QStringLiteral("/cover"), QByteArray("\x89PNG\r\n\x1a\n", 8) + pattern(500), {.contentType = "image/png"});
        const auto outcome = runSync(service->save(server->otherHostUrl(QStringLiteral("/cover")), QStringLiteral("Copertă.jpg")));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(*outcome.value->path, folder.filePath(QStringLiteral("Copertă.png")));
        // The folder holds just the .png, so the name first reserved with .jpg has been released
        // again.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Copertă.png")});
        const FollowedTransfer t(*service, service->tasks().first());
        QCOMPARE(t->state, TransferState::done);
        QVERIFY(!t->part);
        // The stored record must agree with the one in memory: exactly one task is saved as done.
        QCOMPARE(store->value(QStringLiteral("transfersV2"))->count(QStringLiteral("\"state\":\"done\"")), 1);
    }

    void youtubeMp3FallsBackToTheBackendAndConverts()
    {
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"g1"})");
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"done"})");
        server->bytes(QStringLiteral("/app/api/grab/file"), TestFiles::readAll(m4a), {.contentType = "audio/mp4"});
        bool leftFiles = false;
        // Stands in for a YouTube fetch that fails half-way. It leaves an empty part file and its
        // source note behind, then throws, so the backend has to start over and both files have to
        // be gone in the end.
        useYoutubeFetch(*service, [&leftFiles](QString, QString part, CancelSignal::Ptr, ProgressCallback) -> QCoro::Task<> {
            QFile(part).open(QIODevice::WriteOnly);
            QFile(part + QStringLiteral(".source.json")).open(QIODevice::WriteOnly);
            leftFiles = QFile::exists(part);
            throw ApiException(QStringLiteral("Sursa YouTube nu oferă un flux audio accesibil acum."));
            co_return;
        });
        QList<double> progress;
        // The id is chosen in advance so that the watch is in place before save reports its first
        // progress.
        const QString id = Transfer::newId();
        const TransferWatch watch(*service, id, this, [&](double v) { progress << v; });
        const auto outcome = runSync(service->save(videoLink, QStringLiteral("Cântec.mp3"),
                                                   {.bitrate = 128, .format = AudioFormat::mp3, .kind = TransferKind::youtube, .id = id}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(leftFiles);
        const QString path = *outcome.value->path;
        QCOMPARE(path, folder.filePath(QStringLiteral("Cântec.mp3")));
        QCOMPARE(DownloadFolder::detectedExtension(path, QStringLiteral("x")), QStringLiteral("mp3"));
        QCOMPARE(MediaFixtures::streams(path), QStringList{QStringLiteral("audio")});
        QVERIFY(leftovers().isEmpty());
        QVERIFY(progress.contains(0.8)); // the conversion starts where the fetch's 0.8 ends
        // Fetching and converting share one scale, so the second stage must not push the progress
        // past 1.
        QVERIFY(*std::max_element(progress.begin(), progress.end()) <= 1.0);

        const auto start = server->received().first();
        QCOMPARE(start.path, QStringLiteral("/app/api/grab/start"));
        QCOMPARE(start.query.value(QStringLiteral("url")), videoLink);
        QCOMPARE(start.query.value(QStringLiteral("type")), QStringLiteral("audio"));
        // The backend is asked for m4a although the user wants mp3, because the conversion is done
        // locally by ffmpeg afterwards.
        QCOMPARE(start.query.value(QStringLiteral("format")), QStringLiteral("m4a"));
    }

    void pausedYoutubeFetchResumesTheFetch()
    {
        const QByteArray audio = TestFiles::readAll(m4a);
        // Small chunks with pauses stretch the fetch, so the pause below lands while it is still
        // under way.
        server->bytes(QStringLiteral("/videoplayback"), audio, {.contentType = "audio/mp4", .chunkSize = 2048, .pause = 30ms});
        FakeVideoPlatform::Setup platform;
        platform.streams = {AudioStream{QStringLiteral("mp4"), 128000, audio.size(), 140,
                                        server->otherHostUrl(QStringLiteral("/videoplayback?lmt=5"))}};
        // The real fetcher runs here and only the platform it asks for streams is a fake, so its
        // way of continuing a partial file is tested too.
        useYoutubeFetch(*service, [platform](QString video, QString part, CancelSignal::Ptr cancel, ProgressCallback progress) {
            return downloadYoutubeAudio(video, part, cancel, progress, FakeVideoPlatform::factory(platform));
        });
        auto pending = start(videoLink, QStringLiteral("Piesă.m4a"), {.kind = TransferKind::youtube});
        // The emptiness check protects first() until the task is listed. Waiting for a tenth of
        // the progress makes sure there is something to keep.
        QTRY_VERIFY(!service->tasks().isEmpty() && service->tasks().first()->progress > 0.1);
        const FollowedTransfer t(*service, service->tasks().first());
        service->pause(t.id);
        QTRY_VERIFY(pending->ended);
        QCOMPARE(pending->outcome.value->status, SaveStatus::cancelled);
        QCOMPARE(t->state, TransferState::paused);
        // The save reports its end before the attempt has fully unwound, and a resume in between
        // would do nothing.
        QTRY_VERIFY(!t.running());
        QVERIFY(QFile::exists(*t->part));
        // The note beside the part file is kept together with it, so that the next attempt has
        // both.
        QVERIFY(QFile::exists(*t->part + QStringLiteral(".source.json")));
        QTRY_VERIFY(QFileInfo(*t->part).size() > 0); // the worker may take a moment to close its file
        QVERIFY(QFileInfo(*t->part).size() < audio.size());

        QVERIFY(runSync(service->resume(t.id)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(t->state, TransferState::done, 20000);
        // Each of the two attempts asks the platform for its streams once. No request to the
        // backend may follow, since a pause is not a failure that calls for the fallback.
        QCOMPARE(*platform.manifests, 2);
        QCOMPARE(requestsTo(QStringLiteral("/app/api/grab/start")), 0);
        QVERIFY(TestFiles::readAll(*t->path) == audio);
        QVERIFY(leftovers().isEmpty());
    }

    void pausedConversionPollsTheSameJobAndCancelTellsTheBackend()
    {
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"g9"})");
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"running","percent":10})");
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/cancel"), 200, "{}");
        auto pending = start(server->url(QStringLiteral("/app/api/grab?url=https%3A%2F%2Fsite.test%2Fv&type=video")), QStringLiteral("Clip.mp4"));
        // Once the status has been polled, the start request has been answered and the job has its
        // id.
        QTRY_VERIFY(requestsTo(QStringLiteral("/app/api/grab/status")) >= 1);
        const FollowedTransfer t(*service, service->tasks().first());
        service->pause(t.id);
        QTRY_VERIFY(pending->ended);
        QTRY_VERIFY(!t.running());
        QCOMPARE(t->remoteId, std::optional<QString>(QStringLiteral("g9")));

        // Counted only after the attempt has stopped, so a late poll of the first attempt cannot
        // pass for one of the resumed transfer.
        const int polls = requestsTo(QStringLiteral("/app/api/grab/status"));
        QVERIFY(runSync(service->resume(t.id)).ok());
        QTRY_VERIFY(requestsTo(QStringLiteral("/app/api/grab/status")) > polls);
        // A second start request would mean a new conversion; the kept id g9 makes the resumed
        // transfer poll the old one.
        QCOMPARE(requestsTo(QStringLiteral("/app/api/grab/start")), 1);

        QVERIFY(runSync(service->cancel(t.id)).ok());
        QCOMPARE(t->state, TransferState::cancelled);
        // Telling the backend may still be under way when cancel returns, so the request is waited
        // for.
        QTRY_COMPARE(requestsTo(QStringLiteral("/app/api/grab/cancel")), 1);
        for (const auto &r : server->received())
            if (r.path == QLatin1String("/app/api/grab/cancel"))
                QCOMPARE(r.query.value(QStringLiteral("id")), QStringLiteral("g9"));
        // A cancelled task keeps no reference to a remote job or a file, as neither exists for it
        // any longer.
        QVERIFY(!t->remoteId && !t->part && !t->path);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void cancellingAFailedTransferLeavesNothing()
    {
        server->bytes(QStringLiteral("/broken"), pattern(300 * 1024), {.chunkSize = 16 * 1024, .breakAfter = 100 * 1024});
        const auto outcome = runSync(service->save(server->otherHostUrl(QStringLiteral("/broken")), QStringLiteral("x.mp3")));
        QCOMPARE(outcome.errorText(), QStringLiteral("Descărcarea a eșuat. Poți reîncerca."));
        const FollowedTransfer t(*service, service->tasks().first());
        QCOMPARE(t->state, TransferState::failed);
        QCOMPARE(t->error, std::optional<QString>(QStringLiteral("Descărcarea a eșuat. Poți reîncerca.")));
        QVERIFY(QFile::exists(*t->part));
        // Places the files that a fetch or a conversion can leave next to the part, because cancel
        // has to remove the part together with these companions.
        for (const char *suffix : {".source.json", ".mp3", ".mp3.part"})
            QFile(*t->part + QLatin1String(suffix)).open(QIODevice::WriteOnly);
        QVERIFY(runSync(service->cancel(t.id)).ok());
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(t->state, TransferState::cancelled);
    }

    void resumeWaitsForTheAttemptToUnwind()
    {
        // 64 chunks with 20 ms between them take over a second, so the transfer is still running
        // when it is paused.
        server->bytes(QStringLiteral("/slow"), pattern(512 * 1024), {.chunkSize = 8 * 1024, .pause = 20ms});
        auto pending = start(server->otherHostUrl(QStringLiteral("/slow")), QStringLiteral("slow.mp3"));
        QTRY_VERIFY(!service->tasks().isEmpty() && service->tasks().first()->state == TransferState::downloading);
        const FollowedTransfer t(*service, service->tasks().first());
        service->pause(t.id);
        QVERIFY(t.running()); // still unwinding
        // resume succeeds but changes nothing while the old attempt is unwinding. Two attempts at
        // once would write to the same part file. After running() turns false, the same call takes
        // effect.
        QVERIFY(runSync(service->resume(t.id)).ok());
        QCOMPARE(t->state, TransferState::paused);
        QTRY_VERIFY(!t.running());
        QVERIFY(runSync(service->resume(t.id)).ok());
        QVERIFY(t->state != TransferState::paused);
        QTRY_COMPARE_WITH_TIMEOUT(t->state, TransferState::done, 20000);
        QVERIFY(TestFiles::readAll(*t->path) == pattern(512 * 1024));
    }

    void theRequestersCancellationPauses()
    {
        server->bytes(QStringLiteral("/slow"), pattern(512 * 1024), {.chunkSize = 8 * 1024, .pause = 20ms});
        auto signal = CancelSignal::make();
        const QString id = Transfer::newId();
        // Cancels from inside the progress callback, once five per cent have arrived, so the
        // signal comes while the transfer is active.
        const TransferWatch watch(*service, id, this, [signal](double v) {
            if (v > 0.05)
                signal->cancel(QStringLiteral("page closed"));
        });
        auto pending = start(server->otherHostUrl(QStringLiteral("/slow")), QStringLiteral("slow.mp3"), {.cancellation = signal, .id = id});
        QTRY_VERIFY(pending->ended);
        QVERIFY2(pending->outcome.ok(), qPrintable(pending->outcome.errorText()));
        // The caller is told that its save was cancelled, while the task stays in the list as
        // paused and can be resumed later.
        QCOMPARE(pending->outcome.value->status, SaveStatus::cancelled);
        QCOMPARE(service->tasks().first()->state, TransferState::paused);
    }

    void localAudioBecomesMp3()
    {
        // For this kind the link is a path on disk. The bitrate is left at its default; the text
        // in the name has no say in it.
        const auto outcome = runSync(service->save(m4a, QStringLiteral("source (320 kbps).mp3"),
                                                   {.format = AudioFormat::mp3, .kind = TransferKind::localAudio}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(*outcome.value->path, folder.filePath(QStringLiteral("source (320 kbps).mp3")));
        QCOMPARE(DownloadFolder::detectedExtension(*outcome.value->path, QStringLiteral("x")), QStringLiteral("mp3"));
        QVERIFY(QFile::exists(m4a)); // the input stays
        QVERIFY(leftovers().isEmpty());
    }

    void aFileTheUserPutAtTheReservationSurvives_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("landed");
        // The user's file occupies the wanted name, so the download moves to the next number. In
        // the other row the type turns out to be PNG, and "Copertă.png" is still free without a
        // number.
        QTest::newRow("same type") << "Cântec.mp3" << pattern(256 * 1024) << "Cântec (2).mp3";
        QTest::newRow("another type, re-reserved after sniffing")
            << "Copertă.jpg" << QByteArray("\x89PNG\r\n\x1a\n", 8) + pattern(256 * 1024) << "Copertă.png";
    }

    void aFileTheUserPutAtTheReservationSurvives()
    {
        QFETCH(QString, wanted);
        QFETCH(QByteArray, content);
        QFETCH(QString, landed);
        server->bytes(QStringLiteral("/slow"), content, {.chunkSize = 16 * 1024, .pause = 20ms});
        auto pending = start(server->otherHostUrl(QStringLiteral("/slow")), wanted);
        QTRY_VERIFY(!service->tasks().isEmpty() && service->tasks().first()->state == TransferState::downloading);
        // The user deletes the empty file and another program saves theirs under that name.
        const QString reserved = *service->tasks().first()->path;
        // From here on the path no longer belongs to the transfer, although its task still refers
        // to it. Putting the finished file there without looking would destroy the user's file.
        QVERIFY(QFile::remove(reserved));
        TestFiles::write(reserved, "the user's own");
        QTRY_VERIFY_WITH_TIMEOUT(pending->ended, 20000);
        QVERIFY2(pending->outcome.ok(), qPrintable(pending->outcome.errorText()));
        QCOMPARE(*pending->outcome.value->path, folder.filePath(landed));
        QVERIFY(TestFiles::readAll(folder.filePath(landed)) == content);
        QCOMPARE(TestFiles::readAll(reserved), QByteArray("the user's own"));
        // Two files in all: the user's and the download. A third would be a forgotten reservation
        // or part file.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void aPauseOrCancelWhileTheFileIsPutInPlaceChangesNothing()
    {
        server->bytes(QStringLiteral("/a"), pattern(64 * 1024), {.contentType = "audio/mpeg"});
        bool acted = false;
        connect(service.get(), &DownloadService::changed, this, [&] {
            const auto tasks = service->tasks();
            if (acted || tasks.isEmpty() || !DownloadServiceTestAccess::finishing(*service, tasks.first()->id))
                return;
            // Set before anything else, because pausing or cancelling may emit changed again and
            // lead back into this handler.
            acted = true;
            service->pause(tasks.first()->id);
            // Both requests arrive while the file is being put in place, when the transfer can no
            // longer be stopped. Neither may alter the result or delete the file.
            Async::spawn(service->cancel(tasks.first()->id));
        });
        const auto outcome = runSync(service->save(server->otherHostUrl(QStringLiteral("/a")), QStringLiteral("a.mp3")));
        QVERIFY(acted);
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->status, SaveStatus::saved);
        const FollowedTransfer t(*service, service->tasks().first());
        QTRY_VERIFY(!t.running());
        QTest::qWait(100); // the cancel waits in 50-ms steps for the attempt
        QCOMPARE(t->state, TransferState::done);
        QCOMPARE(*t->path, folder.filePath(QStringLiteral("a.mp3")));
        QVERIFY(TestFiles::readAll(*t->path) == pattern(64 * 1024));
        QCOMPARE(store->value(QStringLiteral("transfersV2"))->count(QStringLiteral("\"state\":\"done\"")), 1);
    }

    void aPauseAsTheFetchEndsIsNeverAFailure()
    {
        // The pause lands after the fetch has finished but before the attempt goes on.
        useYoutubeFetch(*service, [this](QString, QString part, CancelSignal::Ptr, ProgressCallback) -> QCoro::Task<> {
            // The part file is complete and the function returns normally, so the attempt learns
            // of the pause only from the task's state. Going on to the conversion would ignore the
            // user, and treating the pause as an error would show a failure.
            QFile::copy(m4a, part);
            service->pause(service->tasks().first()->id);
            co_return;
        });
        const auto outcome = runSync(service->save(videoLink, QStringLiteral("Cântec.mp3"),
                                                   {.format = AudioFormat::mp3, .kind = TransferKind::youtube}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->status, SaveStatus::cancelled);
        const FollowedTransfer t(*service, service->tasks().first());
        QTRY_VERIFY(!t.running());
        QCOMPARE(t->state, TransferState::paused);
        QVERIFY(!t->error);
        QVERIFY(QFile::exists(*t->part)); // kept for "Reia"
    }

    void aRefetchedPartIsUnverifiedUntilComplete()
    {
        // Stored with a verified source whose part file is gone since.
        const QString part = folder.filePath(QStringLiteral(".transfer-1.part"));
        const QString path = folder.filePath(QStringLiteral("Cântec.mp3"));
        TestFiles::write(path, {});
        // The record claims a verified input, but no file is written at the part path; only the
        // empty reservation exists. The paths go in with one arg call, so a percent sign inside
        // one of them is not taken for another placeholder.
        store->put(QStringLiteral("transfersV2"),
                   QStringLiteral(R"([{"id":"1","url":"%1","name":"Cântec.mp3","state":"paused","path":"%2","part":"%3",)"
                                  R"("remoteId":null,"etag":null,"kind":"youtube","format":"mp3","bitrate":128,"inputReady":true}])")
                       .arg(videoLink, path, part));
        runSync(service->load());
        const FollowedTransfer t(*service, service->tasks().first());
        QVERIFY(t->inputReady);
        int fetches = 0;
        useYoutubeFetch(*service, [&](QString, QString partPath, CancelSignal::Ptr, ProgressCallback) -> QCoro::Task<> {
            ++fetches;
            TestFiles::write(partPath, TestFiles::readAll(m4a).left(1000)); // half-way, then paused
            // The pause comes before the exception, so the attempt ends as paused and not as
            // failed, and no fallback to the backend is expected.
            service->pause(t.id);
            throw ApiException(QStringLiteral("paused"));
            co_return;
        });
        QVERIFY(runSync(service->resume(t.id)).ok());
        QTRY_VERIFY(fetches == 1 && !t.running());
        // The mark has to fall as soon as fetching starts again. If it stayed true, the next
        // attempt would take these 1000 bytes for the whole input and convert them.
        QVERIFY(!t->inputReady);
        QVERIFY(store->value(QStringLiteral("transfersV2"))->contains(QStringLiteral("\"inputReady\":false")));
        // The next attempt fetches again instead of converting the partial file.
        QVERIFY(runSync(service->resume(t.id)).ok());
        // A second call of the fetch shows that the partial file was not taken for a finished one.
        QTRY_VERIFY(fetches == 2 && !t.running());
        QCOMPARE(t->state, TransferState::paused);
    }

    void aFailedTransferLeavesNoEmptyFileAndReiaReservesAgain()
    {
        server->bytes(QStringLiteral("/x"), pattern(300 * 1024), {.chunkSize = 16 * 1024, .breakAfter = 100 * 1024});
        const auto outcome = runSync(service->save(server->otherHostUrl(QStringLiteral("/x")), QStringLiteral("x.mp3")));
        QVERIFY(!outcome.ok());
        const FollowedTransfer t(*service, service->tasks().first());
        QCOMPARE(t->state, TransferState::failed);
        // The empty file that held the name is removed on failure, so the user does not find a
        // zero-byte song. The path is cleared with it, which makes the resumed transfer reserve a
        // name anew.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("x.mp3"))));
        QVERIFY(!t->path);
        // Replaces the breaking reply at the same address with one that sends the whole file.
        server->bytes(QStringLiteral("/x"), pattern(300 * 1024), {.chunkSize = 16 * 1024});
        QVERIFY(runSync(service->resume(t.id)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(t->state, TransferState::done, 20000);
        QCOMPARE(*t->path, folder.filePath(QStringLiteral("x.mp3")));
        QVERIFY(TestFiles::readAll(*t->path) == pattern(300 * 1024));
    }

    void previewsWorkWhenTheTemporaryFolderIsAnotherFileSystem()
    {
        // /dev/shm is a tmpfs; the download folder is on disk.
        QTemporaryDir shm(QStringLiteral("/dev/shm/sonivra-test-XXXXXX"));
        // A file cannot be renamed from one file system to another, so moving the finished part
        // into this folder has to work by copying.
        QVERIFY(shm.isValid());
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // QDir::temp() follows TMPDIR, so the preview goes to the tmpfs. The guard puts the old
        // value back for the tests that follow.
        qputenv("TMPDIR", shm.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
        useYoutubeFetch(*service, [this](QString, QString part, CancelSignal::Ptr, ProgressCallback) -> QCoro::Task<> {
            QFile::copy(m4a, part);
            co_return;
        });
        const auto outcome = runSync(service->save(videoLink, QStringLiteral("Previzualizare.m4a"), {.kind = TransferKind::youtubePreview}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(outcome.value->path->startsWith(shm.path()));
        QVERIFY(TestFiles::readAll(*outcome.value->path) == TestFiles::readAll(m4a));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void previewsLandInTheTemporaryFolder()
    {
        server->bytes(QStringLiteral("/videoplayback"), TestFiles::readAll(m4a), {.contentType = "audio/mp4"});
        FakeVideoPlatform::Setup platform;
        platform.streams = {AudioStream{QStringLiteral("mp4"), 128000, TestFiles::readAll(m4a).size(), 140,
                                        server->otherHostUrl(QStringLiteral("/videoplayback"))}};
        useYoutubeFetch(*service, [platform](QString video, QString part, CancelSignal::Ptr cancel, ProgressCallback progress) {
            return downloadYoutubeAudio(video, part, cancel, progress, FakeVideoPlatform::factory(platform));
        });
        const auto outcome = runSync(service->save(videoLink, QStringLiteral("Previzualizare.m4a"), {.kind = TransferKind::youtubePreview}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        // A preview is named after the task's id and not after the title, so previews with the
        // same title do not collide.
        const QString expected = QDir::temp().filePath(QStringLiteral("sonivra-audio/") + service->tasks().first()->id + QStringLiteral(".m4a"));
        QCOMPARE(*outcome.value->path, expected);
        QVERIFY(TestFiles::readAll(expected) == TestFiles::readAll(m4a));
        // This is the machine's own temporary folder, outside the temporary home, so the test has
        // to remove the file itself.
        QFile::remove(expected);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Runs with a core application only, so the tests need no display; the event loop it provides is
// what the coroutines and timed waits depend on.
QTEST_GUILESS_MAIN(DownloadSchedulerTest)
#include "tst_download_scheduler.moc"
