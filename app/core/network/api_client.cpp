/*
 * Gives backend requests the installation id and turns replies into JSON or an ApiException the
 * user can read. initialize() fills two process-wide values, the id and the backend's addresses,
 * and backendRule reads them again for each request. A transport from media() may therefore be
 * built before initialize() has run; its requests go without the id until then. A JSON call passes
 * from getJson through getJsonBody to the transport, then through checked() and decoded().
 */
#include "core/network/api_client.h"

#include "core/api_exception.h"
#include "core/preferences.h"
#include "core/service_addresses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString &storedClientId()
{
    static QString id;
    return id;
}

const QString clientIdKey = QStringLiteral("clientId");

// The backend whose requests carry the client id; none until the id is loaded.
const ServiceAddresses *&idBackend()
{
    // Only the pointer is kept, so the addresses given to initialize() must stay alive while
    // requests are made.
    static const ServiceAddresses *addresses = nullptr;
    return addresses;
}

void backendRule(const QUrl &url, QList<QPair<QByteArray, QByteArray>> &headers)
{
    // This test comes before the look at the backend, so plain HTTP is refused even when
    // initialize() has not run. The transport catches the exception and keeps it as the cause of a
    // `refused` HttpError.
    if (url.scheme() != QLatin1String("https"))
        throw ApiException(ApiClient::tr("Conexiunea necesită HTTPS."));
    const ServiceAddresses *addresses = idBackend();
    if (!addresses)
        return;
    const QString host = url.host();
    // Whole host names are compared, without path or port: with a base on example.org, a request
    // to cdn.example.org gets no id.
    const bool backend = host == QUrl(addresses->appApiBase).host() || host == QUrl(addresses->legacyApiBase).host();
    if (backend && !storedClientId().isEmpty())
        headers.append({QByteArrayLiteral("X-Client-Id"), storedClientId().toLatin1()});
}

} // namespace

RequestHook ApiClient::mediaRule()
{
    return backendRule;
}

std::unique_ptr<HttpTransport> ApiClient::media(QString baseUrl)
{
    return std::make_unique<HttpTransport>(std::move(baseUrl), HttpTransport::Timeouts{}, backendRule);
}

// Paths without a scheme given to getJson are appended to the legacy base; another service needs
// its full address.
ApiClient::ApiClient(const ServiceAddresses &addresses) : m_addresses(addresses), m_http(media(addresses.legacyApiBase)) {}

QString ApiClient::clientId()
{
    return storedClientId();
}

QCoro::Task<> ApiClient::initialize(PreferencesStore &store, const ServiceAddresses &backend)
{
    // Set before the first await: requests sent while the store is being read already know the
    // backend, and the empty id keeps the header off them.
    idBackend() = &backend;
    static const QRegularExpression valid(QStringLiteral("^[a-f0-9]{32}$"));
    const auto fresh = [] {
        // Four 32-bit words are 16 bytes, so 32 lowercase hex digits, the form `valid` asks for.
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    };
    QString id;
    try {
        id = (co_await store.getString(clientIdKey)).value_or(QString());
    } catch (const StoreReadError &) {
        // The stored id may well exist: this run uses a passing one and the store keeps its own.
        storedClientId() = fresh();
        throw;
    }
    storedClientId() = id;
    // A missing key became an empty string above and fails the pattern just as a malformed id
    // does, so both are replaced.
    if (valid.match(id).hasMatch())
        co_return;
    id = fresh();
    storedClientId() = id; // used for this run even if it cannot be stored
    if (!co_await store.setString(clientIdKey, id))
        throw ApiException(ApiClient::tr("Nu pot salva identificatorul instalării."));
}

QJsonValue ApiClient::decoded(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue(QString::fromUtf8(body));
    // Wrapped in an array so that a bare value ("42", "\"ok\"") decodes as well.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    // The size test catches what only the added brackets made valid: "1,2" parses as two elements
    // and comes back as text.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QString::fromUtf8(body));
    return doc.array().first();
}

QJsonValue ApiClient::checked(const HttpResponse &response)
{
    const int status = response.status;
    const QJsonValue body = decoded(response.body);
    if (status >= 200 && status <= 299) {
        // Text, an array or an empty body with a 2xx status is accepted as it is; only an object
        // can report a failure.
        if (!body.isObject())
            return body;
        const QJsonObject object = body.toObject();
        const QJsonValue error = object.value(QStringLiteral("error"));
        const bool noError = error.isUndefined() || error.isNull();
        // A missing `success` reads as undefined, which differs from false, so it passes.
        // {"success":false} with HTTP 200 falls through to the errors below.
        if (noError && object.value(QStringLiteral("success")) != QJsonValue(false))
            return body;
    }
    const QString statusMessage = ApiClient::tr("Serverul a respins cererea (HTTP %1).").arg(status);
    // Tested before the body is looked at, so the server's own error text is not used for a 429.
    if (status == 429)
        throw ApiException(ApiClient::tr("Prea multe cereri. Reîncearcă peste un minut."));
    if (!body.isObject())
        throw ApiException(statusMessage);
    const QJsonValue error = body.toObject().value(QStringLiteral("error"));
    throw ApiException(error.isString() ? error.toString() : statusMessage);
}

QCoro::Task<QJsonValue> ApiClient::getJson(QString path, QJsonObject body, CancelSignal::Ptr cancelToken,
                                           std::optional<std::chrono::milliseconds> receiveTimeout)
{
    const QByteArray accepted = co_await getJsonBody(std::move(path), std::move(body), std::move(cancelToken), receiveTimeout);
    co_return decoded(accepted);
}

QCoro::Task<QByteArray> ApiClient::getJsonBody(QString path, QJsonObject body, CancelSignal::Ptr cancelToken,
                                               std::optional<std::chrono::milliseconds> receiveTimeout)
{
    HttpRequest request;
    request.method = "POST";
    request.url = path;
    request.json = body;
    request.cancel = cancelToken;
    request.receiveTimeout = receiveTimeout;
    request.maxBodyBytes = 4 * 1024 * 1024; // the backend's answers are small JSON texts
    HttpResponse response;
    try {
        response = co_await m_http->send(std::move(request));
    } catch (const HttpError &error) {
        // A bad status goes on to checked(), which can show the server's own error text. The other
        // kinds, a refusal by the hook included, become one connection message. A cancellation is
        // no HttpError and passes through.
        if (error.kind != HttpError::Kind::badStatus || !error.response)
            throw ApiException(ApiClient::tr("Conexiunea a eșuat sau serverul nu a răspuns la timp."));
        response = *error.response;
    }
    // Called for its exception only; the caller gets the bytes untouched.
    checked(response);
    co_return QByteArray(response.body);
}
