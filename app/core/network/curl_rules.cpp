/*
 * Puts the request rules on one curl handle, stopping at the first option curl refuses and
 * returning its name. A handle for which a name comes back is only partly set up.
 */
#include "core/network/curl_rules.h"

std::optional<QString> holdToRules(CURL *easy, CurlSetopt setopt, const QByteArray &proxy, const QByteArray &authorities,
                                   curl_prereq_callback connected, void *hop)
{
    // The older bit mask is tried only when the newer option is refused.
    if (setopt(easy, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK && setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTPS)) != CURLE_OK)
        return QStringLiteral("protocols");
    if (setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) != CURLE_OK)
        return QStringLiteral("redirects");
    if (setopt(easy, CURLOPT_PROXY, proxy.constData()) != CURLE_OK)
        return QStringLiteral("proxy");
    if (!authorities.isEmpty()) {
        // CURL_BLOB_COPY makes curl take its own copy, so `authorities` need not outlive this
        // call.
        curl_blob blob{const_cast<char *>(authorities.constData()), size_t(authorities.size()), CURL_BLOB_COPY};
        // A TLS library without folders of authorities (Schannel) has no such folder to forget.
        const CURLcode folder = setopt(easy, CURLOPT_CAPATH, static_cast<char *>(nullptr));
        if (setopt(easy, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK
            || setopt(easy, CURLOPT_CAINFO, static_cast<char *>(nullptr)) != CURLE_OK
            || (folder != CURLE_OK && folder != CURLE_NOT_BUILT_IN))
            return QStringLiteral("authorities");
    }
    // curl keeps `hop` as a bare pointer, so it must stay valid for the whole transfer.
    if (setopt(easy, CURLOPT_PREREQFUNCTION, connected) != CURLE_OK || setopt(easy, CURLOPT_PREREQDATA, hop) != CURLE_OK)
        return QStringLiteral("connection time");
    return std::nullopt;
}
