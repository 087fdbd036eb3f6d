/*
 * Uses the view's address as its handle, valid while the view lives.
 */
#include "native_view.h"

uintptr_t nativeHandleOf(QQuickWindow *view) { return reinterpret_cast<uintptr_t>(view); }
