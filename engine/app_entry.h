/* What the engine hands the application module's entry. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The application's end of the method channels (see sonivra_engine.h). */
typedef struct SonivraChannels SonivraChannels;
/* The host's encoded answer; `handled` is false (and the envelope empty) when the host has no
 * handler on the channel. */
typedef void (*SonivraReplyCallback)(void *user_data, const uint8_t *envelope, size_t size, bool handled);
typedef void (*SonivraCallHandler)(void *user_data, const uint8_t *call, size_t size);
typedef struct {
    SonivraChannels *channels;
    /* `reply` is called exactly once, perhaps before this returns. */
    void (*call_host)(SonivraChannels *channels, const char *channel, const uint8_t *call, size_t size,
                      SonivraReplyCallback reply, void *reply_data);
    /* Calls from the host on `channel` go to `handler`; a null handler stops them. */
    void (*set_app_handler)(SonivraChannels *channels, const char *channel, SonivraCallHandler handler,
                            void *user_data);
} SonivraChannelFunctions;

typedef struct {
    void *qmlEngine;    /* QQmlEngine */
    void *view;         /* QQuickWindow whose content item receives the root */
    const char *assetFolder;
    int argumentCount;
    const char *const *arguments;
    SonivraChannelFunctions channels;
} SonivraAppContext;

/* Exported by app.so under this name. */
typedef void (*SonivraAppEntry)(const SonivraAppContext *context);

#ifdef __cplusplus
}
#endif
