// A top-level window on the engine's Linux window layer. Same shape as the Windows host's window
// class: create, show, child content, quit-on-close, and the OnCreate / OnDestroy hooks.
#pragma once

#include "sonivra_engine.h"

#include "window_geometry.h"

#include <string>

class LinuxWindow {
public:
    LinuxWindow();
    virtual ~LinuxWindow();
    LinuxWindow(const LinuxWindow &) = delete;
    LinuxWindow &operator=(const LinuxWindow &) = delete;

    // Makes the window, hidden; the answer of OnCreate is the result.
    bool Create(const std::string &title, const Point &origin, const Size &size);
    bool Show();
    void Destroy();
    void SetChildContent(uintptr_t content);
    void SetQuitOnClose(bool quitOnClose) { quit_on_close_ = quitOnClose; }
    Size GetClientArea() const;
    SonivraWindow *GetHandle() const { return window_; }

    static int LiveWindowCount() { return live_windows_; }

protected:
    // Every message of the window arrives here first.
    virtual void MessageHandler(const SonivraWindowMessage &message);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    static void Dispatch(void *self, const SonivraWindowMessage *message);

    static int live_windows_;
    SonivraWindow *window_ = nullptr;
    uintptr_t child_content_ = 0;
    bool quit_on_close_ = false;
};
