/* The UI engine as the host program sees it: plain C, no Qt headers. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(SONIVRA_ENGINE_BUILD)
#define SONIVRA_ENGINE_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define SONIVRA_ENGINE_EXPORT __declspec(dllimport)
#elif defined(__GNUC__)
#define SONIVRA_ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define SONIVRA_ENGINE_EXPORT
#endif

typedef struct SonivraProject SonivraProject;
typedef struct SonivraEngine SonivraEngine;
typedef struct SonivraViewController SonivraViewController;
typedef struct SonivraView SonivraView;
typedef struct SonivraPluginRegistrar SonivraPluginRegistrar;

/* What a top-level window tells its owner. On Linux the engine's window layer produces these; on
 * Windows they are the system's own messages. */
typedef enum {
    SONIVRA_MESSAGE_CLOSE = 1, /* the user asked to close the window */
    SONIVRA_MESSAGE_DESTROY,
    SONIVRA_MESSAGE_SIZE, /* width and height: the new client area, logical pixels */
    SONIVRA_MESSAGE_ACTIVATE,
    SONIVRA_MESSAGE_FONT_CHANGE,
    SONIVRA_MESSAGE_DPI_CHANGED,
} SonivraMessageKind;

typedef struct {
    SonivraMessageKind kind;
    int width;
    int height;
} SonivraWindowMessage;

/* Process set-up before any window or engine: the windowing system and the event loop. */
SONIVRA_ENGINE_EXPORT bool sonivra_platform_initialize(int argc, char **argv);
SONIVRA_ENGINE_EXPORT int sonivra_platform_run_loop(void);
/* Calls `callback` on the UI thread whenever `fd` has something to read (or has closed). Ending a
 * watch inside its own callback is allowed. */
typedef struct SonivraFdWatch SonivraFdWatch;
typedef void (*SonivraFdCallback)(void *user_data, int fd);
SONIVRA_ENGINE_EXPORT SonivraFdWatch *sonivra_platform_watch_fd(int fd, SonivraFdCallback callback, void *user_data);
SONIVRA_ENGINE_EXPORT void sonivra_platform_unwatch_fd(SonivraFdWatch *watch);
SONIVRA_ENGINE_EXPORT void sonivra_platform_quit(int code);
/* After the loop, once every window and engine is gone. */
SONIVRA_ENGINE_EXPORT void sonivra_platform_shutdown(void);

/* The project: the data folder (relative to the program's folder), its asset folder "assets",
 * the application module "app.so" inside it, and the arguments for the application's entry. */
SONIVRA_ENGINE_EXPORT SonivraProject *sonivra_project_create(const char *data_folder);
SONIVRA_ENGINE_EXPORT void sonivra_project_set_entry_arguments(SonivraProject *project, int count,
                                                               const char *const *arguments);
SONIVRA_ENGINE_EXPORT void sonivra_project_destroy(SonivraProject *project);

/* A view controller owns the engine and its view. The application module's entry runs from the
 * event loop, so plugins registered right after creation are in place before it starts. */
SONIVRA_ENGINE_EXPORT SonivraViewController *sonivra_view_controller_create(int width, int height,
                                                                            const SonivraProject *project);
SONIVRA_ENGINE_EXPORT SonivraEngine *sonivra_view_controller_get_engine(SonivraViewController *controller);
SONIVRA_ENGINE_EXPORT SonivraView *sonivra_view_controller_get_view(SonivraViewController *controller);
SONIVRA_ENGINE_EXPORT bool sonivra_view_controller_handle_top_level_message(SonivraViewController *controller,
                                                                            const SonivraWindowMessage *message,
                                                                            intptr_t *result);
SONIVRA_ENGINE_EXPORT void sonivra_view_controller_force_redraw(SonivraViewController *controller);
SONIVRA_ENGINE_EXPORT void sonivra_view_controller_destroy(SonivraViewController *controller);

SONIVRA_ENGINE_EXPORT uintptr_t sonivra_view_get_native_handle(SonivraView *view);

SONIVRA_ENGINE_EXPORT SonivraPluginRegistrar *sonivra_engine_get_registrar_for_plugin(SonivraEngine *engine,
                                                                                      const char *plugin_name);
typedef void (*SonivraFrameCallback)(void *user_data);
/* Called once, on the UI thread, when the next frame of the view is ready to be seen. */
SONIVRA_ENGINE_EXPORT void sonivra_engine_set_next_frame_callback(SonivraEngine *engine,
                                                                  SonivraFrameCallback callback, void *user_data);
SONIVRA_ENGINE_EXPORT void sonivra_engine_reload_system_fonts(SonivraEngine *engine);

/* Method channels: named lines between the application and the host. A message is a method call
 * or an answer envelope in the standard message encoding (standard_codec.h). */
typedef struct SonivraMethodReply SonivraMethodReply;
/* A call from the application on a channel the host handles. Answer it exactly once, now or later,
 * with sonivra_method_reply_send. */
typedef void (*SonivraMethodHandler)(void *user_data, const uint8_t *call, size_t size, SonivraMethodReply *reply);
/* The host's handler for `channel`; a null handler removes it, and the application's calls there
 * then learn that the host has no side on that channel. */
SONIVRA_ENGINE_EXPORT void sonivra_engine_set_method_handler(SonivraEngine *engine, const char *channel,
                                                             SonivraMethodHandler handler, void *user_data);
SONIVRA_ENGINE_EXPORT void sonivra_method_reply_send(SonivraMethodReply *reply, const uint8_t *envelope, size_t size);
/* Calls the application's side of `channel`; no answer comes back. False when the application does
 * not listen there (yet). */
SONIVRA_ENGINE_EXPORT bool sonivra_engine_send_method_call(SonivraEngine *engine, const char *channel,
                                                           const uint8_t *call, size_t size);

/* Windows: the host owns the window and its messages. `window` is an HWND, `monitor` an HMONITOR;
 * the message's parameters are WPARAM and LPARAM. */
SONIVRA_ENGINE_EXPORT bool sonivra_view_controller_handle_top_level_window_proc(SonivraViewController *controller,
                                                                                void *window, unsigned int message,
                                                                                uintptr_t wparam, intptr_t lparam,
                                                                                intptr_t *result);
SONIVRA_ENGINE_EXPORT unsigned int sonivra_desktop_get_dpi_for_monitor(void *monitor);
/* After the host gave the process a console: the engine's output follows the new streams. */
SONIVRA_ENGINE_EXPORT void sonivra_engine_resync_output_streams(void);

/* The Linux window layer: a plain top-level window that hosts the view as its child content. */
typedef struct SonivraWindow SonivraWindow;
typedef void (*SonivraMessageHandler)(void *user_data, const SonivraWindowMessage *message);
SONIVRA_ENGINE_EXPORT SonivraWindow *sonivra_window_create(const char *title, int x, int y, int width,
                                                           int height, SonivraMessageHandler handler,
                                                           void *user_data);
SONIVRA_ENGINE_EXPORT void sonivra_window_show(SonivraWindow *window);
/* Shows the window if hidden, raises it above the others and asks for the keyboard focus. */
SONIVRA_ENGINE_EXPORT void sonivra_window_activate(SonivraWindow *window);
SONIVRA_ENGINE_EXPORT void sonivra_window_client_size(SonivraWindow *window, int *width, int *height);
SONIVRA_ENGINE_EXPORT void sonivra_window_set_child(SonivraWindow *window, uintptr_t child);
SONIVRA_ENGINE_EXPORT void sonivra_window_move_child(SonivraWindow *window, uintptr_t child, int width, int height);
SONIVRA_ENGINE_EXPORT void sonivra_window_focus_child(SonivraWindow *window, uintptr_t child);
SONIVRA_ENGINE_EXPORT void sonivra_window_destroy(SonivraWindow *window);

#ifdef __cplusplus
}
#endif
