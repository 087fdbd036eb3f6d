/*
 * Wraps one window of the engine's window layer and routes its messages through the virtual
 * MessageHandler. Closing, an explicit Destroy and destruction of the object all end in the same
 * DESTROY branch, which tears the window down once.
 */
#include "linux_window.h"

int LinuxWindow::live_windows_ = 0;

LinuxWindow::LinuxWindow() { ++live_windows_; }

LinuxWindow::~LinuxWindow()
{
    --live_windows_;
    // In a base destructor virtual calls reach only this class's versions. A derived class that
    // relies on its own OnDestroy has to call Destroy in its own destructor.
    Destroy();
}

bool LinuxWindow::Create(const std::string &title, const Point &origin, const Size &size)
{
    Destroy();
    // Logical pixels: the window layer applies the screen's scale itself.
    window_ = sonivra_window_create(title.c_str(), origin.x, origin.y, size.width, size.height, &Dispatch, this);
    if (!window_)
        return false;
    return OnCreate();
}

bool LinuxWindow::Show()
{
    if (!window_)
        return false;
    sonivra_window_show(window_);
    return true;
}

void LinuxWindow::Destroy()
{
    if (!window_)
        return;
    SonivraWindowMessage destroy{SONIVRA_MESSAGE_DESTROY, 0, 0};
    MessageHandler(destroy);
}

void LinuxWindow::SetChildContent(uintptr_t content)
{
    child_content_ = content;
    sonivra_window_set_child(window_, content);
    // The child gets its size and the focus at once, without waiting for the next SIZE or ACTIVATE
    // message.
    const Size area = GetClientArea();
    sonivra_window_move_child(window_, content, area.width, area.height);
    sonivra_window_focus_child(window_, content);
}

Size LinuxWindow::GetClientArea() const
{
    Size size{0, 0};
    if (window_)
        sonivra_window_client_size(window_, &size.width, &size.height);
    return size;
}

void LinuxWindow::MessageHandler(const SonivraWindowMessage &message)
{
    switch (message.kind) {
    case SONIVRA_MESSAGE_CLOSE:
        Destroy();
        break;
    case SONIVRA_MESSAGE_DESTROY: {
        SonivraWindow *window = window_;
        // Cleared before the hook runs, so a Destroy call from within OnDestroy finds no window
        // and returns. The local copy keeps the handle for the last step.
        window_ = nullptr;
        OnDestroy();
        child_content_ = 0;
        sonivra_window_destroy(window);
        if (quit_on_close_)
            sonivra_platform_quit(0);
        break;
    }
    case SONIVRA_MESSAGE_SIZE:
        if (child_content_)
            sonivra_window_move_child(window_, child_content_, message.width, message.height);
        break;
    case SONIVRA_MESSAGE_ACTIVATE:
        if (child_content_)
            sonivra_window_focus_child(window_, child_content_);
        break;
    default:
        break;
    }
}

void LinuxWindow::Dispatch(void *self, const SonivraWindowMessage *message)
{
    static_cast<LinuxWindow *>(self)->MessageHandler(*message);
}
