// The TikTok service against a local HTTPS server standing in for the public resolver and the
// backend: the host check, each source's reading, the order of the fall-through and its message.

#include "core/network/api_client.h"
#include "core/service_addresses.h"
#include "services/tiktok/tiktok_service.h"
#include "support/async_test.h"
#include "support/test_server.h"

#include <QTest>
#include <atomic>
#include <httplib.h>
#include <thread>

namespace {

// JSON written with single quotes, so the replies stay readable.
QByteArray json(const char *text)
{
    // Every single quote is replaced, so a reply written this way can't hold an apostrophe in a
    // value: {'code': -1} becomes {"code": -1}, and "it's" would break the JSON.
    return QByteArray(text).replace('\'', '"');
}

const QString postLink = QStringLiteral("https://www.tiktok.com/@ana/video/7300000000000000001");

} // namespace

// Each test registers canned replies by method and path, runs the service, then checks both the
// result and the requests the server received. One local server plays the resolver and the backend
// under two host names, so a single list holds the whole order of calls.
class TiktokServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    std::unique_ptr<ApiClient> backend;
    QString resolverBase;

    // The service lives only for this call, so runSync has to finish the work before the local
    // goes out of scope. Tests that need their own time limits build the service themselves.
    Outcome<TiktokResult> resolve(const QString &text = postLink)
    {
        TiktokService service(*backend);
        return runSync(service.resolve(text));
    }

    // The older endpoints all fail: a test that expects another source to answer would see them.
    void olderEndpointsFail()
    {
        // Each version gets its own error text, so a message can be traced to the endpoint that
        // caused it. Tests call this first and then register a different reply for the same path,
        // relying on the later one to win.
        for (const char *version : {"v1", "v2", "v3", "v4", "v7"})
            server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/download/tiktok/") + QLatin1String(version),
                         500, "{\"error\": \"Versiunea " + QByteArray(version) + " a căzut.\"}");
    }

    // Paths in the order the requests arrived, without the query string: a resolver call shows as
    // "/api/" and its link is checked separately through the request's query.
    QStringList paths() const
    {
        QStringList seen;
        for (const auto &request : server->received())
            seen << request.path;
        return seen;
    }

private slots:
    // QTest runs this before each test function and again before each data row, so neither replies
    // nor received requests carry over. The order matters: the server must exist to give its
    // address, and the addresses must be overridden before the client is built from current().
    void init()
    {
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        // The resolver is another host than the backend.
        resolverBase = server->otherHostUrl();
        addresses.tiktokResolverBase = resolverBase;
        ServiceAddresses::overrideForTests(addresses);
        backend = std::make_unique<ApiClient>(ServiceAddresses::current());
    }

    void cleanup()
    {
        // The client goes before the server, so it never outlives the address it was built for.
        backend.reset();
        server.reset();
    }

    void onlyHttpsLinksToThePlatform_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("main domain") << "https://tiktok.com/@a/video/1" << true;
        // The host is compared without regard to case, and surrounding whitespace is dropped
        // before the check.
        QTest::newRow("any subdomain, spaces around") << "  https://vm.TikTok.com/ZM123/ \n" << true;
        QTest::newRow("plain http") << "http://www.tiktok.com/@a/video/1" << false;
        // A bare "ends with tiktok.com" test would accept this host; the match has to be the
        // domain itself or something ending in a dot and the domain.
        QTest::newRow("a name ending like the domain") << "https://nottiktok.com/@a/video/1" << false;
        // Only the host counts. Here it is evil.example, and the domain's name appearing later in
        // the address must not help.
        QTest::newRow("the domain in the path") << "https://evil.example/tiktok.com/x" << false;
        QTest::newRow("words") << "tiktok video" << false;
    }

    void onlyHttpsLinksToThePlatform()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // A usable reply is ready for every row, so a refused link can only be the work of the
        // link check and not of a failing source.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200, json("{'data': {'play': 'https://cdn/v.mp4'}}"));
        const auto outcome = resolve(text);
        QCOMPARE(outcome.ok(), accepted);
        if (!accepted) {
            QCOMPARE(outcome.errorText(), QStringLiteral("Introdu un link TikTok HTTPS valid."));
            // The refusal comes before any network use: a refused link reaches neither the
            // resolver nor the backend.
            QVERIFY(server->received().isEmpty());
        } else {
            // The link is sent trimmed but otherwise as typed, so "vm.TikTok.com" keeps its
            // capitals in the query.
            QCOMPARE(server->received().first().query.value(QStringLiteral("url")), text.trimmed());
        }
    }

    void theResolverAnswers()
    {
        // One reply mixes the cases the reader must handle: a title with spaces around it,
        // addresses with and without a host, an empty field, and the audio and author nested in
        // objects of their own.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200,
                     json("{'code': 0, 'data': {'title': '  Dans  ', 'play': '/video/media/play/1.mp4', 'wmplay': 'https://cdn/wm.mp4',"
                          " 'hdplay': '', 'music_info': {'play': 'https://cdn/m.mp3'}, 'origin_cover': '/cover/1.jpg',"
                          " 'author': {'unique_id': 'ana_b'}}}"));
        const auto outcome = resolve();
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const TiktokResult &r = *outcome.value;
        QCOMPARE(r.title, QStringLiteral("Dans"));
        QCOMPARE(r.author, std::optional<QString>(QStringLiteral("ana_b")));
        // An empty "hdplay" hides nothing: the plain "play", made absolute on the resolver.
        QCOMPARE(r.noWatermark, std::optional<QString>(resolverBase + QStringLiteral("/video/media/play/1.mp4")));
        QCOMPARE(r.watermark, std::optional<QString>(QStringLiteral("https://cdn/wm.mp4")));
        QCOMPARE(r.audio, std::optional<QString>(QStringLiteral("https://cdn/m.mp3")));
        QCOMPARE(r.cover, std::optional<QString>(resolverBase + QStringLiteral("/cover/1.jpg")));
        // A cover is present but there is no "images" list, and a cover alone must not turn the
        // post into a slideshow.
        QVERIFY(!r.isSlideshow());

        const auto request = server->received().first();
        QCOMPARE(request.path, QStringLiteral("/api/"));
        QCOMPARE(request.query.value(QStringLiteral("url")), postLink);
        QCOMPARE(request.headers.value(QStringLiteral("accept")), QStringLiteral("application/json"));
        // The resolver is not the backend, so this header must not reach it. The "accept" lookup
        // just above shows that lower-case names do find headers here, so the absence means
        // something.
        QVERIFY(!request.headers.contains(QStringLiteral("x-client-id")));
    }

    void resolverReplies_data()
    {
        // Holds only the inner object; the test wraps it in {"data": ...}. An empty "video" means
        // that no clean video is expected.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QStringList>("images");
        // RESOLVER is a placeholder because QTest calls the _data function before init(), when
        // this row's server and its address don't exist yet.
        QTest::newRow("a path without scheme lands on the resolver")
            << json("{'title': 'Clip', 'play': '/v/2.mp4'}") << "Clip" << "RESOLVER/v/2.mp4" << QStringList();
        // An empty title gives the same "TikTok" as a missing one, and picture addresses are
        // completed on the resolver one by one: the first is already absolute and stays, the
        // second gets the base.
        QTest::newRow("a slideshow without a video")
            << json("{'title': '', 'images': ['https://cdn/1.webp', '/i/2.webp']}") << "TikTok" << ""
            << QStringList{"https://cdn/1.webp", "RESOLVER/i/2.webp"};
        // With both qualities present, "hdplay" is preferred to "play".
        QTest::newRow("no title") << json("{'hdplay': 'https://cdn/hd.mp4', 'play': 'https://cdn/sd.mp4'}") << "TikTok"
                                  << "https://cdn/hd.mp4" << QStringList();
        // With only the watermarked video the post is still there, and no clean video is claimed.
        QTest::newRow("only the watermarked video") << json("{'title': 'W', 'wmplay': 'https://cdn/wm.mp4'}") << "W" << ""
                                                    << QStringList();
    }

    void resolverReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, title);
        QFETCH(QString, video);
        QFETCH(QStringList, images);
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200, "{\"data\":" + data + '}');
        const auto outcome = resolve();
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->title, title);
        // "RESOLVER/v/2.mp4" becomes the resolver's base followed by "/v/2.mp4". Because of
        // value_or, a missing address and an empty one compare equal here.
        QCOMPARE(outcome.value->noWatermark.value_or(QString()), video.replace(QStringLiteral("RESOLVER"), resolverBase));
        QCOMPARE(outcome.value->images, images.replaceInStrings(QStringLiteral("RESOLVER"), resolverBase));
        QCOMPARE(outcome.value->isSlideshow(), !images.isEmpty());
    }

    // No "data" object: the backend's TikTok endpoint answers, and nobody hears of the resolver.
    void theBackendEndpointAnswersAfterTheResolver()
    {
        // The status is 200, so it is the missing "data" object, not an HTTP error, that makes the
        // service move on.
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200, json("{'code': -1, 'msg': 'Url parsing is failed'}"));
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/tiktok"), 200,
                     json("{'title': 'Din backend', 'author': 'ana', 'no_watermark': 'https://cdn/nw.mp4', 'audio': 'https://cdn/a.mp3',"
                          " 'cover': 'file:///home/ana/.ssh/id.jpg', 'images': []}"));
        const auto outcome = resolve();
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->title, QStringLiteral("Din backend"));
        QCOMPARE(outcome.value->cover, std::nullopt); // a picture of this computer's is never shown
        QCOMPARE(outcome.value->author, std::optional<QString>(QStringLiteral("ana")));
        QCOMPARE(outcome.value->noWatermark, std::optional<QString>(QStringLiteral("https://cdn/nw.mp4")));
        QCOMPARE(outcome.value->watermark, std::nullopt);
        // The exact list also proves that the older endpoints are left alone once this one has
        // answered.
        QCOMPARE(paths(), (QStringList{"/api/", "/app/api/tiktok"}));
        QCOMPARE(server->received().last().query.value(QStringLiteral("url")), postLink);
    }

    // The resolver is down and the backend endpoint has no video: the older endpoints in order,
    // the first usable one answers; the watermarked address is never the video.
    void theOlderEndpointsInOrder()
    {
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 503, "busy");
        // A successful reply whose video address and picture list are both empty counts as no
        // answer.
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/tiktok"), 200, json("{'no_watermark': '', 'images': []}"));
        // Must come before the v2 and v3 replies below, since it registers a failure for all five
        // versions and would otherwise overwrite them.
        olderEndpointsFail();
        // An answer of 200 without media is passed over just like the failure of v1.
        server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/download/tiktok/v2"), 200, json("{'status': 'ok'}"));
        server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/download/tiktok/v3"), 200,
                     json("{'result': {'desc': 'Vechi', 'author': {'username': 'ana'}, 'cover': 'https://cdn/c.jpg',"
                          " 'thumbnail': 'https://cdn/t.jpg', 'video': {'still': 'https://cdn/s.jpeg',"
                          " 'watermark': 'https://cdn/w.mp4', 'no_watermark': 'https://cdn/nw.mp4'},"
                          " 'music': 'https://cdn/m.mp3', 'avatar': 'https://cdn/a.jpg'}}"));
        const auto outcome = resolve();
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->title, QStringLiteral("Vechi"));
        QCOMPARE(outcome.value->author, std::optional<QString>(QStringLiteral("ana")));
        // "watermark" stands before "no_watermark" in the reply, so taking the first video address
        // found would give the wrong one.
        QCOMPARE(outcome.value->noWatermark, std::optional<QString>(QStringLiteral("https://cdn/nw.mp4")));
        QCOMPARE(outcome.value->audio, std::optional<QString>(QStringLiteral("https://cdn/m.mp3")));
        // Both "cover" and "thumbnail" are present, and the cover wins.
        QCOMPARE(outcome.value->cover, std::optional<QString>(QStringLiteral("https://cdn/c.jpg")));
        // A thumbnail does not make a video post a slideshow.
        QVERIFY(!outcome.value->isSlideshow());
        // The list ends at v3: v4 and v7 are not asked once a usable reply has come.
        QCOMPARE(paths(), (QStringList{"/api/", "/app/api/tiktok", "/app/legacy/api/download/tiktok/v1",
                                       "/app/legacy/api/download/tiktok/v2", "/app/legacy/api/download/tiktok/v3"}));
        // Index 2, because the resolver and the backend's own endpoint were asked first. The older
        // endpoints take the link as a JSON body by POST, not in the query.
        const auto v1 = server->received().at(2);
        QCOMPARE(v1.method, QStringLiteral("POST"));
        QCOMPARE(v1.body, QByteArray("{\"url\":\"") + postLink.toUtf8() + "\"}");
    }

    // A resolver that never answers is given up at its receive limit; the backend answers.
    void aSilentResolverIsAbandoned()
    {
        // The flags are shared with the handlers because the resolver's handler may still be
        // sleeping when this function returns. They are atomic because the handlers run on the
        // server's threads.
        auto resolverDone = std::make_shared<std::atomic<bool>>(false);
        auto askedMeanwhile = std::make_shared<std::atomic<bool>>(false);
        server->route(QStringLiteral("GET"), QStringLiteral("/api/"), [resolverDone](const httplib::Request &, httplib::Response &) {
            // Far longer than the 300 ms receive limit set below, so the two outcomes can't be
            // confused by a slow machine: the backend should be asked after about 0.3 s, while
            // this handler ends at 2 s.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            *resolverDone = true;
        });
        server->route(QStringLiteral("GET"), QStringLiteral("/app/api/tiktok"),
                      [resolverDone, askedMeanwhile](const httplib::Request &, httplib::Response &response) {
                          *askedMeanwhile = !*resolverDone;
                          response.set_content("{\"no_watermark\": \"https://cdn/nw.mp4\"}", "application/json");
                      });
        // Connecting keeps a roomy limit of its own, since the server accepts at once; it is the
        // wait for a reply that has to run out.
        TiktokService service(*backend, {.resolverConnect = std::chrono::seconds(2), .resolverReceive = std::chrono::milliseconds(300)});
        const auto outcome = runSync(service.resolve(postLink));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->noWatermark, std::optional<QString>(QStringLiteral("https://cdn/nw.mp4")));
        // The result alone proves little, as a client that waited the full 2 s for an empty reply
        // could still end up at the backend. Only the flag shows that the limit cut the wait
        // short.
        QVERIFY2(*askedMeanwhile, "the backend was asked only after the resolver's own answer");
    }

    void everySourceFails_data()
    {
        QTest::addColumn<bool>("olderEndpointsAnswer");
        QTest::addColumn<bool>("bareRefusal"); // the last refusal says no reason of its own
        QTest::addColumn<QString>("message");
        // v7 is asked last, so its error is the one quoted; those of v1 to v4 do not appear.
        QTest::newRow("the last failure in parentheses")
            << false << false << "Nu am putut analiza linkul TikTok acum. Mai încearcă. (Versiunea v7 a căzut.)";
        QTest::newRow("one pair of parentheses around a reason that has its own")
            << false << true << "Nu am putut analiza linkul TikTok acum. Mai încearcă. (Serverul a respins cererea, HTTP 500.)";
        // The backend endpoint still fails with "x" in this row, yet the message carries no
        // reason. The expected text keeps its trailing space, as the comparison is exact.
        QTest::newRow("answers without media remember nothing") << true << false << "Nu am putut analiza linkul TikTok acum. Mai încearcă. ";
    }

    void everySourceFails()
    {
        QFETCH(bool, olderEndpointsAnswer);
        QFETCH(bool, bareRefusal);
        QFETCH(QString, message);
        server->json(QStringLiteral("GET"), QStringLiteral("/api/"), 200, "not json");
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/tiktok"), 500, json("{'error': 'x'}"));
        olderEndpointsFail();
        // "busy" is not JSON and so gives no error text; the message then has to be built from the
        // status 500.
        if (bareRefusal)
            server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/download/tiktok/v7"), 500, "busy");
        // Replaces all five failures with replies whose only address is an avatar, which does not
        // count as media.
        if (olderEndpointsAnswer) {
            for (const char *version : {"v1", "v2", "v3", "v4", "v7"})
                server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/download/tiktok/") + QLatin1String(version), 200,
                             json("{'result': {'title': 'Fără media', 'avatar': 'https://cdn/a.jpg'}}"));
        }
        const auto outcome = resolve();
        QCOMPARE(outcome.errorText(), message);
        // One resolver call, one to the backend's endpoint and five to the older versions: each
        // source is asked once, with no repeats.
        QCOMPARE(paths().size(), 7);
    }

    // Feeds the reply straight to fromBackendReply, so nothing here goes over the network.
    void backendSlideshowImagesSkipAvatarsAndCovers()
    {
        TiktokService service(*backend);
        const auto reply = OrderedJson::parse(json(
            "{'data': {'images': ['https://cdn/1.jpeg', 'https://cdn/2.webp', 'https://cdn/1.jpeg'],"
            " 'cover': 'https://cdn/cover.jpg', 'author': {'nickname': 'Ana', 'avatar': 'https://cdn/face.jpg'}}}"));
        const auto result = service.fromBackendReply(*reply);
        QVERIFY(result);
        // The repeated 1.jpeg is kept once, at its first place, and the order of the pictures is
        // otherwise that of the reply.
        QCOMPARE(result->images, (QStringList{"https://cdn/1.jpeg", "https://cdn/2.webp"}));
        QCOMPARE(result->author, std::optional<QString>(QStringLiteral("Ana")));
        QCOMPARE(result->title, QStringLiteral("TikTok"));
        QVERIFY(result->isSlideshow());
        // A reply with nothing usable gives an empty result rather than a post without media.
        QVERIFY(!service.fromBackendReply(*OrderedJson::parse("{}")));
    }

    // Older endpoints: the title and author beside the media list are taken when the list has none;
    // the list's own win, and nothing nested elsewhere (a music title) is taken for the post's.
    void backendTitleAndAuthorBesideTheList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author"); // empty: none
        QTest::newRow("beside a list") << json("{'title': 'Dans pe plajă', 'author': 'ana',"
                                                " 'result': [{'url': 'https://cdn/nowm.mp4'}]}")
                                       << "Dans pe plajă" << "ana";
        // "desc" serves as a title and is trimmed, and an author given as an object is read from
        // its "nickname".
        QTest::newRow("an author object beside") << json("{'desc': ' Seară ', 'author': {'nickname': 'Ana M'},"
                                                         " 'result': {'video': 'https://cdn/v.mp4'}}")
                                                 << "Seară" << "Ana M";
        QTest::newRow("the list's own win") << json("{'title': 'Sus', 'author': 'sus',"
                                                    " 'result': {'title': 'Jos', 'author': {'username': 'jos'},"
                                                    " 'play': 'https://cdn/v.mp4'}}")
                                            << "Jos" << "jos";
        // The only title sits inside "extra", which is neither the top level nor the media list,
        // so the default title is used and the author stays unset.
        QTest::newRow("nothing at the top") << json("{'result': [{'url': 'https://cdn/v.mp4'}], 'extra': {'title': 'Sunet original'}}")
                                            << "TikTok" << "";
    }
    void backendTitleAndAuthorBesideTheList()
    {
        QFETCH(QByteArray, reply);
        TiktokService service(*backend);
        const auto result = service.fromBackendReply(*OrderedJson::parse(reply));
        QVERIFY(result);
        QTEST(result->title, "title");
        QTEST(result->author.value_or(QString()), "author");
    }

    // A photo post whose reply also carries an address a video would have (its slideshow
    // rendered, a thumbnail under a video-like path): the pictures stay, a thumbnail is no video.
    void backendSlideshowWithAVideoLikeAddress_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("video"); // empty: none
        // None of these addresses has a file extension, so the keys "images" and "play" must
        // decide what each one is.
        QTest::newRow("the slideshow rendered as a video")
            << json("{'result': {'images': ['https://cdn/a', 'https://cdn/b'], 'play': 'https://cdn/aweme/v1/play/?id=7'}}")
            << "https://cdn/aweme/v1/play/?id=7";
        // The pictures lie two levels down, as objects with a "url". The thumbnail's path contains
        // "video", but its key keeps it from being taken for one.
        QTest::newRow("a thumbnail under a video path")
            << json("{'data': {'image_post': {'photos': [{'url': 'https://cdn/a'}, {'url': 'https://cdn/b'}]},"
                    " 'thumbnail': 'https://cdn/video/tos/frame-1'}}")
            << "";
    }
    void backendSlideshowWithAVideoLikeAddress()
    {
        QFETCH(QByteArray, reply);
        TiktokService service(*backend);
        const auto result = service.fromBackendReply(*OrderedJson::parse(reply));
        QVERIFY(result);
        // An exact comparison, so a thumbnail that slipped in among the pictures would fail it
        // too.
        QCOMPARE(result->images, (QStringList{"https://cdn/a", "https://cdn/b"}));
        QTEST(result->noWatermark.value_or(QString()), "video");
    }
};

// Runs on a QCoreApplication: the tests get an event loop without needing a display.
QTEST_GUILESS_MAIN(TiktokServiceTest)
#include "tst_tiktok_service.moc"
