// A stand-in for the UI engine on Windows, written against sonivra_engine.h: it makes a real child
// window, paints a frame, calls the first-frame callback, and logs every call it receives, in order,
// to the file named by SONIVRA_STANDIN_LOG.
//   SONIVRA_STANDIN_NO_VIEW=1     the view controller comes without a view
//   SONIVRA_STANDIN_CLOSE_MS=N    N ms after the first frame, the top-level window is asked to close

#include "sonivra_engine.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// Plays the engine's part for a Windows host and records the conversation. The host creates a
// project and a controller, takes the engine and view from it, registers a frame callback and asks
// for a redraw. That redraw posts a message to the view's window, whose procedure draws, runs the
// callback and starts the timers for the later events. The controller holds the engine and view by
// value, so pointers to either last only until the controller is destroyed. The log path comes
// from the environment, and without it the calls still work, silently.
struct SonivraProject {
    std::string dataFolder;
};
struct SonivraPluginRegistrar {
    std::string name;
};
struct SonivraEngine {
    SonivraFrameCallback frameCallback = nullptr;
    void *frameData = nullptr;
    // Held inside the engine, so a registrar handed to a plugin needs no freeing and stays at the
    // same address for the engine's lifetime.
    SonivraPluginRegistrar registrars[8];
    int registrarCount = 0;
};
struct SonivraView {
    HWND window = nullptr;
};
struct SonivraViewController {
    SonivraEngine engine;
    SonivraView view;
    HWND holder = nullptr;
    bool hasView = true;
};

namespace {

// Opens, appends and closes for each line, so lines written to the same file by other modules fall
// in call order and nothing waits in a buffer if the process ends abruptly. Binary mode keeps the
// line end a single byte.
void Log(const char *format, ...)
{
    const char *path = std::getenv("SONIVRA_STANDIN_LOG");
    if (!path)
        return;
    FILE *file = std::fopen(path, "ab");
    if (!file)
        return;
    va_list list;
    va_start(list, format);
    std::vfprintf(file, format, list);
    va_end(list);
    std::fputc('\n', file);
    std::fclose(file);
}

// Two lowercase digits per byte, high half first: the UTF-8 bytes C4 83 become "c483". The log
// line stays plain ASCII whatever the argument holds. Reading as unsigned char matters, since a
// negative char would index before the digits.
std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Utf8(const wchar_t *text)
{
    // With -1 as input length the count includes the terminator: "ab" gives 3, so the string gets
    // 2 characters and the second call puts its zero on the string's own terminator. A count of 1
    // is empty text and 0 a failure; both return an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    return out;
}

// Both timers belong to the view's window and arrive as WM_TIMER; this number in wparam tells them
// apart.
constexpr UINT_PTR closeTimer = 1;
constexpr UINT_PTR laterTimer = 2;
constexpr UINT frameMessage = WM_APP + 1;

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until the creating function has stored the pointer, so messages that arrive while the
    // window is being created must not use it unchecked.
    auto *controller = reinterpret_cast<SonivraViewController *>(GetWindowLongPtr(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also marks the area as painted; without it the system would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(7, 7, 12));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    case frameMessage:
        // A frame is drawn whether or not the window shows yet, as a real engine renders.
        if (controller && controller->engine.frameCallback) {
            HDC dc = GetDC(window);
            RECT area{};
            GetClientRect(window, &area);
            HBRUSH brush = CreateSolidBrush(RGB(7, 7, 12));
            FillRect(dc, &area, brush);
            DeleteObject(brush);
            ReleaseDC(window, dc);
            HWND root = GetAncestor(window, GA_ROOT);
            RECT outer{};
            GetWindowRect(root, &outer);
            RECT client{};
            GetClientRect(root, &client);
            wchar_t title[64] = {};
            GetWindowTextW(root, title, 64);
            // The window is logged as left, top, width, height and the client area as width x
            // height, so a rectangle from 20,20 to 1620,920 reads 20,20,1600,900.
            Log("frame root-visible=%d child=%d title=%s window=%ld,%ld,%ld,%ld client=%ldx%ld", IsWindowVisible(root) ? 1 : 0,
                GetParent(window) == root ? 1 : 0, Utf8(title).c_str(), outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top, client.right - client.left, client.bottom - client.top);
            Log("class icon=%d", GetClassLongPtr(root, GCLP_HICON) != 0 ? 1 : 0);
            // The callback fires once per registration. The slot is cleared before the call, not
            // after, so a callback that registers another one for the next frame doesn't have it
            // wiped.
            const SonivraFrameCallback callback = controller->engine.frameCallback;
            controller->engine.frameCallback = nullptr;
            callback(controller->engine.frameData);
            // Compared with root-visible in the frame line, this tells whether the window was
            // shown inside the callback: 0 there and 1 here means it was.
            Log("after-callback root-visible=%d", IsWindowVisible(root) ? 1 : 0);
            // The delay lets the host finish its start before the later events come. A close time
            // under 800 ms can end the run before they are sent.
            SetTimer(window, laterTimer, 800, nullptr);
            if (const char *close = std::getenv("SONIVRA_STANDIN_CLOSE_MS"))
                SetTimer(window, closeTimer, static_cast<UINT>(std::atoi(close)), nullptr);
        }
        return 0;
    case WM_TIMER:
        if (wparam == laterTimer) {
            KillTimer(window, laterTimer);
            HWND root = GetAncestor(window, GA_ROOT);
            // What the system sends later: a font change, and a move to a monitor of 144 DPI with
            // the rectangle it suggests.
            SendMessage(root, WM_FONTCHANGE, 0, 0);
            // A suggested window of 1600 by 900 at 20,20. SendMessage returns only when the host
            // has handled the change, so the sizes read below already include its response.
            RECT suggested{20, 20, 1620, 920};
            SendMessage(root, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
            RECT view{};
            GetClientRect(window, &view);
            RECT outer{};
            GetWindowRect(root, &outer);
            RECT client{};
            GetClientRect(root, &client);
            Log("after-dpi window=%ld,%ld,%ld,%ld client=%ldx%ld view=%ldx%ld", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top, client.right - client.left, client.bottom - client.top, view.right - view.left,
                view.bottom - view.top);
        }
        if (wparam == closeTimer) {
            KillTimer(window, closeTimer);
            Log("closing");
            // Posted rather than sent, so this procedure returns before the host handles the close
            // and possibly destroys this very window and its controller.
            PostMessage(GetAncestor(window, GA_ROOT), WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_SETFOCUS:
        Log("view-focus");
        return 0;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

} // namespace

extern "C" {

// The caller owns the result and gives it back through sonivra_project_destroy. The folder must
// not be null, as it is copied into a std::string.
SonivraProject *sonivra_project_create(const char *data_folder)
{
    Log("project %s", data_folder);
    return new SonivraProject{data_folder};
}

void sonivra_project_set_entry_arguments(SonivraProject *, int count, const char *const *arguments)
{
    Log("arguments %d", count);
    for (int i = 0; i < count; ++i)
        Log("argument %s", Hex(arguments[i]).c_str());
}

void sonivra_project_destroy(SonivraProject *project)
{
    Log("project-destroyed");
    delete project;
}

// The project is ignored and no pointer to it is kept, so it may be destroyed as soon as this
// returns.
SonivraViewController *sonivra_view_controller_create(int width, int height, const SonivraProject *)
{
    Log("controller %dx%d", width, height);
    auto *controller = new SonivraViewController;
    // The variable's presence is what counts, so even "0" selects this case. No window is made,
    // and both handles stay null for the later functions to check.
    if (std::getenv("SONIVRA_STANDIN_NO_VIEW")) {
        controller->hasView = false;
        return controller;
    }
    WNDCLASSW view{};
    view.lpfnWndProc = ViewProc;
    view.hInstance = GetModuleHandle(nullptr);
    view.lpszClassName = L"SonivraStandInView";
    view.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassW(&view);
    // The view is born inside a hidden holder; the host makes it its own child.
    controller->holder = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    // WS_VISIBLE has no effect on screen while the holder is hidden, but lets the view appear with
    // its new parent without a separate show.
    controller->view.window = CreateWindowW(L"SonivraStandInView", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                            controller->holder, nullptr, GetModuleHandle(nullptr), nullptr);
    SetWindowLongPtr(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

SonivraEngine *sonivra_view_controller_get_engine(SonivraViewController *controller) { return &controller->engine; }

SonivraView *sonivra_view_controller_get_view(SonivraViewController *controller)
{
    return controller->hasView ? &controller->view : nullptr;
}

// Returning false leaves the message unhandled, so the host carries on with its own processing.
bool sonivra_view_controller_handle_top_level_window_proc(SonivraViewController *, void *, unsigned int message,
                                                          uintptr_t, intptr_t, intptr_t *)
{
    if (message == WM_FONTCHANGE)
        Log("top-level-font-change");
    return false;
}

// Only posts the request: the frame is drawn once the message loop runs, never inside this call.
// If no callback is registered by then, the message does nothing.
void sonivra_view_controller_force_redraw(SonivraViewController *controller)
{
    Log("force-redraw");
    if (controller->view.window)
        PostMessage(controller->view.window, frameMessage, 0, 0);
}

void sonivra_view_controller_destroy(SonivraViewController *controller)
{
    Log("controller-destroyed");
    // DestroyWindow calls the view's procedure before it returns, and that reads the controller,
    // so the delete must come last. The holder is destroyed separately because a view moved to
    // another parent no longer goes with it.
    if (controller->view.window)
        DestroyWindow(controller->view.window);
    if (controller->holder)
        DestroyWindow(controller->holder);
    delete controller;
}

uintptr_t sonivra_view_get_native_handle(SonivraView *view) { return reinterpret_cast<uintptr_t>(view->window); }

SonivraPluginRegistrar *sonivra_engine_get_registrar_for_plugin(SonivraEngine *engine, const char *plugin_name)
{
    Log("registrar %s", plugin_name);
    // Slots are handed out in turn and wrap after eight, so a ninth request gets the first slot
    // again and renames it.
    SonivraPluginRegistrar &registrar = engine->registrars[engine->registrarCount++ % 8];
    registrar.name = plugin_name;
    return &registrar;
}

// There is a single slot: a second registration before the frame replaces the first. The user data
// is passed back untouched and must stay valid until the callback runs.
void sonivra_engine_set_next_frame_callback(SonivraEngine *engine, SonivraFrameCallback callback, void *user_data)
{
    Log("next-frame-callback");
    engine->frameCallback = callback;
    engine->frameData = user_data;
}

void sonivra_engine_reload_system_fonts(SonivraEngine *) { Log("reload-fonts"); }

// The monitor handle is ignored; the answer is the horizontal DPI of the whole screen, 96 at
// normal scaling.
unsigned int sonivra_desktop_get_dpi_for_monitor(void *)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    Log("dpi %d", dpi);
    return static_cast<unsigned int>(dpi);
}

void sonivra_engine_resync_output_streams(void) { Log("resync-output-streams"); }

} // extern "C"
