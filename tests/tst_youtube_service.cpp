/*
 * Checks the YouTube service from pasted text to finished file, with a fake yt-dlp program in
 * place of the real one. The service starts the fake as a child process, and environment variables
 * tell it how to behave and where to record its arguments, so a test sets a mode, runs one call to
 * its end and then reads what was recorded. Preview and download tests go through a real
 * DownloadService whose fetch step is swapped for a local file copy. The expected messages are the
 * Romanian sentences the user sees, compared word for word.
 */
#include "core/api_exception.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/downloads/download_service.h"
#include "services/youtube/youtube_pipeline.h"
#include "services/youtube/youtube_service.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <signal.h>

using namespace std::chrono_literals;

class YoutubeServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Where the fake program lists its arguments. The same path with ".pid" added holds its
    // process number.
    QString argsFile;
    // Made once in initTestCase() and copied by every fetch, so the downloads end with real audio
    // rather than dummy bytes.
    QString m4a;

    // Reads the file anew on each call, so call it right after the run it is about. One line is
    // one argument, and empty ones are dropped.
    QStringList argumentsSeen() const
    {
        return QString::fromUtf8(TestFiles::readAll(argsFile)).split(u'\n', Qt::SkipEmptyParts);
    }

    // A download manager whose YouTube fetch copies a real M4A into the part file.
    std::unique_ptr<DownloadService> downloads(int *fetches)
    {
        auto service = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        // The strings and the cancel signal are taken by value because the coroutine still needs
        // them after it suspends. The counter is held by address, so the caller's int must outlive
        // the service.
        useYoutubeFetch(*service, [this, fetches](QString, QString part, CancelSignal::Ptr cancel, ProgressCallback) -> QCoro::Task<> {
            // Counted before the wait, so a fetch that is cancelled halfway counts too.
            ++*fetches;
            // Long enough for the 10 ms timer in anInterruptedDownloadSaysSo() to fire while the
            // fetch is still waiting.
            co_await cancellableDelay(50ms, cancel);
            TestFiles::write(part, TestFiles::readAll(m4a));
        });
        return service;
    }

private slots:
    void initTestCase()
    {
        argsFile = home.filePath(QStringLiteral("args"));
        // With HOME in the temporary directory and XDG_CONFIG_HOME unset, Qt's standard config
        // path falls under that directory, away from the settings of whoever runs the tests.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toUtf8());
        qputenv("FAKE_YTDLP_ARGS", argsFile.toLocal8Bit());
        sonivra_register_ffmpeg_runner(nullptr);
        m4a = home.filePath(QStringLiteral("tone.m4a"));
        // A failure here makes Qt Test skip all the tests, which would have nothing to copy
        // without this file.
        QVERIFY(MediaFixtures::tone(m4a, 1, {"-c:a", "aac"}));
    }
    // Runs before every test and every data row, so a "fail" or "hang" left behind by one does not
    // reach the next.
    void init() { qputenv("FAKE_YTDLP_MODE", ""); }

    void normalizeUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // a video ID, or the message
        QTest::newRow("bare id with blanks") << "  dQw4w9WgXcQ \n" << "dQw4w9WgXcQ";
        QTest::newRow("no scheme skips the host checks") << "youtube.com/watch?v=dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("watch link with more parameters") << "https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=42" << "dQw4w9WgXcQ";
        QTest::newRow("mobile subdomain") << "https://m.youtube.com/watch?v=dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("short link with a query") << "https://youtu.be/dQw4w9WgXcQ?si=xyz" << "dQw4w9WgXcQ";
        QTest::newRow("embed") << "https://www.youtube.com/embed/dQw4w9WgXcQ?start=3" << "dQw4w9WgXcQ";
        QTest::newRow("shorts") << "https://www.youtube.com/shorts/dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("live") << "https://www.youtube.com/live/dQw4w9WgXcQ?feature=share" << "dQw4w9WgXcQ";
        // The v= value is one character too long, so it is refused whole instead of being cut to
        // 11, and the search goes on to the /embed/ part of the same text.
        QTest::newRow("12 characters after v=, then the embed rule")
            << "https://www.youtube.com/watch?v=dQw4w9WgXcQQ&x=/embed/abcdefghijk" << "abcdefghijk";
        // The host check ignores case; the ID rules do not.
        QTest::newRow("scheme and host in capitals") << "HTTPS://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ" << "Introdu un link sau ID YouTube valid.";
        QTest::newRow("short host in capitals") << "HTTPS://YOUTU.BE/dQw4w9WgXcQ" << "Introdu un link sau ID YouTube valid.";
        // Two messages tell the failures apart: this one means the scheme or host was refused, the
        // other that no ID was found. The capitals rows above get the other one, which shows that
        // they passed the host check.
        QTest::newRow("http") << "http://www.youtube.com/watch?v=dQw4w9WgXcQ" << "Introdu un link YouTube HTTPS valid.";
        QTest::newRow("another host") << "https://vimeo.com/watch?v=dQw4w9WgXcQ" << "Introdu un link YouTube HTTPS valid.";
        // Ends in "youtube.com" as text, so comparing only the end of the host would let it
        // through; a subdomain has to be set off by a dot.
        QTest::newRow("a look-alike host") << "https://notyoutube.com/watch?v=dQw4w9WgXcQ" << "Introdu un link YouTube HTTPS valid.";
        QTest::newRow("channel page") << "https://www.youtube.com/@RickAstleyYT" << "Introdu un link sau ID YouTube valid.";
        QTest::newRow("shorts with a query") << "https://www.youtube.com/shorts/dQw4w9WgXcQ?feature=share" << "Introdu un link sau ID YouTube valid.";
        QTest::newRow("search words") << "never gonna give you up" << "Introdu un link sau ID YouTube valid.";
    }

    void normalizeUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // Either outcome is compared with the same column. If a bad link is accepted, the
        // comparison sees the watch prefix followed by a message and fails; if a good link is
        // refused, the error text is compared with an ID and fails as well.
        try {
            QCOMPARE(YoutubeService::normalizeUrl(text), QStringLiteral("https://www.youtube.com/watch?v=") + result);
        } catch (const ApiException &e) {
            QCOMPARE(e.error, result);
        }
    }

    void resolveReadsTheVideo()
    {
        YoutubeService service;
        const auto outcome = runSync(service.resolve(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), AudioFormat::mp3));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const YtAudio audio = *outcome.value;
        QCOMPARE(audio.title, QStringLiteral("Rick Astley - Never Gonna Give You Up (Official Music Video)"));
        QCOMPARE(audio.url, QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        QCOMPARE(audio.thumbnail, QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
        QCOMPARE(audio.ext, QStringLiteral("mp3"));
        // The short link went in, the full watch address came out: yt-dlp gets the normalized
        // form, as its last argument.
        QCOMPARE(argumentsSeen().last(), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        QVERIFY(argumentsSeen().contains(QStringLiteral("--no-playlist")));

        qputenv("FAKE_YTDLP_MODE", "fail"); // a private video: said as such, not as "cannot read"
        QCOMPARE(runSync(service.resolve(QStringLiteral("dQw4w9WgXcQ"), AudioFormat::m4a)).errorText(),
                 QStringLiteral("Clipul este privat: îl pot vedea doar cei cărora autorul le-a dat acces."));
    }

    void aHangingYtDlpHitsTheLimitAndIsGone()
    {
        qputenv("FAKE_YTDLP_MODE", "hang");
        // Removes the number left by an earlier run, so the one read below can only come from this
        // run.
        QFile::remove(argsFile + QStringLiteral(".pid"));
        YoutubeService service;
        service.limits.read = 300ms;
        QCOMPARE(runSync(service.resolve(QStringLiteral("dQw4w9WgXcQ"), AudioFormat::m4a)).errorText(),
                 QStringLiteral("Nu pot citi acest clip. Verifică linkul și reîncearcă."));
        const int pid = TestFiles::readAll(argsFile + QStringLiteral(".pid")).trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. A child that has
        // ended but was not waited for still exists, so this also requires that it was reaped
        // before the result came back.
        QCOMPARE(::kill(pid, 0), -1);
        // The mode is still "hang"; search reports the failure with its own sentence, not the one
        // for a clip.
        QCOMPARE(runSync(service.search(QStringLiteral("x"))).errorText(), QStringLiteral("Căutarea a eșuat. Verifică conexiunea și reîncearcă."));
    }

    void searchKeepsOrderAndTakes25()
    {
        YoutubeService service;
        const auto outcome = runSync(service.search(QStringLiteral("  cântec de iarnă ")));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const auto results = *outcome.value;
        QCOMPARE(results.size(), 25);
        QCOMPARE(results[0].title, QStringLiteral("Rezultat 1"));
        QCOMPARE(results[24].title, QStringLiteral("Rezultat 25"));
        QCOMPARE(results[0].author, QStringLiteral("Canal 1"));
        QCOMPARE(results[0].duration, std::optional<std::chrono::seconds>(187s));
        // A result without a length stays empty instead of becoming zero seconds.
        QVERIFY(!results[1].duration);
        QCOMPARE(results[0].url, QStringLiteral("https://www.youtube.com/watch?v=s00XXXXXXXX"));
        QCOMPARE(results[0].thumbnail, QStringLiteral("https://i.ytimg.com/vi/s00XXXXXXXX/mqdefault.jpg"));
        // The blanks around the query are trimmed, and the limit of 25 is part of the search term
        // itself.
        QCOMPARE(argumentsSeen().last(), QStringLiteral("ytsearch25:cântec de iarnă"));
    }

    void playlists()
    {
        YoutubeService service;
        const auto outcome = runSync(service.playlist(QStringLiteral("https://www.youtube.com/playlist?list=PLtest123")));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->title, QStringLiteral("Lista mea"));
        QCOMPARE(outcome.value->videos.size(), 100); // of 250
        QCOMPARE(outcome.value->videos.last().title, QStringLiteral("Piesa 100"));
        const QStringList args = argumentsSeen();
        // The value must directly follow its option. If the option were absent, indexOf() would
        // give -1 and the first argument would be compared instead.
        QCOMPARE(args.at(args.indexOf(QStringLiteral("--playlist-end")) + 1), QStringLiteral("100"));

        // The wrong host, the wrong scheme and a leading blank. Unlike normalizeUrl(), the
        // playlist check does not trim its text.
        for (const char *refused : {"https://youtu.be/playlist?list=PLtest123", "http://www.youtube.com/playlist?list=PLtest123",
                                    " https://www.youtube.com/playlist?list=PLtest123"})
            QCOMPARE(runSync(service.playlist(QLatin1String(refused))).errorText(),
                     QStringLiteral("Introdu un link de listă YouTube HTTPS valid."));
        qputenv("FAKE_YTDLP_MODE", "fail");
        // The private video message comes from the yt-dlp run, so the music subdomain got past the
        // address check.
        QCOMPARE(runSync(service.playlist(QStringLiteral("https://music.youtube.com/playlist?list=PLx"))).errorText(),
                 QStringLiteral("Clipul este privat: îl pot vedea doar cei cărora autorul le-a dat acces."));
    }

    void previewsAreReusedWhileTheirFileExists()
    {
        TestStore store;
        int fetches = 0;
        auto manager = downloads(&fetches);
        // The service gets a plain pointer to the manager. Being declared after it, the service is
        // destroyed first.
        YoutubeService service(manager.get());
        const auto first = runSync(service.previewFile(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Titlu")));
        QVERIFY2(first.ok(), qPrintable(first.errorText()));
        QCOMPARE(fetches, 1);
        QCOMPARE(manager->tasks().first()->kind, TransferKind::youtubePreview);
        // A link and a bare ID for the same video lead to the same file, and the fetch count below
        // stays at 1.
        QCOMPARE(runSync(service.previewFile(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), QStringLiteral("Titlu"))).value, first.value);
        QCOMPARE(fetches, 1);

        // Without its file the earlier preview no longer counts, so the next request has to fetch
        // again.
        QFile::remove(*first.value);
        const auto again = runSync(service.previewFile(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Titlu")));
        QVERIFY2(again.ok(), qPrintable(again.errorText()));
        QCOMPARE(fetches, 2);
        QVERIFY(QFile::exists(*again.value));
        QFile::remove(*again.value);
    }

    void downloadsAskForTheQuality_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<int>("bitrate");
        QTest::newRow("a whole number") << "128" << 128;
        QTest::newRow("not a number") << "abc" << 320;
        // A fraction is not rounded or cut: "192.5" gives the fallback of 320, not 192.
        QTest::newRow("a fraction") << "192.5" << 320;
    }

    void downloadsAskForTheQuality()
    {
        QFETCH(QString, quality);
        QFETCH(int, bitrate);
        TestStore store;
        int fetches = 0;
        auto manager = downloads(&fetches);
        YoutubeService::DownloadOptions options;
        options.format = AudioFormat::mp3;
        options.quality = quality;
        const auto outcome = runSync(YoutubeService::downloadAudioToFolder(manager.get(), QStringLiteral("dQw4w9WgXcQ"),
                                                                           QStringLiteral("Piesă: nouă"), options));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const auto t = manager->tasks().first();
        QCOMPARE(t->bitrate, bitrate);
        QCOMPARE(t->kind, TransferKind::youtube);
        QCOMPARE(t->url, QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        // The colon becomes a blank next to the one already there, hence two blanks in the
        // expected name.
        QVERIFY(outcome.value->endsWith(QStringLiteral("/Piesă  nouă.mp3")));
        // Every row saves under the same title, so the file is removed before the next row runs.
        QFile::remove(*outcome.value);
    }

    void anInterruptedDownloadSaysSo()
    {
        TestStore store;
        int fetches = 0;
        auto manager = downloads(&fetches);
        auto cancel = CancelSignal::make();
        YoutubeService::DownloadOptions options;
        options.cancelToken = cancel;
        QTimer::singleShot(10, [cancel] { cancel->cancel(QStringLiteral("page closed")); });
        const auto outcome = runSync(YoutubeService::downloadAudioToFolder(manager.get(), QStringLiteral("dQw4w9WgXcQ"),
                                                                           QStringLiteral("x"), options));
        try {
            // Rethrown to check the exception's type as well as its text: anything but
            // TransferInterrupted ends in the last handler and fails.
            std::rethrow_exception(outcome.error);
        } catch (const TransferInterrupted &e) {
            QCOMPARE(e.error, QStringLiteral("Descărcare întreruptă. O poți relua din Descărcări."));
        } catch (...) {
            QFAIL(qPrintable(outcome.errorText()));
        }
        // The fetch holds the address of a local counter, so the event loop runs on until no
        // transfer is left before the locals go away.
        QTRY_VERIFY(manager->running() == 0);
    }
};

QTEST_GUILESS_MAIN(YoutubeServiceTest)
#include "tst_youtube_service.moc"
