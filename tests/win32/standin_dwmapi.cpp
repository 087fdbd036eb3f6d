// A stand-in for the desktop window manager's library, found beside the program before the
// system's: it logs the window attributes the program sets.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    const char *path = std::getenv("SONIVRA_STANDIN_LOG");
    if (FILE *file = path ? std::fopen(path, "ab") : nullptr) {
        const unsigned long number = size >= sizeof(DWORD) ? *static_cast<const DWORD *>(value) : 0;
        std::fprintf(file, "dwm-attribute %lu %lu\n", static_cast<unsigned long>(attribute), number);
        std::fclose(file);
    }
    return S_OK;
}
