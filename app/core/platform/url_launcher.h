#pragma once

#include "core/platform/installable.h"

#include <QUrl>

// Opens an address with the system's handler for it. The host's plugin installs the
// implementation at start.
class UrlLauncher : public Installable<UrlLauncher> {
public:
    virtual ~UrlLauncher() = default;
    // False when no handler could be started.
    virtual bool launch(const QUrl &url) = 0;
};

extern template class Installable<UrlLauncher>;
