/*
 * Gives the linker the launcher's Installable members, which including files leave out because of
 * the extern declaration.
 */
#include "core/platform/url_launcher.h"

template class Installable<UrlLauncher>;
