/*
 * Keeps one process-wide list of test certificates, picks a proxy from the environment variables
 * and judges redirects. The curl worker calls `proxyFor` itself for each hop, while Qt Network
 * reaches it through `PolicyProxies` once `applyToQt` has run. The variables are read anew at each
 * call. `isRedirect` has to come before `nextHop`, which takes a redirect status and a Location
 * for granted and rewrites the request the caller sends next.
 */
#include "core/network/transport_policy.h"

#include "core/api_exception.h"
#include "core/network/http_message.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <mutex>

namespace {

// No lock guards the list, so it has to be set before requests on other threads read it.
QList<QSslCertificate> &authorities()
{
    static QList<QSslCertificate> list;
    return list;
}

// The lower-case name wins; one set to nothing counts as unset and falls through to the upper-case
// one.
QString variable(const char *lower, const char *upper)
{
    const QString value = qEnvironmentVariable(lower);
    return value.isEmpty() ? qEnvironmentVariable(upper) : value;
}

bool bypassed(const QString &host)
{
    const QString name = host.toLower();
    for (QString entry : variable("no_proxy", "NO_PROXY").split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        // The added dot keeps matches on whole labels: "example.com" covers "api.example.com" but
        // not "myexample.com".
        if (!entry.isEmpty() && (name == entry || name.endsWith(u'.' + entry)))
            return true;
    }
    return false;
}

class PolicyProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        QUrl target = query.url();
        // A query made from a host name alone carries no URL, so one is rebuilt for `proxyFor`,
        // which needs a scheme and a host. A tag other than "https" therefore ends in a direct
        // connection.
        if (target.isEmpty()) {
            target.setScheme(query.protocolTag().isEmpty() ? QStringLiteral("https") : query.protocolTag());
            target.setHost(query.peerHostName());
        }
        const std::optional<QUrl> proxy = TransportPolicy::proxyFor(target);
        if (!proxy)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const bool socks = proxy->scheme().startsWith(QLatin1String("socks5"));
        QNetworkProxy chosen(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, proxy->host(),
                             quint16(proxy->port(1080)), proxy->userName(), proxy->password());
        if (proxy->scheme() == QLatin1String("socks5")) // names are looked up here, as curl does
            chosen.setCapabilities(chosen.capabilities() & ~QNetworkProxy::HostNameLookupCapability);
        return {chosen};
    }
};

} // namespace

namespace TransportPolicy {

void trustOnlyForTests(const QList<QSslCertificate> &list)
{
    authorities() = list;
}

const QList<QSslCertificate> &testAuthorities()
{
    return authorities();
}

QByteArray testAuthoritiesPem()
{
    QByteArray pem;
    for (const QSslCertificate &certificate : authorities())
        pem += certificate.toPem();
    return pem;
}

std::optional<QUrl> proxyFor(const QUrl &target)
{
    // Qt Network never sends the machine's own services through a proxy, nor does curl here.
    const QString host = target.host();
    const QHostAddress address(host);
    const bool loopback = host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) || address.isLoopback();
    if (target.scheme() != QLatin1String("https") || loopback || bypassed(host))
        return std::nullopt;
    QString text = variable("https_proxy", "HTTPS_PROXY");
    if (text.isEmpty())
        text = variable("all_proxy", "ALL_PROXY");
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Without a scheme, "proxy.lan:3128" would parse with "proxy.lan" as its scheme and no host.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    QUrl proxy(text);
    static const QStringList spoken{QStringLiteral("http"), QStringLiteral("socks5"), QStringLiteral("socks5h")};
    if (!proxy.isValid() || proxy.host().isEmpty() || !spoken.contains(proxy.scheme()))
        return std::nullopt;
    if (proxy.port() < 0)
        proxy.setPort(1080); // curl's default for a proxy without one
    return proxy;
}

void applyToQt()
{
    static std::once_flag once;
    // Qt takes ownership of the factory and deletes the one it replaces, hence a single
    // installation.
    std::call_once(once, [] { QNetworkProxyFactory::setApplicationProxyFactory(new PolicyProxies); });
}

std::optional<QString> outsideAddress(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it, since the caller gets
    // back the original text, not the parsed form.
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return address;
}

bool isRedirect(const HttpRequest &request, const HttpResponse &response)
{
    const int code = response.status;
    return !request.bodyStream && (code == 301 || code == 302 || code == 303 || code == 307 || code == 308)
        && !response.header("location").isEmpty();
}

QUrl nextHop(HttpRequest &request, const QUrl &from, const HttpResponse &response, int hop)
{
    // `hop` counts from 0, so hops 0 to 9 are followed and the eleventh redirect throws.
    if (hop >= maxRedirects)
        throw HttpError(HttpError::Kind::noConnection, QStringLiteral("too many redirects"), response);
    // A relative Location takes its scheme and host from `from`, so the HTTPS check has to look at
    // the resolved address.
    const QUrl to = from.resolved(QUrl::fromEncoded(response.header("location")));
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        throw HttpError(HttpError::Kind::refused, QStringLiteral("redirect to a less safe address refused"), response,
                        std::make_exception_ptr(ApiException(QCoreApplication::translate("Network", "Conexiunea necesită HTTPS."))));
    // A POST answered by 302 becomes a GET; a PUT answered by 302, or anything answered by 307 or
    // 308, keeps its method and body.
    if (response.status == 303 || ((response.status == 301 || response.status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.json.reset();
        // The curl side sends `raw` whatever the method, so a body left here would go out with the
        // GET.
        request.raw.reset();
        request.contentType.clear();
    }
    return to;
}

} // namespace TransportPolicy
