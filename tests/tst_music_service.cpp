// The song service against a local HTTPS server playing the backend's song endpoints, with a real
// store: a job accepted, followed through several status requests, stopped, resumed by another
// instance, and the replies that must not start one.

#include "core/network/api_client.h"
#include "core/service_addresses.h"
#include "services/lyrics/music_service.h"
#include "support/async_test.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <httplib.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Replies are written with single quotes and turned into real JSON here, so none of their texts
// may hold an apostrophe.
QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

// Songs are requested on this path and covers on the next one. The short name "v29" also appears
// as the provider in the stored record of a pending song.
const QString v29 = QStringLiteral("/app/legacy/api/ai/music/v29");
const QString v37 = QStringLiteral("/app/legacy/api/ai/music/v37");

// A backend endpoint that answers by the request's "action"; status replies in turn.
struct Endpoint {
    // An action with no entry is answered with "{}", a valid reply that says nothing.
    QMap<QString, QByteArray> byAction;
    // Given out one per status request; once they run out, the last is repeated.
    QList<QByteArray> statuses;
    // install() copies the whole struct into the handler. Sharing the counter lets the test read
    // through its own object what the copy has counted, and it is atomic because the handler need
    // not run on the test's thread.
    std::shared_ptr<std::atomic<int>> polls = std::make_shared<std::atomic<int>>(0);

    // The route answers from the values held at this moment. A later change to byAction or
    // statuses has no effect until install is called again, which then continues from the same
    // count of polls.
    void install(TestServer &server, const QString &path) const
    {
        const auto copy = *this;
        server.route("POST", path, [copy](const httplib::Request &req, httplib::Response &res) {
            const QString action = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value("action").toString();
            QByteArray body = copy.byAction.value(action, "{}");
            if (action == QLatin1String("status")) {
                // fetch_add returns the count before this request, so the first gets index 0. With
                // three replies the indices run 0, 1, 2, 2 and so on; with none the index is -1,
                // for which value() falls back to "{}".
                const int n = copy.polls->fetch_add(1);
                body = copy.statuses.value(std::min<int>(n, int(copy.statuses.size()) - 1), "{}");
            }
            res.set_content(body.toStdString(), "application/json");
        });
    }
};

} // namespace

// What must survive a restart lives in the store: the session keys and the record of a pending
// job. A test can therefore stand in for a restart by calling service() again, which gives a new
// MusicService over the same client and preferences. Status texts passed to the callback from
// collect() gather in statuses, which init empties.
class TestMusicService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<TestStore> store;

    std::unique_ptr<MusicService> service()
    {
        auto made = std::make_unique<MusicService>(*client, Preferences::process());
        // Keeps the wait between status requests short, so a job of several polls ends quickly.
        // stopAndResume sets its own values.
        made->pollInterval = 20ms;
        return made;
    }
    QStringList statuses;
    MusicService::Status collect() { return [this](const QString &text) { statuses << text; }; }

private slots:
    // The addresses must be overridden before the client is built, since it is given the current
    // ones.
    void init()
    {
        server = std::make_unique<TestServer>();
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
        client = std::make_unique<ApiClient>(ServiceAddresses::current());
        store = std::make_unique<TestStore>();
        statuses.clear();
    }
    // The client goes before the server it talks to. Services made in a test are locals and are
    // already gone by now.
    void cleanup()
    {
        client.reset();
        server.reset();
        store.reset();
    }

    // Registered, accepted, followed: the pending record while it runs, the songs with a usable
    // address at the end, every new key kept.
    void aSungSong()
    {
        // The store holds no key yet, so the service has to register first. The keys then follow
        // one another: k1 from register, k2 from generate, k3 from the second status reply.
        Endpoint backend;
        backend.byAction["register"] = json("{'key':'k1'}");
        backend.byAction["generate"] = json("{'success':true,'data':{'taskId':'t-9'},'key':'k2'}");
        // An empty list does not end the job, nor does a song whose only address is ftp, though
        // that reply's new key is kept. In the third reply the null "audioUrl" gives way to
        // "sourceAudioUrl", the untitled song is named "Melodie", and the file address is dropped.
        backend.statuses = {json("{'data':{'response':{'sunoData':[]}}}"),
                            json("{'key':'k3','data':{'response':{'sunoData':[{'audioUrl':'ftp://x/1.mp3'}]}}}"),
                            json("{'data':{'response':{'sunoData':[{'title':'Unu','audioUrl':null,'sourceAudioUrl':'https://s.example/1.mp3'},"
                                 "{'streamAudioUrl':'http://s.example/2.mp3'},{'audioUrl':'file:///etc/passwd'}]}}}")};
        backend.install(*server, v29);
        auto music = service();
        const auto found = runSync(music->createSong("Versuri", collect(), "pop", "Titlu"));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        QCOMPARE(*found.value, (QList<GeneratedSong>{{"Unu", "https://s.example/1.mp3"}, {"Melodie", "http://s.example/2.mp3"}}));
        QCOMPARE(*backend.polls, 3);
        // A finished job must leave no record, or the next createSong would be refused as already
        // pending.
        QVERIFY(!store->value("pendingSongV1"));
        QCOMPARE(store->value("deepsongKey"), std::optional<QString>("k3"));
        QCOMPARE(statuses.mid(0, 3), (QStringList{"Pregătesc sesiunea…", "Trimit melodia spre generare…",
                                                  "Se compune melodia… Poți opri urmărirea și reveni mai târziu."}));
        // Request 0 was the registration, so 1 is generate, sent with k1. The whole object is
        // compared, so an added or missing field fails too; "instrumental" goes as a string, not a
        // boolean.
        const QJsonObject generate = QJsonDocument::fromJson(server->receivedAt(v29).at(1).body).object();
        QCOMPARE(generate, QJsonDocument::fromJson(json("{'action':'generate','key':'k1','prompt':'Versuri','lyrics':'Versuri',"
                                                        "'title':'Titlu','style':'pop','instrumental':'false'}")).object());
    }

    // A job the backend accepted is followed even when its record cannot be kept, and the user
    // is told it will not survive a restart.
    void anUnkeptJobIsStillFollowed()
    {
        // With a key already stored no registration is needed, and the endpoint has no reply for
        // one.
        store->put("deepsongKey", "k");
        Endpoint backend;
        backend.byAction["generate"] = json("{'success':true,'data':{'taskId':'t-8'}}");
        backend.statuses = {json("{}"), json("{'data':{'response':{'sunoData':[{'audioUrl':'https://s.example/8.mp3'}]}}}")};
        backend.install(*server, v29);
        // Switched on only after the key is stored, so the refusal falls on what the service
        // itself tries to write.
        store->refuseWrites = true;
        auto music = service();
        const auto found = runSync(music->createSong("V", collect(), "pop", "Opt"));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        QCOMPARE(found.value->first().url, QStringLiteral("https://s.example/8.mp3"));
        QVERIFY(!store->value("pendingSongV1"));
        QVERIFY(statuses.contains(QStringLiteral("Se compune melodia… Nu am putut păstra lucrarea pentru mai târziu: "
                                                 "lasă aplicația deschisă până e gata.")));
        // The two messages exclude each other: a promise that the user can come back later would
        // be untrue without a record.
        QVERIFY(!statuses.contains(QStringLiteral("Se compune melodia… Poți opri urmărirea și reveni mai târziu.")));
    }

    // Replies that start nothing: no task id, no "success"; a job already pending.
    void refusals()
    {
        store->put("deepsongKey", "k");
        Endpoint backend;
        // Success without a task id leaves nothing to follow, so it counts as a failure.
        backend.byAction["generate"] = json("{'success':true,'data':{}}");
        backend.install(*server, v29);
        auto music = service();
        QCOMPARE(runSync(music->createSong("V", {}, "pop", "T")).errorText(), QStringLiteral("Generarea melodiei a eșuat. Reîncearcă."));
        // The opposite case: a task id is present but "success" is missing, and that is refused as
        // well.
        backend.byAction["generate"] = json("{'data':{'taskId':'t'}}");
        backend.install(*server, v29);
        QCOMPARE(runSync(music->createSong("V", {}, "pop", "T")).errorText(), QStringLiteral("Generarea melodiei a eșuat. Reîncearcă."));
        // Neither refusal may leave a record behind, as it would block the next attempt.
        QVERIFY(!store->value("pendingSongV1"));

        // A readable record of a running job stops a new one, so its task id is not overwritten.
        store->put("pendingSongV1", "{\"provider\":\"v29\",\"taskId\":\"t\"}");
        QCOMPARE(runSync(music->createSong("V", {}, "pop", "T")).errorText(),
                 QStringLiteral("Ai o melodie în curs. Reia urmărirea înainte de o nouă generare."));
        // The stored record is no longer readable JSON. The answer concerns the reference address,
        // which is plain HTTP, and the check after it shows that no request went out.
        store->put("pendingSongV1", "broken");
        QCOMPARE(runSync(music->createCover("V", {}, "http://r.example/a.mp3")).errorText(),
                 QStringLiteral("Alege un fișier din Bibliotecă sau un link audio HTTPS."));
        QVERIFY(server->receivedAt(v37).isEmpty());
    }

    // Covers: finished at once on HTTPS; on plain HTTP with no ids it did not start; songs under
    // "result" → "data"; ids beside the result are taken; then followed to the end.
    void covers()
    {
        auto music = service();
        // A new Endpoint for each call replaces the route and starts the count of polls at 0,
        // while the service and the store stay the same, so the token is carried from one call to
        // the next.
        const auto clone = [&](const char *reply) {
            Endpoint backend;
            backend.byAction["clone"] = json(reply);
            backend.statuses = {json("{'result':[]}"), json("{'result':{'audio_url':'https://c.example/v.mp3','title':'Cover'}}")};
            backend.install(*server, v37);
            return runSync(music->createCover("Versuri", {}, "https://r.example/ref.mp3"));
        };
        // The reply already holds an HTTPS address, so no polling is needed and no record remains.
        // Without a title the song gets the default name.
        QCOMPARE(*clone("{'token':'tk','result':{'audio_url':'https://c.example/1.mp3'}}").value,
                 (QList<GeneratedSong>{{"Melodie inspirată", "https://c.example/1.mp3"}}));
        QVERIFY(!store->value("pendingSongV1"));
        QCOMPARE(store->value("coverSessionV1"), std::optional<QString>("tk"));
        // A plain HTTP address does not count as a finished cover, and with no ids there is no job
        // to follow either.
        QCOMPARE(clone("{'token':'tk','result':{'audio_url':'http://c.example/1.mp3'}}").errorText(),
                 QStringLiteral("Cover-ul nu a pornit. Încearcă din nou."));
        QCOMPARE(*clone("{'token':'tk','result':{'data':[{'song_url':'https://c.example/2.mp3','title':'Doi'}]}}").value,
                 (QList<GeneratedSong>{{"Doi", "https://c.example/2.mp3"}}));
        // The stored token goes with the next clone.
        QCOMPARE(QJsonDocument::fromJson(server->receivedAt(v37).last().body).object().value("token").toString(), QStringLiteral("tk"));

        // An empty result with both ids means the job is running. The first status reply has a
        // list where an object is expected and is passed over; the second brings the song.
        const auto followed = clone("{'token':'tk2','task_id':'t1','session_id':'s1','result':{}}");
        QVERIFY2(followed.ok(), qPrintable(followed.errorText()));
        QCOMPARE(*followed.value, (QList<GeneratedSong>{{"Cover", "https://c.example/v.mp3"}}));
        // The last request must carry the new token tk2, not the stored tk, together with both ids
        // from the clone reply.
        const QJsonObject status = QJsonDocument::fromJson(server->receivedAt(v37).last().body).object();
        QCOMPARE(status, QJsonDocument::fromJson(json("{'action':'status','token':'tk2','task_id':'t1','session_id':'s1'}")).object());
    }

    // Stopped in the wait: at once, the record kept; another instance (a restart) follows it on.
    void stopAndResume()
    {
        store->put("deepsongKey", "k");
        Endpoint backend;
        backend.byAction["generate"] = json("{'success':true,'data':{'taskId':'t-5'}}");
        backend.statuses = {json("{}"), json("{'data':{'response':{'sunoData':[{'audioUrl':'https://s.example/5.mp3'}]}}}")};
        backend.install(*server, v29);
        auto music = service();
        // Long enough for the cancel at 200 ms to fall within the wait between polls.
        music->pollInterval = 10s;
        // Fires while runSync waits for the song, so the cancel reaches a job that is already
        // under way.
        QTimer::singleShot(200, [&] { music->cancel(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runSync(music->createSong("V", {}, "pop", "Cinci", "p5")).errorText(), QStringLiteral("Urmărire oprită. Poți reveni mai târziu."));
        // Well under the 10 s interval, which shows that the stop interrupts the wait instead of
        // sitting it out.
        QVERIFY(clock.elapsed() < 5000);
        const QJsonObject record = QJsonDocument::fromJson(store->value("pendingSongV1")->toUtf8()).object();
        QCOMPARE(record.value("taskId").toString(), QStringLiteral("t-5"));
        QCOMPARE(record.value("projectId").toString(), QStringLiteral("p5")); // the songs' project, whatever its title becomes
        // Compared as text because the order of the fields matters here, and a parsed QJsonObject
        // would not keep it.
        QVERIFY(store->value("pendingSongV1")->startsWith(QStringLiteral("{\"provider\":\"v29\",\"taskId\":\"t-5\",\"title\":\"Cinci\"")));

        // Stopped while a status request is under way: the same stop, not a failure.
        server->route("POST", v29, [](const httplib::Request &, httplib::Response &res) {
            // Holds the reply back long after the cancel at 400 ms, so the stop comes while the
            // request is still open.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("{}", "application/json");
        });
        // With so short a wait the status request is sent well before the cancel.
        music->pollInterval = 10ms;
        QTimer::singleShot(400, [&] { music->cancel(); });
        clock.restart();
        QCOMPARE(runSync(music->resume({})).errorText(), QStringLiteral("Urmărire oprită. Poți reveni mai târziu."));
        // The reply cannot arrive before 1500 ms, so ending within 1200 ms means the request was
        // abandoned, not waited for.
        QVERIFY(clock.elapsed() < 1200);
        QVERIFY(store->value("pendingSongV1"));

        // Puts the answering backend back in place of the slow route before the job is followed
        // again.
        backend.install(*server, v29);
        // The new instance knows the job only from the stored record, which is what a restart
        // would leave it.
        auto again = service();
        const auto found = runSync(again->resume({}));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        QCOMPARE(found.value->first().url, QStringLiteral("https://s.example/5.mp3"));
        QVERIFY(!store->value("pendingSongV1"));
        // The finished job has cleared its record, so a second resume finds nothing to follow.
        QCOMPARE(runSync(again->resume({})).errorText(), QStringLiteral("Nu există o melodie în curs."));
    }
};

QTEST_GUILESS_MAIN(TestMusicService)
#include "tst_music_service.moc"
