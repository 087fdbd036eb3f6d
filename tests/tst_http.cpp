/*
 * Exercises the HTTP layer against a local test server: what a request may connect to, which
 * headers it carries across redirects, how answers, failures and cancellations come back, and how
 * a proxy is chosen. A typical test sets up routes on the server, builds an HttpRequest, moves it
 * into send and lets runSync turn the coroutine into an outcome holding a value or an error.
 * Setting onChunk makes a request streamed, and the tests fed by bothStacks run once each way. The
 * helpers stand in for the outside world: a curl that refuses options, a tunnelling proxy, and
 * environment variables that are put back. Server, store and service addresses are set anew for
 * every test, so order between tests does not matter.
 */
#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/network/curl_rules.h"
#include "core/network/transport_policy.h"
#include "core/network/worker_stream.h"
#include "core/service_addresses.h"
#include "support/async_test.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <QTimer>
#include <httplib.h>

using namespace std::chrono_literals;

namespace {

// A curl that refuses some options, as an older or smaller build does; it notes what it took.
struct PickyCurl {
    // Option numbers as plain ints, so that a test row can list them without curl's enum type.
    QList<int> refused;
    QHash<int, long> numbers; // the options taken that carry a number
};
// The setter has curl's C signature, which leaves no room for state, so the active instance is
// reached through this global. It has to point at a live object whenever pickySetopt runs;
// curlRules sets it and clears it again.
PickyCurl *picky = nullptr;

// Takes the place of curl_easy_setopt in holdToRules. The handle is ignored, which is why the test
// can pass a null one.
CURLcode pickySetopt(CURL *, CURLoption option, ...)
{
    if (picky->refused.contains(int(option)))
        return CURLE_UNKNOWN_OPTION;
    // curl numbers its options by the type of their argument: those that take a long lie below
    // CURLOPTTYPE_OBJECTPOINT, while pointers, callbacks and blobs lie above. Reading a long for
    // one of the latter would be undefined, so they are accepted without being noted.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        va_list arguments;
        va_start(arguments, option);
        // A repeated option overwrites the earlier number, so the hash shows the last value given.
        picky->numbers.insert(int(option), va_arg(arguments, long));
        va_end(arguments);
    }
    return CURLE_OK;
}

// Has the signature curl expects of a pre-request callback. The picky curl never makes a transfer,
// so here it is just something to register.
int noteConnected(void *, char *, char *, int, int) { return CURL_PREREQFUNC_OK; }

// The error a failed request ended with, as an HttpError (or nothing if it was something else).
std::optional<HttpError> httpError(const std::exception_ptr &error)
{
    // An exception_ptr can be looked into only by throwing it again. It must hold an exception,
    // since rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        // Returned by value, so the caller's copy does not depend on how long the exception lives.
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

// A proxy that tunnels HTTPS (CONNECT) and notes each "host:port" asked for. It reaches every
// host at 127.0.0.1, so names that resolve nowhere ("proxied.test") reach the test server.
class TunnelProxy : public QObject {
public:
    // Listens on a port the system picks, so parallel runs do not collide. The inner loop takes
    // every waiting client, because one signal may stand for several connections.
    TunnelProxy()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                accept(client);
        });
    }
    // Valid once the constructor has run, as the port is known only after listen.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Grows by one entry per CONNECT, in order of arrival. Tests read it to tell whether a request
    // used the proxy or went around it.
    QStringList asked;

private:
    // Serves one client in two phases: first it collects the CONNECT head, then it links the
    // client with an upstream socket and copies bytes both ways without looking at them. The TLS
    // session therefore runs between the client and the test server.
    void accept(QTcpSocket *client)
    {
        // Sockets from nextPendingConnection start as children of the server; from here the proxy
        // object owns them.
        client->setParent(this);
        // Shared with the handler below, which outlives this call. Once it is true, that handler
        // leaves the bytes to the copying connection made further down.
        auto tunnelled = std::make_shared<bool>(false);
        connect(client, &QTcpSocket::readyRead, this, [this, client, tunnelled] {
            if (*tunnelled)
                return;
            // Peeking leaves an incomplete head in the socket's buffer, so the next readyRead sees
            // it again from its first byte and no buffer of our own is needed.
            const qsizetype end = client->peek(client->bytesAvailable()).indexOf("\r\n\r\n");
            if (end < 0)
                return;
            *tunnelled = true;
            // The 4 is the length of the blank line that ends the head; consuming it keeps the
            // head out of the tunnelled bytes.
            const QByteArray head = client->read(end + 4); // the client says no more until it hears back
            // The request line reads like "CONNECT proxied.test:41234 HTTP/1.1", so the second
            // word is "proxied.test:41234". A malformed line gives an empty target instead of an
            // index error.
            const QByteArray target = head.split(' ').value(1);
            asked << QString::fromLatin1(target);
            // A child of the client socket, so both ends of a tunnel are deleted together.
            auto *upstream = new QTcpSocket(client);
            // The 200 goes out only when the upstream is connected, because the client starts its
            // TLS handshake as soon as it reads it.
            connect(upstream, &QTcpSocket::connected, client, [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
            connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
            connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
            // Closing either end closes the other, so a body the server cuts short also ends for
            // the client.
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
            const qsizetype colon = target.lastIndexOf(':');
            upstream->connectToHost(QHostAddress::LocalHost, target.mid(colon + 1).toUShort());
        });
    }
    QTcpServer m_server;
};

// Sets environment variables for one scope and puts the old values back after it.
class Environment {
public:
    // May be called repeatedly for one name within a scope, as throughAProxy does with no_proxy.
    // Only the first call saves the old value; a later one would save a value the test itself had
    // set.
    void set(const char *name, const QByteArray &value)
    {
        if (!m_old.contains(name))
            m_old.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    // Also runs when a failed check returns early from a test, so one failure does not leave its
    // variables to the tests after it.
    ~Environment()
    {
        // A variable that did not exist before is removed instead of being set to an empty string,
        // as the two can mean different things to a reader.
        for (auto it = m_old.cbegin(); it != m_old.cend(); ++it)
            it.value() ? qputenv(it.key().constData(), *it.value()) : qunsetenv(it.key().constData());
    }

private:
    // Old values by variable name; nullopt marks a variable that was not set at all.
    QMap<QByteArray, std::optional<QByteArray>> m_old;
};

// Rows for a test of both HTTP stacks: Qt Network for an answer kept whole, curl for a streamed one.
void bothStacks()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("kept whole") << false;
    QTest::newRow("streamed") << true;
}

// Builds a body whose bytes show when pieces are lost, repeated or swapped. Byte 1 is 31, and byte
// 251 is (7781 + 1) & 0xff = 102. Without the i / 251 term the data would repeat every 256 bytes,
// and a shift by 256 would pass unseen; with it, byte 0 is 0 and byte 256 is 1.
QByteArray pattern(qint64 size)
{
    // Left unfilled because the loop writes every byte; a size of 0 gives an empty array.
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 251) & 0xff);
    return data;
}

} // namespace

// Qt Test calls the private slots as tests, with init before and cleanup after each of them and,
// where a _data slot gives rows, around each row. A failed QVERIFY or QCOMPARE returns from the
// slot at once, so anything that must be undone cannot simply stand at the end of a test.
class HttpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Holds what Preferences::process() reads and writes during a test, with switches that make
    // reads or writes fail and a count of writes.
    std::unique_ptr<TestStore> store;

private slots:
    void init()
    {
        // The server comes first because the service addresses are derived from its URL, which is
        // new for every test.
        server = std::make_unique<TestServer>();
        store = std::make_unique<TestStore>();
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
    }
    void cleanup()
    {
        server.reset();
        store.reset();
    }

    // Checks the same refusal at two levels: send gives an HttpError whose cause names the HTTPS
    // rule, while getJson turns it into its general message.
    void plainHttpIsRefusedBeforeAnyConnection()
    {
        auto http = ApiClient::media();
        // The port belongs to the running server, so the scheme is what stands in the way of this
        // request and not a dead address.
        const QString address = QStringLiteral("http://localhost:%1/app/api/info").arg(server->port());
        HttpRequest request;
        request.url = address;
        const auto outcome = runSync(http->send(std::move(request)));
        const auto error = httpError(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind, HttpError::Kind::refused);
        QCOMPARE(errorText(error->cause), QStringLiteral("Conexiunea necesită HTTPS."));

        // Through getJson the caller reads the generic connection message.
        const auto viaClient = runSync(ApiClient(ServiceAddresses::current()).getJson(address, {}));
        QCOMPARE(viaClient.errorText(), QStringLiteral("Conexiunea a eșuat sau serverul nu a răspuns la timp."));
        // Leaves time for a request that was wrongly sent to reach the log; checked at once, an
        // empty log would prove little.
        QTest::qWait(50);
        QVERIFY(server->received().isEmpty());
    }

    void clientIdGoesToTheBackendHostOnly()
    {
        // A valid stored id makes initialize keep it, which gives the header a value known in
        // advance.
        store->put(QStringLiteral("clientId"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY(runSync(ApiClient::initialize(Preferences::process(), ServiceAddresses::current())).ok());
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, "{}");
        server->json(QStringLiteral("GET"), QStringLiteral("/elsewhere"), 200, "{}");
        // The base address is joined with relative request URLs: "/info" arrives at the server as
        // "/app/api/info".
        auto http = ApiClient::media(ServiceAddresses::current().appApiBase);
        HttpRequest toBackend;
        toBackend.url = QStringLiteral("/info");
        QVERIFY(runSync(http->send(std::move(toBackend))).ok());
        HttpRequest toOther;
        // The same server under another host name, so a single log shows both requests and the
        // host is what decides about the header.
        toOther.url = server->otherHostUrl(QStringLiteral("/elsewhere"));
        QVERIFY(runSync(http->send(std::move(toOther))).ok());

        QTRY_COMPARE(server->received().size(), 2);
        const auto received = server->received();
        QCOMPARE(received[0].path, QStringLiteral("/app/api/info"));
        QCOMPARE(received[0].headers.value(QStringLiteral("x-client-id")), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(received[1].path, QStringLiteral("/elsewhere"));
        QVERIFY(!received[1].headers.contains(QStringLiteral("x-client-id")));
    }

    void clientIdNeverFollowsARedirectToAnotherHost_data()
    {
        bothStacks();
    }

    // Walks through four kinds of hop: to another host, within the backend's host with a change of
    // method, down to plain HTTP, and once more to another host to look at the recorded addresses.
    // The log is read by index, so the order of the requests matters.
    void clientIdNeverFollowsARedirectToAnotherHost()
    {
        QFETCH(bool, streamed);
        store->put(QStringLiteral("clientId"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY(runSync(ApiClient::initialize(Preferences::process(), ServiceAddresses::current())).ok());
        const QString target = server->otherHostUrl(QStringLiteral("/stored/file.mp3"));
        // Captured by value because the handler runs later, when the server gets the request.
        server->route(QStringLiteral("GET"), QStringLiteral("/app/api/grab/file"), [target](const httplib::Request &, httplib::Response &res) {
            res.status = 302;
            res.set_header("Location", target.toStdString());
        });
        // Redirects within the backend's host, in contrast to the route above.
        server->route(QStringLiteral("POST"), QStringLiteral("/app/api/grab/moved"), [this](const httplib::Request &, httplib::Response &res) {
            res.status = 303;
            res.set_header("Location", server->url(QStringLiteral("/app/api/grab/status")).toStdString());
        });
        server->route(QStringLiteral("GET"), QStringLiteral("/app/api/grab/plain"), [this](const httplib::Request &, httplib::Response &res) {
            res.status = 302;
            res.set_header("Location", QStringLiteral("http://localhost:%1/stored/file.mp3").arg(server->port()).toStdString());
        });
        server->bytes(QStringLiteral("/stored/file.mp3"), pattern(1000));
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"done"})");
        auto http = ApiClient::media();
        // The body as the caller got it, kept whole or streamed.
        const auto body = [streamed, &http](HttpRequest request) -> std::pair<QString, QByteArray> {
            // Filled by reference from onChunk, which works because runSync does not return before
            // the request has ended.
            QByteArray streamedBody;
            if (streamed)
                request.onChunk = [&streamedBody](const QByteArray &chunk) { streamedBody += chunk; };
            const auto outcome = runSync(http->send(std::move(request)));
            if (!outcome.ok())
                return {outcome.errorText(), {}};
            // Success and failure share one pair, so a comparison that fails prints the error text
            // instead of just an empty body.
            return {{}, streamed ? streamedBody : outcome.value->body};
        };
        HttpRequest file;
        file.url = server->url(QStringLiteral("/app/api/grab/file?id=1"));
        // A header set by the caller, to tell it apart from the client id: this one has to survive
        // the change of host.
        file.headers = {{"Range", "bytes=0-"}};
        QCOMPARE(body(std::move(file)), std::make_pair(QString(), pattern(1000)));
        HttpRequest moved;
        moved.method = "POST";
        moved.url = server->url(QStringLiteral("/app/api/grab/moved"));
        QCOMPARE(body(std::move(moved)), std::make_pair(QString(), QByteArray(R"({"state":"done"})")));

        // Two requests with one redirect each make four entries: grab/file, stored/file.mp3,
        // grab/moved and grab/status, at indexes 0 to 3.
        QTRY_COMPARE(server->received().size(), 4);
        const auto received = server->received();
        QCOMPARE(received[0].headers.value(QStringLiteral("x-client-id")), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(received[1].path, QStringLiteral("/stored/file.mp3"));
        QVERIFY(!received[1].headers.contains(QStringLiteral("x-client-id")));
        QCOMPARE(received[1].headers.value(QStringLiteral("range")), QStringLiteral("bytes=0-")); // the caller's own headers go on
        // Back on the backend's host the id is sent again; a 303 turns the POST into a GET.
        QCOMPARE(received[3].method, QStringLiteral("GET"));
        QCOMPARE(received[3].headers.value(QStringLiteral("x-client-id")), QStringLiteral("0123456789abcdef0123456789abcdef"));

        // From HTTPS to plain HTTP: refused, and nothing goes there.
        HttpRequest plain;
        plain.url = server->url(QStringLiteral("/app/api/grab/plain"));
        if (streamed)
            plain.onChunk = [](const QByteArray &) { QFAIL("nothing is streamed from a refused hop"); };
        const auto error = httpError(runSync(http->send(std::move(plain))).error);
        QVERIFY(error);
        QCOMPARE(error->kind, HttpError::Kind::refused);
        QCOMPARE(error->userText(), QStringLiteral("Conexiunea necesită HTTPS."));
        // The fifth entry is the request for grab/plain itself. Following its redirect would add a
        // sixth, so the count is checked again after a short wait.
        QTRY_COMPARE(server->received().size(), 5);
        QTest::qWait(50);
        QCOMPARE(server->received().size(), 5);

        // The answer says where it came from, and through which addresses.
        HttpRequest again;
        again.url = server->url(QStringLiteral("/app/api/grab/file?id=2"));
        if (streamed)
            again.onChunk = [](const QByteArray &) {};
        const auto answer = runSync(http->send(std::move(again)));
        QVERIFY(answer.ok());
        // The answer's url is the last address, and redirectedFrom holds those left behind, here
        // the one that was asked for.
        QCOMPARE(answer.value->url, QUrl(target));
        QCOMPARE(answer.value->redirectedFrom, QList<QUrl>{QUrl(server->url(QStringLiteral("/app/api/grab/file?id=2")))});
    }

    // A failed read must not be taken for an empty store. If it were, a new id would overwrite the
    // valid one and the installation would lose its identity over a passing fault.
    void clientIdThatCannotBeReadIsNeverReplaced()
    {
        store->put(QStringLiteral("clientId"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        store->failReads = true;
        QVERIFY(!runSync(ApiClient::initialize(Preferences::process(), ServiceAddresses::current())).ok());
        QCOMPARE(ApiClient::clientId().size(), 32); // a passing one for this run
        // Counts attempts as well as results: the stored value alone would also look right if the
        // same id had been written again.
        QCOMPARE(store->writes, 0);
        QCOMPARE(store->value(QStringLiteral("clientId")), std::optional<QString>(QStringLiteral("0123456789abcdef0123456789abcdef")));
    }

    void clientId_data()
    {
        // Null and empty differ here: a null QString leaves the store untouched, so initialize
        // finds no entry.
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<bool>("kept");
        QTest::newRow("first launch") << QString() << false;
        QTest::newRow("valid id kept") << "00000000000000000000000000000abc" << true;
        QTest::newRow("upper case is not valid") << "0123456789ABCDEF0123456789ABCDEF" << false;
        QTest::newRow("too short") << "abc" << false;
    }

    // The id must have the valid form in every row, whether it was kept or newly made, and the
    // store must hold the same one afterwards.
    void clientId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        if (!stored.isNull())
            store->put(QStringLiteral("clientId"), stored);
        QVERIFY(runSync(ApiClient::initialize(Preferences::process(), ServiceAddresses::current())).ok());
        const QString id = ApiClient::clientId();
        QVERIFY2(QRegularExpression(QStringLiteral("^[a-f0-9]{32}$")).match(id).hasMatch(), qPrintable(id));
        // Compares two truths: in the rows with kept false the id has to differ from what was
        // stored, so an invalid value that slips through fails too.
        QCOMPARE(id == stored, kept);
        QCOMPARE(store->value(QStringLiteral("clientId")), std::optional<QString>(id));
        // A kept id causes no write and a new one causes exactly one. The put above is not
        // counted, or the row with a valid id would not expect 0.
        QCOMPARE(store->writes, kept ? 0 : 1);
    }

    // Failing to save is reported, yet the program still has an id for this run; the outcome and
    // the id are therefore checked separately.
    void clientIdThatCannotBeStoredIsStillUsed()
    {
        store->refuseWrites = true;
        const auto outcome = runSync(ApiClient::initialize(Preferences::process(), ServiceAddresses::current()));
        QVERIFY(!outcome.ok());
        QCOMPARE(ApiClient::clientId().size(), 32);
        QVERIFY(!store->value(QStringLiteral("clientId")));
    }

    void checkedReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QByteArray>("value");

        // The status decides here: for 429 the fixed message wins over the text the server sent,
        // unlike the 400 below.
        QTest::newRow("429 with an error text") << 429 << QByteArray(R"({"error":"slow down"})")
                                                << "Prea multe cereri. Reîncearcă peste un minut." << QByteArray();
        // An error that is not a string cannot be shown, so the message falls back to the one with
        // the status number.
        QTest::newRow("500 with a numeric error") << 500 << QByteArray(R"({"error":5})")
                                                  << "Serverul a respins cererea (HTTP 500)." << QByteArray();
        QTest::newRow("400 with an error text") << 400 << QByteArray(R"({"error":"Text lipsă"})") << "Text lipsă" << QByteArray();
        QTest::newRow("502 that is not JSON") << 502 << QByteArray("<html>bad gateway</html>")
                                              << "Serverul a respins cererea (HTTP 502)." << QByteArray();
        QTest::newRow("200 array comes back as is") << 200 << QByteArray("[1,\"a\"]") << QString() << QByteArray("[1,\"a\"]");
        // A 2xx status is not enough for acceptance, since a body can still say that the call
        // failed.
        QTest::newRow("200 success false with an error text")
            << 200 << QByteArray(R"({"success":false,"error":"Cheie invalidă"})") << "Cheie invalidă" << QByteArray();
        QTest::newRow("200 success false alone") << 200 << QByteArray(R"({"success":false})")
                                                 << "Serverul a respins cererea (HTTP 200)." << QByteArray();
        // A null error counts as no error. The expected text has "error" before "id" because
        // QJsonObject keeps its keys sorted, whatever order the server used.
        QTest::newRow("201 with null error") << 201 << QByteArray(R"({"id":"j1","error":null})") << QString()
                                             << QByteArray(R"({"error":null,"id":"j1"})");
    }

    // Sends the same payload for every row and checks both directions: what the caller gets for
    // the reply, and that the request arrived as a JSON POST.
    void checkedReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QByteArray, value);
        // The route carries the legacy prefix that getJson puts before the "/api/thing" it is
        // given.
        server->json(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/thing"), status, body);
        ApiClient client(ServiceAddresses::current());
        // A letter outside ASCII, so the comparison with the received body also covers the
        // encoding.
        QJsonObject payload{{QStringLiteral("prompt"), QStringLiteral("ă")}};
        const auto outcome = runSync(client.getJson(QStringLiteral("/api/thing"), payload));
        if (message.isEmpty()) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
            const QJsonValue v = *outcome.value;
            // QJsonDocument is built from an array or an object, never from a plain QJsonValue,
            // hence the two branches.
            const QByteArray text = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
            QCOMPARE(text, value);
        } else {
            QCOMPARE(outcome.errorText(), message);
        }
        QTRY_COMPARE(server->received().size(), 1);
        const auto received = server->received();
        QCOMPARE(received[0].method, QStringLiteral("POST"));
        QCOMPARE(QJsonDocument::fromJson(received[0].body).object(), payload);
        QVERIFY(received[0].headers.value(QStringLiteral("content-type")).startsWith(QStringLiteral("application/json")));
    }

    // Cancels first a streamed body and then a call waiting for its answer. In both cases the
    // caller must read the reason given to cancel, not a general connection error.
    void cancellationEndsWithTheSignalsReason()
    {
        // 1024 pieces with 50 ms between them take about 51 seconds, so a cancel after 300 ms
        // falls well inside the body.
        server->bytes(QStringLiteral("/slow"), pattern(1 << 20), {.chunkSize = 1024, .pause = 50ms});
        server->route(QStringLiteral("POST"), QStringLiteral("/app/legacy/api/wait"), [](const httplib::Request &, httplib::Response &res) {
            // Longer than the 1500 ms allowed below, so a call that waited for this answer would
            // fail the time check.
            std::this_thread::sleep_for(2s);
            res.set_content("{}", "application/json");
        });
        auto http = ApiClient::media();
        auto signal = CancelSignal::make();
        HttpRequest request;
        request.url = server->url(QStringLiteral("/slow"));
        qint64 got = 0;
        request.onChunk = [&got](const QByteArray &chunk) { got += chunk.size(); };
        request.cancel = signal;
        QTimer::singleShot(300, [signal] { signal->cancel(QStringLiteral("paused")); });
        const auto outcome = runSync(http->send(std::move(request)));
        QCOMPARE(outcome.errorText(), QStringLiteral("paused"));
        // More than nothing and less than everything: the cancel came after the body had begun and
        // before its end.
        QVERIFY(got > 0 && got < (1 << 20));

        // getJson passes the reason on unchanged, long before the server answers.
        auto other = CancelSignal::make();
        QTimer::singleShot(100, [other] { other->cancel(QStringLiteral("Urmărire oprită")); });
        QElapsedTimer clock;
        clock.start();
        const auto viaClient = runSync(ApiClient(ServiceAddresses::current()).getJson(QStringLiteral("/api/wait"), {}, other));
        QCOMPARE(viaClient.errorText(), QStringLiteral("Urmărire oprită"));
        QVERIFY(clock.elapsed() < 1500);

        // Already cancelled: nothing is sent.
        server->clearReceived();
        HttpRequest late;
        late.url = server->url(QStringLiteral("/slow"));
        late.cancel = signal;
        QCOMPARE(runSync(http->send(std::move(late))).errorText(), QStringLiteral("paused"));
    }

    // Resumes a download from byte 1000 and checks the order of events: the head is handed over
    // first, then the pieces. The second request shows what happens when the entity has changed in
    // between.
    void streamedRangeWithHeadersFirst()
    {
        // 3145745 bytes in all, so the last index is 3145744, as the Content-Range below says. The
        // odd 17 keeps the length from being a multiple of a usual buffer size.
        const QByteArray content = pattern(3 * 1024 * 1024 + 17);
        server->bytes(QStringLiteral("/file.bin"), content, {.etag = "\"v1\""});
        auto http = ApiClient::media(server->otherHostUrl());
        HttpRequest request;
        request.url = QStringLiteral("/file.bin");
        request.headers = {{"Range", "bytes=1000-"}, {"If-Range", "\"v1\""}};
        QByteArray got;
        int responses = 0;
        HttpResponse head;
        bool bodyBeforeHead = false;
        // A coroutine that the transfer waits for, which lets a caller inspect the head before it
        // accepts any of the body.
        request.onResponse = [&](const HttpResponse &r) -> QCoro::Task<> {
            ++responses;
            head = r;
            bodyBeforeHead = !got.isEmpty();
            co_await QCoro::sleepFor(20ms); // the body waits for us
        };
        int chunks = 0;
        request.onChunk = [&](const QByteArray &chunk) {
            ++chunks;
            got += chunk;
        };
        const auto outcome = runSync(http->send(std::move(request)));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(responses, 1);
        QCOMPARE(head.status, 206);
        QCOMPARE(head.header("etag"), QByteArray("\"v1\""));
        QVERIFY(!bodyBeforeHead);
        // One single piece would mean the body had been collected first and not streamed.
        QVERIFY(chunks > 1);
        // A streamed body goes to onChunk alone; the final response carries just status and
        // headers.
        QVERIFY(outcome.value->body.isEmpty());
        QCOMPARE(outcome.value->header("Content-Range"), QByteArray("bytes 1000-3145744/3145745"));
        QVERIFY(got == content.mid(1000));

        // Another entity: the whole body, 200.
        HttpRequest changed;
        changed.url = QStringLiteral("/file.bin");
        // The If-Range tag does not match the server's "v1", so the range is dropped and the
        // answer starts at byte 0. A caller that resumes must look for 206 before it appends.
        changed.headers = {{"Range", "bytes=1000-"}, {"If-Range", "\"v0\""}};
        const auto whole = runSync(http->send(std::move(changed)));
        QCOMPARE(whole.value->status, 200);
        QCOMPARE(whole.value->body.size(), content.size());
    }

    // streamOnWorker splits the callbacks between threads: pieces are handled on the worker, while
    // the head and the progress reports come back to the calling thread. The test records where
    // each of them ran.
    void aStreamOnItsOwnThread()
    {
        const QByteArray content = pattern(3 * 1024 * 1024 + 5);
        server->bytes(QStringLiteral("/file.bin"), content, {.etag = "\"v1\""});
        server->bytes(QStringLiteral("/slow"), pattern(1 << 20), {.chunkSize = 1024, .pause = 50ms});
        // The reference that the recorded thread checks are measured against.
        QThread *const caller = QThread::currentThread();

        HttpRequest request;
        request.url = server->url(QStringLiteral("/file.bin"));
        bool headHere = false;
        bool headBeforeBody = true;
        QByteArray got; // only the worker touches it until the result is in
        // Written on the worker and read here, hence atomic; headHere and progressHere are touched
        // on the calling thread.
        std::atomic<bool> chunksElsewhere = true;
        request.onResponse = [&](const HttpResponse &) -> QCoro::Task<> {
            headHere = QThread::currentThread() == caller;
            // Reading the buffer from this thread is fine at this point, since no piece is
            // delivered until the coroutine has finished.
            headBeforeBody = got.isEmpty();
            co_await QCoro::sleepFor(20ms); // the body waits for the look at the head
        };
        int chunks = 0;
        request.onChunk = [&](const QByteArray &chunk) {
            chunksElsewhere = chunksElsewhere && QThread::currentThread() != caller;
            ++chunks;
            got += chunk;
        };
        QList<qint64> progress;
        bool progressHere = true;
        // Receives running totals, not the size of each piece, as the checks for ascending order
        // and for the last value show.
        const auto onProgress = [&](qint64 bytes) {
            progressHere = progressHere && QThread::currentThread() == caller;
            progress << bytes;
        };
        const auto outcome = runSync(streamOnWorker(std::move(request), ApiClient::mediaRule(), onProgress));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->status, 200);
        QVERIFY(headHere && headBeforeBody && chunksElsewhere && progressHere);
        QVERIFY(got == content);
        // Throttled: fewer reports than pieces, once there are many pieces (a loaded machine may
        // hand the body over in a few large ones).
        QVERIFY2(!progress.isEmpty() && progress.size() <= chunks && (chunks < 20 || progress.size() < chunks),
                 qPrintable(QStringLiteral("%1 reports, %2 pieces").arg(progress.size()).arg(chunks)));
        // Throttling may drop reports in between but not the last one, or a finished download
        // would appear to stop short.
        QCOMPARE(progress.last(), content.size());
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));

        // Cancelled mid-body: the reason, with part of the body taken.
        auto signal = CancelSignal::make();
        HttpRequest slow;
        slow.url = server->url(QStringLiteral("/slow"));
        slow.cancel = signal;
        slow.onChunk = [](const QByteArray &) {};
        qint64 heard = 0;
        // Started inside the timer's handler, so it measures from the cancel and not from the
        // start of the request.
        QElapsedTimer sinceCancel;
        QTimer::singleShot(300, [signal, &sinceCancel] {
            sinceCancel.start();
            signal->cancel(QStringLiteral("paused"));
        });
        const auto cancelled = runSync(streamOnWorker(std::move(slow), ApiClient::mediaRule(), [&heard](qint64 b) { heard = b; }));
        QCOMPARE(cancelled.errorText(), QStringLiteral("paused"));
        QVERIFY(heard > 0 && heard < (1 << 20));
        // Mid-body, between two pieces 50 ms apart: the worker stops at once, not at the next piece.
        QVERIFY2(sinceCancel.elapsed() < 100, qPrintable(QString::number(sinceCancel.elapsed())));

        // What the head's look or a chunk throws ends the request with it.
        HttpRequest refused;
        refused.url = server->url(QStringLiteral("/file.bin"));
        refused.onResponse = [](const HttpResponse &) -> QCoro::Task<> {
            throw ApiException(QStringLiteral("Sursa s-a schimbat."));
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of being kept in the task that is awaited.
            co_return;
        };
        refused.onChunk = [](const QByteArray &) {};
        QCOMPARE(runSync(streamOnWorker(std::move(refused), ApiClient::mediaRule(), {})).errorText(),
                 QStringLiteral("Sursa s-a schimbat."));
        HttpRequest full;
        full.url = server->url(QStringLiteral("/file.bin"));
        // Thrown on the worker thread, as a failing disk write would be, and expected to reach the
        // caller with its text unchanged.
        full.onChunk = [](const QByteArray &) { throw FileError(QStringLiteral("No space left on device")); };
        QCOMPARE(runSync(streamOnWorker(std::move(full), ApiClient::mediaRule(), {})).errorText(),
                 QStringLiteral("No space left on device"));
    }

    // Two ways in which a body can fail after a good head: the connection breaks, or it stays open
    // and nothing comes. They end as different kinds of error.
    void brokenAndSilentBodies()
    {
        server->bytes(QStringLiteral("/broken"), pattern(512 * 1024), {.chunkSize = 16 * 1024, .breakAfter = 100 * 1024});
        server->bytes(QStringLiteral("/silent"), pattern(64 * 1024), {.chunkSize = 1024, .pause = 2s});
        auto http = ApiClient::media(server->url());

        HttpRequest broken;
        broken.url = QStringLiteral("/broken");
        qint64 got = 0;
        broken.onChunk = [&got](const QByteArray &chunk) { got += chunk.size(); };
        const auto brokenError = httpError(runSync(http->send(std::move(broken))).error);
        QVERIFY(brokenError);
        // The kind is noConnection although a 200 had arrived; the response kept in the error is
        // what tells this case from a server never reached.
        QCOMPARE(brokenError->kind, HttpError::Kind::noConnection);
        QVERIFY(brokenError->response && brokenError->response->status == 200);
        QVERIFY(got <= 100 * 1024);

        HttpRequest silent;
        silent.url = QStringLiteral("/silent");
        // Much shorter than the 2 s pause between pieces, so the silence runs out while the server
        // is still holding the connection.
        silent.receiveTimeout = 300ms;
        silent.onChunk = [](const QByteArray &) {};
        const auto silentError = httpError(runSync(http->send(std::move(silent))).error);
        QVERIFY(silentError);
        QCOMPARE(silentError->kind, HttpError::Kind::timedOut);
    }

    // An answer kept whole is bounded: a server that drips a byte now and then (never silent for
    // long) ends at the exchange's deadline, one that sends too much ends at its size limit.
    void drippingAndFloodingServers()
    {
        // 64 single bytes at 300 ms each take about 19 seconds, and no gap comes near the 1 s
        // receive timeout set below.
        server->bytes(QStringLiteral("/drip"), QByteArray(64, 'd'), {.chunkSize = 1, .pause = 300ms});
        server->bytes(QStringLiteral("/flood"), pattern(3 * 1024 * 1024), {.chunkSize = 256 * 1024});
        auto http = ApiClient::media(server->url());

        HttpRequest drip;
        drip.url = QStringLiteral("/drip");
        drip.receiveTimeout = 1s; // silence never lasts that long: the deadline ends it
        QElapsedTimer clock;
        clock.start();
        const auto dripError = httpError(runSync(http->send(std::move(drip))).error);
        QVERIFY(dripError);
        QCOMPARE(dripError->kind, HttpError::Kind::timedOut);
        // The lower bound shows that the 1 s silence timeout was not what ended the request; the
        // upper one shows that nobody waited for the whole drip.
        QVERIFY2(clock.elapsed() >= 1900 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(dripError->userText(), QStringLiteral("Conexiunea a eșuat sau serverul nu a răspuns la timp."));

        // A streamed answer whose head never ends: bounded too.
        server->route(QStringLiteral("GET"), QStringLiteral("/headers"), [](const httplib::Request &, httplib::Response &res) {
            // 4000 lines with values of 100 characters come to more than 400000 bytes of head.
            for (int i = 0; i < 4000; ++i)
                res.set_header("X-Filler-" + std::to_string(i), std::string(100, 'h'));
            res.set_content("body", "text/plain");
        });
        HttpRequest headers;
        headers.url = QStringLiteral("/headers");
        headers.onChunk = [](const QByteArray &) { QFAIL("no body after a head that is too large"); };
        const auto headersError = httpError(runSync(http->send(std::move(headers))).error);
        QVERIFY(headersError);
        QCOMPARE(headersError->kind, HttpError::Kind::tooLarge);

        HttpRequest flood;
        flood.url = QStringLiteral("/flood");
        // A third of what the route sends. No onChunk is set, so the body is one that would be
        // kept in memory.
        flood.maxBodyBytes = 1024 * 1024;
        const auto floodError = httpError(runSync(http->send(std::move(flood))).error);
        QVERIFY(floodError);
        QCOMPARE(floodError->kind, HttpError::Kind::tooLarge);
        QCOMPARE(floodError->userText(), QStringLiteral("Răspunsul serverului este prea mare."));
    }

    // Covers the status rules, the encoding of query values and an upload read from a device, all
    // through one client with the server as its base.
    void statusesQueryAndStreamedUpload()
    {
        server->json(QStringLiteral("GET"), QStringLiteral("/missing"), 404, R"({"error":"nope"})");
        server->route(QStringLiteral("PUT"), QStringLiteral("/upload"), [](const httplib::Request &req, httplib::Response &res) {
            // Answers with the number of bytes received, so the client's result alone shows
            // whether the upload was complete.
            res.set_content(std::to_string(req.body.size()), "text/plain");
        });
        auto http = ApiClient::media(server->url());

        // A refused status keeps its body, also for a streamed request.
        HttpRequest missing;
        missing.url = QStringLiteral("/missing");
        // The value contains a space, "?", "&" and "=". Left unencoded, its "&d=" would start a
        // parameter of its own and the server would read a shorter url.
        missing.query = {{QStringLiteral("url"), QStringLiteral("https://x.test/a b?c=1&d=ă")}, {QStringLiteral("type"), QStringLiteral("audio")}};
        missing.onChunk = [](const QByteArray &) { QFAIL("a refused body is not streamed"); };
        const auto error = httpError(runSync(http->send(std::move(missing))).error);
        QVERIFY(error);
        QCOMPARE(error->kind, HttpError::Kind::badStatus);
        QCOMPARE(error->response->status, 404);
        QCOMPARE(error->response->body, QByteArray(R"({"error":"nope"})"));
        QTRY_COMPARE(server->received().size(), 1);
        QCOMPARE(server->received().last().query.value(QStringLiteral("url")), QStringLiteral("https://x.test/a b?c=1&d=ă"));
        QCOMPARE(server->received().last().query.value(QStringLiteral("type")), QStringLiteral("audio"));

        HttpRequest any;
        any.url = QStringLiteral("/missing");
        // The same 404 now counts as success, for callers that want to judge the status
        // themselves.
        any.acceptAnyStatus = true;
        QCOMPARE(runSync(http->send(std::move(any))).value->status, 404);

        const QByteArray payload = pattern(3 * 1024 * 1024);
        // Shared ownership keeps the device alive while the request reads from it. The data is set
        // before open because QBuffer ignores setData on an open buffer.
        auto buffer = std::make_shared<QBuffer>();
        buffer->setData(payload);
        buffer->open(QIODevice::ReadOnly);
        HttpRequest upload;
        upload.method = "PUT";
        upload.url = QStringLiteral("/upload");
        upload.bodyStream = buffer;
        // Given explicitly, as the body comes from a device and not from an array whose size is
        // known.
        upload.bodyLength = payload.size();
        upload.contentType = "audio/mpeg";
        const auto uploaded = runSync(http->send(std::move(upload)));
        QVERIFY2(uploaded.ok(), qPrintable(uploaded.errorText()));
        QCOMPARE(uploaded.value->body, QByteArray::number(payload.size()));
        // The server logs a request after it has answered it.
        QTRY_VERIFY(server->received().last().body == payload);
    }

    // Both stacks trust what the test-only call names, else the system's store; an environment
    // variable naming another authority changes nothing.
    void trust_data()
    {
        bothStacks();
    }

    // Fetches once with the tests' authority trusted and once with the system's store while
    // environment variables name that authority. The first fetch shows that the server itself
    // works, so the second can fail only over trust.
    void trust()
    {
        QFETCH(bool, streamed);
        server->bytes(QStringLiteral("/file.bin"), pattern(1000));
        // A fresh client per call matters: a connection still open from the trusted fetch could be
        // used again without a new handshake, and the refusal would not show.
        const auto fetch = [&] {
            auto http = ApiClient::media(server->url()); // a connection of its own
            HttpRequest request;
            request.url = QStringLiteral("/file.bin");
            if (streamed)
                request.onChunk = [](const QByteArray &) {};
            return runSync(http->send(std::move(request)));
        };
        QVERIFY2(fetch().ok(), "the tests' authority is trusted");

        Environment environment;
        // SSL_CERT_DIR names a directory and the other two a file, so it gets the folder the
        // certificate lies in.
        for (const char *name : {"SSL_CERT_FILE", "CURL_CA_BUNDLE", "SSL_CERT_DIR"})
            environment.set(name, name == QByteArray("SSL_CERT_DIR") ? QFileInfo(TestServer::authorityPath()).path().toLocal8Bit()
                                                                     : TestServer::authorityPath().toLocal8Bit());
        // An empty list goes back to the system's store.
        HttpTransport::trustOnlyForTests({});
        const auto untrusted = fetch();
        // Put back before any check is made: a failing check leaves the function, and the tests
        // that follow would then refuse their own server.
        HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(TestServer::authorityPath()));
        const auto error = httpError(untrusted.error);
        QVERIFY2(error, "a server the system's store does not know is refused");
        QCOMPARE(error->kind, HttpError::Kind::noConnection);
    }

    // Which proxy a request goes through, from the usual variables, the way curl reads them.
    // Every rule a streamed request is held to reaches curl, or the request does not go: a curl
    // before 7.85 takes "HTTPS only" by the protocol's bit, one that takes a rule neither way is
    // refused.
    void curlRules_data()
    {
        QTest::addColumn<QList<int>>("refused");
        QTest::addColumn<bool>("authorities"); // the tests' own authorities are given
        QTest::addColumn<QString>("outcome"); // the rule refused, or empty
        QTest::addColumn<bool>("byBit"); // HTTPS only was given as the protocol's bit
        QTest::newRow("7.85 and later") << QList<int>{} << true << QString() << false;
        // With the newer option refused, the rule has to be given through CURLOPT_PROTOCOLS, and
        // that fallback is not reported as a refusal.
        QTest::newRow("7.80 to 7.84: no protocol names") << QList<int>{CURLOPT_PROTOCOLS_STR} << true << QString() << true;
        QTest::newRow("no protocol rule at all") << QList<int>{CURLOPT_PROTOCOLS_STR, CURLOPT_PROTOCOLS} << true << "protocols" << false;
        QTest::newRow("follows no redirects but its own") << QList<int>{CURLOPT_FOLLOWLOCATION} << false << "redirects" << false;
        QTest::newRow("reads the proxy variables itself") << QList<int>{CURLOPT_PROXY} << false << "proxy" << false;
        // This row and the next refuse the same option; it matters only when there are authorities
        // to hand over.
        QTest::newRow("no authorities in memory") << QList<int>{CURLOPT_CAINFO_BLOB} << true << "authorities" << false;
        QTest::newRow("no authorities needed") << QList<int>{CURLOPT_CAINFO_BLOB} << false << QString() << false;
        QTest::newRow("cannot say when it connects") << QList<int>{CURLOPT_PREREQFUNCTION} << false << "connection time" << false;
    }

    // Runs holdToRules against the picky curl of the row. The result is the name of the first rule
    // that could not be set, or nothing when they all were.
    void curlRules()
    {
        QFETCH(QList<int>, refused);
        QFETCH(bool, authorities);
        QFETCH(QString, outcome);
        QFETCH(bool, byBit);
        PickyCurl curl{refused, {}};
        picky = &curl;
        // The object is local to this call, and a failed check returns early; the guard keeps the
        // global from pointing at a dead one.
        const auto cleared = qScopeGuard([] { picky = nullptr; });
        // Only whether it is empty matters here, since the picky curl takes the blob without
        // parsing it.
        const QByteArray pem = authorities ? QByteArray("-----BEGIN CERTIFICATE-----") : QByteArray();
        const std::optional<QString> refusedRule = holdToRules(nullptr, pickySetopt, "", pem, noteConnected, nullptr);
        QCOMPARE(refusedRule.value_or(QString()), outcome);
        if (outcome.isEmpty()) {
            // The default of -1 tells an option that was never set from one that was set to 0.
            QCOMPARE(curl.numbers.value(CURLOPT_FOLLOWLOCATION, -1), 0L);
            // The rule by name takes a string, which the picky curl does not note, so
            // CURLOPT_PROTOCOLS appears among the numbers only when the fallback was used.
            QCOMPARE(curl.numbers.contains(CURLOPT_PROTOCOLS), byBit);
            if (byBit)
                QCOMPARE(curl.numbers.value(CURLOPT_PROTOCOLS), long(CURLPROTO_HTTPS));
        }
    }

    // What the program loads from an address it was given: HTTPS with a host, nothing else.
    void outsideAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("kept");
        QTest::newRow("https") << "https://cdn.example/a.jpg?s=1" << true;
        // The scheme is matched without regard to case, as URL schemes are.
        QTest::newRow("https in capitals") << "HTTPS://cdn.example/a.jpg" << true;
        QTest::newRow("plain http") << "http://cdn.example/a.jpg" << false;
        QTest::newRow("a local file") << "file:///home/ana/a.jpg" << false;
        QTest::newRow("the program's own resources") << "qrc:/icon.png" << false;
        QTest::newRow("an inline picture") << "data:image/png;base64,iVBORw0KGgo=" << false;
        // Parses as an HTTPS address with an empty host, so a check of the scheme alone would let
        // it through.
        QTest::newRow("no host") << "https:///a.jpg" << false;
        QTest::newRow("a path alone") << "/a.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }

    void outsideAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, kept);
        QCOMPARE(TransportPolicy::outsideAddress(address).has_value(), kept);
        // A missing address stays missing, so callers may pass on an optional field without
        // testing it first.
        QCOMPARE(TransportPolicy::outsideAddress(std::nullopt), std::nullopt);
    }

    void proxyChoice_data()
    {
        QTest::addColumn<QByteArray>("httpsProxy");
        QTest::addColumn<QByteArray>("allProxy");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("chosen"); // empty: a direct connection

        QTest::newRow("none set") << QByteArray() << QByteArray() << QByteArray() << "https://a.test/x" << QString();
        QTest::newRow("https_proxy") << QByteArray("http://proxy.lan:3128") << QByteArray() << QByteArray()
                                     << "https://a.test/x" << "http://proxy.lan:3128";
        // A bare name is completed to an HTTP proxy on port 1080, not 80 or 3128.
        QTest::newRow("no scheme, no port: curl's defaults") << QByteArray("proxy.lan") << QByteArray() << QByteArray()
                                                             << "https://a.test/x" << "http://proxy.lan:1080";
        QTest::newRow("all_proxy when https_proxy is unset") << QByteArray() << QByteArray("socks5h://s.lan:9050") << QByteArray()
                                                             << "https://a.test/x" << "socks5h://s.lan:9050";
        // A proxy that cannot be used is left out, and the request goes direct instead of failing.
        QTest::newRow("a scheme neither stack speaks") << QByteArray("https://proxy.lan:443") << QByteArray() << QByteArray()
                                                       << "https://a.test/x" << QString();
        // The list is split at commas and the blanks around its entries do not count, so the
        // second name still matches.
        QTest::newRow("no_proxy names the host") << QByteArray("http://p:1") << QByteArray() << QByteArray("b.test, a.test")
                                                 << "https://a.test/x" << QString();
        // An entry covers the hosts below it: "cdn.a.test" lies under ".test".
        QTest::newRow("no_proxy names a parent domain") << QByteArray("http://p:1") << QByteArray() << QByteArray(".test")
                                                        << "https://cdn.a.test/x" << QString();
        // "xa.test" ends with the letters "a.test", but a match has to begin at a dot, so the
        // proxy stays in use.
        QTest::newRow("a suffix that is no domain") << QByteArray("http://p:1") << QByteArray() << QByteArray("a.test")
                                                    << "https://xa.test/x" << "http://p:1";
        QTest::newRow("no_proxy star") << QByteArray("http://p:1") << QByteArray() << QByteArray("*") << "https://a.test/x" << QString();
        QTest::newRow("loopback by name") << QByteArray("http://p:1") << QByteArray() << QByteArray()
                                          << "https://localhost:8443/x" << QString();
        QTest::newRow("loopback by address") << QByteArray("http://p:1") << QByteArray() << QByteArray()
                                             << "https://127.0.0.2/x" << QString();
        QTest::newRow("upper-case names") << QByteArray("HTTP://P:1") << QByteArray() << QByteArray("A.TEST")
                                          << "https://a.test/x" << QString();
    }

    void proxyChoice()
    {
        QFETCH(QByteArray, httpsProxy);
        QFETCH(QByteArray, allProxy);
        QFETCH(QByteArray, noProxy);
        QFETCH(QString, target);
        QFETCH(QString, chosen);
        Environment environment;
        // Blanks both spellings of each variable first, so the settings of the machine that runs
        // the tests cannot decide a row.
        for (const char *name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            environment.set(name, {});
        // One spelling per variable, lower case here and upper case below. The other spelling is
        // still set but empty, so the rows also require an empty variable to count as unset.
        environment.set("https_proxy", httpsProxy);
        environment.set("ALL_PROXY", allProxy);
        environment.set("NO_PROXY", noProxy);
        const std::optional<QUrl> proxy = TransportPolicy::proxyFor(QUrl(target));
        // No proxy becomes an empty string, which is how the rows write a direct connection.
        QCOMPARE(proxy ? proxy->toString() : QString(), chosen);
    }

    // Both stacks go through the same proxy, and around it for what no_proxy names.
    void throughAProxy_data()
    {
        bothStacks();
    }

    // Fetches from a name that only the tunnel can reach, so a body that arrives must have come
    // through the proxy and a failed lookup means it was passed by.
    void throughAProxy()
    {
        QFETCH(bool, streamed);
        TunnelProxy proxy;
        server->bytes(QStringLiteral("/file.bin"), pattern(100 * 1000));
        // One client serves all the fetches while the variables change between them, so the choice
        // of proxy has to be made per request and not once per client.
        auto http = ApiClient::media();
        const auto fetch = [&] {
            HttpRequest request;
            request.url = QStringLiteral("https://proxied.test:%1/file.bin").arg(server->port());
            QByteArray got;
            if (streamed)
                request.onChunk = [&got](const QByteArray &chunk) { got += chunk; };
            const auto outcome = runSync(http->send(std::move(request)));
            // Body or error text, both as bytes, so each fetch gives one value that can be
            // compared or searched.
            return outcome.ok() ? (streamed ? got : outcome.value->body) : outcome.errorText().toUtf8();
        };
        Environment environment;
        environment.set("https_proxy", proxy.address().toLatin1());
        // Names an unrelated host: a no_proxy that is set but does not match must leave the proxy
        // in use.
        environment.set("no_proxy", "example.org");
        QVERIFY(fetch() == pattern(100 * 1000));
        // Exactly one CONNECT, with the name unresolved, as finding the address is left to the
        // proxy.
        QCOMPARE(proxy.asked, QStringList{QStringLiteral("proxied.test:%1").arg(server->port())});

        // Around the proxy, the name resolves nowhere.
        environment.set("no_proxy", "example.org,proxied.test");
        const QByteArray direct = fetch();
        QVERIFY2(direct.contains("proxied.test") && direct != pattern(100 * 1000), direct.constData()); // looked the name up itself
        QCOMPARE(proxy.asked.size(), 1);
        // The machine's own services are never reached through a proxy.
        environment.set("no_proxy", "");
        HttpRequest local;
        // https_proxy is still set and no_proxy is now empty, so the target's own address is what
        // keeps this request off the proxy.
        local.url = server->url(QStringLiteral("/file.bin"));
        if (streamed)
            local.onChunk = [](const QByteArray &) {};
        QVERIFY(runSync(http->send(std::move(local))).ok());
        QCOMPARE(proxy.asked.size(), 1);
    }

    void noServerMeansNoConnection()
    {
        // Binding a port and closing it again yields a number that was free a moment ago, which a
        // fixed port could not promise.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there now
        auto http = ApiClient::media();
        HttpRequest request;
        request.url = QStringLiteral("https://127.0.0.1:%1/x").arg(port);
        const auto error = httpError(runSync(http->send(std::move(request))).error);
        QVERIFY(error);
        QCOMPARE(error->kind, HttpError::Kind::noConnection);
        // No head was ever received, in contrast to the broken body, where the error keeps the
        // 200.
        QVERIFY(!error->response);
    }
};

// Starts the tests with a QCoreApplication: the sockets and timers need an event loop, but no
// display is required. The moc output is included afterwards because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(HttpTest)
#include "tst_http.moc"
