#pragma once

#include <QString>
#include <cstdint>

class QQuickWindow;

// What differs between the platforms in the engine.

// What the host's window layer holds the view by: the view itself on Linux (the host's window
// layer is the engine's own), its HWND on Windows (the host parents it into its window).
uintptr_t nativeHandleOf(QQuickWindow *view);

// The application module: data/app.so on Linux; app.dll beside the program on Windows, where the
// plugins that link it find it at the program's start.
QString appModuleIn(const QString &programFolder, const QString &dataFolder);

struct SonivraViewController;
// The view a controller shows (engine.cpp's).
QQuickWindow *viewOfController(SonivraViewController *controller);

// The folder of the running program, also before Qt is up.
QString programFolderBeforeQt();

// Whether the window system is up for a view: on Windows the host runs its own message loop and
// never starts the platform, so the engine starts it with the first view.
bool ensurePlatform();
