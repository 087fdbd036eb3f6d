#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <optional>

struct HttpRequest;
struct HttpResponse;

// What both HTTP stacks (Qt Network for exchanges, libcurl for streamed bodies) obey: whom to
// trust, which proxy to go through, which redirect to follow. Decided here and nowhere else.
namespace TransportPolicy {

constexpr int maxRedirects = 10;

// The authorities a request trusts: the system's store, or only the tests' own throw-away one.
void trustOnlyForTests(const QList<QSslCertificate> &authorities);
const QList<QSslCertificate> &testAuthorities();
// The tests' authorities as PEM text; empty when the system's store applies.
QByteArray testAuthoritiesPem();

// The proxy a request to `target` goes through, from the desktop's usual variables the way curl
// reads them: `https_proxy` (or `HTTPS_PROXY`, then `all_proxy`/`ALL_PROXY`) unless `no_proxy`
// (or `NO_PROXY`) names the host, one of its parent domains, or "*"; never for this machine
// (localhost, loopback addresses), as Qt Network decides on its own. Only http:// and socks5://
// proxies (socks5h:// too) are spoken; none for any other scheme. No value: a direct connection.
std::optional<QUrl> proxyFor(const QUrl &target);
// Makes every Qt Network request of the process follow `proxyFor` (once; later calls do nothing).
void applyToQt();

// An address from outside (a server's answer, a page) for something the program loads, such
// as a picture: kept only when it is HTTPS with a host. Qt's image loader reads "file:" and
// "qrc:" itself, past the network's rules, so nothing else may reach it.
std::optional<QString> outsideAddress(const std::optional<QString> &address);

// Whether this answer is a redirect to follow: a streamed upload cannot be sent again, so its
// redirect is its answer.
bool isRedirect(const HttpRequest &request, const HttpResponse &response);
// The address of the next hop after `response` (a redirect) to `request` sent to `from`, after
// `hop` hops: throws an HttpError when it may not be followed (too many, or to plain HTTP from
// HTTPS), and turns the request into a GET where the status says so.
QUrl nextHop(HttpRequest &request, const QUrl &from, const HttpResponse &response, int hop);

} // namespace TransportPolicy
