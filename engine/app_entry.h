/* What the engine hands the application module's entry. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    void *qmlEngine;    /* QQmlEngine */
    void *view;         /* QQuickWindow whose content item receives the root */
    const char *assetFolder;
    int argumentCount;
    const char *const *arguments;
} SonivraAppContext;

/* Exported by app.so under this name. */
typedef void (*SonivraAppEntry)(const SonivraAppContext *context);

#ifdef __cplusplus
}
#endif
