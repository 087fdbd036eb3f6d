// The lyrics service against a local HTTPS server playing the lyrics worker (another host) and
// the backend: which source answers, how replies are read, the prompts as sent.

#include "core/network/api_client.h"
#include "core/service_addresses.h"
#include "services/lyrics/lyrics_service.h"
#include "support/async_test.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <httplib.h>

namespace {

// JSON written with single quotes, so the replies stay readable.
QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

// Paths as the server sees them: a call to "/api/ai/lyrics/v2" arrives under "/app/legacy" too, so
// replies and recorded requests are keyed by the prefixed form.
const QString chatPath = QStringLiteral("/app/legacy/api/ai/blackbox/chat");
const QString plainPath = QStringLiteral("/app/legacy/api/ai/music/lyrics/v1");

// The starting point for requests. Its mode is keep, which puts the opening lines into the result,
// so tests that compare plain text switch the mode first.
LyricsRequest fullRequest()
{
    LyricsRequest r;
    r.theme = QStringLiteral("Dor de casă");
    r.language = QStringLiteral("Română");
    r.mood = QStringLiteral("Melancolic");
    r.genre = QStringLiteral("Pop");
    r.stanzas = 2;
    r.withChorus = true;
    r.repeatChorus = true;
    r.rhyme = true;
    // Padded on purpose: the worker must get the spaces and the newline untouched, while the
    // prompts and the finished lyrics carry the trimmed "Pleacă trenul".
    r.seedText = QStringLiteral("  Pleacă trenul\n");
    r.seedMode = SeedMode::keep;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The generate() tests walk one chain: the worker first, then the chat, then the plain
// endpoint, moving on when a source gives nothing usable. Tests that set no reply for "/worker"
// start, in effect, at the chat.
class TestLyricsService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<LyricsService> service;

    QList<TestServer::Received> requestsTo(const QString &path) const { return server->receivedAt(path); }
    // Reads the latest request, so a test can generate twice and look at the second prompt without
    // clearing. With no request it gives an empty string, which fails the comparison instead of
    // reading from an empty list.
    QString promptSentTo(const QString &path) const
    {
        const auto sent = requestsTo(path);
        return sent.isEmpty() ? QString() : QJsonDocument::fromJson(sent.last().body).object().value("prompt").toString();
    }
    // Setting a path again replaces its earlier answer, which lets one test step through several
    // replies.
    void reply(const QString &path, const QByteArray &body, int status = 200) { server->json("POST", path, status, body); }

private slots:
    // Runs before each test and each data row, so routes, recorded requests and a changed
    // retryUnit don't carry over.
    void init()
    {
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        // The worker sits on a different host than the backend, so a test can check that backend
        // headers don't travel there.
        addresses.lyricsWorkerBase = server->otherHostUrl(QStringLiteral("/worker"));
        // Must come before the client is built, because the client takes its addresses from
        // current().
        ServiceAddresses::overrideForTests(addresses);
        client = std::make_unique<ApiClient>(ServiceAddresses::current());
        service = std::make_unique<LyricsService>(*client);
    }
    void cleanup()
    {
        // Taken down in reverse order of creation: the service was built on *client, and the
        // client talks to the server.
        service.reset();
        client.reset();
        server.reset();
    }

    // The worker's answer is taken when it has text: its title (or the theme), the text trimmed;
    // blank text sends the request on to the chat. The worker hears every choice.
    void theWorker()
    {
        // A null title falls back to the theme, "Dor de casă". The doubled backslash leaves \n as
        // a JSON escape, so the text really holds a newline at its end to trim.
        reply("/worker", json("{'title':null,'text':'  [Verse 1]\\nAcasă  \\n'}"));
        LyricsRequest request = fullRequest();
        // With keep, the opening lines would be put before the worker's text and the comparison
        // below would fail.
        request.seedMode = SeedMode::inspire;
        const auto found = runSync(service->generate(request));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        QCOMPARE(*found.value, (LyricsResult{"Dor de casă", "[Verse 1]\nAcasă"}));
        const QJsonObject sent = QJsonDocument::fromJson(requestsTo("/worker").first().body).object();
        // Compared as objects, so key order doesn't matter but a missing or extra key fails.
        QCOMPARE(sent, QJsonDocument::fromJson(json("{'theme':'Dor de casă','language':'Română','mood':'Melancolic','genre':'Pop',"
                                                    "'stanzas':2,'withChorus':true,'repeatChorus':true,'rhyme':true,"
                                                    "'seedText':'  Pleacă trenul\\n','seedMode':'inspire'}")).object());
        QCOMPARE(requestsTo("/worker").first().headers.value("content-type"), QStringLiteral("application/json"));
        QVERIFY(!requestsTo("/worker").first().headers.contains("x-client-id"));
        QVERIFY(requestsTo(chatPath).isEmpty());

        // A title alone doesn't make the answer usable: "T" is dropped along with the blank text,
        // and the title comes from the first line of the chat's reply.
        reply("/worker", json("{'title':'T','text':'   '}"));
        reply(chatPath, json("{'result':'Titlu: Din chat\\nVers'}"));
        QCOMPARE(runSync(service->generate(request)).value->title, QStringLiteral("Din chat"));
    }

    // "Versuri" is the title when the chat's text has no title line; the theme isn't used here,
    // unlike for the worker and the plain endpoint. "Rezervă" shows that the plain endpoint
    // answered.
    void chatReplies_data()
    {
        QTest::addColumn<QByteArray>("chat");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lyrics");
        // The reasoning has to go before the title is looked for, since the title must be the
        // first line of what remains. A dash works as well as a colon, and the curly quotes are
        // stripped.
        QTest::newRow("reasoning and a curly-quoted title")
            << json("{'result':'<think>Hm.\\nBine.</think>\\nTitle - “Nopți albe”\\n[Verse 1]\\nLinia unu\\n'}")
            << "Nopți albe" << "[Verse 1]\nLinia unu";
        // The three backslash-escaped characters come out as \" in the JSON, so the title arrives
        // in straight quotes, which are stripped too. The title word is matched in lower case as
        // well.
        QTest::newRow("nested data") << json("{'data':{'reply':'titlu: \\\"A\\\"\\nB'}}") << "A" << "B";
        // Nothing follows the colon on that line, so it isn't taken as a title and stays in the
        // lyrics.
        QTest::newRow("a bare title word stays text") << json("{'response':'Titlu:\\nVers'}") << "Versuri" << "Titlu:\nVers";
        QTest::newRow("a plain string reply") << json("'Vers simplu'") << "Versuri" << "Vers simplu";
        // Nothing usable: the plain endpoint answers.
        QTest::newRow("an empty result ends the search") << json("{'result':'','reply':'Titlu: X\\nY'}") << "Rezervă" << "Din endpoint";
        QTest::newRow("only reasoning") << json("{'result':'<think>nimic</think>'}") << "Rezervă" << "Din endpoint";
        // Taking the title line off leaves no lyrics, so the title is thrown away with the reply.
        QTest::newRow("only a title line") << json("{'result':'Titlu: Doar atât'}") << "Rezervă" << "Din endpoint";
        // The success flag outweighs the text, which would otherwise read as title X and lyrics Y.
        QTest::newRow("a refusal") << json("{'success':false,'result':'Titlu: X\\nY'}") << "Rezervă" << "Din endpoint";
    }
    void chatReplies()
    {
        QFETCH(QByteArray, chat);
        reply(chatPath, chat);
        // Set for every row, also where the chat should win, so a wrong fallback shows up as
        // "Rezervă" instead of an error.
        reply(plainPath, json("{'title':'Rezervă','lyrics':'  Din endpoint '}"));
        LyricsRequest request = fullRequest();
        request.seedMode = SeedMode::none;
        const auto found = runSync(service->generate(request));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        QTEST(found.value->title, "title");
        QTEST(found.value->lyrics, "lyrics");
    }

    // The plain endpoint is the last in the chain, so its failure is the one the user reads. One
    // column serves both cases, as a row ends in either a title or an error.
    void plainEndpoint_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // the lyric's title, or the error
        QTest::newRow("no title: the theme") << json("{'text':'Vers'}") << 200 << "Dor de casă";
        QTest::newRow("a number title") << json("{'title':7,'text':'Vers'}") << 200 << "7";
        // A bare string is accepted from the chat but not here, where the reply must be an object.
        QTest::newRow("not an object") << json("'doar text'") << 200 << "Nu am putut genera versurile. Reîncearcă.";
        QTest::newRow("no text") << json("{'text':'  '}") << 200 << "Serverul nu a returnat versuri. Reîncearcă.";
        // The backend's own words are shown as they are, even though the status is 200.
        QTest::newRow("the backend's error") << json("{'error':'Cota zilnică a fost atinsă.'}") << 200 << "Cota zilnică a fost atinsă.";
        QTest::newRow("a server failure") << json("{}") << 502 << "Serverul a respins cererea (HTTP 502).";
    }
    void plainEndpoint()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, status);
        // An empty result makes the chat unusable, which brings the plain endpoint into play.
        reply(chatPath, json("{'result':''}"));
        reply(plainPath, plain, status);
        LyricsRequest request = fullRequest();
        request.seedMode = SeedMode::none;
        const auto found = runSync(service->generate(request));
        // The value is read on success alone; a failed result is compared by its message.
        QTEST(found.ok() ? found.value->title : found.errorText(), "outcome");
    }

    // The user's opening lines stay first: added when missing, not twice when there.
    void keepingTheOpeningLines()
    {
        reply("/worker", json("{'title':'T','text':'Altceva'}"));
        // The opening lines are trimmed, then set apart from the worker's text by one blank line.
        QCOMPARE(runSync(service->generate(fullRequest())).value->lyrics, QStringLiteral("Pleacă trenul\n\nAltceva"));
        reply("/worker", json("{'title':'T','text':'Pleacă trenul\\nși mai departe'}"));
        QCOMPARE(runSync(service->generate(fullRequest())).value->lyrics, QStringLiteral("Pleacă trenul\nși mai departe"));
        LyricsRequest inspired = fullRequest();
        // In this mode the lines are a hint for the writer and the returned text is left as it
        // came.
        inspired.seedMode = SeedMode::inspire;
        reply("/worker", json("{'title':'T','text':'Altceva'}"));
        QCOMPARE(runSync(service->generate(inspired)).value->lyrics, QStringLiteral("Altceva"));
    }

    // Both prompts for one full set of choices, as sent.
    void prompts()
    {
        // With the chat answering nothing usable, a single generate() call records both prompts.
        reply(chatPath, json("{'result':''}"));
        reply(plainPath, json("{'text':'Vers'}"));
        QVERIFY(runSync(service->generate(fullRequest())).ok());
        // Exact to the last newline, so a change of wording in the service must be made here too.
        // The opening lines stand trimmed between the triple quotes.
        QCOMPARE(promptSentTo(chatPath),
                 QStringLiteral(
                     "Ești un compozitor de TOP, autor de hituri. Scrie versuri reale, umane, care dau fiori și rămân în cap. Reguli: "
                     "hook (refren) simplu și memorabil; imagini CONCRETE și detalii specifice (nu vorbe goale); limbaj de azi, "
                     "natural; FĂRĂ clișee și rime forțate; ritm cântabil pe un beat modern; un singur fir emoțional. NU robotic, NU "
                     "exagerat, NU \"a inteligență artificială\". Potrivește perfect genul cerut (la manele: dragoste, dor, bani, "
                     "dușmani, loialitate, suflet oriental/lăutăresc, autentic, fără caricatură).\n"
                     "Limba versurilor: Română.\n"
                     "Temă / subiect: Dor de casă.\n"
                     "Atmosferă / stare: Melancolic.\n"
                     "Gen muzical: Pop.\n"
                     "Număr de strofe (verse): 2.\n"
                     "Include un refren (chorus) care se REPETĂ identic după fiecare strofă, pentru a suna melodios.\n"
                     "Folosește rime și un ritm constant, ușor de cântat.\n"
                     "Utilizatorul a început deja versurile. PĂSTREAZĂ EXACT aceste rânduri la început, fără să le modifici, și "
                     "continuă natural de acolo:\n"
                     "\"\"\"\nPleacă trenul\n\"\"\"\n"
                     "\nFormat obligatoriu al răspunsului:\n"
                     "Prima linie: \"Titlu: <un titlu scurt>\".\n"
                     "Apoi versurile, cu etichete de secțiune între paranteze drepte pe linii separate: [Verse 1], [Refren], "
                     "[Verse 2], [Bridge], etc.\n"
                     "NU adăuga explicații, comentarii, note sau text în afara versurilor.\n"));
        QCOMPARE(promptSentTo(plainPath),
                 QStringLiteral("Dor de casă, în limba Română, 2 strofe, cu refren, Melancolic, Pop, pornind de la: Pleacă trenul"));

        // The least: no mood, genre, chorus, rhyme; seed lines ignored in the chat, kept in the short prompt.
        LyricsRequest least = fullRequest();
        // "Auto" stands for no choice: its line is left out of the prompt instead of being sent as
        // a word.
        least.mood = least.genre = QStringLiteral("Auto");
        // repeatChorus stays true, yet has no effect once there is no chorus.
        least.withChorus = least.rhyme = false;
        least.seedMode = SeedMode::none;
        QVERIFY(runSync(service->generate(least)).ok());
        const QString chat = promptSentTo(chatPath);
        // One unbroken piece from the stanza count to the format section, which also proves that
        // no rhyme line stands between them.
        QVERIFY(chat.contains(QStringLiteral("\nNumăr de strofe (verse): 2.\nFără refren.\n\nFormat obligatoriu")));
        QVERIFY(!chat.contains(QStringLiteral("Pleacă")) && !chat.contains(QStringLiteral("Atmosferă")) && !chat.contains(QStringLiteral("Gen muzical")));
        // The short prompt says nothing about a missing chorus, where the chat prompt states "Fără
        // refren."
        QCOMPARE(promptSentTo(plainPath), QStringLiteral("Dor de casă, în limba Română, 2 strofe, pornind de la: Pleacă trenul"));
    }

    // An alternative source: three quiet answers end at once with nothing after the sentence;
    // three refusals wait 1 s, then 2 s, and end with the client's message; a later answer wins.
    void alternativeSources()
    {
        const QString path = QStringLiteral("/app/legacy/api/ai/lyrics/v2");
        // Ends in a space because the client's message may be appended; with nothing to append the
        // space remains.
        const QString sentence = QStringLiteral("Sursa nu a răspuns (e un serviciu extern instabil). Încearcă din nou sau folosește sursa „Principal\". ");
        // A quiet answer: the request succeeds, but no member holds lyrics.
        reply(path, json("{'title':'T','other':'x'}"));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runSync(service->generateFromSource("/api/ai/lyrics/v2", " mare ", "English")).errorText(), sentence);
        // The shortest wait is 1 s, so staying under 900 ms shows that there was none.
        QVERIFY(timer.elapsed() < 900);
        QCOMPARE(requestsTo(path).size(), 3);
        QCOMPARE(promptSentTo(path), QStringLiteral("versuri în limba English despre: mare"));

        // Otherwise the three requests from the first part would be counted again below.
        server->clearReceived();
        reply(path, json("{'success':false,'lyrics':'x'}"));
        timer.restart();
        QCOMPARE(runSync(service->generateFromSource("/api/ai/lyrics/v2", "mare", "English")).errorText(),
                 sentence + QStringLiteral("Serverul a respins cererea (HTTP 200)."));
        // Two waits between three tries, 1 s + 2 s = 3 s, less a margin of 200 ms.
        QVERIFY(timer.elapsed() >= 2800); // coarse timers may end a little early
        QCOMPARE(requestsTo(path).size(), 3);

        server->clearReceived();
        // The handler stays with the server until cleanup(), after this function's locals are
        // gone, so it shares ownership of the counter. It's atomic because httplib serves requests
        // on its own threads.
        auto calls = std::make_shared<std::atomic<int>>(0);
        server->route("POST", path, [calls](const httplib::Request &, httplib::Response &res) {
            if (calls->fetch_add(1) == 0) {
                res.status = 500;
                res.set_content("{}", "application/json");
            } else {
                // The title is read from songName, and lyrics may be an object: its null text is
                // passed over for the inner lyrics, then reasoning and outer spaces are removed.
                res.set_content(json("{'songName':' Valuri ','lyrics':{'text':null,'lyrics':'<think>a</think> Vers\\n'}}").toStdString(), "application/json");
            }
        });
        // Shrinks the wait after the first failure from 1 s to 10 ms.
        service->retryUnit = std::chrono::milliseconds(10);
        const auto found = runSync(service->generateFromSource("/api/ai/lyrics/v2", "mare", "English"));
        QVERIFY2(found.ok(), qPrintable(found.errorText()));
        QCOMPARE(*found.value, (LyricsResult{"Valuri", "Vers"}));
    }

    void sourceReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title"); // empty: unusable
        QTest::addColumn<QString>("text");
        // For a bare string the theme is used as given, spaces included; the object rows below get
        // it trimmed.
        QTest::newRow("a string") << json("'  Vers  '") << " temă " << "Vers";
        // The order of the names decides, not their order in the body.
        QTest::newRow("lyric before text") << json("{'text':'b','lyric':'a'}") << "temă" << "a";
        QTest::newRow("a number") << json("{'result':12}") << "temă" << "12";
        QTest::newRow("an object without text") << json("{'lyrics':{'x':1}}") << "" << "";
        // A title that is present but blank gives "Versuri"; the theme steps in when the member is
        // missing.
        QTest::newRow("blank title") << json("{'title':'  ','text':'a'}") << "Versuri" << "a";
        QTest::newRow("an error member") << json("{'error':'no','text':'a'}") << "" << "";
        QTest::newRow("a list") << json("['a']") << "" << "";
    }
    void sourceReplies()
    {
        // This local hides the reply() helper for the rest of the function.
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        // Called directly on a decoded body, so these rows need no request or retries.
        const auto found = LyricsService::parseSource(ApiClient::decoded(reply), QStringLiteral(" temă "));
        QCOMPARE(found.has_value(), !title.isEmpty());
        if (found) {
            QCOMPARE(found->title, title);
            QTEST(found->lyrics, "text");
        }
    }

    // The worker translates and draws; what it answers wrongly has the page's messages, what
    // fails on the way is the transport's own error.
    void translationAndCover()
    {
        reply("/worker/translate", json("{'text':'  Home  '}"));
        QCOMPARE(*runSync(service->translate("Acasă", "English")).value, QStringLiteral("Home"));
        QCOMPARE(QJsonDocument::fromJson(requestsTo("/worker/translate").first().body).object(),
                 QJsonDocument::fromJson(json("{'text':'Acasă','to':'English'}")).object());
        reply("/worker/translate", json("{'text':' '}"));
        QCOMPARE(runSync(service->translate("Acasă", "English")).errorText(), QStringLiteral("Traducerea a eșuat. Reîncearcă."));
        reply("/worker/translate", json("{}"), 503);
        const auto failed = runSync(service->translate("Acasă", "English"));
        // Must hold before the rethrow below, which needs a real exception to throw.
        QVERIFY(!failed.ok());
        // Rethrowing gives back the original type, so its kind can be checked and not just its
        // text.
        try {
            std::rethrow_exception(failed.error);
        } catch (const HttpError &e) {
            QCOMPARE(e.kind, HttpError::Kind::badStatus);
        } catch (...) {
            QFAIL("not the transport's error");
        }

        // Lengths are given explicitly so that exactly the signature bytes are taken, followed by
        // 100 bytes of filler.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j');
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p');
        const auto cover = [&](const QByteArray &bytes, const char *type) {
            // Bytes and type are captured by value, because the handler outlives this call.
            server->route("POST", "/worker/cover", [bytes, type](const httplib::Request &, httplib::Response &res) {
                res.set_content(bytes.toStdString(), type);
            });
            return runSync(service->generateCover("o mare"));
        };
        QCOMPARE(*cover(jpeg, "image/jpeg").value, jpeg);
        QCOMPARE(QJsonDocument::fromJson(requestsTo("/worker/cover").first().body).object().value("prompt").toString(), QStringLiteral("o mare"));
        // Image bytes with a matching type are still refused when they aren't JPEG.
        QCOMPARE(cover(png, "image/png").errorText(), QStringLiteral("Nu am putut genera coperta. Reîncearcă."));
        // Right bytes under the wrong type: the signature and the content type must both say JPEG.
        QCOMPARE(cover(jpeg, "application/octet-stream").errorText(), QStringLiteral("Nu am putut genera coperta. Reîncearcă."));
        // Starts like a JPEG but is 3 bytes long, too short to pass.
        QCOMPARE(cover(QByteArray("\xFF\xD8\xFF", 3), "image/jpeg").errorText(), QStringLiteral("Nu am putut genera coperta. Reîncearcă."));
    }
};

// Starts a QCoreApplication, so the test has an event loop but needs no display.
QTEST_GUILESS_MAIN(TestLyricsService)
#include "tst_lyrics_service.moc"
