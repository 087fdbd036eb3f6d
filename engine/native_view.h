#pragma once

#include <cstdint>

class QQuickWindow;

// What the host's window layer holds the view by: the view itself on Linux (the host's window
// layer is the engine's own), its HWND on Windows (the host parents it into its window).
uintptr_t nativeHandleOf(QQuickWindow *view);
