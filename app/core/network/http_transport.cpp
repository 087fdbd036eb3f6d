/*
 * Sends a request and returns its answer, or throws HttpError or the cancel signal's reason.
 * send() hands streamed bodies to the curl worker; for the rest it runs exchange() once per
 * address until an answer is no redirect, with one end time shared by the hops. exchange() sleeps
 * on a Wakeup that the reply's signals, the timers and the cancel signal poke, and looks at the
 * whole state again after each wake.
 */
#include "core/network/http_transport.h"

#include "core/api_exception.h"
#include "core/network/transport_policy.h"
#include "core/network/worker_stream.h"
#include "core/one_shot.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcHttp, "sonivra.http")

namespace {

// HostNotFoundError (3) counts as a failure here. ContentNotFoundError (203), Qt's error for a
// 404, does not, so exchange() judges that answer by its status.
bool isNetworkFailure(QNetworkReply::NetworkError error)
{
    // Qt numbers transport and proxy failures below 200; above are answers from the server.
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QByteArray encodedJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare value: encode it inside an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For 42 the array text is "[42]", 4 characters; taking 2 from position 1 leaves "42".
    return wrapped.mid(1, wrapped.size() - 2);
}

void readHead(QNetworkReply *reply, HttpResponse &response)
{
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply->url();
    response.headers = reply->rawHeaderPairs();
}

} // namespace

HttpTransport::HttpTransport(QString baseUrl, Timeouts timeouts, RequestHook hook)
    : m_baseUrl(std::move(baseUrl)), m_timeouts(timeouts), m_hook(std::move(hook)),
      m_manager(std::make_shared<QNetworkAccessManager>())
{
    TransportPolicy::applyToQt();
}

HttpTransport::~HttpTransport() = default;

void HttpTransport::trustOnlyForTests(const QList<QSslCertificate> &authorities)
{
    TransportPolicy::trustOnlyForTests(authorities);
}

void HttpTransport::applyTrust(QNetworkRequest &request)
{
    // Without test authorities the request keeps Qt's default TLS configuration.
    if (!TransportPolicy::testAuthorities().isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(TransportPolicy::testAuthorities());
        request.setSslConfiguration(tls);
    }
}


QUrl HttpTransport::resolve(const QString &pathOrUrl, const QList<QPair<QString, QString>> &query) const
{
    const QUrl given(pathOrUrl);
    // The scheme decides: an address with one is used as it stands, anything else is joined to the
    // base as plain text, so the slash between them must come from one of the two.
    QUrl url = given.scheme().isEmpty() ? QUrl(m_baseUrl + pathOrUrl) : given;
    if (!query.isEmpty()) {
        // A query already in the address is kept and the new pairs follow it: "?a=1" with b =
        // "x&y" gives "a=1&b=x%26y". Encoding key and value separately keeps their own "&" and "="
        // from splitting the pair.
        QString text = url.query(QUrl::FullyEncoded);
        for (const auto &[key, value] : query) {
            if (!text.isEmpty())
                text += u'&';
            text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        url.setQuery(text, QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    QUrl url = resolve(request.url, request.query);
    if (request.onChunk || request.bodyStream) {
        // A streamed body goes through curl, which costs about half of what Qt Network does per byte.
        request.url = url.toString(QUrl::FullyEncoded);
        // `url` already contains these pairs; left here, they would be stated twice.
        request.query.clear();
        if (request.json) {
            request.raw = encodedJson(*request.json);
            request.contentType = "application/json";
            request.json.reset();
        }
        co_return co_await streamOnWorker(std::move(request), m_hook, {}, m_timeouts);
    }
    // Redirects are followed here, not by Qt: Qt sends every header of the first request to the
    // new address, and the request hook (the client id for the backend's host only) must decide
    // again for each one.
    const auto manager = m_manager;
    // The loop works on copies taken before its first await, and the shared manager lives at least
    // as long as this coroutine holds it.
    const RequestHook hook = m_hook;
    const Timeouts timeouts = m_timeouts;
    // Fixed once, so redirects do not extend it. With the default receive time-out of 95 s the
    // whole chain has 190 s; a request that sets 10 s gets 20 s.
    const auto until = std::chrono::steady_clock::now() + request.deadline.value_or(2 * request.receiveTimeout.value_or(timeouts.receive));
    QList<QUrl> passed;
    for (int hop = 0;; ++hop) {
        bool redirected = false;
        HttpResponse response = co_await exchange(request, url, manager, hook, timeouts, redirected, until);
        if (!redirected) {
            response.redirectedFrom = passed;
            co_return response;
        }
        // Noted before `url` is overwritten: for A to B to C the list ends as A, B, and the
        // response's own address is C.
        passed.append(url);
        // `hop` is the number of redirects already followed, 0 at the first answer.
        url = TransportPolicy::nextHop(request, url, response, hop);
    }
}

QCoro::Task<HttpResponse> HttpTransport::exchange(HttpRequest &request, QUrl url, std::shared_ptr<QNetworkAccessManager> manager,
                                                  RequestHook hook, Timeouts timeouts, bool &redirected,
                                                  std::chrono::steady_clock::time_point until)
{
    // A request cancelled beforehand, or between two hops, ends here before anything is sent.
    if (request.cancel)
        request.cancel->checkpoint();

    // A fresh copy for each hop: what the hook adds for one address, such as the client id, does
    // not travel on to the next.
    auto headers = request.headers;
    if (hook) {
        try {
            hook(url, headers);
        } catch (...) {
            // The original exception is kept as the cause, from which userText() takes the
            // message.
            throw HttpError(HttpError::Kind::refused, errorText(std::current_exception()), std::nullopt,
                            std::current_exception());
        }
    }

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QByteArray body;
    if (request.json) {
        body = encodedJson(*request.json);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    } else if (request.raw) {
        body = *request.raw;
    }
    // The order sets the precedence: a given content type replaces "application/json", and a
    // Content-Type among the raw headers replaces both.
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto &[name, value] : headers)
        req.setRawHeader(name, value);
    applyTrust(req);

    QNetworkReply *raw = nullptr;
    if (request.method == "HEAD")
        raw = manager->head(req);
    else if (request.json || request.raw || request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
        raw = manager->sendCustomRequest(req, request.method, body); // an empty body still says "Content-Length: 0"
    else
        raw = manager->sendCustomRequest(req, request.method);

    // Becomes null if the reply is destroyed while this coroutine waits; the loop tests for that.
    QPointer<QNetworkReply> reply(raw);
    const auto receiveTimeout = request.receiveTimeout.value_or(timeouts.receive);

    // The connections below use `wake` as their context, so they end with this frame and cannot
    // call lambdas whose locals are gone.
    Wakeup wake;
    // One timer serves the phases in turn and is restarted with the time-out of each: connecting,
    // sending, then waiting for the answer.
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &wake, [&] {
        timedOut = true;
        wake.poke();
    });
    // With no body there is nothing to upload, so the end of the TLS handshake starts the receive
    // time-out directly.
    bool sent = body.isEmpty();
    const auto receiving = [&] {
        sent = true;
        deadline.start(receiveTimeout);
    };
    deadline.start(timeouts.connect);
    // However the bytes come, one a second or none, the exchange is over by `until`.
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &wake, [&] {
        timedOut = true;
        wake.poke();
    });
    // Time used by earlier hops is already taken off: 185 s into a 190 s limit leaves 5 s. Once
    // `until` has passed, the 0 makes the timer fire as soon as the event loop runs.
    overall.start(std::max(std::chrono::milliseconds(0),
                           std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())));
    QObject::connect(raw, &QNetworkReply::encrypted, &wake, [&] { deadline.start(sent ? receiveTimeout : timeouts.send); });
    QObject::connect(raw, &QNetworkReply::uploadProgress, &wake, [&](qint64 done, qint64 total) {
        // Progress restarts the full send time-out, so a slow upload fails on a long silence or at
        // `until`, not on its length. The last byte switches to the receive time-out.
        if (total > 0 && done >= total)
            receiving();
        else
            deadline.start(timeouts.send);
    });
    QObject::connect(raw, &QNetworkReply::requestSent, &wake, receiving);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &wake, [&] {
        receiving();
        wake.poke();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, &wake, [&] {
        receiving();
        wake.poke();
    });
    QObject::connect(raw, &QNetworkReply::finished, &wake, &Wakeup::poke);
    QObject::connect(raw, &QObject::destroyed, &wake, &Wakeup::poke);
    // The callback refers to the local `wake`, so the subscription has to be removed on both ways
    // out, by exception and by normal end.
    const int cancelId = request.cancel ? request.cancel->subscribe([&wake] { wake.poke(); }) : 0;

    HttpResponse response;
    bool headRead = false;
    try {
        for (;;) {
            // A wake-up does not say what caused it, so each pass tests everything. Cancellation
            // comes first and wins over a time-out found in the same pass.
            if (request.cancel)
                request.cancel->checkpoint();
            if (timedOut)
                throw HttpError(HttpError::Kind::timedOut, QStringLiteral("timed out: ") + url.toDisplayString());
            if (!reply)
                throw HttpError(HttpError::Kind::noConnection, QStringLiteral("the transport was closed"));

            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Read once, as soon as the status is known, and before the body, which the next step
            // takes only after the head.
            if (!headRead && status.isValid()) {
                headRead = true;
                readHead(reply, response);
                redirected = TransportPolicy::isRedirect(request, response);
            }
            if (headRead && reply->bytesAvailable() > 0) {
                const QByteArray data = reply->readAll();
                // Tested before the piece is added, so the kept body does not grow past the limit.
                // Exactly `maxBodyBytes` still passes; one byte more throws.
                if (response.body.size() + data.size() > request.maxBodyBytes)
                    throw HttpError(HttpError::Kind::tooLarge,
                                    QStringLiteral("an answer of more than %1 bytes: ").arg(request.maxBodyBytes)
                                        + url.toDisplayString(QUrl::RemoveQuery));
                response.body += data;
                continue;
            }
            // Reached only when no bytes are waiting, so data that arrived together with the end
            // of the reply is not lost.
            if (reply->isFinished())
                break;
            co_await wake.wait();
        }
    } catch (...) {
        if (request.cancel)
            request.cancel->unsubscribe(cancelId);
        if (reply) {
            // Disconnected first because abort() emits finished(), which would poke `wake` during
            // the clean-up.
            QObject::disconnect(reply, nullptr, &wake, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        throw;
    }
    if (request.cancel)
        request.cancel->unsubscribe(cancelId);
    deadline.stop();
    overall.stop();

    const auto error = reply->error();
    const QString detail = reply->errorString();
    reply->deleteLater();
    if (isNetworkFailure(error)) {
        qCDebug(lcHttp) << "request failed:" << url.toDisplayString(QUrl::RemoveQuery) << detail;
        const auto kind = error == QNetworkReply::TimeoutError ? HttpError::Kind::timedOut : HttpError::Kind::noConnection;
        // With a head read, the body broke off: the response says how far it got.
        throw HttpError(kind, detail, headRead ? std::optional<HttpResponse>(response) : std::nullopt);
    }
    // The reply ended without a network error but never gave a status, so there is no answer to
    // return.
    if (!headRead)
        throw HttpError(HttpError::Kind::noConnection, detail.isEmpty() ? QStringLiteral("no response") : detail);
    // Must come before the status test: a 302 lies outside 200–299 and would be thrown as
    // badStatus instead of reaching the loop in send().
    if (redirected)
        co_return response;
    // The error carries the full response, body included, so a caller such as
    // ApiClient::getJsonBody can still read what the server said.
    if (!request.acceptAnyStatus && (response.status < 200 || response.status > 299))
        throw HttpError(HttpError::Kind::badStatus, QStringLiteral("HTTP %1").arg(response.status), response);
    co_return response;
}
