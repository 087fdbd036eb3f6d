#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/network/http_transport.h"
#include "core/network/worker_stream.h"
#include "core/ordered_json.h"
#include "core/service_addresses.h"
#include "services/downloads/transfer_fetch.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

QString sourceChanged() { return TransferFetch::tr("Sursa s-a schimbat. Anulează și descarcă din nou."); }
QString tooLarge() { return TransferFetch::tr("Fișierul depășește limita de 1 GB."); }
// Of a converted download's bar: the server's conversion, before its file comes.
constexpr double conversionShare = 0.5;

double percentOf(const QJsonValue &value)
{
    // The percentage may come as a number or as text: 42.5 and "42.5" both give 42.5, and anything
    // else counts as 0 rather than failing the job.
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().toDouble(&ok);
    return ok ? parsed : 0.0;
}

// What the look at the head and the body touch, owned by them: a pause while the look awaits
// the store ends the fetch, and the look finishes after it.
struct Body {
    explicit Body(const QString &path) : file(path) {}
    QFile file;
    qint64 offset = 0;
    qint64 received = 0; // as far as the caller's thread has heard
    qint64 total = -1;
    qint64 room = 0; // bytes the body may still bring
};

// Whether the answer is the bytes asked for; the part file opened for them, the entity tag kept.
QCoro::Task<> lookAtHead(std::shared_ptr<Body> body, TransferAttempt attempt, qint64 maxFileBytes,
                         HttpResponse response)
{
    if (response.status == 206) {
        const QByteArray range = response.header("content-range");
        if (!range.startsWith("bytes " + QByteArray::number(body->offset) + '-')
            || QString::fromUtf8(response.header("etag")) != attempt.transfer().etag.value_or(QString()))
            throw ApiException(sourceChanged());
    } else {
        body->offset = 0; // the whole content comes again
    }
    const QByteArray type = response.header("content-type");
    if (type.contains("json") || type.contains("text/html"))
        throw ApiException(TransferFetch::tr("Sursa a returnat o eroare în locul fișierului media."));
    bool known = false;
    const qint64 length = response.header("content-length").toLongLong(&known);
    if (known && length > maxFileBytes - body->offset) {
        // Said at once, not after a gigabyte; and a part that can never be finished goes.
        QFile::remove(body->file.fileName());
        attempt.setEtag(std::nullopt);
        throw ApiException(tooLarge());
    }
    // Emptied before the new entity tag is stored: a crash in between must never leave old
    // bytes standing under the new tag.
    const auto mode = body->offset < 1 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
    if (!body->file.open(mode | QIODevice::Unbuffered)) // what progress reports is on disk
        throw FileError(body->file.errorString());
    const QByteArray etag = response.header("etag");
    attempt.setEtag(etag.isNull() ? std::nullopt : std::optional<QString>(QString::fromUtf8(etag)));
    co_await attempt.persist();
    body->total = known && length >= 1 ? length + body->offset : -1;
    body->received = body->offset;
    body->room = maxFileBytes - body->offset;
}

} // namespace

QCoro::Task<QString> TransferFetch::source(TransferAttempt attempt, std::optional<QString> sourceUrl) const
{
    const Transfer *t = &attempt.transfer(); // as it is at each step: the attempt's setters change it
    const CancelSignal::Ptr signal = attempt.cancellation();
    const QUrl link(sourceUrl.value_or(t->url));
    const QString appApiBase = m_addresses.appApiBase;
    const QString path = link.path();
    if (link.host() != QUrl(appApiBase).host() || !(path.endsWith(QLatin1String("/grab")) || path.endsWith(QLatin1String("/ytmp3"))))
        co_return QString(t->url); // QCoro 0.8 moves from an lvalue given to co_return

    if (!t->remoteId) {
        HttpRequest start;
        start.method = "POST";
        start.url = appApiBase + QStringLiteral("/grab/start");
        for (const auto &[key, value] : QUrlQuery(link).queryItems(QUrl::FullyDecoded))
            start.query.append({key, value});
        if (path.endsWith(QLatin1String("/ytmp3")))
            start.query.append({QStringLiteral("type"), QStringLiteral("audio")});
        start.cancel = signal;
        const HttpResponse reply = co_await m_http.send(std::move(start));
        const QJsonValue id = ApiClient::checked(reply).toObject().value(QStringLiteral("id"));
        if (!id.isString() || id.toString().isEmpty())
            throw ApiException(TransferFetch::tr("Conversie eșuată."));
        attempt.setRemoteId(id.toString());
        co_await attempt.persist();
    }

    const auto deadline = m_limits.now() + m_limits.conversionDeadline;
    while (m_limits.now() < deadline) {
        attempt.checkpoint();
        HttpRequest status;
        status.url = appApiBase + QStringLiteral("/grab/status");
        status.query = {{QStringLiteral("id"), *t->remoteId}};
        status.cancel = signal;
        HttpResponse reply;
        try {
            reply = co_await m_http.send(std::move(status));
        } catch (const HttpError &error) {
            if (error.response && error.response->status == 404) {
                // The server no longer knows the job: the next attempt starts afresh.
                attempt.setRemoteId(std::nullopt);
                attempt.setEtag(std::nullopt);
            }
            throw;
        }
        const QJsonObject job = ApiClient::decoded(reply.body).toObject();
        const QString state = job.value(QStringLiteral("state")).toString();
        // A job that ended badly is forgotten even when its reply carries an "error" (which the
        // reply check would turn into a failure first): the next attempt must start a new job.
        if (state == QLatin1String("error") || state == QLatin1String("cancelled")) {
            attempt.setRemoteId(std::nullopt);
            const QJsonValue error = job.value(QStringLiteral("error"));
            throw ApiException(OrderedJson::textOf(error).value_or(TransferFetch::tr("Conversie eșuată.")));
        }
        ApiClient::checked(reply);
        if (state == QLatin1String("done"))
            co_return appApiBase + QStringLiteral("/grab/file?id=") + QString::fromLatin1(QUrl::toPercentEncoding(*t->remoteId));
        attempt.progress(std::clamp(percentOf(job.value(QStringLiteral("percent"))) / 100, 0.0, 1.0) * conversionShare);
        co_await cancellableDelay(m_limits.pollInterval, signal);
    }
    throw ApiException(TransferFetch::tr("Conversia durează prea mult. Poți relua din Descărcări."));
}

QCoro::Task<> TransferFetch::download(TransferAttempt attempt, QString address, double progressScale, int resumes) const
{
    const Transfer *t = &attempt.transfer(); // as it is at each step: the attempt's setters change it
    const QString partPath = t->part.value_or(QString());
    qint64 offset = QFileInfo::exists(partPath) ? QFileInfo(partPath).size() : 0;
    if (!t->etag)
        offset = 0; // bytes of unknown origin are never trusted
    attempt.enter(TransferState::downloading);

    HttpRequest request;
    request.url = address;
    if (offset > 0)
        request.headers = {{"Range", "bytes=" + QByteArray::number(offset) + '-'}, {"If-Range", t->etag->toUtf8()}};
    request.cancel = attempt.cancellation();
    request.receiveTimeout = m_limits.downloadReceiveTimeout;

    const auto body = std::make_shared<Body>(partPath);
    body->offset = offset;
    body->room = m_limits.maxFileBytes;
    const qint64 maxFileBytes = m_limits.maxFileBytes;
    bool resumeRefused = false;
    bool broken = false;
    request.onResponse = [body, t, attempt, maxFileBytes](const HttpResponse &response) -> QCoro::Task<> {
        return lookAtHead(body, attempt, maxFileBytes, response);
    };
    // The body is written on the fetch's own thread; this thread hears how far it got.
    request.onChunk = [body](const QByteArray &chunk) {
        body->room -= chunk.size();
        if (body->room < 0)
            throw ApiException(tooLarge());
        if (body->file.write(chunk) != chunk.size())
            throw FileError(body->file.errorString());
    };
    // The file of a conversion fills the rest of the bar its conversion began: it never goes back.
    const QUrl fileAddress(address);
    const bool converted = fileAddress.host() == QUrl(m_addresses.appApiBase).host()
        && fileAddress.path().endsWith(QLatin1String("/grab/file"));
    const double from = converted ? std::min(conversionShare, progressScale) : 0.0;
    const auto onProgress = [body, attempt, progressScale, from](qint64 bodyBytes) {
        body->received = body->offset + bodyBytes;
        attempt.progress(body->total > 0 ? from + double(body->received) / double(body->total) * (progressScale - from) : -1.0);
    };
    try {
        co_await streamOnWorker(std::move(request), ApiClient::mediaRule(), onProgress);
    } catch (const HttpError &error) {
        const bool dropped = error.kind == HttpError::Kind::noConnection || error.kind == HttpError::Kind::timedOut;
        if (dropped && error.response && t->etag && body->received > body->offset && resumes > 0) {
            broken = true;
        } else if (offset > 0 && error.kind == HttpError::Kind::badStatus && error.response && error.response->status == 416) {
            // Asked for the bytes after a part that already holds them all: start over rather
            // than fail the same way on every resume.
            attempt.setEtag(std::nullopt);
            resumeRefused = true;
        } else {
            throw;
        }
    }
    QFile &file = body->file;
    if (resumeRefused || broken) {
        file.close();
        co_await download(attempt, address, progressScale, broken ? resumes - 1 : resumes);
        co_return;
    }
    if (!file.flush())
        throw FileError(file.errorString());
    file.close();
    if (body->received == 0 || (body->total > 0 && body->received != body->total))
        throw ApiException(TransferFetch::tr("Fișier incomplet. Reia descărcarea."));
}
