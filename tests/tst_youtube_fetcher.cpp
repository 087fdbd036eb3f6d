/*
 * Runs downloadYoutubeAudio against a fake platform client, which names the streams, and a local
 * server, which supplies their bytes. The bytes go from /videoplayback into a part file, and a
 * .source.json file beside it records which stream they came from. That signature decides whether
 * a later fetch resumes from the bytes on disk or starts over, which is what many of the tests
 * vary. Server, folder and body are rebuilt before every test and data row, so a test that changes
 * body must hand it to the server again before it fetches.
 */
#include "core/api_exception.h"
#include "services/youtube/youtube_audio_fetcher.h"
#include "support/async_test.h"
#include "support/fake_video_platform.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Expected both when no stream is usable and when a stream keeps breaking until the resumptions
// run out.
const QString unavailable = QStringLiteral("Sursa YouTube nu oferă un flux audio accesibil acum.");
// The value of v, dQw4w9WgXcQ, is the first element of the signatures expected below.
const QString video = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

} // namespace

class YoutubeFetcherTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Held by pointer so that init can swap in a new, empty folder; a part or signature left by
    // one row is never seen by the next.
    std::unique_ptr<QTemporaryDir> dir;
    QString part;
    QByteArray body;
    QList<double> progress;

    // A negative size stands for the size of body at the moment of the call, so body has to be
    // changed first. Zero is passed on as it is, which the row with an unknown size relies on. The
    // lmt in the query ends up as the last element of the signature.
    AudioStream stream(const QString &query = QStringLiteral("lmt=1700000000000000"), int tag = 140, qint64 size = -1,
                       const QString &container = QStringLiteral("mp4"), qint64 bitrate = 128000)
    {
        return AudioStream{container, bitrate, size < 0 ? body.size() : size, tag,
                           server->otherHostUrl(QStringLiteral("/videoplayback?") + query), {{"User-Agent", "Sonivra test"}}};
    }

    // Runs one download to its end and returns its result or error. Progress values are appended
    // to the member and not cleared here, so a test that fetches twice and looks at them must
    // clear them in between.
    Outcome<std::monostate> fetch(FakeVideoPlatform::Setup setup, YoutubeFetchLimits limits = YoutubeFetchLimits(),
                                  CancelSignal::Ptr cancel = {})
    {
        return runSync(downloadYoutubeAudio(video, part, cancel, [this](double v) { progress << v; },
                                            FakeVideoPlatform::factory(std::move(setup)), limits));
    }

    int byteRequests() const
    {
        int n = 0;
        for (const auto &r : server->received())
            n += r.path == QLatin1String("/videoplayback");
        return n;
    }

    // How many of this process's open files are `path`.
    static int openHandlesTo(const QString &path)
    {
        // The links in /proc/self/fd hold resolved paths, so a temporary folder reached through a
        // symbolic link would not match without this. The file must exist, as canonicalFilePath is
        // empty otherwise.
        const QString target = QFileInfo(path).canonicalFilePath();
        int n = 0;
        // This folder is specific to Linux; where it is missing the list is empty and the count is
        // 0.
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            n += fd.symLinkTarget() == target;
        return n;
    }

private slots:
    void init()
    {
        server = std::make_unique<TestServer>();
        dir = std::make_unique<QTemporaryDir>();
        part = dir->filePath(QStringLiteral(".transfer-1.part"));
        // 256 * 1024 + 5 = 262149, the size written in the expected signatures. The 5 extra bytes
        // leave a last chunk that is not full.
        body = TestFiles::pattern(256 * 1024 + 5);
        server->bytes(QStringLiteral("/videoplayback"), body, {.contentType = "audio/mp4", .chunkSize = 32 * 1024});
        progress.clear();
    }
    void cleanup() { server.reset(); }

    void freshFetchPicksTheBestMp4StreamAndSignsIt()
    {
        FakeVideoPlatform::Setup setup;
        // The webm stream has the highest bitrate, 160000, but is passed over for its container;
        // of the two mp4 streams 128000 beats 48000, so tag 140 wins.
        setup.streams = {stream(QStringLiteral("lmt=1"), 139, -1, QStringLiteral("mp4"), 48000),
                         stream(QStringLiteral("lmt=1700000000000000"), 140),
                         stream(QStringLiteral("lmt=2"), 251, -1, QStringLiteral("webm"), 160000)};
        const auto outcome = fetch(setup);
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(TestFiles::readAll(part) == body);
        // Video, tag, size and lmt as a compact JSON array, with lmt kept as a string. Resuming
        // depends on this text, so a change of format would make parts already on disk start over.
        QCOMPARE(TestFiles::readAll(part + QStringLiteral(".source.json")),
                 QByteArray(R"(["dQw4w9WgXcQ",140,262149,"1700000000000000"])"));
        QCOMPARE(progress.first(), 0.0);
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        // The request may be logged a little after the fetch has returned, so it is waited for.
        QTRY_VERIFY(!server->received().isEmpty());
        QCOMPARE(server->received().first().headers.value(QStringLiteral("user-agent")), QStringLiteral("Sonivra test"));
        QCOMPARE(youtubeSourceSignature(QStringLiteral("dQw4w9WgXcQ"), 140, 3433514, QStringLiteral("1700000000000000")),
                 QStringLiteral(R"(["dQw4w9WgXcQ",140,3433514,"1700000000000000"])"));
    }

    // Part and signature both match and the length is full, so the fetch reports 1.0 once and asks
    // the server for nothing.
    void aCompletePartIsNotFetchedAgain()
    {
        TestFiles::write(part, body);
        TestFiles::write(part + QStringLiteral(".source.json"), youtubeSourceSignature(QStringLiteral("dQw4w9WgXcQ"), 140, body.size(), QStringLiteral("1700000000000000")).toUtf8());
        QVERIFY(fetch({.streams = {stream()}}).ok());
        QCOMPARE(progress, QList<double>{1.0});
        // Gives a stray request time to be logged; a count of 0 taken at once would prove little.
        QTest::qWait(50);
        QCOMPARE(byteRequests(), 0);
    }

    void resumeOrStartOver_data()
    {
        QTest::addColumn<QByteArray>("existing"); // what the part holds
        QTest::addColumn<QString>("signature");   // the source file; empty: none
        QTest::addColumn<QString>("query");       // the stream address's query now
        QTest::addColumn<bool>("resumes");
        // Qt Test calls the data function before init, so body is not yet set for this test and
        // the same bytes are built again here.
        const QByteArray half = TestFiles::pattern(256 * 1024 + 5).left(100000);
        const QString same = R"(["dQw4w9WgXcQ",140,262149,"1700000000000000"])";
        QTest::newRow("matching signature resumes") << half << same << "lmt=1700000000000000" << true;
        // A stream without lmt is signed with null, and null on both sides counts as a match.
        QTest::newRow("no lmt now or before resumes") << half << R"(["dQw4w9WgXcQ",140,262149,null])" << "x=1" << true;
        QTest::newRow("a changed lmt starts over") << half << same << "lmt=1800000000000000" << false;
        QTest::newRow("another tag starts over") << half << R"(["dQw4w9WgXcQ",141,262149,"1700000000000000"])" << "lmt=1700000000000000" << false;
        QTest::newRow("another size starts over") << half << R"(["dQw4w9WgXcQ",140,262150,"1700000000000000"])" << "lmt=1700000000000000" << false;
        QTest::newRow("no source file starts over") << half << QString() << "lmt=1700000000000000" << false;
        // The signature matches here, so the length alone decides: 307200 bytes on disk against
        // 262149 in the stream.
        QTest::newRow("a part longer than the stream starts over") << TestFiles::pattern(300 * 1024) << same << "lmt=1700000000000000" << false;
    }

    void resumeOrStartOver()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QString, signature);
        QFETCH(QString, query);
        QFETCH(bool, resumes);
        // Bytes that differ from the stream's show whether they were kept or thrown away.
        QByteArray kept = existing;
        if (!resumes)
            kept.fill('#');
        TestFiles::write(part, kept);
        if (!signature.isEmpty())
            TestFiles::write(part + QStringLiteral(".source.json"), signature.toUtf8());
        const auto outcome = fetch({.streams = {stream(query)}});
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(TestFiles::readAll(part) == body);
        // A resumed fetch starts its progress at the share already on disk: 100000 / 262149, about
        // 0.38.
        QCOMPARE(progress.first(), resumes ? double(existing.size()) / body.size() : 0.0);
        QTRY_VERIFY(!server->received().isEmpty());
        const QString range = server->received().first().headers.value(QStringLiteral("range"));
        // Only the start of the range is fixed, bytes=100000- or bytes=0-; an end may follow.
        QVERIFY2(range.startsWith(QStringLiteral("bytes=%1-").arg(resumes ? existing.size() : 0)), qPrintable(range));
    }

    void streamsThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("only webm audio") << "webm" << qint64(1000) << false;
        QTest::newRow("size unknown") << "mp4" << qint64(0) << false;
        QTest::newRow("exactly the limit") << "mp4" << qint64(1000) << true;
        QTest::newRow("one byte over the limit") << "mp4" << qint64(1001) << false;
    }

    void streamsThatCannotBeUsed()
    {
        QFETCH(QString, container);
        QFETCH(qint64, size);
        QFETCH(bool, ok);
        // Body takes the size the stream states and goes to the server again, so in the row that
        // should pass, the two agree.
        body = TestFiles::pattern(size);
        server->bytes(QStringLiteral("/videoplayback"), body);
        YoutubeFetchLimits limits;
        limits.maxSize = 1000; // stands for 1 GiB
        const auto outcome = fetch({.streams = {stream(QStringLiteral("lmt=1"), 140, size, container)}}, limits);
        QCOMPARE(outcome.ok(), ok);
        if (!ok)
            QCOMPARE(outcome.errorText(), unavailable);
    }

    void cancellation()
    {
        auto signal = CancelSignal::make();
        // Cancelled before the fetch begins; the reason given to cancel comes back as the error
        // text.
        signal->cancel(QStringLiteral("paused"));
        QCOMPARE(fetch({.streams = {stream()}}, {}, signal).errorText(), QStringLiteral("paused"));

        // While the manifest is awaited: at once, whatever the worker is doing.
        auto later = CancelSignal::make();
        QTimer::singleShot(100, [later] { later->cancel(QStringLiteral("paused")); });
        QElapsedTimer clock;
        clock.start();
        // The manifest would take 20 s, so an end within 5 s shows that the fetch did not wait for
        // it.
        QCOMPARE(fetch({.streams = {stream()}, .manifestDelay = 20s}, {}, later).errorText(), QStringLiteral("paused"));
        QVERIFY(clock.elapsed() < 5000);
    }

    void limits()
    {
        // No progress in time: the late "done" that follows changes nothing.
        YoutubeFetchLimits quick;
        // The wait ends at 100 ms, while the manifest arrives at 400 ms.
        quick.firstIdle = 100ms;
        QCOMPARE(fetch({.streams = {stream()}, .manifestDelay = 400ms}, quick).errorText(),
                 QStringLiteral("Sursa YouTube nu a răspuns la timp."));

        // Slow but steady: goes on past several idle windows.
        server->bytes(QStringLiteral("/videoplayback"), body, {.chunkSize = 16 * 1024, .pause = 60ms});
        YoutubeFetchLimits steady;
        steady.firstIdle = 2s;
        // The body makes 17 chunks of up to 16 KiB with pauses of 60 ms, about 1 s in all. Each
        // gap is far below 400 ms, so the idle limit must count from the last progress and not
        // from the start.
        steady.idle = 400ms;
        QElapsedTimer clock;
        clock.start();
        progress.clear();
        QFile::remove(part);
        const auto slow = fetch({.streams = {stream()}}, steady);
        QVERIFY2(slow.ok(), qPrintable(slow.errorText()));
        QVERIFY(clock.elapsed() > 800); // two idle windows and more
        QVERIFY(TestFiles::readAll(part) == body);

        YoutubeFetchLimits overall;
        overall.overall = 300ms;
        // The slow fetch left a complete part with its signature. Kept, it would be accepted
        // without a download and the limit could not be reached.
        QFile::remove(part);
        QCOMPARE(fetch({.streams = {stream()}}, overall).errorText(), QStringLiteral("Descărcarea a depășit timpul maxim."));
    }

    // With 100 KiB a reply, two replies bring 204800 bytes and the third the remaining 57349. With
    // 32 KiB, four replies bring 131072 of 262149 and the fetch gives up: bytes received do not
    // renew the allowance.
    void aBrokenStreamResumesFromItsBytes_data()
    {
        QTest::addColumn<qint64>("breakAfter"); // every response breaks after this many bytes
        QTest::addColumn<bool>("completes");
        QTest::addColumn<int>("requests");
        // 256 KiB + 5: three resumptions are allowed after the first request.
        QTest::newRow("breaks twice, then completes") << qint64(100 * 1024) << true << 3;
        QTest::newRow("keeps breaking: unavailable, the bytes kept") << qint64(32 * 1024) << false << 4;
    }

    void aBrokenStreamResumesFromItsBytes()
    {
        QFETCH(qint64, breakAfter);
        QFETCH(bool, completes);
        QFETCH(int, requests);
        server->bytes(QStringLiteral("/videoplayback"), body, {.chunkSize = 16 * 1024, .breakAfter = breakAfter});
        const auto outcome = fetch({.streams = {stream()}});
        QTRY_COMPARE(byteRequests(), requests); // logged as each reply ends
        if (completes) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
            QVERIFY(TestFiles::readAll(part) == body);
        } else {
            QCOMPARE(outcome.errorText(), unavailable);
            QCOMPARE(QFileInfo(part).size(), requests * breakAfter);
            // The replies must join without a gap or an overlap, so the part is an exact beginning
            // of the body. With the signature still there, a later fetch can resume from it.
            QVERIFY(TestFiles::readAll(part) == body.left(requests * breakAfter));
            QVERIFY(QFile::exists(part + QStringLiteral(".source.json")));
        }
    }

    void theWorkerHasLetGoOfItsFilesWhenTheFetchReturns()
    {
        // Stopped while bytes are flowing: nothing is written after the caller hears of it, so
        // the caller may delete, append or truncate at once.
        // Long enough that the worker is still at it when the caller hears of the stop.
        body = TestFiles::pattern(4 * 1024 * 1024);
        // 4 MiB in chunks of 4 KiB is 1024 chunks, about 10 s with the pauses, while the stop
        // comes after some 5 percent.
        server->bytes(QStringLiteral("/videoplayback"), body, {.chunkSize = 4 * 1024, .pause = 10ms});
        auto stop = CancelSignal::make();
        bool stopped = false;
        int handlesWhileRunning = 0;
        // Starts at -1 so that a count that was never taken cannot pass for 0.
        int handlesAtReturn = -1;
        ProgressCallback progress = [&](double v) {
            // The flag makes this happen once; a later call would overwrite the count taken while
            // the file was in use.
            if (v > 0.05 && !stopped) {
                stopped = true;
                handlesWhileRunning = openHandlesTo(part);
                stop->cancel(QStringLiteral("paused"));
            }
        };
        // Looked at in the very step the caller resumes in, before the event loop runs again.
        const auto outcome = runSync([](QString video, QString part, CancelSignal::Ptr stop, ProgressCallback progress,
                                        VideoPlatformClientFactory factory, int *handles) -> QCoro::Task<> {
            // The error is held and rethrown after the count, because the cancelled fetch ends by
            // throwing and the handles must be counted on that path too.
            std::exception_ptr failure;
            try {
                co_await downloadYoutubeAudio(video, part, stop, progress, factory);
            } catch (...) {
                failure = std::current_exception();
            }
            *handles = openHandlesTo(part);
            if (failure)
                std::rethrow_exception(failure);
        }(video, part, stop, progress, FakeVideoPlatform::factory({.streams = {stream()}}), &handlesAtReturn));
        QCOMPARE(outcome.errorText(), QStringLiteral("paused"));
        // Shows that the count does see the worker's open file, which gives the 0 on return its
        // meaning.
        QCOMPARE(handlesWhileRunning, 1);
        QCOMPARE(handlesAtReturn, 0);
        QCOMPARE(openHandlesTo(part + QStringLiteral(".source.json")), 0);
        const QByteArray atReturn = TestFiles::readAll(part);
        // Some ten chunk pauses long, so a worker still writing would change the file in this
        // time.
        QTest::qWait(100);
        QVERIFY(TestFiles::readAll(part) == atReturn);
        // The size is checked too, because an empty part would equal an empty beginning of the
        // body and prove nothing.
        QVERIFY(atReturn.size() > 0 && atReturn == body.left(atReturn.size()));
    }
};

// Creates a QCoreApplication without a GUI, which the timers and the network need for their event
// loop.
QTEST_GUILESS_MAIN(YoutubeFetcherTest)
#include "tst_youtube_fetcher.moc"
