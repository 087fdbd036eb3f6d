#include "core/platform/url_launcher.h"

namespace {
UrlLauncher *&installed()
{
    static UrlLauncher *launcher = nullptr;
    return launcher;
}
} // namespace

UrlLauncher *UrlLauncher::current() { return installed(); }

void UrlLauncher::install(UrlLauncher *launcher) { installed() = launcher; }
