// A top-level Win32 window that hosts one child content window (the engine's view). The process
// counts the live window objects; the window class is registered with the first window and
// unregistered once the last window object is gone.
#pragma once

#include <windows.h>

#include "window_geometry.h"

#include <string>

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Makes the window, hidden, at `origin` and `size` in logical pixels scaled by the DPI of the
    // monitor nearest to `origin`; the answer of OnCreate is the result.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    bool Show();
    void Destroy();
    void SetChildContent(HWND content);
    void SetQuitOnClose(bool quitOnClose) { quit_on_close_ = quitOnClose; }
    RECT GetClientArea() const;
    HWND GetHandle() const { return window_handle_; }

    static int LiveWindowCount() { return live_windows_; }

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window *GetThisFromHandle(HWND window) noexcept;
    static void UnregisterClassWhenUnused();
    static void ApplyTitleBarTheme(HWND window);

    static int live_windows_;
    static bool class_registered_;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
    bool quit_on_close_ = false;
};
