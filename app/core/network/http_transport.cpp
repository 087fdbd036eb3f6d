#include "core/network/http_transport.h"

#include "core/api_exception.h"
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

QList<QSslCertificate> &testAuthorities()
{
    static QList<QSslCertificate> list;
    return list;
}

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
    return wrapped.mid(1, wrapped.size() - 2);
}

void readHead(QNetworkReply *reply, HttpResponse &response)
{
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply->url();
    response.headers = reply->rawHeaderPairs();
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpError::HttpError(Kind k, QString d, std::optional<HttpResponse> r, std::exception_ptr c)
    : kind(k), detail(std::move(d)), response(std::move(r)), cause(std::move(c))
{
    setText(detail);
}

HttpTransport::HttpTransport(QString baseUrl, Timeouts timeouts, RequestHook hook)
    : m_baseUrl(std::move(baseUrl)), m_timeouts(timeouts), m_hook(std::move(hook)),
      m_manager(std::make_shared<QNetworkAccessManager>())
{
}

HttpTransport::~HttpTransport() = default;

void HttpTransport::trustOnlyForTests(const QList<QSslCertificate> &authorities)
{
    testAuthorities() = authorities;
}

void HttpTransport::applyTrust(QNetworkRequest &request)
{
    if (!testAuthorities().isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(testAuthorities());
        request.setSslConfiguration(tls);
    }
}

QString HttpError::userText() const
{
    switch (kind) {
    case Kind::refused:
        try {
            if (cause)
                std::rethrow_exception(cause);
        } catch (const Failure &reason) {
            return reason.message();
        } catch (...) {
        }
        return QStringLiteral("Conexiunea necesită HTTPS.");
    case Kind::badStatus: {
        const int status = response ? response->status : 0;
        if (status == 429)
            return QStringLiteral("Prea multe cereri. Reîncearcă peste un minut.");
        return QStringLiteral("Serverul a respins cererea (HTTP %1).").arg(status);
    }
    case Kind::tooLarge:
        return QStringLiteral("Răspunsul serverului este prea mare.");
    case Kind::timedOut:
    case Kind::noConnection:
        break;
    }
    return QStringLiteral("Conexiunea a eșuat sau serverul nu a răspuns la timp.");
}

QUrl HttpTransport::resolve(const QString &pathOrUrl, const QList<QPair<QString, QString>> &query) const
{
    const QUrl given(pathOrUrl);
    QUrl url = given.scheme().isEmpty() ? QUrl(m_baseUrl + pathOrUrl) : given;
    if (!query.isEmpty()) {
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
    // Redirects are followed here, not by Qt: Qt sends every header of the first request to the
    // new address, and the request hook (the client id for the backend's host only) must decide
    // again for each one.
    constexpr int maxRedirects = 10;
    const auto manager = m_manager;
    const RequestHook hook = m_hook;
    const Timeouts timeouts = m_timeouts;
    QUrl url = resolve(request.url, request.query);
    // A streamed body, either way, takes what its size takes; a small exchange has its deadline.
    const bool streaming = request.onChunk || request.bodyStream;
    std::optional<std::chrono::steady_clock::time_point> until;
    if (request.deadline || !streaming)
        until = std::chrono::steady_clock::now() + request.deadline.value_or(2 * request.receiveTimeout.value_or(timeouts.receive));
    for (int hop = 0;; ++hop) {
        std::optional<QUrl> redirect;
        HttpResponse response = co_await exchange(request, url, manager, hook, timeouts, redirect, until);
        if (!redirect)
            co_return response;
        if (hop >= maxRedirects)
            throw HttpError(HttpError::Kind::noConnection, QStringLiteral("too many redirects"), response);
        if (url.scheme() == QLatin1String("https") && redirect->scheme() != QLatin1String("https"))
            throw HttpError(HttpError::Kind::refused, QStringLiteral("redirect to a less safe address refused"), response,
                            std::make_exception_ptr(ApiException(QStringLiteral("Conexiunea necesită HTTPS."))));
        if (response.status == 303 || ((response.status == 301 || response.status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.json.reset();
            request.raw.reset();
            request.contentType.clear();
        }
        url = *redirect;
    }
}

QCoro::Task<HttpResponse> HttpTransport::exchange(HttpRequest &request, QUrl url, std::shared_ptr<QNetworkAccessManager> manager,
                                                  RequestHook hook, Timeouts timeouts, std::optional<QUrl> &redirect,
                                                  std::optional<std::chrono::steady_clock::time_point> until)
{
    if (request.cancel)
        request.cancel->checkpoint();

    auto headers = request.headers;
    if (hook) {
        try {
            hook(url, headers);
        } catch (...) {
            throw HttpError(HttpError::Kind::refused, errorText(std::current_exception()), std::nullopt,
                            std::current_exception());
        }
    }

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const bool streaming = static_cast<bool>(request.onChunk);
    if (streaming)
        req.setRawHeader("Accept-Encoding", "identity"); // byte offsets must mean what they say
    QByteArray body;
    if (request.json) {
        body = encodedJson(*request.json);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    } else if (request.raw) {
        body = *request.raw;
    }
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (request.bodyStream)
        req.setHeader(QNetworkRequest::ContentLengthHeader, request.bodyLength);
    for (const auto &[name, value] : headers)
        req.setRawHeader(name, value);
    applyTrust(req);

    QNetworkReply *raw = nullptr;
    if (request.method == "HEAD")
        raw = manager->head(req);
    else if (request.bodyStream)
        raw = manager->sendCustomRequest(req, request.method, request.bodyStream.get());
    else if (request.json || request.raw || request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
        raw = manager->sendCustomRequest(req, request.method, body); // an empty body still says "Content-Length: 0"
    else
        raw = manager->sendCustomRequest(req, request.method);
    if (streaming)
        raw->setReadBufferSize(1 << 20); // the socket waits while we write; memory stays flat

    QPointer<QNetworkReply> reply(raw);
    const auto receiveTimeout = request.receiveTimeout.value_or(timeouts.receive);
    const bool uploads = request.bodyStream || !body.isEmpty();

    Wakeup wake;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &wake, [&] {
        timedOut = true;
        wake.poke();
    });
    bool sent = !uploads;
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
    if (until)
        overall.start(std::max(std::chrono::milliseconds(0),
                               std::chrono::duration_cast<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now())));
    QObject::connect(raw, &QNetworkReply::encrypted, &wake, [&] { deadline.start(sent ? receiveTimeout : timeouts.send); });
    QObject::connect(raw, &QNetworkReply::uploadProgress, &wake, [&](qint64 done, qint64 total) {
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
    HttpResponse response;
    bool headRead = false;
    bool redirected = false; // the answer is a redirect this loop follows
    bool streamBody = false;
    bool bodyFlowing = false; // the head is dealt with: chunks may go straight to onChunk
    std::exception_ptr chunkFailure;
    QObject::connect(raw, &QNetworkReply::readyRead, &wake, [&] {
        receiving();
        // A streamed body is handed over right here rather than after a trip through the event
        // loop: one event per piece instead of two, which halves the cost of a fast download.
        if (bodyFlowing && !chunkFailure && !(request.cancel && request.cancel->isCancelled())) {
            try {
                request.onChunk(reply->readAll());
                return; // "finished" wakes the loop when the body is complete
            } catch (...) {
                chunkFailure = std::current_exception();
            }
        }
        wake.poke();
    });
    QObject::connect(raw, &QNetworkReply::finished, &wake, &Wakeup::poke);
    QObject::connect(raw, &QObject::destroyed, &wake, &Wakeup::poke);
    const int cancelId = request.cancel ? request.cancel->subscribe([&wake] { wake.poke(); }) : 0;

    try {
        for (;;) {
            if (chunkFailure)
                std::rethrow_exception(chunkFailure);
            if (request.cancel)
                request.cancel->checkpoint();
            if (timedOut)
                throw HttpError(HttpError::Kind::timedOut, QStringLiteral("timed out: ") + url.toDisplayString());
            if (!reply)
                throw HttpError(HttpError::Kind::noConnection, QStringLiteral("the transport was closed"));

            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const int code = status.toInt();
            if (!headRead && status.isValid()) {
                headRead = true;
                readHead(reply, response);
                // A streamed upload cannot be sent again: its redirect is its answer.
                redirected = !request.bodyStream && (code == 301 || code == 302 || code == 303 || code == 307 || code == 308)
                    && !response.header("location").isEmpty();
                const bool accepted = !redirected && (request.acceptAnyStatus || (code >= 200 && code <= 299));
                // A refused answer keeps its body for whoever explains the refusal.
                streamBody = streaming && accepted;
                if (streamBody && request.onResponse) {
                    co_await request.onResponse(response);
                    continue; // look again: cancellation, time-out or the reply may have changed meanwhile
                }
            }
            if (headRead && reply->bytesAvailable() > 0) {
                const QByteArray data = reply->readAll();
                if (streamBody) {
                    request.onChunk(data);
                } else {
                    if (response.body.size() + data.size() > request.maxBodyBytes)
                        throw HttpError(HttpError::Kind::tooLarge,
                                        QStringLiteral("an answer of more than %1 bytes: ").arg(request.maxBodyBytes)
                                            + url.toDisplayString(QUrl::RemoveQuery));
                    response.body += data;
                }
                continue;
            }
            bodyFlowing = headRead && streamBody;
            if (reply->isFinished())
                break;
            co_await wake.wait();
        }
    } catch (...) {
        bodyFlowing = false;
        if (request.cancel)
            request.cancel->unsubscribe(cancelId);
        if (reply) {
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
    if (!headRead)
        throw HttpError(HttpError::Kind::noConnection, detail.isEmpty() ? QStringLiteral("no response") : detail);
    if (redirected) {
        redirect = url.resolved(QUrl::fromEncoded(response.header("location")));
        co_return response;
    }
    if (!request.acceptAnyStatus && (response.status < 200 || response.status > 299))
        throw HttpError(HttpError::Kind::badStatus, QStringLiteral("HTTP %1").arg(response.status), response);
    co_return response;
}
