// Opens addresses with the desktop's handler for them.

#include "core/platform/url_launcher.h"

#include <QDesktopServices>

namespace {

class DesktopUrlLauncher : public UrlLauncher {
public:
    // An invalid or empty address gives false without reaching the desktop; true means the request
    // was handed over, not that a page has loaded.
    bool launch(const QUrl &url) override { return url.isValid() && QDesktopServices::openUrl(url); }
};

} // namespace

struct SonivraPluginRegistrar;

extern "C" __attribute__((visibility("default"))) void sonivra_register_url_launcher(SonivraPluginRegistrar *)
{
    static DesktopUrlLauncher launcher;
    UrlLauncher::install(&launcher);
}
