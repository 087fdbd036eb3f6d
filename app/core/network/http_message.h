#pragma once

#include "core/api_exception.h"
#include "core/cancel_signal.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// What an HTTP exchange is made of, whichever stack carries it (http_transport.h, worker_stream.h):
// the request, the answer, and why it failed.
struct HttpResponse {
    int status = 0;
    QUrl url;
    QList<QUrl> redirectedFrom; // the addresses that sent the request on to `url`, first to last
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // empty when the body was streamed to `onChunk`

    // The first header of that name (case-insensitive), or a null array.
    QByteArray header(const QByteArray &name) const;
};

struct HttpRequest {
    QByteArray method = "GET";
    QString url; // a full address, or a path appended to the transport's base address
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The body: a JSON value, raw bytes, or a stream of exactly `bodyLength` bytes.
    std::optional<QJsonValue> json;
    std::optional<QByteArray> raw;
    QByteArray contentType;
    std::shared_ptr<QIODevice> bodyStream;
    qint64 bodyLength = -1;

    CancelSignal::Ptr cancel;
    std::optional<std::chrono::milliseconds> receiveTimeout; // replaces the transport's
    // The whole exchange, redirects included, is over by then, however the bytes drip in. None:
    // twice the receive time-out; no limit when a body is streamed (either way).
    std::optional<std::chrono::milliseconds> deadline;
    // The most an answer kept whole may weigh (a streamed body's reader counts its own).
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    bool acceptAnyStatus = false;

    // Streaming: `onResponse` sees status and headers before any byte of the body is handed over
    // (it may await, e.g. to persist an entity tag); `onChunk` then takes the body piece by piece
    // and the response keeps none of it. Either may throw to abort the request. A streamed request
    // (either way) goes through curl on a thread of its own (worker_stream.h): `onChunk` runs
    // there, and the bytes it is given are lent for the call only.
    std::function<QCoro::Task<>(const HttpResponse &)> onResponse;
    std::function<void(const QByteArray &)> onChunk;
};

// Why a request failed. A cancelled request does not end here: it throws the signal's reason.
class HttpError : public Failure {
public:
    enum class Kind {
        timedOut,     // connect, send or receive time-out
        noConnection, // no connection, TLS failure, or the connection broke before the body ended
        refused,      // the request hook refused it; `cause` says why
        badStatus,    // a status outside 200–299; `response` carries it
        tooLarge,     // the answer is larger than the request allows
    };

    HttpError(Kind kind, QString detail, std::optional<HttpResponse> response = {}, std::exception_ptr cause = {});
    QString message() const override { return detail; }
    // What the user reads: "Conexiunea a eșuat sau serverul nu a răspuns la timp." and the like,
    // never Qt's English text (that stays in `detail`, for the diagnostics).
    QString userText() const;

    Kind kind;
    QString detail;
    std::optional<HttpResponse> response;
    std::exception_ptr cause;
};

// Runs before every request; may add headers or throw to refuse it.
using RequestHook = std::function<void(const QUrl &url, QList<QPair<QByteArray, QByteArray>> &headers)>;

struct HttpTimeouts {
    std::chrono::milliseconds connect{20'000};
    std::chrono::milliseconds receive{95'000}; // longest silence while waiting for the answer
    std::chrono::milliseconds send{240'000};
};
