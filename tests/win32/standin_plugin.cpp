// A stand-in platform plugin: its registration function logs that it ran, for the order check.
// Built once per plugin, with its function's name and a label.

#include "sonivra_engine.h"

#include <cstdio>
#include <cstdlib>

extern "C" __declspec(dllexport) void SONIVRA_PLUGIN_FUNCTION(SonivraPluginRegistrar *registrar)
{
    const char *path = std::getenv("SONIVRA_STANDIN_LOG");
    if (FILE *file = path ? std::fopen(path, "ab") : nullptr) {
        std::fprintf(file, "plugin %s%s\n", SONIVRA_PLUGIN_LABEL, registrar ? "" : " without-registrar");
        std::fclose(file);
    }
}
