/*
 * Each object owns one top-level window and gets that window's messages back through a static
 * callback. Create passes `this` to CreateWindowW, WndProc stores it in the window's user data at
 * WM_NCCREATE, and later messages go from there to the virtual MessageHandler. Destroy calls
 * OnDestroy itself and again through WM_DESTROY, so an override must bear repeated calls. The
 * window class is shared, and the count of live objects decides when it is unregistered.
 */
#include "win32_window.h"

#include "sonivra_engine.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t *windowClassName = L"SONIVRA_WINDOW";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD immersiveDarkMode = 20;

// The cast drops the fraction: 10 at a factor of 1.25 gives 12.
int Scale(int source, double factor) { return static_cast<int>(source * factor); }

// Lets the title bar follow the DPI on systems that offer it (looked up by name: older ones
// do not).
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    // Balances LoadLibraryA; `enable` must not be called after this.
    FreeLibrary(user32);
}

} // namespace

int Win32Window::live_windows_ = 0;
bool Win32Window::class_registered_ = false;

Win32Window::Win32Window() { ++live_windows_; }

Win32Window::~Win32Window()
{
    // The count drops first, so that the last object's Destroy finds it at zero and unregisters
    // the class.
    --live_windows_;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    // A repeated Create replaces the old window. On the first one this still runs OnDestroy,
    // before anything has been made.
    Destroy();
    if (!class_registered_) {
        WNDCLASSW windowClass{};
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = windowClassName;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.hInstance = GetModuleHandle(nullptr);
        windowClass.hIcon = LoadIcon(windowClass.hInstance, MAKEINTRESOURCE(101));
        windowClass.lpfnWndProc = WndProc;
        RegisterClassW(&windowClass);
        class_registered_ = true;
    }

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI counts as factor 1. At 144 DPI the factor is 1.5, and a size of 1280 by 720 becomes
    // 1920 by 1080.
    const double scale = sonivra_desktop_get_dpi_for_monitor(monitor) / 96.0;
    // WM_NCCREATE is handled inside this call, so window_handle_ is set by the time it returns and
    // OnCreate can use it.
    HWND window = CreateWindowW(windowClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, Scale(origin.x, scale),
                                Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                nullptr, GetModuleHandle(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return OnCreate();
}

// ShowWindow answers whether the window was visible before, so the first showing of a hidden
// window gives false.
bool Win32Window::Show() { return ShowWindow(window_handle_, SW_SHOWNORMAL); }

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCT *>(lparam);
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        // This has to happen during WM_NCCREATE, while the frame is being set up.
        EnableFullDpiSupportIfAvailable(window);
        self->window_handle_ = window;
    } else if (Win32Window *self = GetThisFromHandle(window)) {
        return self->MessageHandler(window, message, wparam, lparam);
    }
    // WM_NCCREATE goes on to the default handling, without which creation would stop. Messages
    // that come before it find no object and end here as well.
    return DefWindowProc(window, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so that a Destroy after the user closed the window does not destroy the
        // handle again.
        window_handle_ = nullptr;
        OnDestroy();
        UnregisterClassWhenUnused();
        if (quit_on_close_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        auto *suggested = reinterpret_cast<RECT *>(lparam);
        // The system suggests a rectangle that suits the new DPI; its edges become position and
        // size, so left 100 and right 1380 give a width of 1280.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT area = GetClientArea();
        if (child_content_)
            MoveWindow(child_content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (child_content_)
            SetFocus(child_content_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

void Win32Window::Destroy()
{
    OnDestroy();
    if (window_handle_) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    UnregisterClassWhenUnused();
}

void Win32Window::UnregisterClassWhenUnused()
{
    // Objects are counted, not open windows: the class stays while an object without a window
    // lives. Clearing the flag lets a later Create register it again.
    if (live_windows_ == 0 && class_registered_) {
        UnregisterClassW(windowClassName, nullptr);
        class_registered_ = false;
    }
}

Win32Window *Win32Window::GetThisFromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window *>(GetWindowLongPtr(window, GWLP_USERDATA));
}

void Win32Window::SetChildContent(HWND content)
{
    child_content_ = content;
    const LONG_PTR style = GetWindowLongPtr(content, GWL_STYLE);
    // The style must change from popup to child before SetParent, which does not adjust these bits
    // itself.
    SetWindowLongPtr(content, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    SetParent(content, window_handle_);
    const RECT area = GetClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(child_content_);
}

RECT Win32Window::GetClientArea() const
{
    RECT area{};
    GetClientRect(window_handle_, &area);
    return area;
}

void Win32Window::ApplyTitleBarTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // Without the registry value the title bar stays as it is. A value of 0 means dark, 1 means
    // light.
    if (read == ERROR_SUCCESS) {
        const BOOL dark = light == 0;
        DwmSetWindowAttribute(window, immersiveDarkMode, &dark, sizeof(dark));
    }
}
