/*
 * Registers the media keys as system-wide hotkeys and turns each press into a call on the player.
 * Windows posts a press to a hidden message-only window, whose procedure finds the MediaKeys
 * object through the window's user data and calls pressed. The thread that constructs the object
 * must run a message loop, and must also destroy the object, since a window can be destroyed only
 * by its own thread.
 */
#include "services/desktop/media_keys.h"

#include "services/player/app_player.h"

#include <QLoggingCategory>

#include <windows.h>

Q_LOGGING_CATEGORY(lcMediaKeys, "sonivra.mediakeys")

namespace {

constexpr wchar_t windowClass[] = L"SonivraMediaKeys";
// Each code serves as the hotkey's id too, so the destructor can unregister from the same list.
constexpr UINT keys[] = {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_NEXT_TRACK, VK_MEDIA_PREV_TRACK, VK_MEDIA_STOP};

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_HOTKEY) {
        // For WM_HOTKEY the high word of lparam is the virtual key code, the value pressed
        // switches on. The user data is null until the constructor has stored the object.
        if (auto *self = reinterpret_cast<MediaKeys *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->pressed(HIWORD(lparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

MediaKeys::MediaKeys(AppPlayer &player, QObject *parent) : QObject(parent), m_player(player)
{
    WNDCLASSW description{};
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = windowClass;
    RegisterClassW(&description); // fails harmlessly when already registered
    HWND window = CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, description.hInstance, nullptr);
    if (!window) {
        qCWarning(lcMediaKeys) << "no window for the media keys:" << GetLastError();
        return;
    }
    // Stored before any key is registered, so the first press already finds its object.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
    // Keys are claimed one by one, so losing one to another program leaves the rest working.
    // MOD_NOREPEAT keeps a held key from firing again and again.
    for (UINT key : keys)
        if (!RegisterHotKey(window, int(key), MOD_NOREPEAT, key))
            qCInfo(lcMediaKeys) << "media key" << key << "is another program's";
}

MediaKeys::~MediaKeys()
{
    if (!m_window)
        return;
    auto *window = static_cast<HWND>(m_window);
    for (UINT key : keys)
        UnregisterHotKey(window, int(key));
    DestroyWindow(window);
}

void MediaKeys::pressed(int key)
{
    switch (key) {
    case VK_MEDIA_PLAY_PAUSE:
        if (m_player.playing())
            m_player.pause();
        else
            m_player.playAsync();
        break;
    case VK_MEDIA_NEXT_TRACK:
        m_player.skipToNextAsync();
        break;
    case VK_MEDIA_PREV_TRACK:
        m_player.skipToPreviousAsync();
        break;
    case VK_MEDIA_STOP:
        m_player.stop();
        break;
    }
}
