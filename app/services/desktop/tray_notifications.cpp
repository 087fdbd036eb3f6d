/*
 * Shows notices as balloons on one notification area icon and turns a click on a balloon into a
 * signal. The constructor makes a message-only window that holds a pointer to the object, show()
 * names that window as the icon's listener, and heard() follows the pointer back to clicked().
 * Since the notices share one icon, a click is answered with the id and action of the last one
 * shown.
 */
#include "services/desktop/tray_notifications.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace {

constexpr UINT iconMessage = WM_APP + 1;
constexpr UINT iconId = 1;
const wchar_t className[] = L"SonivraNotifications";

LRESULT CALLBACK heard(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The event is in the low word of lParam; the icon's other events, such as mouse moves, go on
    // to the default procedure.
    if (message == iconMessage && LOWORD(lParam) == NIN_BALLOONUSERCLICK) {
        if (auto *owner = reinterpret_cast<TrayNotifications *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            owner->clicked();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Copies `text` into a fixed field, cut to fit with its terminating zero.
template<size_t N>
void copyInto(wchar_t (&field)[N], const QString &text)
{
    // Leaves room for the zero: a field of 64 takes at most 63 units.
    const std::wstring wide = text.left(int(N) - 1).toStdWString();
    std::fill(std::begin(field), std::end(field), L'\0');
    std::copy_n(wide.c_str(), std::min(wide.size(), N - 1), field);
}

NOTIFYICONDATAW iconData(HWND window)
{
    // Window and uID together identify the icon, so adding, changing and deleting it must all pass
    // the same pair.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = iconId;
    return data;
}

} // namespace

TrayNotifications::TrayNotifications(QObject *parent) : Notifier(parent)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = heard;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass); // fails harmlessly when a second one registers it again
    HWND window = CreateWindowExW(0, className, L"Sonivra", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
}

TrayNotifications::~TrayNotifications()
{
    HWND window = static_cast<HWND>(m_window);
    // The icon goes first, while the window that identifies it still exists.
    if (m_added) {
        NOTIFYICONDATAW data = iconData(window);
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (window)
        DestroyWindow(window);
}

void TrayNotifications::show(const Notice &notice, std::function<void(uint id)> shown)
{
    HWND window = static_cast<HWND>(m_window);
    if (!window)
        return;
    NOTIFYICONDATAW data = iconData(window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    data.uCallbackMessage = iconMessage;
    data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)); // the program's own (vemra.rc)
    if (!data.hIcon)
        data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
    copyInto(data.szTip, QStringLiteral("Sonivra"));
    copyInto(data.szInfoTitle, notice.summary);
    copyInto(data.szInfo, notice.body);
    data.dwInfoFlags = notice.category.endsWith(QLatin1String(".error")) ? NIIF_ERROR : NIIF_INFO;
    // A failed add leaves m_added false, so the next notice tries to add again; the first success
    // gets id 1.
    if (!Shell_NotifyIconW(m_added ? NIM_MODIFY : NIM_ADD, &data))
        return; // no notification area (a session without a shell): silent
    m_added = true;
    m_last += 1;
    // Empty when the notice has no actions, and clicked() then emits nothing.
    m_lastAction = notice.actions.value(0);
    if (shown)
        shown(m_last);
}

void TrayNotifications::clicked()
{
    if (!m_lastAction.isEmpty())
        emit actionInvoked(m_last, m_lastAction);
}
