// Starts vemra.exe beside it the way Windows would, with a command line no Unix shell can give:
// a non-ASCII argument, one holding a lone UTF-16 surrogate, and a plain one. Ends with its code.

#include <windows.h>

#include <string>

int wmain()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self);
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"vemra.exe";
    std::wstring line = L"\"" + program + L"\" \"\u0103\u00ee\u0219 \u0163\" a";
    line += wchar_t(0xD800);
    line += L"b plain";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 100;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 101;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
