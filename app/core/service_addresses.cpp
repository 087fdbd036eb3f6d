/*
 * Holds one set of service addresses for the process, built from the build's settings on first
 * use. current() and overrideForTests() work on the same object, so a reference taken earlier
 * shows the overridden values too.
 */
#include "core/service_addresses.h"

#include "service_addresses_config.h"

namespace {

ServiceAddresses &addresses()
{
    static ServiceAddresses instance = ServiceAddresses::forBackendHost(QStringLiteral(SONIVRA_BACKEND_HOST));
    return instance;
}

} // namespace

const ServiceAddresses &ServiceAddresses::current()
{
    return addresses();
}

ServiceAddresses ServiceAddresses::forBackendHost(const QString &host)
{
    ServiceAddresses a;
    a.appApiBase = host + QStringLiteral("/app/api");
    a.legacyApiBase = host + QStringLiteral("/app/legacy");
    a.lyricsWorkerBase = QStringLiteral(SONIVRA_LYRICS_WORKER_BASE);
    a.tiktokResolverBase = QStringLiteral(SONIVRA_TIKTOK_RESOLVER_BASE);
    a.syncedLyricsSearchUrl = QStringLiteral(SONIVRA_SYNCED_LYRICS_SEARCH_URL);
    a.productSiteUrl = QStringLiteral(SONIVRA_PRODUCT_SITE_URL);
    a.ytDlpReleaseBase = QStringLiteral(SONIVRA_YT_DLP_RELEASE_BASE);
    return a;
}

void ServiceAddresses::overrideForTests(const ServiceAddresses &a)
{
    addresses() = a;
}
