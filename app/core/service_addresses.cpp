/*
 * Builds the set of service addresses from the build's configuration macros: two are joined from a
 * backend host, the rest are taken over whole.
 */
#include "core/service_addresses.h"

#include "service_addresses_config.h"

ServiceAddresses ServiceAddresses::built()
{
    return forBackendHost(QStringLiteral(SONIVRA_BACKEND_HOST));
}

ServiceAddresses ServiceAddresses::forBackendHost(const QString &host)
{
    ServiceAddresses a;
    // The path is appended as it is, so `host` must not end in a slash.
    a.appApiBase = host + QStringLiteral("/app/api");
    a.legacyApiBase = host + QStringLiteral("/app/legacy");
    a.lyricsWorkerBase = QStringLiteral(SONIVRA_LYRICS_WORKER_BASE);
    a.tiktokResolverBase = QStringLiteral(SONIVRA_TIKTOK_RESOLVER_BASE);
    a.syncedLyricsSearchUrl = QStringLiteral(SONIVRA_SYNCED_LYRICS_SEARCH_URL);
    a.productSiteUrl = QStringLiteral(SONIVRA_PRODUCT_SITE_URL);
    a.ytDlpReleaseBase = QStringLiteral(SONIVRA_YT_DLP_RELEASE_BASE);
    return a;
}
