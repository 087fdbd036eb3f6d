// vemra.exe: the program the user starts on Windows. It owns the window and the message loop,
// starts the UI engine with the application module and registers the platform plugins.

#include "main_window.h"
#include "sonivra_engine.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// UTF-16 to UTF-8; an argument with an invalid character becomes the empty text.
std::string Utf8FromUtf16(const wchar_t *text)
{
    if (!text)
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string converted(static_cast<size_t>(length - 1), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, converted.data(), length, nullptr, nullptr) == 0)
        return std::string();
    return converted;
}

// The command line split by the system's rules, without the program's path.
std::vector<std::string> CommandLineArguments()
{
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!words)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8FromUtf16(words[i]));
    LocalFree(words);
    return arguments;
}

// Output goes to the console that started us; under a debugger without one, to a new console.
void AttachConsoleForOutput()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (AllocConsole()) {
        FILE *unused = nullptr;
        if (freopen_s(&unused, "CONOUT$", "w", stdout) == 0)
            _dup2(_fileno(stdout), 1);
        if (freopen_s(&unused, "CONOUT$", "w", stderr) == 0)
            _dup2(_fileno(stderr), 2);
        std::ios::sync_with_stdio();
        sonivra_engine_resync_output_streams();
    }
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    AttachConsoleForOutput();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    SonivraProject *project = sonivra_project_create("data");
    const std::vector<std::string> arguments = CommandLineArguments();
    std::vector<const char *> pointers;
    for (const auto &argument : arguments)
        pointers.push_back(argument.c_str());
    sonivra_project_set_entry_arguments(project, static_cast<int>(pointers.size()), pointers.data());

    int code = EXIT_FAILURE;
    {
        MainWindow window(project);
        if (window.Create(L"vemra", Point{10, 10}, Size{1280, 720})) {
            window.SetQuitOnClose(true);
            MSG message;
            while (GetMessage(&message, nullptr, 0, 0)) {
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
            code = EXIT_SUCCESS;
        }
    }
    sonivra_project_destroy(project);
    CoUninitialize();
    return code;
}
