// The engine's side of the Windows host: the view's HWND, the top-level window's messages the
// view must hear of, the monitor's DPI, and the output streams after a console was attached.
#include "engine_platform.h"
#include "sonivra_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>
#include <windows.h>

QString appModuleIn(const QString &programFolder, const QString &)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("app.dll"));
}

QString programFolderBeforeQt()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
}

bool ensurePlatform()
{
    if (QGuiApplication::instance())
        return true;
    // Qt's events reach it through the host's loop too: its own window's messages are dispatched there.
    static char program[] = "vemra";
    static char *arguments[] = {program, nullptr};
    return sonivra_platform_initialize(1, arguments);
}

uintptr_t nativeHandleOf(QQuickWindow *view)
{
    // The host makes it a child of its window and never shows it: Qt draws only a window it shows
    // itself. Shown here, frameless, before the host takes it in the same turn of the loop.
    view->setFlag(Qt::FramelessWindowHint);
    view->create();
    view->setVisible(true);
    return uintptr_t(view->winId());
}

extern "C" {

bool sonivra_view_controller_handle_top_level_window_proc(SonivraViewController *controller, void *window, unsigned int message,
                                                          uintptr_t, intptr_t lparam, intptr_t *)
{
    // The view is the host's window's child for Qt too, so that Qt places and sizes it there.
    QQuickWindow *view = viewOfController(controller);
    if (view && window && !view->parent()) {
        view->setParent(QWindow::fromWinId(WId(window)));
        view->setVisible(true);
    }
    if (view && message == WM_SIZE) {
        const qreal ratio = view->devicePixelRatio() > 0 ? view->devicePixelRatio() : 1.0;
        view->setGeometry(0, 0, qRound(LOWORD(lparam) / ratio), qRound(HIWORD(lparam) / ratio));
    }
    // Fonts installed or removed while the program runs: every text measures itself anew.
    if (message == WM_FONTCHANGE)
        QGuiApplication::setFont(QGuiApplication::font());
    return false; // the host's own handling goes on
}

unsigned int sonivra_desktop_get_dpi_for_monitor(void *monitor)
{
    // Windows 8.1 and later tell each monitor's own; older ones only the desktop's.
    using PerMonitor = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    static const auto perMonitor = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<PerMonitor>(reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor"))) : nullptr;
    }();
    UINT x = 0, y = 0;
    if (perMonitor && monitor && perMonitor(static_cast<HMONITOR>(monitor), 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && x > 0)
        return x;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? unsigned(dpi) : 96;
}

void sonivra_engine_resync_output_streams(void)
{
    // A console given to the process after it started: the C streams are made to write there.
    FILE *ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
}

} // extern "C"
