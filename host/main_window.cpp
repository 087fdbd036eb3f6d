/*
 * Ties one engine view controller to the life of the native window. OnCreate builds it at the
 * client size, connects the plugins and the incoming share, and embeds its view; MessageHandler
 * offers it messages before the base class. These methods and OnDestroy share controller_, whose
 * null value means that there is no engine to talk to.
 */
#include "main_window.h"

#include "plugin_registrant.h"

bool MainWindow::OnCreate()
{
    if (!NativeWindow::OnCreate())
        return false;
    const Size area = GetClientArea();
    controller_ = sonivra_view_controller_create(area.width, area.height, project_);
    if (!controller_ || !sonivra_view_controller_get_engine(controller_) || !sonivra_view_controller_get_view(controller_))
        return false;
    SonivraEngine *engine = sonivra_view_controller_get_engine(controller_);
    RegisterPlugins(engine);
    if (incoming_)
        incoming_->Attach(engine);
    SetChildContent(sonivra_view_get_native_handle(sonivra_view_controller_get_view(controller_)));
    // Shown only with content, never as an empty frame.
    sonivra_engine_set_next_frame_callback(
        engine, [](void *self) { static_cast<MainWindow *>(self)->Show(); }, this);
    // Asked for after the callback is set, so the frame drawn for it can lead to Show.
    sonivra_view_controller_force_redraw(controller_);
    return true;
}

void MainWindow::OnDestroy()
{
    // Null on a second call or when creation stopped early.
    if (controller_) {
        sonivra_view_controller_destroy(controller_);
        controller_ = nullptr;
    }
    NativeWindow::OnDestroy();
}

void MainWindow::MessageHandler(const SonivraWindowMessage &message)
{
    if (controller_) {
        intptr_t result = 0;
        if (sonivra_view_controller_handle_top_level_message(controller_, &message, &result))
            return;
        if (message.kind == SONIVRA_MESSAGE_FONT_CHANGE)
            sonivra_engine_reload_system_fonts(sonivra_view_controller_get_engine(controller_));
    }
    NativeWindow::MessageHandler(message);
}
