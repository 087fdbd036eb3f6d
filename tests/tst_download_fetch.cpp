/*
 * Runs transfers against a local HTTP server and checks what is left on disk, in the transfer and
 * in the store. An attempt has two steps: `source()` turns the transfer's link into an address,
 * polling a conversion job if the link needs one, and `fetch()` reads that address into the part
 * file. What one attempt leaves for the next is in the handle and the part file, so a test makes a
 * resume by calling `attempt` again with the same handle. Server, store and service are new for
 * each test and are set up and torn down in a fixed order.
 */
#include "core/api_exception.h"
#include "core/network/http_transport.h"
#include "core/service_addresses.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <httplib.h>

using namespace std::chrono_literals;

class DownloadFetchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Lets a test see what was persisted, under the `transfersV2` key, and slow the writes down
    // through `delay`.
    std::unique_ptr<TestStore> store;
    // Its `limits` hold the timeouts, poll interval, size limit and clock; a test changes them
    // before it starts the attempt they should apply to.
    std::unique_ptr<DownloadService> service;
    std::unique_ptr<QTemporaryDir> dir;
    // Each value from `progressed`, in order of arrival: a fraction of the bar, or -1 while the
    // total length is unknown.
    QList<double> progress;

    // A transfer of the fetch's own, held as the scheduler holds one (arranged through write()).
    TransferHandle transfer(const QString &url = {})
    {
        Transfer t;
        t.id = Transfer::newId();
        t.url = url;
        t.name = QStringLiteral("song.mp3");
        // The id is part of the file name, so two transfers in one test write to separate part
        // files.
        t.part = dir->filePath(QStringLiteral(".transfer-") + t.id + QStringLiteral(".part"));
        return TransferHandle(std::move(t));
    }

    // Changes made by the attempt show up in `t`, which the tests read afterwards. Without a
    // signal the attempt simply runs to its end.
    TransferAttempt attempt(const TransferHandle &t, CancelSignal::Ptr signal = nullptr)
    {
        return TransferAttempt(*service, t, std::move(signal));
    }

    // The range and entity tag the only request logged asked for.
    QPair<QString, QString> rangeAsked() const
    {
        // The server may log a request after the client already has its reply, hence the wait. It
        // wants exactly one entry, so a test that made earlier requests must call `clearReceived`
        // first.
        if (!QTest::qWaitFor([this] { return server->received().size() == 1; }))
            return {};
        const auto last = server->received().last();
        // A header that was not sent comes back as a null string, which the tests compare with
        // `QString()`.
        return {last.headers.value(QStringLiteral("range")), last.headers.value(QStringLiteral("if-range"))};
    }

private slots:
    void init()
    {
        server = std::make_unique<TestServer>();
        store = std::make_unique<TestStore>();
        // This must come before the service is built, because the service is given
        // `ServiceAddresses::current()` in its constructor.
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
        service = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        service->limits.downloadReceiveTimeout = 20s; // a hang fails the test instead of stalling it
        dir = std::make_unique<QTemporaryDir>();
        progress.clear();
        // The service is new for each test, so the connection has to be made again each time.
        connect(service.get(), &DownloadService::progressed, this, [this](const QString &, double v) { progress << v; });
    }
    void cleanup()
    {
        // The service goes first, while the server and the store it works with still exist.
        service.reset();
        server.reset();
        store.reset();
    }

    void resumeAppendsAMatchingPartialReply()
    {
        const QByteArray body = TestFiles::pattern(300 * 1024);
        server->bytes(QStringLiteral("/f.mp3"), body, {.etag = "\"v1\"", .chunkSize = 32 * 1024});
        auto t = transfer();
        // A resume needs both the bytes and the tag: the size of the part gives `bytes=1000-` and
        // the tag gives `If-Range`. These bytes are the true start of the body, so comparing the
        // whole file shows the rest was appended at the right place.
        TestFiles::write(*t->part, body.left(1000));
        t.write().etag = QStringLiteral("\"v1\"");
        const auto outcome = runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f.mp3"))));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(rangeAsked(), qMakePair(QStringLiteral("bytes=1000-"), QStringLiteral("\"v1\"")));
        QVERIFY(TestFiles::readAll(*t->part) == body);
        QCOMPARE(t->state, TransferState::downloading);
        // The count starts at 1000 of 307200 bytes, so even the first report is above 0.0033.
        QVERIFY(progress.first() > 1000.0 / body.size()); // counted from the bytes already there
        QCOMPARE(progress.last(), 1.0);
    }

    void aChangedEntityRestartsFromZero_data()
    {
        QTest::addColumn<QString>("storedTag"); // null: none stored
        QTest::addColumn<QString>("range");     // what the request asked for
        // The stored tag no longer matches, so the server sends the whole body with 200. Appending
        // it to the old bytes would give a file 1000 bytes too long.
        QTest::newRow("200 instead of 206 truncates") << "\"old\"" << "bytes=1000-";
        // With no tag to send along, the request asks for no range at all and the whole file is
        // read again.
        QTest::newRow("no stored tag: the bytes are not trusted") << QString() << QString();
    }

    void aChangedEntityRestartsFromZero()
    {
        QFETCH(QString, storedTag);
        QFETCH(QString, range);
        const QByteArray body = TestFiles::pattern(200 * 1024);
        // Paced, so that the first report comes early in the body.
        server->bytes(QStringLiteral("/f.mp3"), body, {.etag = "\"v2\"", .chunkSize = 16 * 1024, .pause = 20ms});
        auto t = transfer();
        // Filler that does not belong to the body: if it stayed in the file, the comparison below
        // would fail.
        TestFiles::write(*t->part, QByteArray(1000, 'x'));
        if (!storedTag.isNull())
            t.write().etag = storedTag;
        QVERIFY(runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f.mp3")), 0.8)).ok());
        QCOMPARE(rangeAsked().first, range);
        QVERIFY(TestFiles::readAll(*t->part) == body);
        QCOMPARE(t->etag, std::optional<QString>(QStringLiteral("\"v2\"")));
        // One chunk is 16 of 200 KiB, or 0.08, and the scale of 0.8 makes that 0.064. The bound
        // leaves room for several chunks read as one.
        QVERIFY(progress.first() < 0.5);
        QCOMPARE(progress.last(), 0.8); // the scale of a YouTube MP3
        // The new tag was stored before the body was read.
        QVERIFY(store->value(QStringLiteral("transfersV2")).has_value());
    }

    void partialRepliesThatDoNotFit_data()
    {
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<QByteArray>("etag");
        // The tag is right, but the bytes start at 0 while the part ends at 1000; appending them
        // would corrupt the file.
        QTest::newRow("another range") << QByteArray("bytes 0-999/5000") << QByteArray("\"v1\"");
        // The range fits, but the tag says the bytes come from another version of the file.
        QTest::newRow("another entity tag") << QByteArray("bytes 1000-4999/5000") << QByteArray("\"v9\"");
        // Nothing in this reply says where its bytes belong, so they cannot be placed.
        QTest::newRow("no content-range") << QByteArray() << QByteArray("\"v1\"");
    }

    void partialRepliesThatDoNotFit()
    {
        QFETCH(QByteArray, contentRange);
        QFETCH(QByteArray, etag);
        server->route(QStringLiteral("GET"), QStringLiteral("/f.mp3"), [=](const httplib::Request &, httplib::Response &res) {
            // The handler answers 206 whatever was asked, so the client has to check the reply
            // itself.
            res.status = 206;
            if (!contentRange.isEmpty())
                res.set_header("Content-Range", contentRange.toStdString());
            res.set_header("ETag", etag.toStdString());
            res.set_content(std::string(4000, 'z'), "audio/mpeg");
        });
        auto t = transfer();
        TestFiles::write(*t->part, QByteArray(1000, 'a'));
        t.write().etag = QStringLiteral("\"v1\"");
        const auto outcome = runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f.mp3"))));
        QCOMPARE(outcome.errorText(), QStringLiteral("Sursa s-a schimbat. Anulează și descarcă din nou."));
        // A refused reply neither appends to the part nor truncates it.
        QCOMPARE(TestFiles::readAll(*t->part), QByteArray(1000, 'a'));
    }

    void errorPagesAreNotMedia_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("json") << QByteArray("application/json");
        // The parameter after the semicolon must not keep the type from being recognised.
        QTest::newRow("html") << QByteArray("text/html; charset=utf-8");
    }

    void errorPagesAreNotMedia()
    {
        QFETCH(QByteArray, type);
        server->bytes(QStringLiteral("/f"), "{\"error\":\"quota\"}", {.contentType = type});
        auto t = transfer();
        QCOMPARE(runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f")))).errorText(),
                 QStringLiteral("Sursa a returnat o eroare în locul fișierului media."));
    }

    void unknownLengthAndEmptyBodies()
    {
        server->route(QStringLiteral("GET"), QStringLiteral("/stream"), [](const httplib::Request &, httplib::Response &res) {
            // The provider is called once per chunk, after the handler has returned, so the
            // counter lives on the heap. Calls 1 to 3 write ten bytes each and the fourth ends the
            // body, 30 bytes in all.
            auto sent = std::make_shared<int>(0);
            res.set_chunked_content_provider("audio/mpeg", [sent](size_t, httplib::DataSink &sink) {
                if (++*sent > 3) {
                    sink.done();
                    return true;
                }
                return sink.write("0123456789", 10);
            });
        });
        server->bytes(QStringLiteral("/empty"), QByteArray());
        auto t = transfer();
        QVERIFY(runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/stream")))).ok());
        QCOMPARE(TestFiles::readAll(*t->part), QByteArray("012345678901234567890123456789"));
        QVERIFY(!progress.isEmpty());
        // A chunked reply has no Content-Length, so there is no total to take a fraction of, not
        // even at the end.
        for (double p : progress)
            QCOMPARE(p, -1.0);

        auto empty = transfer();
        // A reply with no bytes counts as an incomplete file, not as a finished download.
        QCOMPARE(runSync(attempt(empty).fetch(server->otherHostUrl(QStringLiteral("/empty")))).errorText(),
                 QStringLiteral("Fișier incomplet. Reia descărcarea."));
    }

    void theSizeLimit_data()
    {
        QTest::addColumn<bool>("announced"); // the answer says its length
        QTest::newRow("announced: refused at the head") << true;
        QTest::newRow("not announced: held before a chunk is written") << false;
    }

    void theSizeLimit()
    {
        QFETCH(bool, announced);
        // The error text is fixed: it still says 1 GB with the limit lowered to 1000 bytes.
        service->limits.maxFileBytes = 1000;
        const QByteArray body = TestFiles::pattern(5000);
        if (announced) {
            // Ranges are off, so the reply announces all 5000 bytes even though the part already
            // holds 100.
            server->bytes(QStringLiteral("/big"), body, {.chunkSize = 700, .ranges = false});
        } else {
            server->route(QStringLiteral("GET"), QStringLiteral("/big"), [body](const httplib::Request &, httplib::Response &res) {
                res.set_chunked_content_provider("audio/mpeg", [body](size_t offset, httplib::DataSink &sink) {
                    if (offset >= size_t(body.size())) {
                        sink.done();
                        return true;
                    }
                    // `offset` is what was sent so far. Seven chunks of 700 make 4900, and the
                    // last one carries the remaining 100.
                    return sink.write(body.constData() + offset, std::min<size_t>(700, body.size() - offset));
                });
            });
        }
        auto t = transfer();
        TestFiles::write(*t->part, body.left(100)); // an earlier attempt's bytes
        t.write().etag = QStringLiteral("\"v0\"");
        QCOMPARE(runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/big")))).errorText(),
                 QStringLiteral("Fișierul depășește limita de 1 GB."));
        if (announced) {
            QVERIFY(!QFile::exists(*t->part)); // it could never be finished
            // The tag describes the bytes that were just deleted, so it goes with them.
            QVERIFY(!t->etag);
            return;
        }
        // Chunks may be joined on the way; whatever was written is a prefix within the limit.
        const QByteArray kept = TestFiles::readAll(*t->part);
        // The limit is checked before a chunk is written, so the file stays at or under it even
        // when the chunk that crosses it is large.
        QVERIFY(kept.size() <= 1000);
        QVERIFY(kept == body.left(kept.size()));
    }

    void aBrokenConnectionResumesFromTheBytesOnDisk()
    {
        // Breaks after 150 KiB of every reply: the ranged retries carry it to the end.
        const QByteArray body = TestFiles::pattern(400 * 1024);
        // The body of 400 KiB arrives as 150, 150 and 100 KiB, which takes three requests. The
        // second starts at 153600 and the third at 307200.
        server->bytes(QStringLiteral("/f"), body, {.etag = "\"e\"", .chunkSize = 16 * 1024, .breakAfter = 150 * 1024});
        auto t = transfer();
        const auto outcome = runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f"))));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(TestFiles::readAll(*t->part) == body);
        QTRY_COMPARE(server->received().size(), 3); // the log may lag the last reply a little
        QStringList ranges;
        for (const auto &r : server->received())
            ranges << r.headers.value(QStringLiteral("range"));
        ranges.sort(); // logged as each reply ends, which a broken one may do late
        // The first request had no range, and its null string sorts first. The other two have six
        // digits each, so sorting them as text gives the numeric order.
        QCOMPARE(ranges, (QStringList{QString(), QStringLiteral("bytes=153600-"), QStringLiteral("bytes=307200-")}));

        // Without an entity tag nothing proves the rest belongs to the bytes on disk.
        server->bytes(QStringLiteral("/g"), body, {.chunkSize = 16 * 1024, .breakAfter = 150 * 1024});
        QVERIFY(!runSync(attempt(transfer()).fetch(server->otherHostUrl(QStringLiteral("/g")))).ok());
    }

    // Every step reaches the requester; listeners hear of progress at most once a frame: the
    // first step at once, the last one when the frame ends.
    void listenersHearOfProgressAtFrameRate()
    {
        auto t = transfer();
        int notifications = 0;
        // `changed` is the signal held to the frame rate, while `progressed`, collected in
        // `progress`, fires for each step.
        connect(service.get(), &DownloadService::changed, this, [&] { ++notifications; });
        for (int i = 1; i <= 1000; ++i)
            attempt(t).progress(i / 1000.0); // a burst of chunks within one frame
        QCOMPARE(progress.size(), 1000);
        QCOMPARE(notifications, 1);
        QTRY_COMPARE(notifications, 2);
        // Leaves time for further frames to end, so a stray extra notification would be caught by
        // the next check.
        QTest::qWait(40);
        QCOMPARE(notifications, 2); // nothing more once the burst is told
        QCOMPARE(t->progress, 1.0);
        // The value is lower than the last one and is still told: the limit depends on time, not
        // on the value.
        attempt(t).progress(0.5); // a later step, after a quiet frame, is told at once
        QCOMPARE(notifications, 3);
    }

    void aConnectionThatKeepsBreakingKeepsTheBytesForAResume()
    {
        const QByteArray body = TestFiles::pattern(400 * 1024);
        server->bytes(QStringLiteral("/f"), body, {.etag = "\"e\"", .chunkSize = 16 * 1024, .breakAfter = 40 * 1024});
        auto t = transfer();
        const auto broken = runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f"))));
        QVERIFY(!broken.ok());
        const qint64 kept = QFileInfo(*t->part).size();
        // That is 163840 of 409600 bytes. After three resumptions the fetch gives up but leaves
        // the file in place.
        QCOMPARE(kept, 4 * 40 * 1024); // the first reply and three resumptions

        // The same address and the same tag, now without the break, so the next attempt may
        // continue from the kept bytes.
        server->bytes(QStringLiteral("/f"), body, {.etag = "\"e\""});
        QTest::qWait(100); // the broken request's log entry, if any, lands before we clear
        // `rangeAsked` waits for a log of exactly one request, so the earlier ones have to go.
        server->clearReceived();
        QVERIFY(runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f")))).ok());
        QCOMPARE(rangeAsked().first, QStringLiteral("bytes=%1-").arg(kept));
        QVERIFY(TestFiles::readAll(*t->part) == body);
    }

    void aCompletePartIsFetchedAgainWhenTheRangeIsRefused()
    {
        const QByteArray body = TestFiles::pattern(10 * 1024);
        server->bytes(QStringLiteral("/f"), body, {.etag = "\"e\""});
        auto t = transfer();
        // All 10240 bytes are on disk, so a range from the end of the part has nothing left to
        // cover. The fetch must still succeed and leave the body once, not report an error or
        // double it.
        TestFiles::write(*t->part, body);
        t.write().etag = QStringLiteral("\"e\"");
        QVERIFY(runSync(attempt(t).fetch(server->otherHostUrl(QStringLiteral("/f")))).ok());
        QVERIFY(TestFiles::readAll(*t->part) == body);
    }

    void grabJobIsStartedOncePolledAndFetched()
    {
        // The space in the id is deliberate: it must come out as `job%201` in the file address and
        // as `job 1` again in the status query.
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"job 1"})");
        // The handler runs on the server's threads, so the counter is atomic, and shared because
        // the route keeps its own copy of the lambda.
        auto polls = std::make_shared<std::atomic<int>>(0);
        server->route(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), [polls](const httplib::Request &, httplib::Response &res) {
            res.set_content(++*polls < 2 ? R"({"state":"running","percent":50})" : R"({"state":"done"})", "application/json");
        });
        service->limits.pollInterval = 10ms;
        auto t = transfer(server->url(QStringLiteral("/app/api/ytmp3?url=https%3A%2F%2Fyoutu.be%2Fx&format=m4a")));
        const auto outcome = runSync(attempt(t).source());
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        // `source()` returns the address of the finished file without reading it; that is left to
        // `fetch`.
        QCOMPARE(*outcome.value, server->url(QStringLiteral("/app/api/grab/file?id=job%201")));
        // The conversion fills the first half of the bar, so 50 percent gives 0.25. The poll that
        // says `done` adds no report.
        QCOMPARE(progress, QList<double>{0.25});
        // The id is kept in the transfer and the transfer is stored, so a later attempt can ask
        // about this job instead of starting another.
        QCOMPARE(t->remoteId, std::optional<QString>(QStringLiteral("job 1")));
        QVERIFY(store->value(QStringLiteral("transfersV2")).has_value());

        // One start and two polls.
        QTRY_COMPARE(server->received().size(), 3);
        const auto received = server->received();
        QCOMPARE(received[0].path, QStringLiteral("/app/api/grab/start"));
        QCOMPARE(received[0].query.value(QStringLiteral("url")), QStringLiteral("https://youtu.be/x"));
        QCOMPARE(received[0].query.value(QStringLiteral("format")), QStringLiteral("m4a"));
        QCOMPARE(received[0].query.value(QStringLiteral("type")), QStringLiteral("audio"));
        QCOMPARE(received[1].query.value(QStringLiteral("id")), QStringLiteral("job 1"));

        // Its file fills the rest of the bar: the progress never goes back.
        server->bytes(QStringLiteral("/app/api/grab/file"), TestFiles::pattern(64 * 1024), {.chunkSize = 4096, .pause = 5ms});
        QVERIFY(runSync(attempt(t).fetch(*outcome.value)).ok());
        QCOMPARE(progress.last(), 1.0);
        // `progress` still holds the 0.25 from the conversion, so the loop also covers the step
        // from job to file.
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY2(progress[i] >= progress[i - 1], qPrintable(QStringLiteral("%1 after %2").arg(progress[i]).arg(progress[i - 1])));

        // Other links are fetched as they are.
        auto direct = transfer(QStringLiteral("https://cdn.example/a.mp3"));
        // This link is not one of the backend's conversion links, so it comes back unchanged and
        // no job is started.
        QCOMPARE(runSync(attempt(direct).source()).value.value(), direct->url);
    }

    void aSlowJobFailsAndAResumePollsTheSameJob()
    {
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"j7"})");
        // The job stays queued for good, so only the time limit can end the polling.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"queued"})");
        service->limits.pollInterval = 1ms;
        // Every look at the clock moves it on by 400 s.
        auto fake = std::make_shared<std::chrono::steady_clock::time_point>();
        // The limit is passed after a few readings, without real waiting. The time point is shared
        // because the function is kept in the service and called again in the second attempt.
        service->limits.now = [fake] { return *fake += 400s; };
        auto t = transfer(server->url(QStringLiteral("/app/api/grab?url=u")));
        QCOMPARE(runSync(attempt(t).source()).errorText(), QStringLiteral("Conversia durează prea mult. Poți relua din Descărcări."));
        // Running out of time does not discard the job: the server may still finish it, so the id
        // is kept.
        QCOMPARE(t->remoteId, std::optional<QString>(QStringLiteral("j7")));
        server->clearReceived();
        QVERIFY(!runSync(attempt(t).source()).ok());
        const auto received = server->received();
        QVERIFY(!received.isEmpty());
        // A request to `/start` here would mean that the resume had begun a second conversion.
        for (const auto &r : received)
            QCOMPARE(r.path, QStringLiteral("/app/api/grab/status"));
    }

    void jobsThatEndBadly_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message"); // empty: the transport's own failure
        QTest::addColumn<bool>("etagKept");
        QTest::newRow("error with a text") << 200 << QByteArray(R"({"state":"error","error":"Video privat"})") << "Video privat" << true;
        // The reply gives no reason, so a general message is shown.
        QTest::newRow("cancelled without one") << 200 << QByteArray(R"({"state":"cancelled"})") << "Conversie eșuată." << true;
        // Here the tag is dropped as well. Without it the next fetch asks for no range and starts
        // from zero, as in `aChangedEntityRestartsFromZero`.
        QTest::newRow("unknown job") << 404 << QByteArray(R"({"error":"no job"})") << QString() << false;
    }

    void jobsThatEndBadly()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, etagKept);
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), status, reply);
        auto t = transfer(server->url(QStringLiteral("/app/api/grab?url=u")));
        // With an id already in place `source()` goes straight to polling, which is why no start
        // route is set up here.
        t.write().remoteId = QStringLiteral("j1");
        t.write().etag = QStringLiteral("\"e\"");
        const auto outcome = runSync(attempt(t).source());
        QVERIFY(!outcome.ok());
        if (message.isEmpty()) {
            try {
                // The outcome holds the exception itself; throwing it again is how the test gets
                // at its type and `kind`.
                std::rethrow_exception(outcome.error);
            } catch (const HttpError &e) {
                QCOMPARE(e.kind, HttpError::Kind::badStatus);
            } catch (...) {
                QFAIL("not the transport's failure");
            }
        } else {
            QCOMPARE(outcome.errorText(), message);
        }
        // A job that ended badly is of no further use. If its id stayed, each resume would poll it
        // and fail again.
        QVERIFY(!t->remoteId);
        QCOMPARE(t->etag.has_value(), etagKept);
    }

    // A pause while the answer's entity tag is being stored ends the fetch at once; the store's
    // write finishes after it and touches nothing of the fetch that went (ASan watches).
    void aPauseWhileTheHeadIsStored()
    {
        server->bytes(QStringLiteral("/f.mp3"), TestFiles::pattern(200 * 1024), {.etag = "\"v1\"", .chunkSize = 16 * 1024, .pause = 20ms});
        // Longer than the 300 ms allowed below, so a fetch that waited for the write would fail
        // that check.
        store->delay = 400ms;
        auto t = transfer();
        auto signal = CancelSignal::make();
        const QString address = server->otherHostUrl(QStringLiteral("/f.mp3"));
        // The attempt and the address are named locals because the task goes on running after this
        // statement; temporaries would be destroyed at its end.
        const TransferAttempt fetching = attempt(t, signal);
        // A QCoro task starts running when it is called, so the request is already on its way
        // before `runSync` waits for it.
        QCoro::Task<> fetch = fetching.fetch(address);
        QTRY_COMPARE(t->etag, std::optional<QString>(QStringLiteral("\"v1\""))); // the look has begun its write
        signal->cancel(QStringLiteral("paused"));
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runSync(std::move(fetch));
        QCOMPARE(outcome.errorText(), QStringLiteral("paused"));
        QVERIFY(clock.elapsed() < 300); // not after the write
        // Outlasts the 400 ms write while the transfer and the service still exist, so anything
        // the write does on finishing happens inside this test.
        QTest::qWait(600); // the write ends, and the look with it
        // The pause came before the body was read, so no byte of it may turn up, even after the
        // write has ended.
        QCOMPARE(TestFiles::readAll(*t->part), QByteArray());
    }

    void cancellingEndsTheWaitAtOnce()
    {
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"running"})");
        auto t = transfer(server->url(QStringLiteral("/app/api/grab?url=u")));
        t.write().remoteId = QStringLiteral("j1");
        auto signal = CancelSignal::make();
        // The first poll has answered `running` by then, and the attempt is waiting for the next
        // one.
        QTimer::singleShot(300, [signal] { signal->cancel(QStringLiteral("paused")); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runSync(attempt(t, signal).source()).errorText(), QStringLiteral("paused"));
        QVERIFY(clock.elapsed() < 1900); // well inside the first 2 s wait
        // A pause is not a failure of the job, so the id stays and a resume can go on polling it.
        QCOMPARE(t->remoteId, std::optional<QString>(QStringLiteral("j1")));
    }
};

QTEST_GUILESS_MAIN(DownloadFetchTest)
#include "tst_download_fetch.moc"
