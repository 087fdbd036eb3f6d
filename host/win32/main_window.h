// The Windows main window: hosts the engine's view and registers the plugins.
#pragma once

#include "sonivra_engine.h"
#include "win32_window.h"

class MainWindow : public Win32Window {
public:
    explicit MainWindow(const SonivraProject *project) : project_(project) {}
    // Ends the engine here: the base class's destructor can no longer reach OnDestroy.
    ~MainWindow() override { Destroy(); }

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    const SonivraProject *project_;
    SonivraViewController *controller_ = nullptr;
};
