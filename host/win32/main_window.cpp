/*
 * Runs the engine's view inside a Win32 window. Until OnCreate has built the controller, and after
 * OnDestroy has cleared it, messages pass straight to Win32Window; in between, the controller sees
 * each one first and may answer it. Showing waits for a drawn frame, since Create leaves the
 * window hidden.
 */
#include "main_window.h"

#include "plugin_registrant.h"

bool MainWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;
    const RECT area = GetClientArea();
    controller_ = sonivra_view_controller_create(area.right - area.left, area.bottom - area.top, project_);
    // A controller without an engine or a view stays in controller_, and OnDestroy frees it later.
    if (!controller_ || !sonivra_view_controller_get_engine(controller_) || !sonivra_view_controller_get_view(controller_))
        return false;
    SonivraEngine *engine = sonivra_view_controller_get_engine(controller_);
    RegisterPlugins(engine);
    SetChildContent(reinterpret_cast<HWND>(sonivra_view_get_native_handle(sonivra_view_controller_get_view(controller_))));
    // Shown only with content, never as an empty frame.
    sonivra_engine_set_next_frame_callback(
        engine, [](void *self) { static_cast<MainWindow *>(self)->Show(); }, this);
    sonivra_view_controller_force_redraw(controller_);
    return true;
}

void MainWindow::OnDestroy()
{
    if (controller_) {
        sonivra_view_controller_destroy(controller_);
        controller_ = nullptr;
    }
    Win32Window::OnDestroy();
}

LRESULT MainWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // CreateWindowW already sends messages here, before OnCreate has made the controller.
    if (controller_) {
        intptr_t result = 0;
        if (sonivra_view_controller_handle_top_level_window_proc(controller_, window, message, wparam, lparam, &result))
            return result;
        if (message == WM_FONTCHANGE)
            sonivra_engine_reload_system_fonts(sonivra_view_controller_get_engine(controller_));
    }
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}
