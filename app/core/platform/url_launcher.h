#pragma once

#include <QUrl>

// Opens an address with the system's handler for it. The host's plugin installs the
// implementation at start.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when no handler could be started.
    virtual bool launch(const QUrl &url) = 0;

    static UrlLauncher *current();
    static void install(UrlLauncher *launcher);
};
