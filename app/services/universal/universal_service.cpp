/*
 * Talks to the backend's "/info", "/grab" and "/upload" routes. info fetches a description of a
 * link, while grabUrl sends nothing and only builds an address for someone else to fetch.
 * uploadReferenceFile is the way in for a song reference: it checks the size, converts anything
 * not labelled MP3 inside a temporary folder, and calls itself with the result. uploadMp3 then
 * streams the file and accepts the reply only if it names a file under the backend's own "/files/"
 * path.
 */
#include "services/universal/universal_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/network/transport_policy.h"
#include "core/ordered_json.h"
#include "core/service_addresses.h"
#include "services/media/local_media_processor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {

std::optional<QString> textOf(const QJsonObject &object, const QString &key)
{
    return OrderedJson::textOf(object.value(key));
}

bool outOfBounds(qint64 size)
{
    // QFileInfo gives size 0 for a file that does not exist, so a missing file is refused along
    // with an empty one. A file of exactly maxReferenceBytes still passes.
    return size <= 0 || size > UniversalService::maxReferenceBytes;
}

} // namespace

UniversalService::UniversalService(const ServiceAddresses &addresses, FFmpegRunner *ffmpeg, std::unique_ptr<HttpTransport> http)
    : m_addresses(addresses), m_ffmpeg(ffmpeg), m_http(http ? std::move(http) : ApiClient::media())
{
}

UniversalService::~UniversalService() = default;

QCoro::Task<UniversalInfo> UniversalService::info(QString link)
{
    HttpRequest request;
    request.url = m_addresses.appApiBase + QStringLiteral("/info");
    request.query = queryAsSent({{QStringLiteral("url"), link}});
    request.receiveTimeout = std::chrono::seconds(60);
    request.maxBodyBytes = 4 * 1024 * 1024; // a description of one link
    const HttpResponse reply = co_await m_http->send(std::move(request));
    const QJsonValue body = ApiClient::decoded(reply.body);
    const QJsonObject object = body.toObject();
    const QJsonValue title = object.value(QStringLiteral("title"));
    // toObject gives an empty object for any other kind of value, so the lookup above needs no
    // check of its own. A title that is present but empty still counts as an answer; a missing or
    // null one does not.
    if (body.isObject() && !title.isUndefined() && !title.isNull()) {
        UniversalInfo found;
        found.url = link;
        found.title = textOf(object, QStringLiteral("title"));
        found.thumbnail = TransportPolicy::outsideAddress(textOf(object, QStringLiteral("thumbnail")));
        found.uploader = textOf(object, QStringLiteral("uploader"));
        co_return found;
    }
    const auto error = body.isObject() ? textOf(object, QStringLiteral("error")) : std::nullopt;
    throw ApiException(error.value_or(UniversalService::tr("Nu am putut analiza linkul.")));
}

QString UniversalService::grabUrl(const QString &link, const QString &type) const
{
    QString query;
    for (const auto &[key, value] : queryAsSent({{QStringLiteral("url"), link}, {QStringLiteral("type"), type}})) {
        if (!query.isEmpty())
            query += u'&';
        // Encoding names and values keeps a link's own separators from splitting this query: a
        // link ending in "?x=1&y=2" is sent ending in "%3Fx%3D1%26y%3D2". The encoded bytes are
        // plain ASCII, so reading them as Latin-1 loses nothing.
        query += QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return m_addresses.appApiBase + QStringLiteral("/grab?") + query;
}

QCoro::Task<QString> UniversalService::uploadReferenceFile(QString file, QString ext)
{
    // Tested before converting, so an oversized source costs no conversion. The converted file
    // passes the same test in the second call.
    if (outOfBounds(QFileInfo(file).size()))
        throw ApiException(UniversalService::tr("Referința trebuie să fie un fișier audio de maximum 200 MB."));
    if (ext.toLower() == QLatin1String("mp3"))
        co_return co_await uploadMp3(std::move(file), std::move(ext));

    // A folder of this call's own, gone afterwards whatever happens.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("sonivra-reference-XXXXXX")));
    if (!folder.isValid())
        throw FileError(folder.errorString());
    const QString converted = folder.filePath(QStringLiteral("reference.mp3"));
    LocalMediaProcessor processor(m_ffmpeg);
    LocalMediaProcessor::Options options;
    options.bitrate = 192;
    co_await processor.convert(std::move(file), converted, std::move(options));
    // Awaiting here keeps this frame, and with it the temporary folder, alive until the upload
    // ends; handing back an unawaited task would delete the MP3 first. The recursion goes one
    // level deep, because the extension is now "mp3".
    co_return co_await uploadReferenceFile(converted, QStringLiteral("mp3"));
}

QCoro::Task<QString> UniversalService::uploadMp3(QString file, QString ext)
{
    // Ownership is shared with the request, which reads from the file while it is being sent.
    auto body = std::make_shared<QFile>(file);
    const qint64 size = QFileInfo(file).size();
    if (outOfBounds(size))
        throw ApiException(UniversalService::tr("Referința depășește 200 MB."));
    if (!body->open(QIODevice::ReadOnly))
        throw FileError(body->errorString());

    HttpRequest request;
    request.method = "POST";
    request.url = m_addresses.appApiBase + QStringLiteral("/upload");
    request.query = queryAsSent({{QStringLiteral("ext"), ext}});
    request.bodyStream = body;
    request.bodyLength = size;
    request.contentType = "application/octet-stream";
    // A refusal comes back as a reply instead of an exception, which leaves the verdict to
    // ApiClient::checked.
    request.acceptAnyStatus = true;
    const HttpResponse reply = co_await m_http->send(std::move(request));
    const QJsonValue accepted = ApiClient::checked(reply);
    const QJsonValue reference = accepted.toObject().value(QStringLiteral("url"));
    if (!accepted.isObject() || !reference.isString())
        throw ApiException(UniversalService::tr("Încărcarea referinței a eșuat."));

    // Only a file of the backend's own: a relative reference (no scheme, no host) whose whole path
    // names such a file, so a reply cannot send the song service anywhere else. Its query (the
    // reference's "expires") goes with it.
    static const QRegularExpression form(QStringLiteral("^/files/[a-f0-9]{48}\\.[a-z0-9]{2,5}$"));
    const QUrl relative(reference.toString(), QUrl::StrictMode);
    // The scheme test alone would let "//other/files/…" through: it has no scheme, yet its
    // authority is "other" and its path looks right.
    if (!relative.isValid() || !relative.scheme().isEmpty() || !relative.authority().isEmpty()
        || !form.match(relative.path(QUrl::FullyEncoded)).hasMatch())
        throw ApiException(UniversalService::tr("Serverul a returnat o referință invalidă."));
    co_return m_addresses.appApiBase + reference.toString();
}
