#pragma once

#include <QString>

// The addresses of every service the application talks to: fixed settings of the build.
struct ServiceAddresses {
    QString appApiBase;       // backend host + "/app/api"
    QString legacyApiBase;    // backend host + "/app/legacy"
    QString lyricsWorkerBase;
    QString tiktokResolverBase;
    QString syncedLyricsSearchUrl;
    QString productSiteUrl;
    QString ytDlpReleaseBase; // the current yt-dlp release's files

    // The process's addresses (made in the composition root, reached from there only): as built
    // unless a test pointed them elsewhere.
    static const ServiceAddresses &current();
    // The addresses the build names.
    static ServiceAddresses built();
    // The addresses a backend on `host` (scheme, host and port) would have, the others as built.
    static ServiceAddresses forBackendHost(const QString &host);

    // Tests point the application at their local server; nothing else may change them.
    static void overrideForTests(const ServiceAddresses &addresses);
};
